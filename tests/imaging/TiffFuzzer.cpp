#include <marvix/imaging/UnitQXTiff.h>

#include <tiff.h>

namespace {

using namespace marvix;

/// A huge page that is still allowed finds nothing that a small one does not, and takes seconds.
bool IsSlow(TStream& stream, int page) {
    TiffFile* const tif = TIFFOpen(&stream, TTiffOpenMode::omRead);
    DWORD width = 0;
    DWORD height = 0;
    TIFFSetDirectory(tif, WORD(page - 1));
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFClose(tif);
    return std::max(width, height) <= MaxBitmapSide && std::uint64_t{width} * height > 100'000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream stream;
    stream.SetPointer({data, size});
    TTIFFGraphic page;
    TDynamicPagesToBeSentArray pages;
    int count = 0;
    static_cast<void>(page.ValidateTIFF(&stream, count, 1, -1, pages, true, false));
    if (page.GetImageCount(&stream, count) != 0 || IsSlow(stream, count)) return 0;
    if (page.LoadPageFromStream(&stream, count) != 0) return 0;

    // Whatever was loaded can be saved and loaded again.
    page.Compression = TQXITIFFCompression::qxitcPackbits;
    TMemoryStream copy;
    if (page.cfSaveToStream(&copy, 1, 1) != 0) std::abort();
    copy.Position = 0;
    if (page.LoadPageFromStream(&copy, 1) != 0) std::abort();
    static_cast<void>(page.AppendToStream(&stream, 1, 1));
    return 0;
}
