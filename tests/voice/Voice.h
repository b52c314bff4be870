#pragma once

#include <marvix/voice/UnitQXVoice.h>

#include <tests/support/SoundCard.h>
#include <tests/support/Testing.h>

namespace marvix::test {

using enum TSoundState;

struct Report {
    TSoundState state;
    int position = 0;
    int error = 0;

    bool operator==(const Report&) const = default;
    friend void PrintTo(const Report& report, std::ostream* stream) {
        *stream << "{state " << static_cast<int>(report.state) << " at " << report.position
                << ", error " << report.error << "}";
    }
};

using Reports = std::vector<Report>;

/// A voice that keeps what it reports.
struct Voice : QXVoice {
    Voice() {
        OnSoundState = [this](TObject*, TSoundState state, int position, int error) {
            reports.push_back({state, position, error});
        };
    }

    bool Await(TSoundState state) {
        return Application.RunUntil(
            [&] { return std::ranges::count(reports, state, &Report::state) > 0; }, 60s);
    }

    Reports reports;
};

inline Bytes Part(const Bytes& bytes, int first, int count) {
    return {bytes.begin() + first, bytes.begin() + first + count};
}

/// A voice and a sound card, on the virtual clock.
class VoiceOnCard : public VirtualTime {
protected:
    std::string Wave(const std::string& name, ByteView samples, const SampleFormat& format = {}) {
        return folder.Write(name, WaveImage(samples, format));
    }

    SoundCard card;
    Voice voice;
};

}  // namespace marvix::test
