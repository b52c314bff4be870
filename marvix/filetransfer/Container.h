#pragma once

// The compressed-file container. Numbers are little-endian.
//
//     1 byte    0x0F: the name is UTF-16; 0x0E, which is only read: it has 8-bit characters
//     4 bytes   the signature
//     4 bytes   the caller's value
//               the name, ended by 0x0E
//     1 byte    0x10
//               the codec's stream (lh5/Codec.h), which begins with the original length
//
// With a password all but the first byte is scrambled, and the signature proves the password.

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/base/Strings.h>

#include <array>
#include <optional>

namespace marvix::container {

class Scrambler {
public:
    /// Without a password it changes nothing.
    explicit Scrambler(const WideString& password);

    [[nodiscard]] bool HasPassword() const { return FKeys.has_value(); }

    /// Scrambles or unscrambles the bytes that lie at `offset` in the container.
    void Apply(std::span<Byte> bytes, std::int64_t offset) const;

private:
    std::optional<std::array<Byte, 2>> FKeys;  // for even and for odd offsets
};

/// Everything before the codec's stream; none for a name that would not read back.
[[nodiscard]] std::optional<Bytes> WriteHeader(const WideString& name, int userValue);

struct Header {
    WideString name;  ///< as stored, so not to be trusted
    int userValue = 0;
    int streamOffset = 0;
    int originalSize = 0;  ///< may be negative
};

/// No header, with its original length, is longer.
inline constexpr std::size_t MaxHeaderSize = 1024;

/// Reads the unscrambled start of a container. errors::ContainerCorrupted when only the mark before
/// the stream is missing; else errors::WrongPassword or errors::UnknownContainer.
[[nodiscard]] int ReadHeader(ByteView start, Header& header);

}  // namespace marvix::container
