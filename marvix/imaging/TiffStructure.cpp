/*
 * Reads and patches the directories of a TIFF directly in its stream, classic or BigTIFF, in
 * either byte order. ReadHeader must come first, as it sets the byte order and offset size by
 * which the other methods decode. LastLink and ReadLink lead to a directory, Find to an entry in
 * it, and ReadValue, ReadShort or Rewrite to its value. Offsets count from the start of the TIFF,
 * and the stream is left wherever the last access ended.
 */
#include <marvix/imaging/TiffStructure.h>

#include <tiff.h>

#include <algorithm>
#include <limits>
#include <set>

namespace marvix {

bool TiffStructure::ReadHeader() {
    // Each order mark is one byte twice, so it decodes correctly before FIsBigEndian is known. The
    // version does not, hence this sequence.
    const auto order = ReadNumber(0, 2);
    FIsBigEndian = order == TIFF_BIGENDIAN;
    const auto version = ReadNumber(2, 2);
    FOffsetSize = version == TIFF_VERSION_BIG ? 8 : 4;
    return (FIsBigEndian || order == TIFF_LITTLEENDIAN) &&
           (version == TIFF_VERSION_BIG || version == TIFF_VERSION_CLASSIC);
}

std::optional<TiffStructure::Offset> TiffStructure::LastLink() const {
    std::set<Offset> seen;
    for (Offset link = FirstLink();;) {
        const auto directory = ReadLink(link);
        // A failed read is not equal to 0, so it falls through to the next test. That test also
        // ends a chain that returns to a directory already seen.
        if (directory == 0) return link;
        if (!directory || !seen.insert(*directory).second) return std::nullopt;
        const auto count = EntryCount(*directory);
        if (!count) return std::nullopt;
        link = *directory + CountSize() + *count * EntrySize();
    }
}

std::optional<TiffStructure::Offset> TiffStructure::ReadLink(Offset link) const {
    return ReadNumber(link, FOffsetSize);
}

bool TiffStructure::WriteLink(Offset link, Offset directory) const {
    return WriteNumber(link, FOffsetSize, directory);
}

std::optional<TiffStructure::Entry> TiffStructure::Find(Offset directory, int tag) const {
    Bytes entries(EntryCount(directory).value_or(0) * EntrySize());
    // EntryCount has just left the stream behind the count, where the entries begin.
    if (!FStream.ReadExactly(entries)) return std::nullopt;
    for (std::size_t at = 0; at < entries.size(); at += EntrySize()) {
        const ByteView entry = ByteView(entries).subspan(at);
        if (Decode(entry.first(2)) != std::uint64_t(tag)) continue;
        return Entry{directory + CountSize() + at, WORD(Decode(entry.subspan(2, 2))),
                     Decode(entry.subspan(4, FOffsetSize))};
    }
    return std::nullopt;
}

Bytes TiffStructure::ReadValue(const Entry& entry) const {
    const auto offset = ValueOffset(entry);
    // Checked before allocating, so a false count cannot ask for more than the stream holds.
    if (!offset || !Holds(*offset, entry.count)) return {};
    if (entry.count > std::numeric_limits<int>::max()) return {};
    Bytes value(entry.count);
    return GoTo(*offset) && FStream.ReadExactly(value) ? value : Bytes();
}

std::optional<int> TiffStructure::ReadShort(const Entry& entry) const {
    if (entry.type != TIFF_SHORT || entry.count != 1) return std::nullopt;
    const auto offset = ValueOffset(entry);
    return offset ? ReadNumber(*offset, sizeof(WORD)) : std::nullopt;
}

bool TiffStructure::Rewrite(const Entry& entry, WORD type, ByteView value) const {
    const auto offset = ValueOffset(entry);
    // The value is replaced in place and the count stays, so old and new must have equal size in
    // bytes.
    return offset && entry.count == value.size() && WriteNumber(entry.offset + 2, 2, type) &&
           GoTo(*offset) && FStream.WriteAll(value);
}

bool TiffStructure::Holds(Offset offset, std::uint64_t size) const {
    const auto length = std::uint64_t(std::max<std::int64_t>(FStream.Size - FStart, 0));
    return offset <= length && size <= length - offset;
}

std::optional<std::uint64_t> TiffStructure::EntryCount(Offset directory) const {
    const auto count = ReadNumber(directory, CountSize());
    // An unread count compares as less than the limit and is returned as it is, still empty.
    return count <= std::numeric_limits<WORD>::max() ? count : std::nullopt;
}

std::optional<TiffStructure::Offset> TiffStructure::ValueOffset(const Entry& entry) const {
    const Offset field = entry.offset + 4 + FOffsetSize;
    // A value that fits the field is stored there; a longer one has its offset there. In a classic
    // file 4 bytes fit and 5 do not.
    return entry.count <= FOffsetSize ? field : ReadLink(field);
}

bool TiffStructure::GoTo(Offset offset) const {
    StreamOffset position = 0;
    return !__builtin_add_overflow(FStart, offset, &position) &&
           FStream.Seek(position, TSeekOrigin::soBeginning) >= 0;
}

std::uint64_t TiffStructure::Decode(ByteView bytes) const {
    std::uint64_t number = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        number = number << 8 | bytes[FIsBigEndian ? i : bytes.size() - 1 - i];
    }
    return number;
}

std::optional<std::uint64_t> TiffStructure::ReadNumber(Offset offset, std::size_t size) const {
    Bytes bytes(size);
    if (!GoTo(offset) || !FStream.ReadExactly(bytes)) return std::nullopt;
    return Decode(bytes);
}

bool TiffStructure::WriteNumber(Offset offset, std::size_t size, std::uint64_t number) const {
    Bytes bytes;
    AppendLittleEndian<std::uint64_t>(bytes, number);
    // The low bytes come first, so cutting keeps them: 8 in four bytes is 08 00 00 00, reversed
    // for big-endian files.
    bytes.resize(size);
    if (FIsBigEndian) std::ranges::reverse(bytes);
    return GoTo(offset) && FStream.WriteAll(bytes);
}

}  // namespace marvix
