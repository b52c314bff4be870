#pragma once

#include <marvix/fax/Engine.h>

namespace marvix::UnitQXFax {

/// What the sending engines share: dialling, and feeding the modem at the pace of the line.
///
/// The port's timer drives the feeding. A loop that pumped messages until the page was out would
/// starve whichever other fax of this thread had entered its own loop first.
class Sender : public Engine {
public:
    void TimeOut() final;

protected:
    using Engine::Engine;

    /// A time-out while nothing is being fed.
    virtual void Expire() = 0;

    void Dial(TFaxStage stage, Milliseconds timeOut);
    /// Ends the fax when the modem reports that the call did not get through.
    void CheckDialResult();

    /// `done` runs once the data and its end mark are with the port. It is told how much longer
    /// the line may need for what still waits in the buffers of the port and the modem.
    using FedHandler = std::function<void(Milliseconds backlog)>;
    void Feed(Bytes data, FedHandler done);

    void PreparePage(int number);
    /// Feeds the prepared page, with its events, and chooses FPostPage.
    void FeedPage(TFaxStage stage, FedHandler done);

    [[nodiscard]] bool IsFine(int number) const { return FSession.FOutgoing.IsFine(number - 1); }

    bool FMorePages = false;

private:
    struct Feeding {
        Bytes data;
        FedHandler done;
        bool isPage = false;
        std::size_t sent = 0;
        TimePoint began = Clock::now();
        TimePoint moved = began;
    };

    void StartFeeding(Feeding feeding);
    void FeedChunk();
    void EndFeeding();
    [[noreturn]] void GiveUpCall(TPhoneNotification notification);

    Bytes FPageMem;
    Feeding FFeed;
};

}  // namespace marvix::UnitQXFax
