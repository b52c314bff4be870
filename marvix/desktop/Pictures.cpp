/*
 * Translates pictures and cursors between the package and Qt. Bitmap rows run from the bottom up
 * and Qt's from the top down, so 24-bit pictures are mirrored in either direction.
 */
#include <marvix/desktop/Pictures.h>

#include <QPainter>

namespace marvix {

QImage ToQt(const DibSection& bitmap) {
    const int width = bitmap.Width();
    if (bitmap.BitCount() == 24) {
        // This image only borrows the bitmap's memory; the conversion to 32 bits gives the result
        // pixels of its own.
        return QImage(bitmap.Bits().data(), width, bitmap.Height(), bitmap.RowSize(),
                      QImage::Format_BGR888)
            .mirrored()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage image(width, bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, bitmap.RgbOf(bitmap.Pixel(x, y)));
    }
    return image;
}

Qt::CursorShape ToQt(TCursor cursor) {
    switch (cursor) {
        case TCursor::crSizeWE: return Qt::SizeHorCursor;
        case TCursor::crHourGlass: return Qt::WaitCursor;
        default: return Qt::ArrowCursor;
    }
}

HBITMAP FromQt(const QImage& image) {
    HBITMAP bitmap = DibSection::Create(image.width(), image.height());
    if (!bitmap) return nullptr;
    // Painting on this image writes straight into the new bitmap, so nothing is copied back.
    QImage pixels(bitmap->Bits().data(), image.width(), image.height(), bitmap->RowSize(),
                  QImage::Format_BGR888);
    pixels.fill(Qt::white);
    QPainter(&pixels).drawImage(pixels.rect(), image.mirrored());
    return bitmap;
}

}  // namespace marvix
