#include <marvix/foundation/SoundCards.h>
#include <marvix/platform/wave/Wave.h>
#include <marvix/speech/UnitQXSpeechExt.h>

#include <algorithm>

namespace marvix {
namespace {

// By the device itself, since its number goes to another when the lines or cards are replaced.
struct KnownFormat {
    std::weak_ptr<WaveDevice> device;
    int fmtType = 0;
};

/// The most recent first.
using FormatCache = std::array<KnownFormat, 2>;

FormatCache inputFormats;
FormatCache outputFormats;

std::vector<int> CandidateFormats(bool isInput) {
    std::vector<int> types{isInput ? SAFT11kHz16BitMono : SAFT22kHz16BitStereo, SAFT8kHz16BitMono,
                           SAFT11kHz8BitMono, SAFT8kHz8BitMono};
    for (int type = SAFT8kHz8BitStereo; type <= SAFTGSM610_44kHzMono; ++type) types.push_back(type);
    return types;
}

MMRESULT Probe(bool isInput, int deviceID, int fmtType) {
    const WAVEFORMATEX format = SpAudioFormat{fmtType}.GetWaveFormatEx();
    return isInput ? waveInOpen(nullptr, deviceID, format, 0, WAVE_FORMAT_QUERY)
                   : waveOutOpen(nullptr, deviceID, format, 0, WAVE_FORMAT_QUERY);
}

struct SpeechErrorTranslation {
    int code;
    std::initializer_list<unsigned> numbers;
};

// The other speech errors have no code of their own, and neither have their low words.
const SpeechErrorTranslation SpeechErrorTranslations[] = {
    {errors::NoSpeechApi, {0x01, 0x3A}},
    {errors::SpeechSoundAllocated, {0x06, 0x08}},
    {errors::SpeechEngineBusy, {0x14}},
    {errors::BadVoiceCommands,
     {0x0C, 0x11, 0x19, 0x1C, 0x1D, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x27, 0x29, 0x2A,
      0x2B, 0x2D, 0x33, 0x36, 0x39, 0x42, 0x46, 0x47, 0x48, 0x49, 0x52, 0x54, 0x62}},
};

int CodeOfFailure(HRESULT hr) {
    if (hr == REGDB_E_CLASSNOTREG) return errors::NoSpeechApi;
    for (const auto& [code, numbers] : SpeechErrorTranslations) {
        if (std::ranges::count(numbers, hr, SpeechError) != 0) return code;
    }
    int code = hr & 0xFFFF;
    gfWindowsErrorTreat(code);
    return code;
}

constexpr std::array<std::string_view, 7> DialogNames = {
    "AddRemoveWord", "AudioProperties",       "AudioVolume",  "EngineProperties",
    "MicTraining",   "RecoProfileProperties", "UserTraining",
};

}  // namespace

int gfSetFmt(int isInput, int deviceID, int& fmtType) {
    FormatCache& cache = isInput ? inputFormats : outputFormats;
    const auto device =
        waveGetDevice(isInput ? WaveDirection::Input : WaveDirection::Output, deviceID);
    for (const KnownFormat& known : cache) {
        if (!device || known.device.lock() != device) continue;
        fmtType = known.fmtType;
        return 0;
    }
    for (const int candidate : CandidateFormats(isInput)) {
        fmtType = candidate;
        switch (const MMRESULT result = Probe(isInput, deviceID, candidate)) {
            case MMSYSERR_NOERROR: cache = {{{device, fmtType}, cache[0]}}; return 0;
            case WAVERR_BADFORMAT: continue;
            case MMSYSERR_BADDEVICEID: return errors::Failed;
            default: return gfMMResultToQXResult(static_cast<int>(result));
        }
    }
    return errors::Failed;
}

bool gfQXSucceeded(int& hr) {
    hr = Failed(hr) ? CodeOfFailure(hr) : 0;
    return hr == 0;
}

int gfSetAudio(bool isInput, int deviceID, int numDevs, bool isUnicode, SpMMAudio& audio) {
    if (deviceID == -1) {
        const int kind = isInput ? SoundCardForRecording : SoundCardForPlayback;
        if (const int error = gfGetDefaultSoundCard(kind, numDevs, isUnicode, deviceID))
            return error;
    }
    audio.DeviceId = deviceID;
    return gfSetFmt(isInput, deviceID, audio.Format.Type);
}

int TSpeechDialogs::IsSupported(SpeechEngine& engine, TTypeOfDlg type, bool& supported) {
    if (FAnsweredBy != &engine) {
        decltype(FDlgSupport) answers{};
        for (auto each = static_cast<std::size_t>(FFirst); each < answers.size(); ++each) {
            const HRESULT result = engine.IsUISupported(DialogNames[each], answers[each]);
            if (Failed(result)) return gfSpeechResult(result);
        }
        FDlgSupport = answers;
        FAnsweredBy = &engine;
    }
    const auto index = static_cast<std::size_t>(type);
    supported = index < FDlgSupport.size() && FDlgSupport[index];
    return 0;
}

int TSpeechDialogs::Show(SpeechEngine& engine, HWND parent, const WideString& title,
                         TTypeOfDlg type) {
    const std::string_view name = DialogNames.at(static_cast<std::size_t>(type));
    return Failed(engine.DisplayUI(parent, title, name)) ? errors::Failed : 0;
}

}  // namespace marvix
