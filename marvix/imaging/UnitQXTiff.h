#pragma once

#include <marvix/imaging/UnitQXAux1.h>
#include <marvix/imaging/UnitQXGraphic.h>

#include <vector>

namespace marvix {

enum class TQXITIFFCompression : Byte {
    qxitcNone,
    qxitcMH,   ///< T.4, one-dimensional; like the next two, for black and white only
    qxitcMR,   ///< T.4, two-dimensional
    qxitcMMR,  ///< T.6
    qxitcPackbits,
    qxitcZLib,
    qxitcJPEG,  ///< for 256 greys and true colour only
};

/// A page that meets the fax page rules.
struct TPagesToBeSent {
    int Resolution = 0;  ///< vertical, in dots per inch: 200 or 100
    int PageIndex = 0;   ///< in its own file, from 1
    Byte FromCoverPage = 0;

    bool operator==(const TPagesToBeSent&) const = default;
};

using TDynamicPagesToBeSentArray = std::vector<TPagesToBeSent>;

/// One page of a TIFF file.
///
/// Pages are numbered from 1. A file begins at the position of its stream; reading leaves that
/// position as it was, and writing moves it to the stream's end.
class TTIFFGraphic : public TQXGraphic {
public:
    [[nodiscard]] std::unique_ptr<TGraphic> NewInstance() const override;

    /// From another TTIFFGraphic also its RowsPerStrip and its five texts.
    void Assign(TPersistent* source) override;

    /// Also empties the five texts.
    void NewImage(int width, int height, TQXIColorCount colorCount, const TMaxLogPalette* palette,
                  int xDpi, int yDpi) override;

    /// Reads a page with its tags, which may be damaged or hostile. errors::FileOpen: no such
    /// page; BadTiff: a coding or depth that is not supported; TiffRead or Failed: unreadable.
    /// Only a fax-coded page is accepted with damaged lines.
    [[nodiscard]] int LoadPageFromStream(TStream* stream, int page) override;

    [[nodiscard]] int GetImageCount(TStream* stream, int& count) override;

    /// Reads one tag. Selectors 1 to 5 give Software, Artist, DocumentName, PageName and
    /// ImageDescription in `text`; 10 gives the private tag in `len` and `data`; others nothing.
    /// errors::InvalidArgument when there is no such page.
    [[nodiscard]] int ReadTiffTAG(TStream* stream, int page, int selector, WideString& text,
                                  int& len, Bytes& data);

    /// Writes a file of one page; the result is in LastError.
    void SaveToStream(TStream* stream) override;

    /// Writes a new file, with the page in one strip. In an empty stream that strip lies between
    /// the 8 bytes of the header and the directory. Any failure is errors::TiffWrite.
    [[nodiscard]] int cfSaveToStream(TStream* stream, int pageNumber, int pageCount);

    /// Adds the page to the file at the stream's position, or starts one when nothing is there.
    /// A failure leaves the earlier pages intact.
    [[nodiscard]] int AppendToStream(TStream* stream, int pageNumber, int pageCount);

    [[nodiscard]] int cfWriteDibToTiffStream(TStream* stream, TTiffOpenMode mode, int pageNumber,
                                             int pageCount);

    /// Checks that pages `firstPage` to `lastPage` (-1: to the end) can be faxed: 1728 pixels wide,
    /// one bit deep, 200 by 200 or 100 dots per inch, in a supported coding. `pageCount` is the
    /// number examined. With `addToArray` they are appended to `pages`, which is of no use after a
    /// failure. errors::InvalidArgument when the range is not inside the file.
    [[nodiscard]] int ValidateTIFF(TStream* stream, int& pageCount, int firstPage, int lastPage,
                                   TDynamicPagesToBeSentArray& pages, bool addToArray,
                                   bool fromCoverPage);

    /// Draws a line of text with the font and brush of Canvas, its top left corner at (x, y).
    void cfWideTextOut(int x, int y, const WideString& text, bool rightToLeft);

    /// Limited to 1..4096.
    void SetRowsPerStrip(int value);

    /// For pages that are appended. Loading and saving change it.
    Property<int> RowsPerStrip =
        Accessors<&TTIFFGraphic::FRowsPerStrip, &TTIFFGraphic::SetRowsPerStrip>(this);

    /// For pages that are written. Loading sets it from the file.
    TQXITIFFCompression Compression = TQXITIFFCompression::qxitcPackbits;

    WideString Artist;
    WideString DocumentName;
    WideString PageName;
    WideString Software;
    WideString ImageDescription;

    /// The private tag of the page that was loaded. It is written with the page again.
    Bytes PrivateTagData;
    ReadOnly<int> PrivateTagLength = Getter<&TTIFFGraphic::GetPrivateTagLength>(this);

private:
    [[nodiscard]] int GetPrivateTagLength() const { return int(PrivateTagData.size()); }

    int ReadPicture(TiffFile* tif);
    int cfReadScanLines(TiffFile* tif);
    int cfReadRGBAImage(TiffFile* tif, bool tolerant);
    int cfReadStrips(TiffFile* tif, int bytesPerPixel);

    bool KeepTags = false;
    int FRowsPerStrip = 16;
};

}  // namespace marvix
