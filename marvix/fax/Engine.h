#pragma once

#include <marvix/fax/Replies.h>
#include <marvix/fax/Session.h>

namespace marvix::UnitQXFax {

/// Thrown by a step that ends the fax, and caught where the step was called.
struct Ending {
    int code = 0;  ///< for fsError; 0 for none
};

/// A dialogue with the modem. It takes a step for each block of data and for each time-out; a step
/// looks for what its stage waits for, and sends at most the next command.
class Engine {
public:
    Engine(Session& session, TFaxClass faxClass, TFaxStage firstStage)
        : FSession(session), FPort(session.FPort), FClass(faxClass), FStage(firstStage) {}
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    virtual ~Engine() = default;

    /// Data puts the time-out off, but not for ever: to a modem, a noisy line is a carrier.
    void Hear(ByteView block);

    virtual void Step(ByteView block) = 0;
    virtual void TimeOut() = 0;

protected:
    using enum TFaxStage;
    using enum TFaxState;
    using enum TBaudRate;

    /// What a modem gets to answer a command that needs nothing from the other station.
    static constexpr Milliseconds Promptly = 3000ms;
    /// The silence between two carriers.
    static constexpr Milliseconds CarrierGap = 55ms;

    /// How long a modem may go on talking past a time-out without saying what is awaited.
    static constexpr Duration Patience = 30s;

    [[noreturn]] static void Fail(int code) { throw Ending{code}; }
    [[noreturn]] void Succeed();
    static void Check(int code);

    /// What the modem has said since the last command.
    [[nodiscard]] std::string_view Reply() const;
    /// Whether the reply holds `word` outside the data and the texts of the other station.
    [[nodiscard]] bool Heard(std::string_view word) const;
    /// OK or ERROR.
    [[nodiscard]] bool Answered() const { return Heard("OK") || Heard("ERROR"); }
    /// Whether `word` has come. ERROR in its place ends the fax with `code`.
    [[nodiscard]] bool Expect(std::string_view word, int code) const;

    void Await(TFaxStage stage, Milliseconds timeOut);
    /// Forgets the reply so far, sends the bytes, and awaits the answer in `stage`.
    void Send(std::string_view bytes, TFaxStage stage, Milliseconds timeOut = Promptly);
    [[nodiscard]] Milliseconds CurrentTimeOut() const { return Milliseconds(FPort.TimerInterval); }

    /// How often in a row the stage has been repeated before.
    int CountRepeat();

    // These call the application. They do not return when it has ended the fax.
    void Report(TFaxState state, int param1 = 0, const AnsiString& text = {});
    void ReportProgress(TFaxOperation operation, int bytes, int percent);
    void ReportRemoteID(const AnsiString& id);
    void cfFireBPSRateMessage();
    void NotifyConnected();

    [[nodiscard]] const QXFax& Settings() const { return FSession.FOwner; }

    Session& FSession;
    QXI& FPort;
    const TFaxClass FClass;
    TFaxStage FStage;
    Terms FTerms;
    PostPage FPostPage = PostPage::EOP;
    int FPageNumber = 1;
    int FRetryCount = 0;
    TFaxStage FLastTimeOutStage = fstIdle;
    TimePoint FPatienceEnds = DeadlineAfter(Patience);

private:
    void LeaveIfFinishing() const;

    AnsiString FRemoteID;
    std::optional<TBaudRate> FReportedRate;
    bool FConnectNotified = false;
};

/// Sets the modem up, chooses the class, and hands the session over to one of the four below.
[[nodiscard]] std::shared_ptr<Engine> MakeModemSetup(Session& session);

// Each begins by awaiting the answer to the class command.
[[nodiscard]] std::shared_ptr<Engine> MakeClass1Receiver(Session& session, TFaxClass faxClass);
[[nodiscard]] std::shared_ptr<Engine> MakeClass1Sender(Session& session, TFaxClass faxClass);
[[nodiscard]] std::shared_ptr<Engine> MakeClass2Receiver(Session& session, TFaxClass faxClass);
[[nodiscard]] std::shared_ptr<Engine> MakeClass2Sender(Session& session, TFaxClass faxClass);

}  // namespace marvix::UnitQXFax
