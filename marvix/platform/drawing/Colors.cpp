#include <marvix/platform/drawing/Colors.h>

#include <limits>

namespace marvix {

int GetNearestPaletteIndex(const TMaxLogPalette& palette, TRgb rgb) {
    const auto square = [rgb](int shift, int level) {
        const int difference = BYTE(rgb >> shift) - level;
        return difference * difference;
    };
    const auto entries = palette.Entries();
    int nearest = 0;
    int least = std::numeric_limits<int>::max();
    for (int i = 0; i < std::ssize(entries) && least > 0; ++i) {
        const auto [red, green, blue, flags] = entries[i];
        const int distance = square(16, red) + square(8, green) + square(0, blue);
        if (distance < least) {
            least = distance;
            nearest = i;
        }
    }
    return nearest;
}

}  // namespace marvix
