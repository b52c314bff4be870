#include <marvix/drivers/alsa/Alsa.h>
#include <marvix/drivers/alsa/Streams.h>

#include <cstdlib>

namespace marvix::alsa {
namespace {

class Device final : public WaveDevice {
public:
    Device(std::string name, WaveDirection direction)
        : FName(std::move(name)), FDirection(direction) {}

    [[nodiscard]] WideString Name() const override { return FName; }

    /// A device that is only busy is there all the same.
    [[nodiscard]] bool IsThere() const {
        Pcm pcm;
        const MMRESULT result = OpenPcm(FName, FDirection, pcm);
        return result == MMSYSERR_NOERROR || result == MMSYSERR_ALLOCATED;
    }

    MMRESULT Nearest(SampleFormat& format) override {
        const Quiet quiet;
        Pcm pcm;
        const MMRESULT result = OpenPcm(FName, FDirection, pcm);
        return result ? result : Negotiate(pcm.get(), format);
    }

    MMRESULT Open(const SampleFormat& format, WavePort& port,
                  std::unique_ptr<WaveStream>& stream) override {
        const Quiet quiet;
        Pcm pcm;
        if (const MMRESULT result = OpenPcm(FName, FDirection, pcm)) return result;
        const Duration buffer = FDirection == WaveDirection::Output ? OutputBuffer : InputBuffer;
        if (const MMRESULT result = Configure(pcm.get(), format, buffer)) return result;
        stream = MakeStream(FDirection, std::move(pcm), format, port);
        return MMSYSERR_NOERROR;
    }

private:
    std::string FName;
    WaveDirection FDirection;
};

/// The library reads its configuration once, and keeps it until it is told otherwise.
struct Configuration {
    ~Configuration() { snd_config_update_free_global(); }
};

std::string Field(const void* hint, const char* name) {
    const CHandle<char, std::free> text(snd_device_name_get_hint(hint, name));
    return text ? text.get() : "";
}

// "null" keeps no time. Trying "jack" without its server fills standard error, past Quiet; whoever
// uses it has made it the default.
bool IsPassedOver(const std::string& name) {
    return name == "null" || name == "jack";
}

/// What the configuration offers, working or not.
std::vector<std::string> OfferedNames(WaveDirection direction) {
    std::vector<std::string> names{"default"};
    void** found = nullptr;
    if (snd_device_name_hint(-1, "pcm", &found) < 0) return names;
    const CHandle<void*, snd_device_name_free_hint> hints(found);

    const char* const other = direction == WaveDirection::Output ? "Input" : "Output";
    for (void** hint = found; *hint; ++hint) {
        const std::string name = Field(*hint, "NAME");
        if (name != "default" && !IsPassedOver(name) && Field(*hint, "IOID") != other) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace

WaveDeviceList SoundCards(WaveDirection direction) {
    static const Configuration configuration;
    const Quiet quiet;
    WaveDeviceList devices;
    for (const std::string& name : OfferedNames(direction)) {
        const auto device = std::make_shared<Device>(name, direction);
        if (device->IsThere()) devices.push_back(device);
    }
    return devices;
}

}  // namespace marvix::alsa
