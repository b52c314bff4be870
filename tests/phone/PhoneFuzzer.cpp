/*
 * Turns arbitrary bytes into actions of three phones on one simulated exchange and checks that
 * their calls can still be ended afterwards. Story takes two bytes for each step, an action and
 * its argument, until the input is used up. A step can also run inside an event handler, so
 * methods are called again while others are still at work. A call that cannot be cleared ends in
 * abort, which the fuzzer records as a finding.
 */
#include <marvix/package/Devices.h>
#include <marvix/phone/UnitQXPhone.h>

#include <cstdlib>

namespace {

using namespace marvix;

constexpr int Lines = 3;

/// Each two bytes are something that one of three phones does, between events or from inside one.
class Story {
public:
    explicit Story(ByteView input) : FInput(input) {
        for (int line = 0; line < Lines; ++line) Replace(line);
        while (!FInput.empty()) Step();
    }

    /// Whether hanging up every call that the phones list leaves all lines free.
    bool CanBeCleared() {
        for (int round = 0; round < 3; ++round) {
            Application.RunFor(2s);
            for (const auto& phone : FPhones) {
                // Counting down keeps the remaining indexes valid when a hangup shortens the list.
                for (int index = phone->NumberOfActiveCalls - 1; index >= 0; --index) {
                    phone->cfSetCallHandle(Call(*phone, index));
                    static_cast<void>(phone->Hangup());
                }
            }
        }
        return std::ranges::all_of(FPhones,
                                   [](auto& phone) { return phone->NumberOfActiveCalls == 0; });
    }

private:
    static int Call(QXPhone& phone, int index) {
        int call = 0;
        return phone.GetCallHandle(index, call) ? 0 : call;
    }

    int Next() {
        // An input of odd length ends with an action whose argument is 0.
        if (FInput.empty()) return 0;
        return std::exchange(FInput, FInput.subspan(1)).front();
    }

    int Replace(int line) {
        FPhones[line] = std::make_unique<QXPhone>();
        QXPhone& phone = *FPhones[line];
        const auto heard = [this](auto&&...) {
            // With 2 in FEventsToSkip two events pass and the third runs a step. The count is -1
            // before that step begins, so events inside it do not nest further unless case 17 sets
            // it anew.
            if (FEventsToSkip >= 0 && FEventsToSkip-- == 0 && !FInput.empty()) Step();
        };
        phone.OnLineState = heard;
        phone.OnCallState = heard;
        phone.OnConsultCallState = heard;
        phone.OnBeforeDisconnect = heard;
        phone.OnCallerID = phone.OnConnectedID = heard;
        return phone.LineActive(line, true);
    }

    int Step() {
        const int action = Next();
        const int line = action % Lines;
        const int argument = Next();
        // One of the four numbers belongs to no line of the exchange.
        const AnsiString number = Exchange::NumberOf(argument % (Lines + 1));
        QXPhone& phone = *FPhones[line];
        // Bits 0 and 1 choose the first call and bits 2 and 3 the second. A place without a call
        // gives the handle 0, which is passed on as it is.
        const int first = Call(phone, argument & 3);
        const int second = Call(phone, argument >> 2 & 3);
        CommHandle modem = 0;
        switch (action / Lines % 20) {
            case 0: return phone.DialNumber(number, 0);
            case 1: return phone.Answer(0);
            case 2: return phone.PickUp(0);
            case 3: return phone.Hangup();
            case 4: return argument & 1 ? phone.Hold() : phone.Unhold();
            case 5: return phone.Transfer(number);
            case 6: return phone.ConsultCallDialNumber(TConsultCallMode(argument >> 2 & 1), number);
            case 7: return phone.ConsultCallComplete();
            case 8: return phone.ConsultCallCancel();
            case 9: return phone.TransferAToB(first, second);
            case 10: return phone.CreateConferenceCall(first, second, 0);
            case 11: return phone.GetCommHandle(modem) || phone.Passthrough(argument & 1);
            case 12: return phone.LineActive(line, argument & 1);
            case 13: return Replace(line);
            case 14: phone.MediaMode = TMediaMode(argument % 3); return phone.LineReactivate(true);
            case 15: phone.cfSetCallHandle(first); return 0;
            case 16: phone.AutoDisconnect = argument & 1; return 0;
            case 17: FEventsToSkip = argument % 8; return 0;
            default: Application.RunFor(argument * 5ms); return 0;
        }
    }

    ByteView FInput;
    int FEventsToSkip = -1;
    std::unique_ptr<QXPhone> FPhones[Lines];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const VirtualClock clock;
    UseExchange(Lines);
    // At most 120 bytes make 60 steps. The temporary Story and its phones are gone before the
    // provider is removed.
    if (!Story({data, std::min<std::size_t>(size, 120)}).CanBeCleared()) std::abort();
    SetLineProvider(nullptr);
    return 0;
}
