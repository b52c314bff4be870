/*
 * Draws boxes, polygons, lines and stretched bitmaps into the pixels of a DibSection. Positions
 * stay in 64 bits until they are known to lie inside the bitmap, and only then become int. A
 * polygon is cut into boxes one pixel high for the other Fill, a line into single points for Plot,
 * and Stretch picks one source pixel for each target pixel. Colours become pixel values of the
 * target before they are written, for bitmaps through the cache in Recoder.
 */
#include <marvix/platform/drawing/Raster.h>

#include <cmath>
#include <cstring>

namespace marvix::raster {
namespace {

// The test comes before the casts, since a far point such as x = 2^32 would turn into column 0 as
// an int.
void Plot(DibSection& bitmap, Point point, int value) {
    if (!VisiblePart(bitmap, PixelAt(point)).IsEmpty()) {
        bitmap.SetPixel(int(point.x), int(point.y), value);
    }
}

/// The x at which the line through two points of different height passes `y`.
double Crossing(Point from, Point to, Coordinate y) {
    return double(from.x) + double(y - from.y) * double(to.x - from.x) / double(to.y - from.y);
}

Point Transposed(Point point) {
    return {point.y, point.x};
}

/// Which of `count` source pixels lies under the middle of pixel `index` of `length`.
int Sample(Coordinate index, Coordinate length, int count) {
    // The middle of the pixel is (2 * index + 1) / (2 * length) of the way along. Stretching 2
    // pixels to 4 gives 0, 0, 1, 1; shrinking 4 to 2 gives 1 and 3.
    return int((2 * index + 1) * count / (2 * length));
}

/// Turns the pixel values of one bitmap into those of another.
class Recoder {
public:
    Recoder(const DibSection& from, const DibSection& to)
        : FFrom(from),
          FTo(to),
          FIsIdentity(from.BitCount() == to.BitCount() && from.Palette() == to.Palette()) {}

    [[nodiscard]] bool IsIdentity() const { return FIsIdentity; }

    int operator()(int value) {
        if (FIsIdentity) return value;
        // Palette indexes up to 255 each have a slot of their own. 24-bit values may share one,
        // and then the later value replaces the earlier.
        Known& known = FKnown[value % FKnown.size()];
        if (known.from != value) known = {value, FTo.ValueOf(FFrom.RgbOf(value))};
        return known.to;
    }

private:
    struct Known {
        int from = -1;
        int to = 0;
    };

    const DibSection& FFrom;
    const DibSection& FTo;
    bool FIsIdentity;
    std::array<Known, 257> FKnown;  // a prime with room for a whole palette
};

}  // namespace

// Clamps each edge by itself, so a box wholly outside collapses: left -5 and right -2 both become
// 0, which IsEmpty reports.
Box VisiblePart(const DibSection& bitmap, const Box& box) {
    const auto x = [&](Coordinate at) { return std::clamp<Coordinate>(at, 0, bitmap.Width()); };
    const auto y = [&](Coordinate at) { return std::clamp<Coordinate>(at, 0, bitmap.Height()); };
    return {x(box.left), y(box.top), x(box.right), y(box.bottom)};
}

void Fill(DibSection& bitmap, const Box& box, TColor color) {
    const Box part = VisiblePart(bitmap, box);
    if (part.IsEmpty()) return;
    const int value = bitmap.ValueOf(ColorToRgb(color));
    const auto set = PixelRoutinesOf(bitmap.BitCount()).Set;
    for (int y = int(part.top); y < part.bottom; ++y) {
        Byte* const row = bitmap.Row(y).data();
        for (int x = int(part.left); x < part.right; ++x) set(row, x, value);
    }
}

void Fill(DibSection& bitmap, std::span<const Point> corners, TColor color) {
    if (corners.empty()) return;
    const auto [highest, lowest] = std::ranges::minmax(corners, {}, &Point::y);
    const Box rows = VisiblePart(bitmap, {0, highest.y, 0, lowest.y});
    std::vector<Coordinate> edges;
    for (Coordinate y = rows.top; y < rows.bottom; ++y) {
        edges.clear();
        Point from = corners.back();
        for (const Point to : corners) {
            // An edge counts from its upper end up to, but not including, its lower one. A corner
            // between two edges is thus not counted twice on the way down, a level edge never
            // counts, which keeps Crossing from dividing by zero, and each row gets an even number
            // of crossings.
            if ((from.y <= y) != (to.y <= y)) {
                // Rounding up makes the spans half-open: crossings at 1.5 and 4 fill pixels 2 and
                // 3, and neighbouring shapes do not overlap.
                edges.push_back(Coordinate(std::ceil(Crossing(from, to, y))));
            }
            from = to;
        }
        std::ranges::sort(edges);
        for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
            Fill(bitmap, Box{edges[i], y, edges[i + 1], y + 1}, color);
        }
    }
}

void Line(DibSection& bitmap, Point from, Point to, TColor color) {
    // One pixel for each row of a steep line; a flat one is a steep one with its axes exchanged.
    const bool isFlat = std::abs(to.x - from.x) > std::abs(to.y - from.y);
    if (isFlat) {
        from = Transposed(from);
        to = Transposed(to);
    }
    const Coordinate length = isFlat ? bitmap.Width() : bitmap.Height();
    // Leaves out the row of `to` in either direction: from 2 to 5 gives rows 2 to 4, from 5 to 2
    // gives rows 5 to 3. Equal ends draw nothing, by the loop's condition.
    const Coordinate first = std::max<Coordinate>(std::min(from.y, to.y + 1), 0);
    const Coordinate last = std::min(std::max(from.y, to.y - 1), length - 1);
    const int value = bitmap.ValueOf(ColorToRgb(color));
    for (Coordinate y = first; y <= last && from.y != to.y; ++y) {
        const Point point{std::llround(Crossing(from, to, y)), y};
        Plot(bitmap, isFlat ? Transposed(point) : point, value);
    }
}

void Stretch(DibSection& bitmap, const Box& box, const DibSection& source) {
    const Box part = VisiblePart(bitmap, box);
    if (part.IsEmpty()) return;
    std::vector<int> columns(part.Width());
    for (int i = 0; i < part.Width(); ++i) {
        // Counts from the edge of the uncut box, so cutting does not shift the picture: with
        // box.left at -2, the first visible column samples index 2.
        columns[i] = Sample(part.left + i - box.left, box.Width(), source.Width());
    }

    Recoder recode(source, bitmap);
    const int bits = bitmap.BitCount();
    // Whole bytes can be copied only if both edges and the first source column start on a byte.
    // With 1 bit, columns 8 to 24 copy two bytes; a right edge of 20 would overwrite four pixels
    // beyond it, so it goes pixel by pixel. The height may still be scaled.
    const bool canCopyBytes = recode.IsIdentity() && box.Width() == source.Width() &&
                              ((part.left * bits | part.right * bits | columns[0] * bits) & 7) == 0;
    const auto get = PixelRoutinesOf(source.BitCount()).Get;
    const auto set = PixelRoutinesOf(bits).Set;
    for (int y = int(part.top); y < part.bottom; ++y) {
        const Byte* const from =
            source.Row(Sample(y - box.top, box.Height(), source.Height())).data();
        Byte* const to = bitmap.Row(y).data();
        if (canCopyBytes) {
            std::memcpy(to + part.left * bits / 8, from + columns[0] * bits / 8,
                        part.Width() * bits / 8);
        } else {
            int x = int(part.left);
            for (const int column : columns) set(to, x++, recode(get(from, column)));
        }
    }
}

}  // namespace marvix::raster
