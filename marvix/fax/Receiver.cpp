/*
 * Collects a page from the modem's blocks and hands it to the session's list of incoming pages.
 * BeginPage must come before the first TakePageData, as it starts a fresh reader and turns the
 * reply buffer off; the end of the page turns the buffer on again.
 */
#include <marvix/fax/Receiver.h>

namespace marvix::UnitQXFax {

void Receiver::Answer(TFaxStage stage, Milliseconds timeOut) {
    FSession.FModemOnline = true;
    Send("ATA\r", stage, timeOut);
}

void Receiver::BeginPage(TFaxStage stage) {
    Report(fsReceivePageBegin, FPageNumber);
    ReportProgress(TFaxOperation::foPageReceiving, 0, 0);
    FPageMem = PageReader(FClass);
    FPort.BufferIn.Enabled = false;
    Await(stage, 2000ms);
    // A page that is all photograph, at 4800 bits per second.
    FPatienceEnds = DeadlineAfter(20min);
}

bool Receiver::TakePageData(ByteView block) {
    const std::optional<Bytes> rest = FPageMem.Take(block);
    // Leading bytes of ones do not count as data, so they do not replace the two seconds that
    // BeginPage allows.
    if (FPageMem.ByteTotal() == 0 && !rest) return false;
    FPort.TimerInterval = 5000;
    ReportProgress(TFaxOperation::foPageReceiving, FPageMem.ByteTotal(), 0);
    if (!rest) return false;

    FPageKept = FSession.FIncoming.Add(FPageMem.Data(), FTerms);
    if (FPageKept) TakeSaveOptions();  // the fax may end before the page is reported
    // The text after the page goes in before the buffer is enabled, so that later replies line up
    // behind it.
    FPort.BufferIn.Flush();
    FPort.BufferIn.AppendData(rest->data(), static_cast<int>(rest->size()));
    FPort.BufferIn.Enabled = true;
    return true;
}

void Receiver::ReportPageDone() {
    Report(fsReceivePageDone, FPageNumber);
    // Taken again after the report, so that options changed during it still reach this page.
    TakeSaveOptions();
}

void Receiver::TakeSaveOptions() {
    const TTIFFSaveOptions& options = Settings().TIFFSaveOptions;
    TGenericPageMem& page = FSession.FIncoming.Last();
    page.Artist = options.TagArtist;
    page.DocName = options.TagDocName;
    page.PageName = options.TagPageName;
    page.Software = options.TagSoftware;
    page.ImageDesc = options.TagImageDesc;
    page.Compression = options.Compression;
}

void Receiver::SaveAndSucceed() {
    Check(FSession.FIncoming.cfSaveListOfPagesReceived());
    Succeed();
}

}  // namespace marvix::UnitQXFax
