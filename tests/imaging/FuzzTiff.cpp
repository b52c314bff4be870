/*
 * Reads arbitrary bytes as a TIFF, loads the page numbered by the count, which is the last one,
 * and aborts if that page cannot be saved and loaded again.
 */
#include <marvix/imaging/UnitQXTiff.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace marvix;
    TMemoryStream stream;
    stream.SetPointer({data, size});
    TTIFFGraphic page;
    TDynamicPagesToBeSentArray pages;
    int count = 0;
    static_cast<void>(page.ValidateTIFF(&stream, count, 1, -1, pages, true, false));
    if (page.GetImageCount(&stream, count) != 0) return 0;
    if (page.LoadPageFromStream(&stream, count) != 0) return 0;

    // Whatever was loaded can be saved and loaded again.
    if (std::int64_t{page.Width} * page.Height > 100'000) return 0;
    page.Compression = TQXITIFFCompression::qxitcPackbits;
    TMemoryStream copy;
    if (page.cfSaveToStream(&copy, 1, 1) != 0) std::abort();
    // Loading begins at the stream's position, so it is put back to the start of the copy.
    copy.Position = 0;
    if (page.LoadPageFromStream(&copy, 1) != 0) std::abort();
    static_cast<void>(page.AppendToStream(&stream, 1, 1));
    return 0;
}
