#pragma once

#include <marvix/platform/tapi/LineProvider.h>

namespace marvix::exchange {

/// The telephone beside a line. It remembers its switches, lamps and display, and carries no sound.
class DeskPhone final : public PhoneDevice {
public:
    DeskPhone();

    [[nodiscard]] PhoneCaps Caps() const override;
    [[nodiscard]] PhoneStatus Status() const override;

    TapiResult SetHookSwitch(DWORD device, DWORD mode, Reply reply) override;
    TapiResult SetVolume(DWORD device, DWORD level, Reply reply) override;
    TapiResult SetGain(DWORD device, DWORD level, Reply reply) override;
    TapiResult SetRing(DWORD mode, DWORD level, Reply reply) override;
    TapiResult SetLamp(DWORD lamp, DWORD mode, Reply reply) override;
    TapiResult SetDisplay(DWORD row, DWORD column, const AnsiString& text, Reply reply) override;

private:
    /// Stores the value, and reports `state` if that changes anything.
    template <class T>
    void Change(T& setting, const T& value, DWORD state);

    PhoneStatus FStatus;
    std::u16string FDisplay;  ///< one element for each cell
};

}  // namespace marvix::exchange
