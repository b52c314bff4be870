#pragma once

// What the encoder and the decoder agree on.

#include <array>
#include <cstdint>

namespace marvix::lh5 {

inline constexpr int DictionarySize = 8192;
inline constexpr int MinMatch = 3;
inline constexpr int MaxMatch = 256;

// The three alphabets, and the widths of the fields that count their symbols
inline constexpr int NC = 510;  ///< the 256 literals, then the match lengths
inline constexpr int NP = 14;   ///< the number of significant bits in a distance less one
inline constexpr int NT = 19;   ///< three kinds of gap, then the code lengths 1 to 16
inline constexpr int CBIT = 9;
inline constexpr int PBIT = 4;
inline constexpr int TBIT = 5;

inline constexpr int BlockCountBits = 16;
inline constexpr int MaxCodeLength = 16;

inline constexpr int FirstMatchSymbol = 256;
inline constexpr int MatchSymbolBias = FirstMatchSymbol - MinMatch;

/// How symbols 0 to 2 of the code-length alphabet stand for a run of unused symbols.
struct Gap {
    int shortest;
    int extraBits;
};
inline constexpr std::array<Gap, 3> Gaps{{{1, 0}, {3, 4}, {20, CBIT}}};
inline constexpr int LengthSymbolBias = 2;

/// In the table of the code-length alphabet, a field after the gaps' entries skips unused ones.
inline constexpr int SkipFieldAt = Gaps.size();
inline constexpr int SkipFieldBits = 2;

}  // namespace marvix::lh5
