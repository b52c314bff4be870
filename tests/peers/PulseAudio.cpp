/*
 * Runs a PulseAudio server of its own with a null sink, and leads ALSA's default device to it. The
 * constructor points the environment at a scratch folder, starts the server, waits until ALSA
 * lists a card, and then makes ALSA's cards the wave devices. The destructor takes back the
 * devices and the variables.
 */
#include <marvix/drivers/alsa/Alsa.h>
#include <marvix/platform/loop/Waits.h>

#include <tests/peers/PulseAudio.h>

#include <cstdlib>
#include <stdexcept>

namespace marvix::test {

PulseAudio::PulseAudio(int rate) {
    const std::string socket = FFolder / "socket";
    const std::string alsaConfiguration = FFolder.Write("alsa.conf", "pcm.default.type pulse\n");
    // These go into this process's own environment, because ALSA is opened here; programs started
    // later inherit them.
    setenv("ALSA_CONFIG_PATH", alsaConfiguration.c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    setenv("PULSE_COOKIE", (FFolder / "cookie").c_str(), 1);

    // Without rewinds, what the input has heard is never taken back.
    FServer.emplace(
        CommandLine{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                    "--use-pid-file=no", "--disable-shm", "--realtime=no", "--high-priority=no",
                    "--load=module-null-sink norewinds=1 format=s16le channels=1 rate=" +
                        std::to_string(rate),
                    "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket},
        ProcessOptions{.environment = {"HOME=" + FFolder.Path(),
                                       "XDG_CONFIG_HOME=" + FFolder.Path(),
                                       "XDG_RUNTIME_DIR=" + FFolder.Path()}});
    const TimePoint deadline = DeadlineAfter(60s);
    // Asking through ALSA tests the whole path to the server, where a running process alone would
    // not show that it accepts clients.
    while (alsa::SoundCards(WaveDirection::Output).empty()) {
        if (FServer->Status() || Clock::now() > deadline) {
            throw std::runtime_error("PulseAudio did not start: " + FServer->Errors());
        }
        Sleep(20ms);
    }
    SetWaveDevices(WaveDeviceKind::SoundCard, alsa::SoundCards);
}

PulseAudio::~PulseAudio() {
    // This runs before the members are destroyed, so the devices are withdrawn before the server
    // and its folder go.
    SetWaveDevices(WaveDeviceKind::SoundCard, {});
    for (const char* name : {"ALSA_CONFIG_PATH", "PULSE_SERVER", "PULSE_COOKIE"}) unsetenv(name);
}

}  // namespace marvix::test
