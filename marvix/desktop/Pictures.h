#pragma once

// The package's pictures and cursors in Qt's terms.

#include <marvix/platform/drawing/DibSection.h>
#include <marvix/platform/loop/Application.h>

#include <QImage>

namespace marvix {

[[nodiscard]] QImage ToQt(const DibSection& bitmap);
[[nodiscard]] Qt::CursorShape ToQt(TCursor cursor);

/// In 24 bits, with white behind what is transparent. Null for an empty or an enormous image.
[[nodiscard]] HBITMAP FromQt(const QImage& image);

}  // namespace marvix
