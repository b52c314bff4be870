#include <marvix/fax/Sender.h>
#include <marvix/fax/Shielding.h>

#include <algorithm>

namespace marvix::UnitQXFax {
namespace {

/// The port's queue lasts ten times as long at the fastest rate.
constexpr Milliseconds FeedInterval = 50ms;

/// A slow line may keep a modem with a large buffer from taking data for a good part of this.
constexpr Duration StallLimit = 40s;

}  // namespace

void Sender::TimeOut() {
    FSession.FFeeding ? FeedChunk() : Expire();
}

void Sender::Dial(TFaxStage stage, Milliseconds timeOut) {
    Report(fsConnecting);
    const QXPhone* const phone = FSession.Phone();
    FSession.FModemOnline = true;
    Send(InFaxMode(phone) ? phone->FaxDialCommand : "ATD\r", stage, timeOut);
}

void Sender::CheckDialResult() {
    if (Heard("BUSY\r")) GiveUpCall(TPhoneNotification::nfBusy);
    if (Heard("NO DIALTONE\r") || Heard("NO DIAL TONE\r") || Heard("NO CARRIER\r")) {
        if (FMorePages) Fail(errors::Failed);
        GiveUpCall(TPhoneNotification::nfNoDialTone);
    }
}

void Sender::GiveUpCall(TPhoneNotification notification) {
    FSession.FNotifyPhone = notification;
    FSession.FModemOnline = false;
    throw Ending{};
}

void Sender::PreparePage(int number) {
    Check(FSession.FOutgoing.cfLoadFAXStreamFromPage(number - 1, FTerms, FClass, FPageMem));
}

void Sender::FeedPage(TFaxStage stage, FedHandler done) {
    FStage = stage;
    FSession.FFeeding = true;
    Report(fsSendPageBegin, FPageNumber);
    ReportProgress(TFaxOperation::foPageSending, 0, 0);

    FPostPage = PostPage::EOP;
    if (FPageNumber < FSession.FOutgoing.Count()) {
        FMorePages = true;
        FPostPage = IsFine(FPageNumber + 1) == IsFine(FPageNumber) ? PostPage::MPS : PostPage::EOM;
    }
    StartFeeding({.data = std::move(FPageMem), .done = std::move(done), .isPage = true});
}

void Sender::Feed(Bytes data, FedHandler done) {
    StartFeeding({.data = std::move(data), .done = std::move(done)});
}

void Sender::StartFeeding(Feeding feeding) {
    FFeed = std::move(feeding);
    Append(FFeed.data, AsBytes(EndOfData));
    FSession.FFeeding = true;
    FPort.MonitorReceiveData = false;
    FPort.BufferIn.Flush();
    Await(FStage, FeedInterval);
    FeedChunk();
}

void Sender::FeedChunk() {
    const std::size_t size = FFeed.data.size();
    const int count =
        static_cast<int>(std::min<std::size_t>(FPort.OutFreeSpace(), size - FFeed.sent));
    // Also without room: that is how the port finds out that its call has ended.
    Check(FPort.SendData(&FFeed.data[FFeed.sent], count));
    if (count == 0) {
        if (Clock::now() - FFeed.moved > StallLimit) Fail(errors::PortSend);
        return;
    }
    FFeed.sent += count;
    FFeed.moved = Clock::now();
    if (FFeed.isPage) {
        ReportProgress(TFaxOperation::foPageSending, static_cast<int>(FFeed.sent),
                       static_cast<int>(FFeed.sent * 100 / size));
    }
    if (FFeed.sent == size) EndFeeding();
}

void Sender::EndFeeding() {
    const Feeding fed = std::exchange(FFeed, {});
    FSession.FFeeding = false;
    FPort.MonitorReceiveData = true;
    const Milliseconds onLine(fed.data.size() * 8000 / FTerms.BitsPerSecond());
    const auto elapsed = std::chrono::floor<Milliseconds>(Clock::now() - fed.began);
    fed.done(std::max(onLine - elapsed, 0ms));
}

}  // namespace marvix::UnitQXFax
