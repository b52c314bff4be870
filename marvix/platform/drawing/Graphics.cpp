/*
 * Loads, saves, copies and resizes bitmaps, and lets a picture own a graphic of any class. A
 * TBitmap keeps its pixels in the context that its canvas draws on, so SetHandle and Rebuild,
 * which exchange the bitmap, also keep the sides and the pixel format in step. A new bitmap or
 * graphic is made in full before the old one is replaced, so a failure on the way leaves the
 * object with its old content. A picture finds the class for clipboard data in a table that is
 * searched from its newest entry.
 */
#include <marvix/platform/drawing/BmpFormat.h>
#include <marvix/platform/drawing/Graphics.h>

namespace marvix {
namespace {

constexpr const char* InvalidBitmap = "Bitmap image is not valid";
constexpr const char* UnsupportedFormat = "Unsupported clipboard format";

File OpenFile(const WideString& name, FileAccess access, FileAccess share, FileCreation creation) {
    File file;
    if (file.Open(name, access, share, creation) != ERROR_SUCCESS) {
        throw EInvalidGraphic("Cannot open file " + name.ToAnsi());
    }
    return file;
}

HBITMAP Required(HBITMAP bitmap) {
    if (!bitmap) throw EInvalidGraphic(InvalidBitmap);
    return bitmap;
}

// The inner check catches a null handle, the outer one a Clone that found no memory.
HBITMAP CopyOf(const HBITMAP& bitmap) {
    return Required(Required(bitmap)->Clone());
}

struct ClipboardClass {
    WORD format;
    TGraphicClass create;
};

// Built on first use, so a class can be registered even while other static objects are still being
// set up.
std::vector<ClipboardClass>& ClipboardClasses() {
    static std::vector<ClipboardClass> classes{
        {CF_BITMAP, []() -> std::unique_ptr<TGraphic> { return std::make_unique<TBitmap>(); }}};
    return classes;
}

}  // namespace

void TGraphic::LoadFromFile(const WideString& fileName) {
    THandleStream stream(
        OpenFile(fileName, FileAccess::Read, FileAccess::Read, FileCreation::OpenExisting));
    LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const WideString& fileName) {
    THandleStream stream(
        OpenFile(fileName, FileAccess::ReadWrite, FileAccess::None, FileCreation::CreateAlways));
    SaveToStream(&stream);
}

std::unique_ptr<TGraphic> TBitmap::NewInstance() const {
    return std::make_unique<TBitmap>();
}

// Null and an empty bitmap both end as no bitmap with sides of 0, even if the empty source had one
// side set.
void TBitmap::Assign(TPersistent* source) {
    const auto* bitmap = dynamic_cast<const TBitmap*>(source);
    if (source && !bitmap) return TGraphic::Assign(source);
    SetHandle(bitmap && !bitmap->Empty ? CopyOf(bitmap->Handle) : nullptr);
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
    if (const HBITMAP bitmap = Handle) canvas->StretchDIBits(rect, *bitmap);
}

void TBitmap::LoadFromStream(TStream* stream) {
    const std::int64_t size = stream->Size - stream->Position;
    // A size below 1 or above MaxBitmapBytes becomes 0, so no buffer is allocated for it.
    Bytes file(size > 0 && size <= MaxBitmapBytes ? size : 0);
    SetHandle(Required(stream->ReadExactly(file) ? ReadBmpFile(file) : nullptr));
}

void TBitmap::SaveToStream(TStream* stream) {
    if (!stream->WriteAll(WriteBmpFile(*Required(Handle)))) {
        throw EInvalidGraphic("Stream write error");
    }
}

void TBitmap::LoadFromClipboardFormat(WORD format, const THandle& data, const HPALETTE&) {
    if (format != CF_BITMAP) throw EInvalidGraphic(UnsupportedFormat);
    SetHandle(CopyOf(HandleAs<HBITMAP>(data)));
}

void TBitmap::SaveToClipboardFormat(WORD& format, THandle& data, HPALETTE&) {
    format = CF_BITMAP;
    data = CopyOf(Handle);
}

// Shares the given pixels and does not copy them; callers that need their own go through CopyOf
// first. Null leaves FPixelFormat alone, so a later change of size still uses that depth.
void TBitmap::SetHandle(HBITMAP handle) {
    FWidth = handle ? handle->Width() : 0;
    FHeight = handle ? handle->Height() : 0;
    if (handle) FPixelFormat = static_cast<TPixelFormat>(handle->BitCount());
    FContext->Bitmap = std::move(handle);
}

void TBitmap::Rebuild(int width, int height, TPixelFormat format) {
    const HBITMAP old = Handle;
    HBITMAP bitmap;
    // With one side still 0 only the numbers are kept: Width = 10 on an empty bitmap makes no
    // pixels, and Height = 5 after it makes 10 by 5.
    if (width != 0 && height != 0) {
        const int bits = static_cast<int>(format);
        const bool keepsPalette = old && format == FPixelFormat;
        bitmap = Required(DibSection::Create(
            width, height, bits,
            keepsPalette ? old->Palette() : GreyPalette(1 << std::min(bits, 8))));
    }
    FWidth = width;
    FHeight = height;
    FPixelFormat = format;
    FContext->Bitmap = std::move(bitmap);
    // The brush covers the whole new bitmap, then the old pixels go over it at their old size:
    // from 4 to 6 columns, 0 to 3 are the old ones while 4 and 5 show the brush.
    FCanvas.FillRect({0, 0, width, height});
    if (old) FCanvas.StretchDIBits({0, 0, old->Width(), old->Height()}, *old);
}

void TPicture::Assign(TPersistent* source) {
    if (auto* graphic = dynamic_cast<TGraphic*>(source); graphic || !source) {
        SetGraphic(graphic);
    } else if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
        SetGraphic(picture->Graphic);
    } else if (const auto* clipboard = dynamic_cast<const TClipboard*>(source)) {
        LoadFromClipboard(*clipboard);
    } else {
        TPersistent::Assign(source);
    }
}

// The copy is complete before FGraphic lets go of the old object, so `graphic` may be that very
// object.
void TPicture::SetGraphic(TGraphic* graphic) {
    std::unique_ptr<TGraphic> copy = graphic ? graphic->NewInstance() : nullptr;
    if (copy) copy->Assign(graphic);
    FGraphic = std::move(copy);
}

void TPicture::LoadFromClipboard(const TClipboard& clipboard) {
    const auto& classes = ClipboardClasses();
    const auto latest = std::find_if(classes.rbegin(), classes.rend(), [&](const auto& entry) {
        return clipboard.HasFormat(entry.format);
    });
    if (latest == classes.rend()) throw EInvalidGraphic(UnsupportedFormat);

    const auto [format, create] = *latest;
    std::unique_ptr<TGraphic> graphic = create();
    graphic->LoadFromClipboardFormat(format, clipboard.GetAsHandle(format),
                                     HandleAs<HPALETTE>(clipboard.GetAsHandle(CF_PALETTE)));
    FGraphic = std::move(graphic);
}

void TPicture::RegisterClipboardFormat(WORD format, TGraphicClass graphicClass) {
    ClipboardClasses().push_back({format, graphicClass});
}

// Goes by the address of the function and removes its entries for all formats.
void TPicture::UnregisterGraphicClass(TGraphicClass graphicClass) {
    std::erase_if(ClipboardClasses(),
                  [&](const auto& entry) { return entry.create == graphicClass; });
}

}  // namespace marvix
