#include <marvix/foundation/Errors.h>
#include <marvix/imaging/TiffTags.h>

namespace marvix {
namespace {

constexpr DWORD FaxWidth = 1728;
constexpr int FineDpi = 200;
constexpr int NormalDpi = 100;
constexpr int ToTheEnd = -1;

/// The code of the first rule that the current page breaks.
int CheckPage(TiffFile* tif, int& resolution) {
    const auto width = Field<DWORD>(tif, TIFFTAG_IMAGEWIDTH);
    if (!width) return errors::TiffRead;
    if (width != FaxWidth) return errors::TiffFaxWidth;

    const auto bits = Field<WORD>(tif, TIFFTAG_BITSPERSAMPLE);
    if (!bits) return errors::TiffRead;
    // One bit in each of several samples is no black and white either, and no such page loads.
    const auto samples = Field<WORD>(tif, TIFFTAG_SAMPLESPERPIXEL).value_or(1);
    if (bits != 1 || samples != 1) return errors::TiffFaxBitsPerSample;

    const auto across = DotsPerInch(tif, TIFFTAG_XRESOLUTION);
    if (!across) return errors::TiffRead;
    if (across != FineDpi) return errors::TiffFaxResolution;

    const auto down = DotsPerInch(tif, TIFFTAG_YRESOLUTION);
    if (!down) return errors::TiffRead;
    if (down != FineDpi && down != NormalDpi) return errors::TiffFaxResolution;
    resolution = *down;

    if (!TIFFHasField(tif, TIFFTAG_COMPRESSION)) return errors::TiffRead;
    return ReadCompression(tif) ? 0 : errors::BadTiff;
}

}  // namespace

int TTIFFGraphic::ValidateTIFF(TStream* stream, int& pageCount, int firstPage, int lastPage,
                               TDynamicPagesToBeSentArray& pages, bool addToArray,
                               bool fromCoverPage) {
    pageCount = 0;
    if (firstPage < 1 || (lastPage != ToTheEnd && lastPage < firstPage)) {
        return errors::InvalidArgument;
    }
    const OpenTiff tif(TIFFOpen(stream, TTiffOpenMode::omRead));
    if (!tif || !TIFFSetDirectory(tif.get(), 0)) return errors::TiffRead;

    int page = 0;
    do {
        if (++page < firstPage) continue;
        ++pageCount;
        if (addToArray) pages.emplace_back();
        int resolution = 0;
        if (const int error = CheckPage(tif.get(), resolution)) return error;
        if (addToArray) pages.back() = {resolution, page, fromCoverPage};
    } while (page != lastPage && TIFFReadDirectory(tif.get()));
    return pageCount == 0 || page < lastPage ? errors::InvalidArgument : 0;
}

}  // namespace marvix
