// Whatever a modem delivers as a page ends as a picture or as an error code.

#include <marvix/fax/LineData.h>
#include <marvix/fax/Pages.h>

#include <cstdlib>

using namespace marvix;
using namespace marvix::UnitQXFax;

extern "C" int LLVMFuzzerTestOneInput(const Byte* data, std::size_t size) {
    if (size < 1) return 0;
    const Terms terms{.FFine = (data[0] & 1) != 0, .FTwoDimensional = (data[0] & 2) != 0};
    const TFaxClass faxClass = data[0] & 4 ? TFaxClass::fcClass20 : TFaxClass::fcClass1;
    PageReader reader(faxClass);
    reader.Take({data + 1, size - 1});

    const TGenericPageMem received{reader.Data(), terms};
    const Strip strip = ScanLines(received.Data, terms.FTwoDimensional);
    TTIFFGraphic page;
    if (cfLoadPageFromFAXStream(received, page) != 0) return 0;
    if (page.GetHeight() != strip.lines || page.GetWidth() != PageWidth) std::abort();

    // Sent on, the same lines arrive.
    PageReader next(TFaxClass::fcClass1);
    if (next.Take(PageForModem(strip.data, terms, TFaxClass::fcClass1))) std::abort();
    if (ScanLines(next.Data(), terms.FTwoDimensional).lines != strip.lines) std::abort();
    return 0;
}
