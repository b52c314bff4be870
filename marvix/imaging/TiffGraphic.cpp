// TTIFFGraphic: the page in memory, and questions about a file that need none of its pixels.

#include <marvix/foundation/Errors.h>
#include <marvix/imaging/TiffTags.h>

namespace marvix {
namespace {

constexpr int MaxRowsPerStrip = 4096;
constexpr int PrivateTagSelector = 10;

}  // namespace

std::unique_ptr<TGraphic> TTIFFGraphic::NewInstance() const {
    return std::make_unique<TTIFFGraphic>();
}

void TTIFFGraphic::Assign(TPersistent* source) {
    TQXGraphic::Assign(source);
    if (const auto* page = dynamic_cast<const TTIFFGraphic*>(source)) {
        FRowsPerStrip = page->FRowsPerStrip;
        for (const auto& [tag, text] : TextTags) this->*text = page->*text;
    }
}

void TTIFFGraphic::NewImage(int width, int height, TQXIColorCount colorCount,
                            const TMaxLogPalette* palette, int xDpi, int yDpi) {
    TQXGraphic::NewImage(width, height, colorCount, palette, xDpi, yDpi);
    // LoadPageFromStream sets KeepTags and fills the texts before ReadPicture gets here, so
    // clearing them would lose what was just loaded. Otherwise a new picture starts without texts.
    if (KeepTags) return;
    for (const auto& [tag, text] : TextTags) (this->*text).clear();
}

void TTIFFGraphic::SetRowsPerStrip(int value) {
    // Both ends are included: 0 becomes 1, and 10000 becomes 4096.
    FRowsPerStrip = std::clamp(value, 1, MaxRowsPerStrip);
}

int TTIFFGraphic::GetImageCount(TStream* stream, int& count) {
    count = 0;
    const OpenTiff tif(TIFFOpen(stream, TTiffOpenMode::omRead));
    return tif ? TiffImageCount(tif.get(), count) : errors::TiffRead;
}

// A selector from 1 to the size of TextTags fills text, and 10 fills data and len. Any other
// selector also returns 0, but leaves these outputs as they were.
int TTIFFGraphic::ReadTiffTAG(TStream* stream, int page, int selector, WideString& text, int& len,
                              Bytes& data) {
    if (page < 1) return errors::InvalidArgument;
    const OpenTiff tif(TIFFOpen(stream, TTiffOpenMode::omRead));
    if (!tif) return errors::TiffRead;
    if (!TIFFSetDirectory(tif.get(), 0)) return errors::Failed;
    // Directory 0 is page 1, so page 3 takes two steps. Running out of directories on the way
    // means that the page does not exist.
    for (int current = 1; current < page; ++current) {
        if (!TIFFReadDirectory(tif.get())) return errors::InvalidArgument;
    }

    if (selector >= 1 && selector <= std::ssize(TextTags)) {
        text = TIFFGetTextField(tif.get(), TextTags[selector - 1].tag);
    } else if (selector == PrivateTagSelector) {
        data = ReadPrivateTag(tif.get());
        len = static_cast<int>(data.size());
    }
    return 0;
}

void TTIFFGraphic::cfWideTextOut(int x, int y, const WideString& text, bool rightToLeft) {
    TCanvas* const canvas = Canvas;
    if (!canvas || x > MaxBitmapSide) return;
    UINT options = ETO_CLIPPED | ETO_NUMERICSLOCAL;
    if (rightToLeft) canvas->TextFlags = options |= ETO_RTLREADING;
    // On such a canvas the starting point moves by the text's width and one more: x 10 with width
    // 50 gives 61.
    if (canvas->CanvasOrientation() == TCanvasOrientation::coRightToLeft) {
        // Slanted letters reach beyond their measured width.
        const bool isItalic = canvas->Font.Style.Has(TFontStyle::fsItalic);
        x += canvas->TextWidth(isItalic ? text + WideString("ii") : text) + 1;
    }
    canvas->ExtTextOut(x, y, options, text);
}

}  // namespace marvix
