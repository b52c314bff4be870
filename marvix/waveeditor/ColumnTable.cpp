#include <marvix/foundation/Rounding.h>
#include <marvix/waveeditor/ColumnTable.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace marvix {
namespace {

static_assert(std::endian::native == std::endian::little, "samples are read as they are stored");

/// The largest distance of a sample from silence.
template <class Sample, Sample Silence>
int PeakOf(ByteView bytes) {
    Sample low = Silence;
    Sample high = Silence;
    const auto take = [&](const Byte* from, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            Sample sample;
            std::memcpy(&sample, from + i * sizeof sample, sizeof sample);
            low = std::min(low, sample);
            high = std::max(high, sample);
        }
    };
    // Loading spends its time here, and compilers vectorise a loop whose length they know.
    constexpr std::size_t Run = 256;
    for (; bytes.size() >= Run; bytes = bytes.subspan(Run))
        take(bytes.data(), Run / sizeof(Sample));
    take(bytes.data(), bytes.size() / sizeof(Sample));
    return std::max(Silence - low, high - Silence);
}

int FirstAtOrAfter(ColumnView columns, int bytePos) {
    const auto found = std::ranges::lower_bound(columns, bytePos, {}, &TWaveColumn::BytePos);
    return static_cast<int>(found - columns.begin());
}

int FirstAfter(ColumnView columns, int bytePos) {
    const auto found = std::ranges::upper_bound(columns, bytePos, {}, &TWaveColumn::BytePos);
    return static_cast<int>(found - columns.begin());
}

int Distance(const TWaveColumn& column, int bytePos) {
    return std::abs(column.BytePos - bytePos);
}

}  // namespace

ColumnBuilder::ColumnBuilder(int waveSize, int sampleSize, int columnCount, int fullHeight)
    : FWaveSize(waveSize),
      FSampleSize(sampleSize),
      FColumnCount(std::max(columnCount, 0)),
      FFullHeight(std::max(fullHeight, 0)),
      FStep(static_cast<float>(static_cast<double>(waveSize) / std::max(columnCount, 1))),
      FBoundary(Trunc(FStep)) {
    FColumns.reserve(FColumnCount);
}

void ColumnBuilder::Add(ByteView block) {
    while (std::ssize(block) >= FSampleSize && FColumns.size() < FColumnCount) {
        const std::int64_t samples =
            std::min((FBoundary - FOffset) / FSampleSize + 1, std::ssize(block) / FSampleSize);
        const ByteView run = block.first(samples * FSampleSize);
        FPeak = std::max(FPeak,
                         FSampleSize == 2 ? PeakOf<std::int16_t, 0>(run) : PeakOf<Byte, 128>(run));
        FOffset += static_cast<int>(run.size());
        block = block.subspan(run.size());
        if (FOffset > FBoundary) CloseColumns();
    }
}

int ColumnBuilder::PeakHeight() const {
    const double fullScale = FSampleSize == 2 ? 32768 : 128;
    return static_cast<int>(Round(FFullHeight * (FPeak / fullScale)));
}

// More than one at a time where the view has more columns than the wave has samples.
void ColumnBuilder::CloseColumns() {
    const TWaveColumn column{std::max(PeakHeight(), 1), FOffset - FSampleSize};
    while (FOffset > FBoundary && FColumns.size() < FColumnCount) {
        FColumns.push_back(column);
        FCovered += FStep;
        FBoundary = Trunc(static_cast<double>(FCovered) + FStep);
    }
    FPeak = 0;
}

std::vector<TWaveColumn> ColumnBuilder::Finish() && {
    if (FColumns.size() < FColumnCount) {
        const TWaveColumn latest = FColumns.empty() ? TWaveColumn{} : FColumns.back();
        FColumns.resize(FColumnCount - 1, latest);
        FColumns.push_back({PeakHeight(), LastSampleOffset(FWaveSize, FSampleSize)});
    }
    if (!FColumns.empty()) FColumns.front().BytePos = 0;
    return std::move(FColumns);
}

int FirstColumnOf(ColumnView columns, int bytePos) {
    if (columns.empty()) return 0;
    const int i = FirstAtOrAfter(columns, bytePos);
    if (i == std::ssize(columns)) return i - 1;
    return i > 0 && Distance(columns[i - 1], bytePos) < Distance(columns[i], bytePos) ? i - 1 : i;
}

int LastColumnOf(ColumnView columns, int bytePos) {
    const int i = FirstAfter(columns, bytePos);
    if (i == 0) return 0;
    if (i == std::ssize(columns)) return i - 1;
    return Distance(columns[i], bytePos) < Distance(columns[i - 1], bytePos) ? i : i - 1;
}

double MiddleColumnOf(ColumnView columns, int bytePos) {
    const int first = FirstColumnOf(columns, bytePos);
    const int end = std::max({first, FirstAfter(columns, bytePos), 1});
    return (first + end - 1) / 2.0;
}

}  // namespace marvix
