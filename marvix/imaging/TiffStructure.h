#pragma once

#include <marvix/platform/classes/Streams.h>

#include <optional>

namespace marvix {

/// The directories of a TIFF or BigTIFF file, as they stand in its stream. This is for the little
/// that libtiff does not let us see or say: above all, text tags that are not ASCII.
///
/// Offsets count from the start of the TIFF. Every call moves the position of the stream.
class TiffStructure {
public:
    using Offset = std::uint64_t;

    struct Entry {
        Offset offset;
        WORD type;
        std::uint64_t count;
    };

    TiffStructure(TStream& stream, StreamOffset start) : FStream(stream), FStart(start) {}

    /// Learns the form of the file, which the other calls need. False when it has no header.
    [[nodiscard]] bool ReadHeader();

    /// The place of the zero that ends the chain of directories; none when the chain is broken or
    /// runs in a circle.
    [[nodiscard]] std::optional<Offset> LastLink() const;
    [[nodiscard]] Offset FirstLink() const { return FOffsetSize; }
    [[nodiscard]] std::optional<Offset> ReadLink(Offset link) const;
    bool WriteLink(Offset link, Offset directory) const;

    [[nodiscard]] std::optional<Entry> Find(Offset directory, int tag) const;

    /// The value of an entry of single bytes; empty when it does not lie inside the file.
    [[nodiscard]] Bytes ReadValue(const Entry& entry) const;

    /// The value of an entry of one SHORT; none for any other.
    [[nodiscard]] std::optional<int> ReadShort(const Entry& entry) const;

    /// Gives an entry of single bytes another type and as many other bytes.
    [[nodiscard]] bool Rewrite(const Entry& entry, WORD type, ByteView value) const;

    /// Whether the file has `size` bytes at `offset`.
    [[nodiscard]] bool Holds(Offset offset, std::uint64_t size) const;

private:
    [[nodiscard]] std::size_t CountSize() const { return FOffsetSize == 4 ? 2 : 8; }
    [[nodiscard]] std::size_t EntrySize() const { return 4 + 2 * FOffsetSize; }
    [[nodiscard]] std::optional<std::uint64_t> EntryCount(Offset directory) const;
    [[nodiscard]] std::optional<Offset> ValueOffset(const Entry& entry) const;

    [[nodiscard]] bool GoTo(Offset offset) const;
    [[nodiscard]] std::uint64_t Decode(ByteView bytes) const;
    [[nodiscard]] std::optional<std::uint64_t> ReadNumber(Offset offset, std::size_t size) const;
    [[nodiscard]] bool WriteNumber(Offset offset, std::size_t size, std::uint64_t number) const;

    TStream& FStream;
    StreamOffset FStart;
    bool FIsBigEndian = false;
    std::size_t FOffsetSize = 4;
};

}  // namespace marvix
