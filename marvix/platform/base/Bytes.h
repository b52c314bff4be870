#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace marvix {

using Byte = std::uint8_t;
using Bytes = std::vector<Byte>;
using ByteView = std::span<const Byte>;

inline ByteView AsBytes(std::string_view text) {
    return {reinterpret_cast<const Byte*>(text.data()), text.size()};
}

inline std::string_view AsText(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline void Append(Bytes& to, ByteView more) {
    to.insert(to.end(), more.begin(), more.end());
}

/// The little-endian integer at `offset`. The caller has checked that it lies inside `bytes`.
template <std::integral T>
constexpr T LoadLittleEndian(ByteView bytes, std::size_t offset = 0) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= std::uint64_t{bytes[offset + i]} << 8 * i;
    return static_cast<T>(value);
}

template <std::integral T>
constexpr void StoreLittleEndian(std::span<Byte> bytes, std::size_t offset,
                                 std::type_identity_t<T> value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[offset + i] = static_cast<Byte>(static_cast<std::uint64_t>(value) >> 8 * i);
    }
}

template <std::integral T>
void AppendLittleEndian(Bytes& bytes, std::type_identity_t<T> value) {
    bytes.resize(bytes.size() + sizeof(T));
    StoreLittleEndian<T>(bytes, bytes.size() - sizeof(T), value);
}

}  // namespace marvix
