#pragma once

#include <marvix/package/Devices.h>
#include <marvix/phone/UnitQXPhone.h>

#include <tests/peers/AtModem.h>
#include <tests/serial/Ports.h>

namespace marvix::test {

using enum TCallState;
using enum TMediaMode;
using testing::IsSupersetOf;

/// A phone on line 0, and the modem behind it.
class OnModem : public VirtualTime {
protected:
    void Plug(TMediaMode mode, const ModemModel& model = {}) {
        modem.emplace(model);
        UseModems({modem->Path()});
        phone.emplace();
        phone->OnCallState = [this](TObject*, TCallState state, int, int, int) {
            states.push_back(state);
        };
        phone->MediaMode = mode;
        ASSERT_EQ(phone->LineActive(0, true), 0);
        Settle();
    }

    void Call() {
        ASSERT_EQ(phone->DialNumber("123", 0), 0);
        Settle();
        ASSERT_TRUE(phone->IsConnected);
        states.clear();
    }

    static void Settle() { Application.RunFor(5s); }

    std::optional<AtModem> modem;
    std::vector<TCallState> states;
    std::optional<QXPhone> phone;
};

}  // namespace marvix::test
