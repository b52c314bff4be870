/*
 * Converts between a stream of the codec and an LHA archive with a header of level 0. The two
 * differ in the place of the original size: the stream begins with those four bytes, while the
 * archive keeps them in the header, behind the packed size. LhaArchive moves them into the header,
 * and TakeLhaStream puts them back in front of the packed data.
 */
#include <tests/peers/Lha.h>

#include <numeric>

namespace marvix::test {
namespace {

// A header of level 0: size, sum, method, packed size, original size, date, ...
constexpr std::string_view Method = "-lh5-";
constexpr std::size_t MethodOffset = 2;
constexpr std::size_t PackedSizeOffset = 7;
constexpr std::size_t OriginalSizeOffset = 11;
constexpr std::size_t SizeField = 4;

// The CRC-16 with the reflected polynomial 0xA001 and a start value of 0, worked out bit by bit
// from the lowest.
std::uint16_t Checksum(ByteView bytes) {
    std::uint16_t crc = 0;
    for (const Byte byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xA001 : 0);
    }
    return crc;
}

}  // namespace

Bytes LhaArchive(ByteView stream, ByteView original) {
    Bytes header(Method.begin(), Method.end());
    AppendLittleEndian<std::uint32_t>(header, stream.size() - SizeField);
    Append(header, stream.first(SizeField));
    AppendLittleEndian<std::uint32_t>(header, 0x28210000);  // 2000-01-01
    Append(header, Bytes{0x20, 0, 4, 'd', 'a', 't', 'a'});  // attributes, level and name
    AppendLittleEndian<std::uint16_t>(header, Checksum(original));

    // The size and sum bytes cover neither themselves nor each other. Here 26 bytes follow them,
    // so the size byte is 26 and the whole header 28, which is why the reader adds MethodOffset.
    // The cast keeps the sum modulo 256.
    Bytes archive{static_cast<Byte>(header.size()),
                  static_cast<Byte>(std::reduce(header.begin(), header.end(), 0))};
    Append(archive, header);
    Append(archive, stream.subspan(SizeField));
    // A header size of zero ends the archive.
    archive.push_back(0);
    return archive;
}

std::optional<Bytes> TakeLhaStream(ByteView& archive) {
    const ByteView header = archive.first(MethodOffset + archive[0]);
    const ByteView packed =
        archive.subspan(header.size(), LoadLittleEndian<std::uint32_t>(header, PackedSizeOffset));
    // Moved on before the method is looked at, so that a file stored in another way is skipped
    // too.
    archive = archive.subspan(header.size() + packed.size());
    if (!AsText(header).substr(MethodOffset).starts_with(Method)) return std::nullopt;

    Bytes stream;
    Append(stream, header.subspan(OriginalSizeOffset, SizeField));
    Append(stream, packed);
    return stream;
}

}  // namespace marvix::test
