#include <marvix/package/Devices.h>
#include <marvix/phone/UnitQXPhone.h>
#include <marvix/voice/UnitQXVoice.h>

#include <bench/Figures.h>
#include <tests/support/Files.h>
#include <tests/support/Process.h>
#include <tests/support/Require.h>
#include <tests/support/SoundCard.h>

#include <algorithm>
#include <deque>

namespace {

using namespace marvix;
using namespace marvix::test;

/// One end of a call: it plays a prompt with a background, and records what it hears.
struct End {
    End(int line, std::string recordingFile) : recording(std::move(recordingFile)) {
        phone.OnCallState = [this](TObject*, TCallState state, int, int, int) {
            if (state == TCallState::csOffering) Check(phone.Answer(0));
        };
        voice.OnSoundState = [](TObject*, TSoundState, int, int error) { Check(error); };
        Check(phone.LineActive(line, true));
    }

    std::string recording;
    QXPhone phone;
    QXVoice voice;
};

class Calls {
public:
    Calls(int count, const ScratchFolder& folder) {
        UseExchange(2 * count);
        for (int line = 0; line < 2 * count; ++line) {
            FEnds.emplace_back(line, folder / (std::to_string(line) + ".wav"));
        }
        for (int line = 0; line < 2 * count; line += 2) {
            Check(FEnds[line].phone.DialNumber(Exchange::NumberOf(line + 1), 0));
        }
        const auto connected = [](End& end) -> bool { return end.phone.IsConnected; };
        if (!Application.RunUntil([&] { return std::ranges::all_of(FEnds, connected); }, 60s)) {
            throw Exception("The calls did not connect");
        }
    }

    /// Returns the files that are being recorded.
    std::vector<std::string> Talk(const std::string& prompt, const std::string& background) {
        std::vector<std::string> recordings;
        for (End& end : FEnds) {
            Check(end.voice.Rec(end.phone.WaveRecID, end.recording));
            recordings.push_back(end.recording);
        }
        for (End& end : FEnds) {
            end.voice.BackgroundFiles = background;
            end.voice.BackgroundEnabled = true;
            Check(end.voice.Play(end.phone.WavePlayID, prompt, 0, -1));
        }
        return recordings;
    }

private:
    std::deque<End> FEnds;
};

void HundredCalls(const ScratchFolder& folder) {
    // Multiples of ten mix without rounding, and no two samples in a row are alike.
    Samples prompt(20 * 8000), background(3 * 8000), mix(prompt.size());
    for (int i = 0; i < std::ssize(prompt); ++i) {
        prompt[i] = static_cast<std::int16_t>(10 + i % 1009 * 10);
        background[i % background.size()] = static_cast<std::int16_t>(i % 24 * 10);
        mix[i] = static_cast<std::int16_t>(prompt[i] / 10 * 7 + i % 24 * 3);
    }
    std::vector<std::string> recordings;
    bench::Cost cost{};
    {
        Calls calls(100, folder);
        cost = bench::Measure([&] {
            recordings = calls.Talk(folder.Write("prompt.wav", WaveImage(BytesOf(prompt))),
                                    folder.Write("music.wav", WaveImage(BytesOf(background))));
            Application.RunFor(21s);
        });
    }
    const auto flawed = std::ranges::count_if(recordings, [&](const std::string& file) {
        return WithoutSilence(SamplesOf(WaveSamples(ReadBytes(file)))) != mix;
    });
    bench::Report("100 calls, both ends mixing and recording", cost.PercentOfCore(), "% core",
                  "under 50");
    bench::Report("their recordings with a sample lost or changed", static_cast<double>(flawed),
                  "of 200", "none");
}

void LongFiles(const ScratchFolder& folder) {
    const VirtualClock clock;
    const std::string music = folder.Write("music.wav", WaveImage(Tone(300, 3s)));
    const std::string prompt = folder / "long.wav";
    for (const int minutes : {1, 60}) {
        OutputOf({"sox", "-n", "-r", "8000", "-b", "16", prompt, "synth",
                  std::to_string(minutes * 60), "noise", "vol", "0.1"});
        Calls call(1, folder);
        const double growth = bench::PeakGrowthMiB([&] {
            call.Talk(prompt, music);
            Application.RunFor(minutes * 1min);
        });
        bench::Report("memory to play and record " + std::to_string(minutes) + " min", growth,
                      "MiB", "the same for any length");
    }
}

}  // namespace

int main() {
    SetWaveDevices(WaveDeviceKind::SoundCard, {});
    const ScratchFolder folder;
    HundredCalls(folder);
    LongFiles(folder);
}
