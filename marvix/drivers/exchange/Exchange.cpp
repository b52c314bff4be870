/*
 * Passes the public interface on to the switchboard, which owns the lines; callers get plain
 * pointers that last no longer than the exchange.
 */
#include <marvix/drivers/exchange/Exchange.h>

#include "Switchboard.h"

namespace marvix {

Exchange::Exchange(int lines) : FSwitchboard(std::make_unique<exchange::Switchboard>(lines)) {}

// Defined here because the header only declares Switchboard, and unique_ptr needs the full type to
// delete it.
Exchange::~Exchange() = default;

std::vector<LineDevice*> Exchange::Lines() {
    std::vector<LineDevice*> devices;
    for (const auto& line : FSwitchboard->Lines()) devices.push_back(line.get());
    return devices;
}

AnsiString Exchange::NumberOf(int line) {
    return std::to_string(101 + line);
}

void Exchange::SetName(int line, const AnsiString& name) {
    FSwitchboard->Lines().at(line)->SetName(name);
}

void Exchange::LiftHandset(int line, bool lifted) {
    FSwitchboard->Lines().at(line)->Phone()->SetHookSwitch(
        PHONEHOOKSWITCHDEV_HANDSET,
        lifted ? PHONEHOOKSWITCHMODE_MICSPEAKER : PHONEHOOKSWITCHMODE_ONHOOK, Reply{});
}

void Exchange::SetFaults(int line, const LineFaults& faults) {
    FSwitchboard->Lines().at(line)->Wire().SetFaults(faults);
    // Faults affect whether a call counts as busy, so the switchboard has to look again.
    FSwitchboard->Wake();
}

}  // namespace marvix
