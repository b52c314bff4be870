#include <marvix/foundation/Errors.h>
#include <marvix/foundation/SoundCards.h>
#include <marvix/platform/files/FileNames.h>
#include <marvix/platform/registry/Registry.h>
#include <marvix/platform/wave/WaveDevices.h>

namespace marvix {
namespace {

int GetDevName(int kind, int deviceID, int numDevs, WideString& name, bool isUnicode) {
    if (deviceID < -1) return errors::BadSoundDevice;
    if (deviceID == -1) {
        if (const int error = gfGetDefaultSoundCard(kind, numDevs, isUnicode, deviceID))
            return error;
    }
    const auto direction =
        kind == SoundCardForPlayback ? WaveDirection::Output : WaveDirection::Input;
    if (const MMRESULT result = waveGetDevName(direction, deviceID, name)) {
        const int error = gfMMResultToQXResult(static_cast<int>(result));
        name = "ERROR: " + gfErrorText(error);
        return error;
    }
    name = NameForCall(name, isUnicode);
    return 0;
}

WideString PreferredDevice(int kind) {
    constexpr const char* SoundMapper = R"(Software\Microsoft\Multimedia\Sound Mapper)";
    HKEY opened = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, SoundMapper, KEY_READ, opened) != 0) return {};
    const UniqueKey key(opened);

    RegistryValue value;
    if (RegQueryValueEx(key, kind == SoundCardForPlayback ? "Playback" : "Record", value) != 0 ||
        (value.type != REG_SZ && value.type != REG_EXPAND_SZ)) {
        return {};
    }
    const std::string_view text = AsText(value.data);
    return text.substr(0, text.find('\0'));
}

bool IsModem(const WideString& name) {
    return UpperCase(name.ToAnsi()).find("MODEM") != AnsiString::npos;
}

}  // namespace

int gfPlayGetDevName(int deviceID, int numDevs, WideString& name, bool isUnicode) {
    name.clear();
    return GetDevName(SoundCardForPlayback, deviceID, numDevs, name, isUnicode);
}

int gfRecGetDevName(int deviceID, int numDevs, WideString& name, bool isUnicode) {
    return GetDevName(SoundCardForRecording, deviceID, numDevs, name, isUnicode);
}

int gfGetDefaultSoundCard(int kind, int numDevs, bool isUnicode, int& deviceID) {
    if (numDevs == 0) return errors::NoSoundDevice;
    const WideString preferred = PreferredDevice(kind);
    deviceID = 0;
    for (int candidate = 0; candidate < numDevs; ++candidate) {
        WideString name;
        GetDevName(kind, candidate, numDevs, name, isUnicode);
        if (preferred.empty() ? !IsModem(name) : name == preferred) {
            deviceID = candidate;
            break;
        }
    }
    return 0;
}

}  // namespace marvix
