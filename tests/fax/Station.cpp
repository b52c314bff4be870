/*
 * Drives a phone and its fax through their callbacks and records what these report. Send() and
 * Receive() leave a command with Expect(), and the call-state handler runs it once the phone waits
 * for a fax command. Finish() then pumps the application until Idle() holds, after which Outcome()
 * and Texts() summarise the events.
 */
#include <tests/fax/Station.h>
#include <tests/support/Require.h>

#include <algorithm>

namespace marvix::test {
Station::Station(int line, TMediaMode mode) {
    phone->MediaMode = mode;
    phone->OnCallState = [this](TObject*, TCallState state, int, int, int) {
        callStates.push_back(state);
        // Without a pending command a ring goes unanswered and states are merely recorded.
        if (!FStart) return;
        if (state == TCallState::csRing) static_cast<void>(phone->Answer(0));
        // Empties FStart before the command runs, so one command cannot start twice.
        if (state == TCallState::csWaitingForFaxCommand) Check(std::exchange(FStart, {})());
    };
    fax->LinkedTo = phone.get();
    fax->OnFaxState = [this](TObject*, TFaxState state, int param1, const AnsiString& text) {
        events.push_back({state, param1, text});
        Raise(onState, state, param1);
    };
    // Comes last, so that no event of the line precedes its handlers.
    Check(phone->LineActive(line, true));
}

void Station::Expect(std::function<int()> start) {
    events.clear();
    callStates.clear();
    FStart = std::move(start);
}

void Station::Send(const std::string& number, const std::string& tiff) {
    Expect([this, tiff] { return fax->FaxSend(tiff, 1, -1); });
    // Dialling follows Expect(), which would otherwise erase the first states of the call.
    Check(phone->DialNumber(number, 0));
}

void Station::Receive(const std::string& tiff) {
    Expect([this, tiff] { return fax->FaxReceive(tiff); });
}

void Station::PickUpAndReceive(const std::string& tiff) {
    Receive(tiff);
    Check(phone->PickUp(0));
}

bool Station::Idle() const {
    // Once the phone has been destroyed, the end of the fax suffices.
    return Count(TFaxState::fsFaxDone) > 0 && (!phone || phone->NumberOfActiveCalls == 0);
}

bool Station::Finish(Duration timeout) const {
    return Application.RunUntil([this] { return Idle(); }, timeout);
}

std::string Station::Outcome() const {
    std::string outcome;
    std::string codes;
    for (const Event& event : events) {
        // Codes collect until the fax ends: error 7, a failed end and a good end give "failed 7,
        // done".
        if (event.state == TFaxState::fsError) codes += " " + std::to_string(event.param1);
        if (event.state != TFaxState::fsFaxDone) continue;
        if (!outcome.empty()) outcome += ", ";
        outcome += (event.param1 == 0 ? "done" : "failed") + std::exchange(codes, {});
    }
    return outcome + codes;
}

std::size_t Station::Count(TFaxState state) const {
    return static_cast<std::size_t>(std::ranges::count(events, state, &Event::state));
}

std::vector<std::string> Station::Texts(TFaxState state) const {
    std::vector<std::string> texts;
    for (const Event& event : events) {
        if (event.state == state) texts.push_back(event.text);
    }
    return texts;
}

}  // namespace marvix::test
