#pragma once

#include <tests/peers/AtModem.h>
#include <tests/serial/Ports.h>
#include <tests/support/Parties.h>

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
        phone.emplace(0).Open(mode);
        Settle();
    }

    void Call() {
        ASSERT_EQ(phone->DialNumber("123", 0), 0);
        Settle();
        ASSERT_TRUE(phone->IsConnected);
        phone->states.clear();
    }

    void OpenOnCall(QXSerialPort& port) {
        port.LinkedTo = &*phone;
        ASSERT_EQ(port.Open(0), 0);
        Settle();
    }

    /// A modem takes longer over things than the exchange does.
    static void Settle() { Application.RunFor(5s); }

    std::optional<AtModem> modem;
    std::optional<Party> phone;
};

}  // namespace marvix::test
