#pragma once

#include <marvix/fax/Engine.h>
#include <marvix/fax/LineData.h>

namespace marvix::UnitQXFax {

/// What the receiving engines share: answering, and collecting pages.
class Receiver : public Engine {
protected:
    using Engine::Engine;

    void Answer(TFaxStage stage, Milliseconds timeOut);

    /// From now on the modem's data bypasses the reply, which could not hold a page.
    void BeginPage(TFaxStage stage);
    /// True when the page has ended. It has then been stored, and the reply holds what followed.
    bool TakePageData(ByteView block);
    void ReportPageDone();

    /// The fax is a success if its pages can be saved.
    [[noreturn]] void SaveAndSucceed();

private:
    void TakeSaveOptions();

    PageReader FPageMem{FClass};
};

}  // namespace marvix::UnitQXFax
