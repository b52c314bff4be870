#include <marvix/platform/controls/ScrollingWinControl.h>

#include <algorithm>

namespace marvix {

void TControl::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FWidth && height == FHeight) return;
    FWidth = width;
    FHeight = height;
    SizeChanged();
}

void TControl::SetVisible(bool visible) {
    if (std::exchange(FVisible, visible) != visible) Invalidate();
}

void TControl::SetCursor(TCursor cursor) {
    if (std::exchange(FCursor, cursor) != cursor) CursorChanged();
}

TImage::TImage(TScrollingWinControl& parent) : TControl(&parent), FParent(parent) {
    FParent.FImage = this;
}

TImage::~TImage() {
    BeforeDestruction();
    FParent.FImage = nullptr;
}

void TImage::Invalidate() {
    FParent.Invalidate();
}

void TImage::CursorChanged() {
    FParent.AppearanceChanged();
}

}  // namespace marvix
