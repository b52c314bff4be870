#pragma once

// The sounds that mean something on a call: made into its audio, and picked out of it.

#include <marvix/platform/tapi/LineTypes.h>

#include "Frame.h"
#include "Spandsp.h"

#include <deque>
#include <span>
#include <string>
#include <vector>

namespace marvix::exchange {

enum class ProgressTone { None, Dial, RingBack, Busy };

/// What the exchange itself plays to a caller.
class ProgressTones {
public:
    /// A tone starts its cadence anew when it differs from that of the previous frame.
    void AddTo(Frame& frame, ProgressTone tone);

private:
    ProgressTone FPlaying = ProgressTone::None;
    tone_gen_state_t FGenerator{};
};

class Keypad {
public:
    Keypad();

    /// Queues DTMF digits, and commas for pauses. False, with nothing queued, for other characters.
    [[nodiscard]] bool Press(std::string_view keys);

    [[nodiscard]] bool Busy() const { return FSounding || FPauseFrames > 0 || !FKeys.empty(); }
    void AddTo(Frame& frame);

private:
    dtmf_tx_state_t FGenerator{};
    std::deque<char> FKeys;
    int FPauseFrames = 0;
    bool FSounding = false;
};

/// Listens for digits, for a calling fax machine and for the tones that a program names.
class ToneDetector {
public:
    struct Heard {
        std::string digits;
        bool faxTone = false;
        std::vector<DWORD> tones;  ///< their dwAppSpecific
    };

    ToneDetector();

    void Monitor(std::span<const LINEMONITORTONE> tones);

    /// Whether a report is still to come if nobody makes a sound but for `tone`.
    [[nodiscard]] bool Expects(ProgressTone tone) const;

    [[nodiscard]] Heard Listen(const Frame& frame);

private:
    /// Long enough to tell the two frequencies of a progress tone apart.
    static constexpr std::size_t BlockFrames = 2;

    struct Monitored {
        LINEMONITORTONE tone;
        Duration heardFor{};
        bool reported = false;  ///< once for each time that it sounds
    };

    void MatchBlock(std::vector<DWORD>& found);

    dtmf_rx_state_t FDigits{};
    modem_connect_tones_rx_state_t FFaxTone{};
    std::vector<Monitored> FMonitored;
    std::vector<Sample> FBlock;
};

}  // namespace marvix::exchange
