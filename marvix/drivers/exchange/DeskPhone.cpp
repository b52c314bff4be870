/*
 * Keeps the state of a desk telephone and reports what changes in it. The setters accept a request
 * at once and pass the new value to Change, which stays silent if the value was there already. The
 * display is kept apart from FStatus as 40 wide characters, and Status converts it when asked.
 */
#include "DeskPhone.h"

#include <utility>

namespace marvix::exchange {
namespace {

constexpr DWORD RingModes = 4;
constexpr DWORD Lamps = 4;
constexpr DWORD DisplayRows = 2;
constexpr DWORD DisplayColumns = 20;

}  // namespace

DeskPhone::DeskPhone() : FDisplay(DisplayRows * DisplayColumns, u' ') {
    FStatus.lampModes.assign(Lamps, PHONELAMPMODE_OFF);
}

PhoneCaps DeskPhone::Caps() const {
    constexpr HookSwitchCaps everything{
        .modes = PHONEHOOKSWITCHMODE_ONHOOK | PHONEHOOKSWITCHMODE_MIC |
                 PHONEHOOKSWITCHMODE_SPEAKER | PHONEHOOKSWITCHMODE_MICSPEAKER,
        .volume = true,
        .gain = true};
    return {everything, everything, RingModes, Lamps, DisplayRows, DisplayColumns};
}

PhoneStatus DeskPhone::Status() const {
    PhoneStatus status = FStatus;
    status.display = WideString(FDisplay).ToAnsi();
    return status;
}

template <class T>
void DeskPhone::Change(T& setting, const T& value, DWORD state) {
    // std::exchange returns the old value, so the new one is stored before the report goes out.
    if (std::exchange(setting, value) != value) ReportState(state);
}

TapiResult DeskPhone::SetHookSwitch(DWORD device, DWORD mode, Reply reply) {
    reply.Succeed();
    if (device == PHONEHOOKSWITCHDEV_HANDSET) {
        Change(FStatus.handsetMode, mode, PHONESTATE_HANDSETHOOKSWITCH);
    } else {
        // Any device value other than exactly the handset sets the speaker.
        Change(FStatus.speakerMode, mode, PHONESTATE_SPEAKERHOOKSWITCH);
    }
    return 0;
}

TapiResult DeskPhone::SetVolume(DWORD, DWORD, Reply reply) {
    // Caps offers volume and gain, so levels are accepted, but they are neither stored nor
    // reported.
    reply.Succeed();
    return 0;
}

TapiResult DeskPhone::SetGain(DWORD, DWORD, Reply reply) {
    reply.Succeed();
    return 0;
}

TapiResult DeskPhone::SetRing(DWORD mode, DWORD level, Reply reply) {
    reply.Succeed();
    // A new mode and a new level are reported separately.
    Change(FStatus.ringMode, mode, PHONESTATE_RINGMODE);
    Change(FStatus.ringVolume, level, PHONESTATE_RINGVOLUME);
    return 0;
}

TapiResult DeskPhone::SetLamp(DWORD lamp, DWORD mode, Reply reply) {
    reply.Succeed();
    Change(FStatus.lampModes.at(lamp), mode, PHONESTATE_LAMP);
    return 0;
}

TapiResult DeskPhone::SetDisplay(DWORD row, DWORD column, const AnsiString& text, Reply reply) {
    reply.Succeed();
    std::u16string display = FDisplay;
    // Row 1, column 5 is cell 1 * 20 + 5 = 25. Long text runs on into the next row, and what would
    // pass cell 39 is dropped.
    std::size_t cell = std::size_t{row} * DisplayColumns + column;
    for (const char16_t character : WideString(text)) {
        if (cell < display.size()) display[cell++] = character;
    }
    // The text was written to a copy, so the whole change is compared and reported once.
    Change(FDisplay, display, PHONESTATE_DISPLAY);
    return 0;
}

}  // namespace marvix::exchange
