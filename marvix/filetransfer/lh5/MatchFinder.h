#pragma once

#include <marvix/filetransfer/lh5/Format.h>
#include <marvix/platform/classes/Streams.h>

namespace marvix::lh5 {

struct Match {
    int length = 0;  ///< 0 for none
    int distance = 0;

    bool operator==(const Match&) const = default;
};

/// A cursor that moves through a stream and finds earlier occurrences of the text ahead of it.
class MatchFinder {
public:
    /// Reads no more than `size` bytes of `source`.
    MatchFinder(TStream& source, int size);

    /// The longest match that starts less than DictionarySize bytes back, and the nearest among
    /// equals; none unless it is longer than `rival` and at least MinMatch long.
    [[nodiscard]] Match Find(int rival = 0) const;

    [[nodiscard]] Byte Current() const { return FText[FCursor]; }
    [[nodiscard]] bool AtEnd() const { return FCursor == FEnd; }
    [[nodiscard]] int BytesRead() const { return FRead; }

    /// By at most MaxMatch, and not beyond the end.
    void Advance(int count) {
        FCursor += count;
        if (FCursor >= 2 * DictionarySize) Slide();
    }

private:
    static constexpr int TextSize = 2 * DictionarySize + MaxMatch;
    static constexpr int HashBits = 14;
    using Place = std::uint16_t;  ///< an index of FText; 0, which is always out of reach, for none

    void Slide();
    void Fill(int from);
    [[nodiscard]] int CommonLength(int earlier) const;
    [[nodiscard]] Match NearestLongerThan(Match best) const;

    TStream& FSource;
    int FSize;
    int FRead = 0;
    int FStart = DictionarySize;  ///< of the stream's text in FText
    int FCursor = DictionarySize;
    int FEnd = DictionarySize;

    std::array<Byte, TextSize + sizeof(std::uint64_t)> FText{};

    // Chains of the places whose next three bytes hash alike. They cover the text ahead too.
    std::array<Place, TextSize> FEarlier{};
    std::array<Place, 1 << HashBits> FLatest{};
};

}  // namespace marvix::lh5
