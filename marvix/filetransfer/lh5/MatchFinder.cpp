#include <marvix/filetransfer/lh5/Bits.h>
#include <marvix/filetransfer/lh5/MatchFinder.h>

#include <algorithm>

namespace marvix::lh5 {
namespace {

constexpr bool LittleEndian = std::endian::native == std::endian::little;

std::uint32_t Trigram(const Byte* text) {
    const auto word = LoadWord<std::uint32_t>(text);
    return LittleEndian ? word << 8 : word >> 8;
}

}  // namespace

MatchFinder::MatchFinder(TStream& source, int size) : FSource(source), FSize(size) {
    Fill(DictionarySize);
}

void MatchFinder::Slide() {
    constexpr int Kept = TextSize - DictionarySize;
    const auto moved = [](Place place) -> Place {
        return std::max<Place>(place, DictionarySize) - DictionarySize;
    };
    std::memmove(FText.data(), &FText[DictionarySize], Kept);
    for (int i = 0; i < Kept; ++i) FEarlier[i] = moved(FEarlier[i + DictionarySize]);
    for (Place& place : FLatest) place = moved(place);
    FStart = 0;
    FCursor -= DictionarySize;
    FEnd -= DictionarySize;
    Fill(Kept);
}

// What lies behind the end of the stream is left as it was. It takes part in the search, and so
// in the choice among matches that reach the end.
void MatchFinder::Fill(int from) {
    if (FEnd == from) {
        const int count = FSource.Read(&FText[from], std::min(TextSize - from, FSize - FRead));
        FRead += count;
        FEnd += count;
    }
    constexpr std::uint32_t GoldenRatio = 0x9E3779B1;
    constexpr int Unchained = MinMatch - 1;
    for (int place = std::max(from - Unchained, FStart); place < TextSize - Unchained; ++place) {
        Place& latest = FLatest[Trigram(&FText[place]) * GoldenRatio >> (32 - HashBits)];
        FEarlier[place] = latest;
        latest = static_cast<Place>(place);
    }
}

int MatchFinder::CommonLength(int earlier) const {
    using Word = std::uint64_t;
    for (int length = 0; length < MaxMatch; length += sizeof(Word)) {
        const Word difference =
            LoadWord<Word>(&FText[earlier + length]) ^ LoadWord<Word>(&FText[FCursor + length]);
        if (difference == 0) continue;
        return length +
               (LittleEndian ? std::countr_zero(difference) : std::countl_zero(difference)) / 8;
    }
    return MaxMatch;
}

// A match that beats `best` repeats both the first three bytes and the three that end with the byte
// where `best` fails, so it is on the chains of both. They are walked in step, and the search is
// over when the shorter one is: a rare byte at either end saves the walk along a common run. Only
// the walker that is further back can be the first to reach a place that is on both.
inline Match MatchFinder::NearestLongerThan(Match best) const {
    const int tooOld = std::max(FCursor - DictionarySize, FStart - 1);
    const int offset = best.length + 1 - MinMatch;
    const std::uint32_t opening = Trigram(&FText[FCursor]);
    const std::uint32_t ending = Trigram(&FText[FCursor + offset]);

    for (int head = FCursor - best.distance, tail = FCursor;;) {
        head = FEarlier[head];
        tail = FEarlier[tail + offset] - offset;
        const int place = std::min(head, tail);
        if (place <= tooOld) return {};
        if ((Trigram(&FText[place]) ^ opening) | (Trigram(&FText[place + offset]) ^ ending))
            continue;
        const int length = CommonLength(place);
        if (length > best.length) return {length, FCursor - place};
    }
}

Match MatchFinder::Find(int rival) const {
    const int toBeat = std::max(rival, MinMatch - 1);
    Match best{toBeat, 0};
    while (best.length < MaxMatch) {
        const Match better = NearestLongerThan(best);
        if (better.length == 0) break;
        best = better;
    }
    best.length = std::min(best.length, FEnd - FCursor);
    return best.length > toBeat ? best : Match{};
}

}  // namespace marvix::lh5
