#pragma once

// Canonical Huffman codes: shorter codes come first, and those of one length in symbol order.

#include <marvix/filetransfer/lh5/Bits.h>
#include <marvix/filetransfer/lh5/Format.h>

#include <optional>
#include <span>
#include <vector>

namespace marvix::lh5 {

/// A code for writing.
struct HuffmanCode {
    /// The best code of at most MaxCodeLength bits for symbols that occur this often.
    explicit HuffmanCode(std::span<const int> frequencies);

    void Put(BitWriter& out, int symbol) const { out.Put(lengths[symbol], codes[symbol]); }

    /// `lengths` up to the last symbol that has a code.
    [[nodiscard]] ByteView UsedLengths() const;

    Bytes lengths;  ///< 0 for a symbol that does not occur
    std::vector<std::uint16_t> codes;
    std::optional<int> onlySymbol;  ///< when there is no choice, which takes no bits
};

/// A code for reading. Up to `LookupBits` bits are decoded in one step.
template <int LookupBits>
class HuffmanTable {
public:
    /// False unless the lengths, of at most MaxCodeLength each, make a complete prefix code.
    [[nodiscard]] bool Assign(ByteView lengths);
    void AssignOnly(int symbol) { FLookup.fill(Entry(symbol, 0)); }

    /// The reader must have MaxCodeLength bits ready.
    int Take(BitReader& in) const {
        unsigned entry = FLookup[in.Peek(LookupBits)];
        if (entry == Longer) [[unlikely]] {
            entry = FindLonger(in.Peek(MaxCodeLength));
        }
        in.Take(static_cast<int>(entry % LengthRange));
        return static_cast<int>(entry / LengthRange);
    }

private:
    static constexpr int LengthRange = 64;
    static constexpr std::uint16_t Longer = 0xFFFF;

    static std::uint16_t Entry(int symbol, int length) {
        return static_cast<std::uint16_t>(symbol * LengthRange + length);
    }
    [[nodiscard]] std::uint16_t FindLonger(int bits) const;

    std::array<std::uint16_t, 1 << LookupBits> FLookup{};

    // For each length: its first code, padded to MaxCodeLength bits, and its place in FSorted.
    std::array<int, MaxCodeLength + 2> FFirstCode{};
    std::array<int, MaxCodeLength + 2> FFirstIndex{};
    std::array<std::uint16_t, NC> FSorted{};
};

using WideTable = HuffmanTable<12>;
using NarrowTable = HuffmanTable<8>;

}  // namespace marvix::lh5
