#pragma once

#include <tests/peers/SimulatedModem.h>

#include <array>
#include <deque>

namespace marvix::test {

/// A class 2 and 2.0 fax modem that is wired to one other. The two pass on terms, pages and
/// verdicts as T.30 would, without any sound. Whatever is dialled reaches the other.
///
/// Like the class 2 modems in the field, it delivers received data in the opposite bit order to
/// what +FBOR says.
class Class2Modem final : public SimulatedModem {
public:
    using Pair = std::array<std::shared_ptr<Class2Modem>, 2>;
    static Pair MakePair();

    /// The line is cut: each modem reports a failure at its next chance.
    void CutLine();
    /// Back to taking commands, whatever it was doing or suffering from.
    void PowerCycle();

    /// The answer to AT+FCLASS=?.
    std::string classes = "0,2,2.0";
    /// How the next pages that it receives are judged, as in +FPTS. After these: 1, good.
    std::deque<int> verdicts;
    /// Whether it passes those on whatever the program answers with +FPTS.
    bool keepsItsVerdicts = false;
    /// Whether it answers ERROR when the program judges a page with +FPTS.
    bool rejectsVerdicts = false;
    /// The pages that it has received and confirmed to the sender.
    int pagesConfirmed = 0;
    /// How many of the next pages that it receives turn into noise, in which no line can be found.
    int lostPages = 0;

private:
    enum Item { VR, BR, WD, LN, DF, EC, BF, ST };
    using Parameters = std::array<int, 8>;

    /// What the program is waiting for, or in the middle of.
    enum class State {
        Command,
        Dialling,
        Answering,
        AwaitingTerms,     // after ATA
        AwaitingReceiver,  // after AT+FDT
        SendingPage,
        AwaitingVerdict,
        AwaitingPage,  // after AT+FDR
        AwaitingDC2,
        ReceivingPage,
    };

    void Take(char byte) override;
    void TakePageByte(char byte);
    void Execute(const std::string& line);
    /// The result code; none when it comes later.
    std::optional<std::string> Obey(const std::string& name, const std::string& argument);
    std::optional<std::string> BeginWaiting(State state);
    void EndPage();
    void Abort();
    void Ring();

    /// Takes the call one step further, if the programs at both ends are ready for it.
    void Proceed();
    static void Connect(Class2Modem& caller, Class2Modem& answerer);
    static void ProceedWithFax(Class2Modem& sender, Class2Modem& receiver);
    static void Negotiate(Class2Modem& sender, Class2Modem& receiver);
    static void PassVerdict(Class2Modem& sender, Class2Modem& receiver);
    void DeliverPage(Class2Modem& sender);
    void ReportHangUp(int cause);

    void Report(const char* class2, const char* class20, const std::string& value);
    void Finish(const std::string& result);

    std::weak_ptr<Class2Modem> FOther;
    State FState = State::Command;
    std::string FLine;
    bool FEcho = true;
    bool FClass20 = false;
    bool FReversed = false;
    std::string FLocalID;
    Parameters FParameters = {1, 5, 0, 2, 0, 0, 0, 0};

    Alarm FNextRing{[this] { Ring(); }};
    bool FOnLine = false;
    bool FCalling = false;
    bool FCut = false;

    // The sender keeps what the two have agreed, and what is on its way.
    std::optional<Parameters> FTerms;
    bool FAfterDle = false;
    std::string FPage;             // first bit lowest
    std::optional<int> FPostPage;  // as in +FET
    bool FPageDelivered = false;
    int FVerdict = 1;
};

}  // namespace marvix::test
