#pragma once

// Phones on the embedded exchange, for telling the story of a call.

#include <marvix/package/Devices.h>
#include <marvix/phone/UnitQXPhone.h>

#include <tests/support/Testing.h>

namespace marvix {

inline void PrintTo(TCallState state, std::ostream* stream) {
    constexpr const char* Names[] = {"csDisconnected",
                                     "csConnected",
                                     "csProceeding",
                                     "csDialing",
                                     "csRemotePartyDisconnected",
                                     "csBusy",
                                     "csOffering",
                                     "csRing",
                                     "csError",
                                     "csOfferedCallDropped",
                                     "csWaitingDisconnection",
                                     "csNoDialTone",
                                     "csDialTone",
                                     "csRingBack",
                                     "csOnHold",
                                     "csUnhold",
                                     "csInConference",
                                     "csRemovedFromConference",
                                     "csWaitingForFaxCommand"};
    *stream << Names[static_cast<int>(state)];
}

namespace test {

/// A phone that remembers what it was told about its calls. It uses OnCallState for that; a test
/// hears of each state through `onState`.
class Party : public QXPhone {
public:
    explicit Party(int lineID) : line(lineID), number(Exchange::NumberOf(lineID)) {
        OnCallState = [this](TObject*, TCallState state, int param1, int, int) {
            states.push_back(state);
            if (state == TCallState::csError) failures.push_back(param1);
            if (state == TCallState::csRing && answers) static_cast<void>(Answer(0));
            Raise(onState, state);
        };
    }
    ~Party() override { BeforeDestruction(); }

    /// Opens the line in that mode, unless it is open in it already.
    void Open(TMediaMode mode = TMediaMode::mmVoice) {
        MediaMode = mode;
        if (CurrentMediaMode != mode) {
            ASSERT_EQ(LineActive(line, false), 0);
        }
        ASSERT_EQ(LineActive(line, true), 0);
    }

    /// Pumps until the state has been reported, now or earlier.
    [[nodiscard]] bool Await(TCallState state, Duration limit = 60s) {
        return Application.RunUntil([&] { return std::ranges::count(states, state) > 0; }, limit);
    }

    /// The wave devices of the current call.
    [[nodiscard]] int PlayID() { return WaveID(&QXPhone::GetWavePlayIDFrom); }
    [[nodiscard]] int RecID() { return WaveID(&QXPhone::GetWaveRecIDFrom); }

    const int line;
    const AnsiString number;
    bool answers = false;  ///< at the first ring
    std::vector<TCallState> states;
    std::vector<int> failures;  ///< the codes that came with csError
    std::function<void(TCallState)> onState;

private:
    int WaveID(int (QXPhone::*get)(TIdentifierType, int, int&)) {
        int id = NoDeviceID;
        EXPECT_EQ((this->*get)(TIdentifierType::itCallHandle, cfGetCallHandle(), id), 0);
        return id;
    }
};

/// Long enough for the exchange to finish what it has begun, and too short for another ring.
inline void Settle() {
    Application.RunFor(2s);
}

/// Opens both lines in the mode and makes a call, which `callee` answers. Both then have it as
/// their current call, and have forgotten the states that led to it.
///
/// In mmFax it is QXFax that dials. So only the caller has a call when this returns; the callee
/// will answer when it rings, and report csWaitingForFaxCommand.
inline void Connect(Party& caller, Party& callee, TMediaMode mode = TMediaMode::mmVoice) {
    const bool fax = mode == TMediaMode::mmFax;
    caller.Open(mode);
    callee.Open(mode);
    caller.states.clear();
    callee.states.clear();
    const bool answered = std::exchange(callee.answers, true);
    ASSERT_EQ(caller.DialNumber(callee.number, 0), 0);
    ASSERT_TRUE(caller.Await(fax ? TCallState::csWaitingForFaxCommand : TCallState::csConnected));
    caller.states.clear();
    if (fax) return;
    ASSERT_TRUE(callee.Await(TCallState::csConnected));
    callee.states.clear();
    callee.answers = answered;
}

/// A new exchange on the virtual clock, with a phone for each of its first four lines. They are not
/// open yet. Lines 4 and 5 are free for phones and far ends of a test's own.
class Parties : public VirtualTime {
protected:
    ~Parties() override { SetLineProvider(nullptr); }

    std::shared_ptr<Exchange> exchange = UseExchange(6);
    Party alice{0};
    Party bob{1};
    Party carol{2};
    Party dave{3};
};

}  // namespace test
}  // namespace marvix
