#include <marvix/platform/base/Strings.h>

#include <tests/peers/Class2Modem.h>

#include <algorithm>
#include <sstream>

namespace marvix::test {
namespace {

constexpr char Etx = 0x03;
constexpr char Dle = 0x10;
constexpr char Dc2 = 0x12;
constexpr char Can = 0x18;

/// Programs divide by the whole seconds that a page took.
constexpr Duration PageTime = 1100ms;

constexpr int MorePages = 0;
constexpr int LastPage = 2;

char Mirror(char byte) {
    int mirrored = 0;
    for (int bit = 0; bit < 8; ++bit) mirrored |= (byte >> bit & 1) << (7 - bit);
    return static_cast<char>(mirrored);
}

std::string Listed(std::span<const int> values) {
    std::string list;
    for (const int value : values) list += (list.empty() ? "" : ",") + std::to_string(value);
    return list;
}

}  // namespace

Class2Modem::Pair Class2Modem::MakePair() {
    const Pair pair = {std::make_shared<Class2Modem>(), std::make_shared<Class2Modem>()};
    pair[0]->FOther = pair[1];
    pair[1]->FOther = pair[0];
    return pair;
}

void Class2Modem::Take(char byte) {
    if (FState == State::SendingPage) {
        TakePageByte(byte);
    } else if (FState == State::AwaitingDC2 && byte == Dc2) {
        FState = State::ReceivingPage;
    } else if (FState != State::Command) {
        if (byte == Can) Abort();
    } else {
        if (FEcho) Say({&byte, 1});
        byte == '\r' ? Execute(std::exchange(FLine, {})) : FLine.push_back(byte);
    }
    Proceed();
}

void Class2Modem::TakePageByte(char byte) {
    const bool escaped = std::exchange(FAfterDle, byte == Dle && !FAfterDle);
    if (escaped == (byte == Dle)) return FPage.push_back(FReversed ? Mirror(byte) : byte);
    if (!escaped) return;
    if (!FClass20 && byte == Etx) return EndPage();
    const std::size_t message = std::string_view(",;.").find(byte);
    if (!FClass20 || message == std::string_view::npos) return;
    FPostPage = static_cast<int>(message);
    FState = State::AwaitingVerdict;
    Pause(PageTime);
}

void Class2Modem::EndPage() {
    for (int eol = 0; eol < 6; ++eol) FPage.append({'\x00', '\x80'});
    Finish("OK");
    Pause(PageTime);
}

void Class2Modem::Execute(const std::string& line) {
    const std::size_t start = UpperCase(line).find("AT");
    if (start == std::string::npos) return;
    const std::string command = line.substr(start + 2);
    const std::size_t equals = std::min(command.find('='), command.size());
    const std::string argument = equals < command.size() ? command.substr(equals + 1) : "";
    if (const auto result = Obey(UpperCase(command.substr(0, equals)), argument)) Finish(*result);
}

std::optional<std::string> Class2Modem::Obey(const std::string& name, const std::string& argument) {
    const auto is = [&](const char* class2, const char* class20) {
        return name == (FClass20 ? class20 : class2);
    };
    if (name == "A") return BeginWaiting(State::Answering);
    if (name.starts_with('D')) return BeginWaiting(State::Dialling);
    if (name.starts_with('H')) {
        CutLine();
        FOnLine = false;
    } else if (!name.starts_with('+')) {
        if (name.find("E0") != std::string::npos) FEcho = false;
    } else if (name == "+FCLASS") {
        argument == "?" ? SayLine(classes) : void(FClass20 = argument == "2.0");
    } else if (name == "+FDT") {
        return FOnLine ? BeginWaiting(State::AwaitingReceiver) : "ERROR";
    } else if (name == "+FDR") {
        return FOnLine ? BeginWaiting(State::AwaitingPage) : "ERROR";
    } else if (is("+FET", "")) {
        FPostPage = ParseInteger(argument).value_or(LastPage);
        return FOnLine ? BeginWaiting(State::AwaitingVerdict) : "ERROR";
    } else if (is("+FLID", "+FLI")) {
        if (std::ranges::count(argument, '"') != 2) return "ERROR";
        FLocalID = argument;
    } else if (is("+FBOR", "+FBO")) {
        FReversed = argument == "1";
    } else if (is("+FPTS", "+FPS")) {
        if (rejectsVerdicts) return "ERROR";
        if (!keepsItsVerdicts) FVerdict = ParseInteger(argument).value_or(1);
    } else if (is("+FDCC", "+FCC") || is("+FDIS", "+FIS")) {
        if (argument == "?") SayLine("(0,1),(0-5),(0-2),(0-2),(0,1),0,0,(0-7)");
        std::istringstream values(argument);
        for (int& parameter : FParameters) {
            std::string value;
            std::getline(values, value, ',');
            parameter = ParseInteger(value).value_or(parameter);
        }
    } else if (is("+FDIS?", "+FIS?")) {
        SayLine(Listed(FParameters));
    } else if (name != "+FCR" && name != "+FAA" && !is("", "+FNR") && !is("", "+FIP") &&
               !is("", "+FLO")) {
        return "ERROR";
    }
    return "OK";
}

std::optional<std::string> Class2Modem::BeginWaiting(State state) {
    FState = state;
    if (state == State::Dialling) FNextRing.After(1s);
    return {};
}

void Class2Modem::Ring() {
    const std::shared_ptr<Class2Modem> other = FOther.lock();
    if (FState != State::Dialling || !other) return;
    if (other->FState == State::Command) other->SayLine("RING");
    FNextRing.After(3s);
}

void Class2Modem::Abort() {
    CutLine();
    if (FState != State::Command) Finish("OK");
}

void Class2Modem::CutLine() {
    if (!FOnLine) return;
    for (Class2Modem* modem : {this, FOther.lock().get()}) {
        if (modem) modem->FCut = true;
    }
    Proceed();
}

void Class2Modem::PowerCycle() {
    FState = State::Command;
    FOnLine = mute = stalled = false;
    FEcho = true;
    FLine.clear();
}

void Class2Modem::Proceed() {
    const std::shared_ptr<Class2Modem> other = FOther.lock();
    if (!other) return;
    for (auto [one, two] : {std::pair(this, other.get()), std::pair(other.get(), this)}) {
        if (one->FState == State::Dialling && two->FState == State::Answering) Connect(*one, *two);
        if (!one->FOnLine) continue;
        if (!one->FCut) {
            if (one->FCalling) ProceedWithFax(*one, *two);
        } else if (one->FState != State::Command && one->FState != State::SendingPage) {
            if (one->FState == State::ReceivingPage) one->Say("\x10\x03");
            one->ReportHangUp(one->FCalling ? 50 : 70);
            one->Finish("OK");
        }
    }
}

void Class2Modem::Connect(Class2Modem& caller, Class2Modem& answerer) {
    for (Class2Modem* modem : {&caller, &answerer}) {
        modem->FOnLine = true;
        modem->FCalling = modem == &caller;
        modem->FCut = modem->FPageDelivered = false;
        modem->FTerms.reset();
        modem->FPostPage.reset();
        modem->SayLine(modem->FClass20 ? "+FCO" : "+FCON");
    }
    answerer.FState = State::AwaitingTerms;
    caller.Report("+FCSI", "+FCI", answerer.FLocalID);
    caller.Report("+FDIS", "+FIS", Listed(answerer.FParameters));
    caller.Finish("OK");
}

void Class2Modem::ProceedWithFax(Class2Modem& sender, Class2Modem& receiver) {
    if (receiver.FState == State::ReceivingPage) receiver.DeliverPage(sender);
    if (sender.FPageDelivered && receiver.FState == State::AwaitingPage)
        PassVerdict(sender, receiver);
    if (sender.FState != State::AwaitingReceiver) return;

    if (!sender.FTerms) Negotiate(sender, receiver);
    if (receiver.FState != State::AwaitingPage) return;
    if (!receiver.FClass20) receiver.SayLine("+FCFR");
    receiver.Report("+FDCS", "+FCS", Listed(*sender.FTerms));
    receiver.SayLine("CONNECT");
    receiver.FState = State::AwaitingDC2;

    sender.SayLine("CONNECT");
    if (!sender.FClass20) sender.Say("\x11");
    sender.FState = State::SendingPage;
    sender.FPage.clear();
    sender.FAfterDle = false;
}

void Class2Modem::Negotiate(Class2Modem& sender, Class2Modem& receiver) {
    Parameters& terms = sender.FTerms.emplace();
    for (const Item item : {VR, BR, WD, LN, DF}) {
        terms[item] = std::min(sender.FParameters[item], receiver.FParameters[item]);
    }
    terms[ST] = receiver.FParameters[ST];
    sender.Report("+FDCS", "+FCS", Listed(terms));
    receiver.Report("+FTSI", "+FTI", sender.FLocalID);
    receiver.Report("+FDCS", "+FCS", Listed(terms));
    if (receiver.FState == State::AwaitingTerms) receiver.Finish("OK");
}

void Class2Modem::DeliverPage(Class2Modem& sender) {
    const bool mirrored = FClass20 ? FReversed : !FReversed;
    // What it makes of the falling carrier. efax reads that far ahead.
    if (sender.FPostPage) sender.FPage.append(8, 0);
    const bool lost = lostPages > 0;
    for (char byte : std::exchange(sender.FPage, {})) {
        if (mirrored) byte = Mirror(byte);
        if (lost) byte = 0x55;
        Say(std::string(byte == Dle ? 2 : 1, byte));
    }
    if (!sender.FPostPage) return;
    lostPages -= lost;
    Say("\x10\x03");

    FVerdict = verdicts.empty() ? 1 : verdicts.front();
    if (!verdicts.empty()) verdicts.pop_front();
    Report("+FPTS", "+FPS", std::to_string(FVerdict) + ",0,0,0");
    Report("+FET", "+FET", std::to_string(*sender.FPostPage));
    Finish("OK");
    sender.FPageDelivered = true;
}

void Class2Modem::PassVerdict(Class2Modem& sender, Class2Modem& receiver) {
    const int message = *std::exchange(sender.FPostPage, std::nullopt);
    const bool good = receiver.FVerdict % 2 == 1;
    sender.FPageDelivered = false;
    receiver.pagesConfirmed += good;
    if (message != MorePages || receiver.FVerdict != 1) sender.FTerms.reset();

    if (!sender.FClass20) sender.Report("+FPTS", "", std::to_string(receiver.FVerdict));
    if (message == LastPage && good) {
        sender.ReportHangUp(0);
        receiver.ReportHangUp(0);
        receiver.Finish("OK");
    }
    sender.Finish(good || !sender.FClass20 ? "OK" : "ERROR");
}

void Class2Modem::ReportHangUp(int cause) {
    FOnLine = false;
    Report("+FHNG", "+FHS", cause == 0 && FClass20 ? "00" : std::to_string(cause));
}

void Class2Modem::Report(const char* class2, const char* class20, const std::string& value) {
    SayLine(FClass20 ? class20 + (":" + value) : class2 + (": " + value));
}

void Class2Modem::Finish(const std::string& result) {
    FState = State::Command;
    SayLine(result);
}

}  // namespace marvix::test
