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
    /// True when the page has ended. The reply then holds what followed, and FPageKept says
    /// whether the page was stored.
    bool TakePageData(ByteView block);
    /// For a page that was kept.
    void ReportPageDone();

    /// The fax is a success if its pages can be saved.
    [[noreturn]] void SaveAndSucceed();

    /// Only a page in which a line was found. The sender is told to train and send the others
    /// again: a page that it takes for confirmed must be in the file.
    bool FPageKept = false;

private:
    void TakeSaveOptions();

    PageReader FPageMem{FClass};
};

}  // namespace marvix::UnitQXFax
