// TQXGraphic: pictures to and from other graphics, bitmaps and the clipboard.

#include <marvix/foundation/Errors.h>
#include <marvix/imaging/Resolution.h>
#include <marvix/imaging/UnitQXGraphic.h>
#include <marvix/platform/drawing/BmpFormat.h>

namespace marvix {
namespace {

using enum TQXIColorCount;

TQXIColorCount ColorCountOf(const DibSection& bitmap) {
    switch (bitmap.BitCount()) {
        case 1: return qxiccBlackWhite;
        case 4: return qxiccGray16;
        case 8: return qxiccGray256;
        default: return qxiccTrueColor;
    }
}

}  // namespace

void TQXGraphic::Assign(TPersistent* source) {
    LastError = 0;
    if (source == this) return;
    if (!source) {
        Clear();
    } else if (const auto* picture = dynamic_cast<const TQXGraphic*>(source)) {
        Clear();
        if (picture->FBitmap) CopyFrom(*picture->FBitmap, picture->FColorCount);
    } else if (const auto* clipboard = dynamic_cast<const TClipboard*>(source)) {
        LoadFromClipboardFormat(CF_BITMAP, clipboard->GetAsHandle(CF_BITMAP),
                                HandleAs<HPALETTE>(clipboard->GetAsHandle(CF_PALETTE)));
    } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        AssignFromBitmapHandle(bitmap->Handle);
    } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
        AssignFromGraphic(*graphic);
    } else {
        TGraphic::Assign(source);
    }
}

void TQXGraphic::CopyFrom(const DibSection& source, TQXIColorCount colorCount) {
    const BITMAPINFOHEADER& header = source.Header();
    NewImage(header.biWidth, header.biHeight, colorCount,
             header.biClrUsed > 0 ? &source.Palette() : nullptr,
             ToDotsPerInch(header.biXPelsPerMeter), ToDotsPerInch(header.biYPelsPerMeter));
    if (LastError == 0) std::ranges::copy(source.Bits(), FBitmap->Bits().begin());
}

void TQXGraphic::AssignFromGraphic(TGraphic& source) {
    NewImage(source.Width, source.Height, qxiccTrueColor, nullptr, 0, 0);
    if (LastError == 0) source.Draw(FCanvas.get(), {0, 0, Width, Height});
}

void TQXGraphic::AssignTo(TPersistent* dest) {
    auto* const bitmap = dynamic_cast<TBitmap*>(dest);
    if (!bitmap) return TGraphic::AssignTo(dest);
    bitmap->PixelFormat = TPixelFormat::pf24bit;
    bitmap->Width = Width;
    bitmap->Height = Height;
    Draw(bitmap->Canvas, {0, 0, Width, Height});
}

void TQXGraphic::AssignFromBitmapHandle(HBITMAP bitmap) {
    if (!bitmap) {
        LastError = errors::BadBmp;
        return;
    }
    CopyFrom(*bitmap, ColorCountOf(*bitmap));
    if (LastError != 0) LastError = errors::Failed;
}

void TQXGraphic::AssignFromDIBHandle(const HGLOBAL& dib) {
    if (const HBITMAP bitmap = dib ? ReadPackedDib(*dib) : nullptr) {
        AssignFromBitmapHandle(bitmap);
    } else {
        LastError = errors::Failed;
    }
}

void TQXGraphic::LoadFromClipboardFormat(WORD format, const THandle& data, const HPALETTE&) {
    if (format == CF_BITMAP && !std::holds_alternative<std::monostate>(data)) {
        AssignFromBitmapHandle(HandleAs<HBITMAP>(data));
    } else {
        LastError = errors::ClipboardFormatUnsupported;
    }
}

void TQXGraphic::SaveToClipboardFormat(WORD& format, THandle& data, HPALETTE&) {
    format = CF_BITMAP;
    const int bits = FColorCount == qxiccBlackWhite ? 1 : 24;
    const HBITMAP copy = DibSection::Create(Width, Height, bits, *pBlackWhitePalette);
    if (!copy) throw Exception("CopyBitmap: CreateBitmap failed");
    TCanvas(CreateCompatibleDC(copy)).StretchDIBits({0, 0, Width, Height}, *FBitmap);
    data = copy;
}

int TQXGraphic::GetBitmapHeader(const HBITMAP& bitmap, BITMAPINFOHEADER& header) {
    if (!bitmap) return errors::BadBmp;
    header = bitmap->Header();
    return 0;
}

int TQXGraphic::cfGetDIBSizes(const HBITMAP& bitmap, DWORD& infoSize, DWORD& imageSize) {
    BITMAPINFOHEADER header;
    if (const int error = GetBitmapHeader(bitmap, header)) return error;
    infoSize = sizeof header + (header.biBitCount <= 8 ? sizeof(RGBQUAD) << header.biBitCount : 0);
    imageSize = header.biSizeImage;
    return 0;
}

bool TQXGraphic::GetDIB(const HBITMAP& bitmap, BITMAPINFO& info, std::span<Byte> bits) {
    if (!bitmap || bits.size() < bitmap->Bits().size()) {
        LastError = ERROR_INVALID_PARAMETER;
        gfWindowsErrorTreat(LastError);
        return false;
    }
    info = bitmap->Info();
    std::ranges::copy(bitmap->Bits(), bits.begin());
    return true;
}

}  // namespace marvix
