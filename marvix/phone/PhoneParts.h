#pragma once

// The objects that a QXPhone owns.

#include <marvix/phone/PhoneTypes.h>

namespace marvix {

class QXPhone;

/// The handset or the speaker of a line's phone device. What is set here outlasts the line's
/// closing, and is applied whenever it opens.
class TExtDev : public TPersistent {
public:
    /// `device` is 1 for the handset, 2 for the speaker.
    TExtDev(QXPhone* phone, int device) : FPhone(*phone), FDevice(device) {}

    /// Both need an active line with this device (errors::NoHandset, errors::NoAuxiliaryDevice).
    /// A change that fails later raises OnLineState with errors::MicSpeakerState.
    [[nodiscard]] int SetMicSpeakerState(TMicSpeakerState state);
    [[nodiscard]] int GetMicSpeakerState(TMicSpeakerState& state);

    /// From 0 to 10. Any other value is refused with a message box.
    Property<int> MicGain = Accessors<&TExtDev::FMicGain, &TExtDev::cfSetMicGain>(this);
    Property<int> SpeakerVolume =
        Accessors<&TExtDev::FSpeakerVolume, &TExtDev::cfSetSpeakerVolume>(this);

private:
    friend class QXPhone;

    void cfSetMicGain(int value);
    void cfSetSpeakerVolume(int value);
    int cfUpdateMicSpeakerState(bool untracked);
    void QXUpdate();
    [[nodiscard]] DWORD Handle() const;

    QXPhone& FPhone;
    int FMicGain = 10;
    int FSpeakerVolume = 10;
    TMicSpeakerState FDesiredState = TMicSpeakerState::msMicOffSpeakerOff;
    int FDevice;
};

/// Takes effect when the line is next opened. The defaults leave the modem as it is configured.
class TModemSpeaker : public TPersistent {
public:
    TModemSpeakerMode Mode = TModemSpeakerMode::smDefault;
    TModemSpeakerVolume Volume = TModemSpeakerVolume::svDefault;
};

/// Ticks while a phone has requests that may time out.
class TQXTimer : public TObject {
public:
    explicit TQXTimer(QXPhone* owner) : FOwner(*owner) {}

    int Interval = 150;  ///< in milliseconds
    TNotifyEvent OnTimer;
    Property<bool> Enabled = Accessors<&TQXTimer::FEnabled, &TQXTimer::SetEnabled>(this);

private:
    void SetEnabled(bool value);
    void WndProc(TMessage& message);

    QXPhone& FOwner;
    bool FEnabled = false;
    const UniqueWindow FWindow{[this](TMessage& message) { WndProc(message); }};
};

}  // namespace marvix
