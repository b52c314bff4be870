#pragma once

// The envelope of a wave: one bar for each pixel column, however long the wave is.

#include <marvix/platform/base/Bytes.h>

namespace marvix {

struct TWaveColumn {
    int BarHeight = 0;  ///< in pixels
    int BytePos = 0;    ///< the byte position that the column stands for; it never decreases

    bool operator==(const TWaveColumn&) const = default;
};

using ColumnView = std::span<const TWaveColumn>;

/// Where the last sample of `waveSize` bytes begins; 0 when there is none.
[[nodiscard]] constexpr int LastSampleOffset(int waveSize, int sampleSize) {
    return waveSize > sampleSize ? waveSize - sampleSize : 0;
}

/// Reduces 8-bit or 16-bit samples to columns as they stream by.
class ColumnBuilder {
public:
    /// A sample of full scale gets a bar of `fullHeight`. Raises std::bad_alloc.
    ColumnBuilder(int waveSize, int sampleSize, int columnCount, int fullHeight);

    /// The next bytes of the wave. Only the last block may end inside a sample.
    void Add(ByteView block);

    [[nodiscard]] std::vector<TWaveColumn> Finish() &&;

private:
    [[nodiscard]] int PeakHeight() const;
    void CloseColumns();

    const int FWaveSize;
    const int FSampleSize;
    const std::size_t FColumnCount;
    const int FFullHeight;
    const float FStep;  // bytes for each column

    std::vector<TWaveColumn> FColumns;
    float FCovered = 0;      // bytes in the closed columns
    std::int64_t FBoundary;  // the last offset that belongs to the open column
    int FOffset = 0;         // of the next sample
    int FPeak = 0;
};

// The index of the column nearest to a byte position; 0 when there are no columns. The three differ
// where two columns are equally near, or several stand for the same byte.

[[nodiscard]] int FirstColumnOf(ColumnView columns, int bytePos);
[[nodiscard]] int LastColumnOf(ColumnView columns, int bytePos);

/// Halfway along the columns that show the byte, so possibly between two of them.
[[nodiscard]] double MiddleColumnOf(ColumnView columns, int bytePos);

}  // namespace marvix
