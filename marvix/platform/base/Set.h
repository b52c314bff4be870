#pragma once

#include <cstdint>
#include <initializer_list>

namespace marvix {

/// A set of the values of a small enumeration.
template <class Enum>
class Set {
public:
    constexpr Set() = default;
    constexpr Set(std::initializer_list<Enum> values) {
        for (const Enum value : values) Include(value);
    }

    [[nodiscard]] constexpr bool Has(Enum value) const { return (FBits & Bit(value)) != 0; }
    constexpr void Include(Enum value) { FBits |= Bit(value); }
    constexpr void Exclude(Enum value) { FBits &= ~Bit(value); }
    constexpr bool operator==(const Set&) const = default;

private:
    static constexpr std::uint32_t Bit(Enum value) { return 1U << static_cast<unsigned>(value); }

    std::uint32_t FBits = 0;
};

}  // namespace marvix
