/*
 * Makes progress tones and key presses, and picks digits, fax calling tones and monitored tones
 * out of what is heard. The generators mix one frame at a time into the sound they are given and
 * keep their place between frames. The detector also takes single frames, but judges monitored
 * tones on blocks of two.
 */
#include "Tones.h"

#include <cctype>
#include <numeric>
#include <utility>

namespace marvix::exchange {
namespace {

struct Cadence {
    int frequency1, frequency2;
    // With an offMs of 0 the repeated tone has no gaps.
    int onMs, offMs;
};

/// By ProgressTone; the North American plan.
constexpr Cadence Cadences[] = {
    {}, {350, 440, 1000, 0}, {440, 480, 2000, 4000}, {480, 620, 500, 500}};
constexpr int ProgressDbm0 = -19;

constexpr int DigitMs = 100;
constexpr int DigitGapMs = 60;
constexpr int PauseFrames = 2s / FrameTime;

/// A mean square of about -45 dBm0. Anything fainter is silence.
constexpr double SilencePower = 90.0 * 90.0;

std::vector<DWORD> FrequenciesOf(const LINEMONITORTONE& tone) {
    std::vector frequencies{tone.dwFrequency1, tone.dwFrequency2, tone.dwFrequency3};
    // Unused frequencies are 0. A tone with none left stands for silence, which Sounds and Expects
    // rely on.
    std::erase(frequencies, 0);
    return frequencies;
}

/// The part of the block's energy that lies at one frequency.
double EnergyAt(DWORD frequency, std::span<const Sample> block) {
    const int length = static_cast<int>(block.size());
    goertzel_descriptor_t descriptor;
    make_goertzel_descriptor(&descriptor, static_cast<float>(frequency), length);
    goertzel_state_t filter;
    goertzel_init(&filter, &descriptor);
    goertzel_update(&filter, block.data(), length);
    // For a pure tone the filter's result grows with the square of the length, but the energy only
    // with the length. Dividing makes the two comparable, so a pure tone has a share near 1.
    return goertzel_result(&filter) / static_cast<double>(length);
}

/// A tone sounds when each of its frequencies has a fair share of the energy, and they have most.
bool Sounds(const LINEMONITORTONE& tone, std::span<const Sample> block) {
    const double energy = std::inner_product(block.begin(), block.end(), block.begin(), 0.0);
    const bool silent = energy < SilencePower * static_cast<double>(block.size());
    const std::vector<DWORD> frequencies = FrequenciesOf(tone);
    // Silence matches only a tone without frequencies. Returning here also keeps an energy of 0
    // out of the division below.
    if (silent || frequencies.empty()) return silent && frequencies.empty();

    double total = 0;
    for (const DWORD frequency : frequencies) {
        // At 8000 samples a second, nothing from 4000 Hz up can be told apart, so such a tone
        // never matches.
        const double share = frequency < SampleRate / 2 ? EnergyAt(frequency, block) / energy : 0;
        if (share < 0.1) return false;
        total += share;
    }
    // Shares of 0.45 and 0.05 fail above on the second; 0.25 and 0.3 get past that but add up to
    // only 0.55 and fail here.
    return total > 0.6;
}

}  // namespace

void ProgressTones::AddTo(Frame& frame, ProgressTone tone) {
    // FPlaying is updated for None too, so the same tone after a break starts from the beginning
    // of its cadence.
    if (std::exchange(FPlaying, tone) != tone && tone != ProgressTone::None) {
        const Cadence& cadence = Cadences[static_cast<int>(tone)];
        tone_gen_descriptor_t descriptor;
        tone_gen_descriptor_init(&descriptor, cadence.frequency1, ProgressDbm0, cadence.frequency2,
                                 ProgressDbm0, cadence.onMs, cadence.offMs, 0, 0, /*repeat=*/true);
        tone_gen_init(&FGenerator, &descriptor);
    }
    if (tone == ProgressTone::None) return;
    Frame sound{};
    tone_gen(&FGenerator, sound.data(), FrameSamples);
    MixInto(frame, sound);
}

Keypad::Keypad() {
    dtmf_tx_init(&FGenerator);
    dtmf_tx_set_timing(&FGenerator, DigitMs, DigitGapMs);
}

bool Keypad::Press(std::string_view keys) {
    if (keys.find_first_not_of("0123456789ABCDabcd*#,") != keys.npos) return false;
    for (const char key : keys) FKeys.push_back(static_cast<char>(std::toupper(key)));
    return true;
}

void Keypad::AddTo(Frame& frame) {
    // Keys go to the generator one at a time, as it knows nothing of commas and the pauses must
    // keep their place among the digits.
    if (!FSounding && FPauseFrames == 0 && !FKeys.empty()) {
        const char key = FKeys.front();
        FKeys.pop_front();
        FSounding = key != ',';
        if (FSounding) dtmf_tx_put(&FGenerator, &key, 1);
        if (!FSounding) FPauseFrames = PauseFrames;
    }
    if (FPauseFrames > 0) --FPauseFrames;
    if (!FSounding) return;
    Frame sound{};
    // A digit and its gap take 160 ms, or 8 frames. A count short of a full frame shows that both
    // are over and the next key may start.
    FSounding = dtmf_tx(&FGenerator, sound.data(), FrameSamples) == FrameSamples;
    MixInto(frame, sound);
}

ToneDetector::ToneDetector() {
    dtmf_rx_init(&FDigits, nullptr, nullptr);
    modem_connect_tones_rx_init(&FFaxTone, MODEM_CONNECT_TONES_FAX_CNG, nullptr, nullptr);
}

void ToneDetector::Monitor(std::span<const LINEMONITORTONE> tones) {
    FMonitored.clear();
    // A half-filled block is dropped, so that new tones are not judged on sound from before the
    // request.
    FBlock.clear();
    for (const LINEMONITORTONE& tone : tones) FMonitored.push_back({tone});
}

bool ToneDetector::Expects(ProgressTone tone) const {
    return std::ranges::any_of(FMonitored, [&](const Monitored& monitored) {
        // Without a progress tone there is only silence to hear, so just the entries for silence
        // can still be reported.
        return !monitored.reported &&
               (tone != ProgressTone::None || FrequenciesOf(monitored.tone).empty());
    });
}

ToneDetector::Heard ToneDetector::Listen(const Frame& frame) {
    Heard heard;
    dtmf_rx(&FDigits, frame.data(), FrameSamples);
    char digits[4];
    // Takes at most three digits, leaving room for the terminator that spandsp adds.
    heard.digits.assign(digits, dtmf_rx_get(&FDigits, digits, sizeof digits - 1));

    modem_connect_tones_rx(&FFaxTone, frame.data(), FrameSamples);
    heard.faxTone = modem_connect_tones_rx_get(&FFaxTone) == MODEM_CONNECT_TONES_FAX_CNG;

    if (FMonitored.empty()) return heard;
    FBlock.insert(FBlock.end(), frame.begin(), frame.end());
    if (FBlock.size() == BlockFrames * FrameSamples) MatchBlock(heard.tones);
    return heard;
}

void ToneDetector::MatchBlock(std::vector<DWORD>& found) {
    for (Monitored& monitored : FMonitored) {
        if (!Sounds(monitored.tone, FBlock)) {
            // Starts the count again and allows a new report the next time that the tone sounds.
            monitored = {monitored.tone};
            continue;
        }
        monitored.heardFor += BlockFrames * FrameTime;
        // Time grows in steps of 40 ms, so a duration of 100 is reported at the third block, after
        // 120 ms.
        if (monitored.heardFor >= Milliseconds(monitored.tone.dwDuration) &&
            !std::exchange(monitored.reported, true)) {
            found.push_back(monitored.tone.dwAppSpecific);
        }
    }
    FBlock.clear();
}

}  // namespace marvix::exchange
