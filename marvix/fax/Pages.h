#pragma once

// The pages of a fax, between TIFF files and the data on the line.

#include <marvix/fax/Terms.h>
#include <marvix/fax/UnitQXFax.h>
#include <marvix/foundation/FileStream.h>
#include <marvix/imaging/UnitQXTiff.h>

#include <deque>

namespace marvix::UnitQXFax {

class PagesToSend {
public:
    /// Checks a range of a file and lists its pages after those that are listed already.
    [[nodiscard]] int List(TStream& file, int firstPage, int lastPage, bool fromCoverPage);

    /// Loads the first listed page that has not been loaded. `cover` is null without cover pages.
    [[nodiscard]] int LoadNext(TStream* cover, TStream& document);
    [[nodiscard]] TTIFFGraphic& LastLoaded() { return FPagesToSend.back(); }

    [[nodiscard]] int Count() const { return static_cast<int>(FPages.size()); }
    [[nodiscard]] bool IsFine(int pageIndex) const;

    /// The bytes that go to the modem for a page, up to the mark that ends them.
    [[nodiscard]] int cfLoadFAXStreamFromPage(int pageIndex, const Terms& terms, TFaxClass faxClass,
                                              Bytes& lineData);

private:
    TDynamicPagesToBeSentArray FPages;
    std::deque<TTIFFGraphic> FPagesToSend;
};

/// A received page, as it came from the line.
struct TGenericPageMem {
    Bytes Data;
    Terms Agreed;
    WideString Artist;
    WideString DocName;
    WideString PageName;
    WideString Software;
    WideString ImageDesc;
    TFaxTIFFCompression Compression = TFaxTIFFCompression::ftcMR;
};

/// Decodes a received page and gives it its tags. 314 when it holds no line.
[[nodiscard]] int cfLoadPageFromFAXStream(const TGenericPageMem& received, TTIFFGraphic& page);

/// Converting a page takes time that the other station does not grant, so pages wait here until
/// the fax has ended.
class PagesReceived {
public:
    [[nodiscard]] int CreateFile(const WideString& fileName);

    /// Keeps a page in which a line can be found. False for any other, which could not be saved.
    [[nodiscard]] bool Add(Bytes data, const Terms& terms);
    [[nodiscard]] TGenericPageMem& Last() { return FPagesReceived.back(); }

    /// Writes every page that can be written and closes the file. Returns the first failure.
    [[nodiscard]] int cfSaveListOfPagesReceived();

private:
    std::unique_ptr<TQXFileStream> FFileIn;
    std::deque<TGenericPageMem> FPagesReceived;
};

}  // namespace marvix::UnitQXFax
