#pragma once

// The settings objects of QXVoice. A setter that rejects a value says so in a message box.

#include <marvix/platform/classes/Object.h>
#include <marvix/platform/loop/Windows.h>

namespace marvix {

/// A window timer that runs while it is Enabled, TimerCanStart is set and its interval is above 0.
class TTimerPai : public TPersistent {
    using Self = TTimerPai;

public:
    TTimerPai(HWND window, WPARAM timerID) : FWindow(window), FTimerID(timerID) {}

    Property<bool> Enabled = Accessors<&Self::FEnabled, &Self::cfSetEnabled>(this);

    /// For the owner: set while there is something to time.
    Property<bool> TimerCanStart =
        Accessors<&Self::FTimerCanStart, &Self::cfSetTimerCanStart>(this);

    /// Starts afresh with the present interval. False when the system refuses the timer.
    bool Start();
    void Kill();

protected:
    [[nodiscard]] int cfGetSecondsInterval() const;
    void cfSetSecondsInterval(int seconds);
    void cfSetMillisecondsInterval(int milliseconds);

    int FMilliseconds = 0;

private:
    void cfSetEnabled(bool enabled);
    void cfSetTimerCanStart(bool canStart);
    void Follow();

    HWND FWindow;
    WPARAM FTimerID;
    bool FEnabled = false;
    bool FTimerCanStart = false;
};

class TTimerSeconds : public TTimerPai {
    using Self = TTimerSeconds;

public:
    using TTimerPai::TTimerPai;

    /// 0 to 60.
    Property<int> Seconds =
        Accessors<&Self::cfGetSecondsInterval, &Self::cfSetSecondsInterval>(this);
};

class TTimerMilliseconds : public TTimerPai {
    using Self = TTimerMilliseconds;

public:
    using TTimerPai::TTimerPai;

    /// Ticks come 10 ms sooner than this, and at most every 10 ms. A timer that runs keeps its
    /// interval until it is started again.
    Property<int> Milliseconds =
        Accessors<&Self::FMilliseconds, &Self::cfSetMillisecondsInterval>(this);
};

class TTimerSilence : public TTimerPai {
    using Self = TTimerSilence;

public:
    using TTimerPai::TTimerPai;

    /// How long the input must be silent: 0 (never) to 60.
    Property<int> Seconds =
        Accessors<&Self::cfGetSecondsInterval, &Self::cfSetSecondsInterval>(this);

    /// The highest level that still counts as silence: 0 to 32000.
    Property<int> Level = Accessors<&Self::FLevel, &Self::cfSetLevel>(this);

private:
    void cfSetLevel(int level);

    int FLevel = 0;
};

}  // namespace marvix
