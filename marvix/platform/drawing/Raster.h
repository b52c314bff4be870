#pragma once

// The shapes of a canvas as pixels. Each is cut off at the edges of the bitmap, and costs no more
// than its visible part.

#include <marvix/platform/drawing/DibSection.h>

namespace marvix::raster {

/// A coordinate of the bitmap: wide enough for any point of a canvas plus its origin.
using Coordinate = std::int64_t;

struct Point {
    Coordinate x = 0;
    Coordinate y = 0;
};

/// Without its right and bottom edges.
struct Box {
    Coordinate left = 0;
    Coordinate top = 0;
    Coordinate right = 0;
    Coordinate bottom = 0;

    [[nodiscard]] Coordinate Width() const { return right - left; }
    [[nodiscard]] Coordinate Height() const { return bottom - top; }
    [[nodiscard]] bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }
};

constexpr Box PixelAt(Point point) {
    return {point.x, point.y, point.x + 1, point.y + 1};
}

[[nodiscard]] Box VisiblePart(const DibSection& bitmap, const Box& box);

void Fill(DibSection& bitmap, const Box& box, TColor color);

/// By the even-odd rule.
void Fill(DibSection& bitmap, std::span<const Point> corners, TColor color);

/// Without its last point.
void Line(DibSection& bitmap, Point from, Point to, TColor color);

/// `source` is another bitmap.
void Stretch(DibSection& bitmap, const Box& box, const DibSection& source);

}  // namespace marvix::raster
