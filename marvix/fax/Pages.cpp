/*
 * Turns TIFF pages into line data for the modem, and received line data back into TIFF pages. To
 * send, pages are listed, loaded in the order of the list, and coded once the terms are known.
 * Received pages are kept raw with their terms, and are decoded and written only when the whole
 * list is saved. Failures travel as codes, with 0 for success.
 */
#include <marvix/fax/LineData.h>
#include <marvix/fax/Pages.h>

namespace marvix::UnitQXFax {
namespace {

void FitToA4(TTIFFGraphic& page, bool fine) {
    const int rows = fine ? 2287 : 1143;
    if (page.GetHeight() == rows) return;
    // A page that cannot be fitted is still worth sending.
    static_cast<void>(page.PictureResize(PageWidth, rows, page.GetHeight() > rows));
}

/// A page of one bit with a colour map loads with a palette of 16 colours, which no fax coding
/// carries. Put back into one bit with the map's two colours, it is written with the darker of them
/// as black, whichever entry that is.
int ToBlackAndWhite(TTIFFGraphic& page) {
    using enum TQXIColorCount;
    const TQXIColorCount depth = page.ColorCount;
    const TMaxLogPalette colors = *page.GetPalettePtr();
    // Only a palette of one or two colours goes on to be converted; any other page is left as it
    // is and counts as a success.
    if (depth == qxiccBlackWhite || depth == qxiccTrueColor || colors.palNumEntries > 2) return 0;

    TTIFFGraphic bilevel;
    bilevel.NewImage(page.Width, page.Height, qxiccBlackWhite, &colors, page.XDotsPerInch,
                     page.YDotsPerInch);
    if (bilevel.LastError != 0) return bilevel.LastError;
    for (int y = 0; y < page.GetHeight(); ++y) {
        for (int x = 0; x < page.GetWidth(); ++x) {
            bilevel.SetPaletteIndex(x, y, page.GetPaletteIndex(x, y));
        }
    }
    page.Assign(&bilevel);
    return page.LastError;
}

/// The one strip of a file that TTIFFGraphic has written: from the header to the directory.
ByteView StripOf(ByteView file) {
    // Bytes 4 to 7 hold the offset of the directory, and the strip fills all the space before it:
    // an offset of 1008 gives a strip of 1000 bytes. This holds only while the file has one strip,
    // written directly after the header.
    constexpr std::size_t Header = 8;
    return file.first(LoadLittleEndian<std::uint32_t>(file, 4)).subspan(Header);
}

}  // namespace

int PagesToSend::List(TStream& file, int firstPage, int lastPage, bool fromCoverPage) {
    int count = 0;
    file.Position = 0;
    const int code =
        TTIFFGraphic().ValidateTIFF(&file, count, firstPage, lastPage, FPages, true, fromCoverPage);
    // A range that is valid but holds no page is an error too, so success means that at least one
    // page was counted.
    return code == 0 && count < 1 ? errors::BadTiff : code;
}

int PagesToSend::LoadNext(TStream* cover, TStream& document) {
    // The number of loaded pages is the index of the next one: with three listed and one loaded,
    // this is FPages[1]. There must be a listed page left to load.
    const TPagesToBeSent& listed = FPages[FPagesToSend.size()];
    TStream* const file = listed.FromCoverPage ? cover : &document;
    file->Position = 0;
    // The entry stays even if loading fails, which keeps both lists in step. A deque does not move
    // its elements as it grows, so references to earlier pages remain valid.
    TTIFFGraphic& page = FPagesToSend.emplace_back();
    const int code = page.LoadPageFromStream(file, listed.PageIndex);
    return code != 0 ? code : ToBlackAndWhite(page);
}

bool PagesToSend::IsFine(int pageIndex) const {
    return FPages[pageIndex].Resolution >= 196;
}

int PagesToSend::cfLoadFAXStreamFromPage(int pageIndex, const Terms& terms, TFaxClass faxClass,
                                         Bytes& lineData) {
    using enum TQXITIFFCompression;
    TTIFFGraphic& page = FPagesToSend[pageIndex];
    if (terms.FLengthLimited) FitToA4(page, IsFine(pageIndex));

    TMemoryStream coded;
    // The coding must match the terms, because PageForModem adds a tag bit to each closing EOL
    // when they are two-dimensional.
    page.Compression = terms.FTwoDimensional ? qxitcMR : qxitcMH;
    page.SaveToStream(&coded);
    if (page.LastError == 0) lineData = PageForModem(StripOf(coded.Memory()), terms, faxClass);
    return page.LastError;
}

int cfLoadPageFromFAXStream(const TGenericPageMem& received, TTIFFGraphic& page) {
    const Strip strip = ScanLines(received.Data, received.Agreed.FTwoDimensional);
    if (strip.lines == 0) return errors::FaxBadPage;
    TMemoryStream file(WrapInTiff(strip, received.Agreed));
    if (const int code = page.LoadPageFromStream(&file, 1)) return code;

    page.Artist = received.Artist;
    page.DocumentName = received.DocName;
    page.PageName = received.PageName;
    page.Software = received.Software;
    page.ImageDescription = received.ImageDesc;
    // The cast relies on both enumerations giving the same number to the same compression. This is
    // the coding of the saved page, which need not be the one used on the line.
    page.Compression = static_cast<TQXITIFFCompression>(received.Compression);
    return 0;
}

int PagesReceived::CreateFile(const WideString& fileName) {
    int code = 0;
    FFileIn = std::make_unique<TQXFileStream>(fileName, fmCreate, code);
    FFileIn->DeleteIfEmpty = true;
    return code;
}

bool PagesReceived::Add(Bytes data, const Terms& terms) {
    // The scan serves only as a test here. The raw data is stored, and saving scans it again.
    if (ScanLines(data, terms.FTwoDimensional).lines == 0) return false;
    TGenericPageMem& page = FPagesReceived.emplace_back();
    page.Data = std::move(data);
    page.Agreed = terms;
    return true;
}

int PagesReceived::cfSaveListOfPagesReceived() {
    // Both members are emptied first, so the file closes on return and a second call finds no
    // pages to write.
    const auto file = std::move(FFileIn);
    const auto pages = std::exchange(FPagesReceived, {});
    int number = 0;
    int firstFailure = 0;
    for (const TGenericPageMem& received : pages) {
        // A failed page still uses up its number: if the second of three fails, the third is
        // written as 3 of 3.
        ++number;
        TTIFFGraphic page;
        int code = cfLoadPageFromFAXStream(received, page);
        file->Position = 0;
        if (code == 0)
            code = page.AppendToStream(file.get(), number, static_cast<int>(pages.size()));
        if (firstFailure == 0) firstFailure = code;
    }
    return firstFailure;
}

}  // namespace marvix::UnitQXFax
