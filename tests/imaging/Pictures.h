#pragma once

#include <marvix/foundation/Errors.h>
#include <marvix/imaging/UnitQXTiff.h>

#include <tests/support/Testing.h>

#include <random>

namespace marvix::test {

using enum TQXIColorCount;
using enum TQXITIFFCompression;

/// Red, green and blue of each pixel, from the top left.
inline std::string RgbBytes(const TQXGraphic& picture) {
    std::string bytes;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const TRgb rgb = picture.GetRGB(x, y);
            for (const int shift : {16, 8, 0}) bytes += char(rgb >> shift);
        }
    }
    return bytes;
}

/// Makes `picture` a new image of noise.
inline void Scribble(TQXGraphic& picture, int width, int height, TQXIColorCount colorCount,
                     int yDpi = 200) {
    picture.NewImage(width, height, colorCount, nullptr, 200, yDpi);
    std::minstd_rand random(height);
    for (int y = 0; y < height; ++y) {
        for (Byte& byte : picture.GetScanLine(y)) byte = Byte(random() >> 8);
    }
}

}  // namespace marvix::test
