#pragma once

// What QXSpeak and QXListen share.

#include <marvix/foundation/Errors.h>
#include <marvix/platform/speech/Audio.h>
#include <marvix/platform/speech/Engines.h>

#include <array>

namespace marvix {

/// Tells a speech component that its engine has an event to fetch.
inline constexpr UINT WM_QXSPEECH_EVENT = WM_USER + 500;

/// The standard dialogs that an engine may have.
enum class TTypeOfDlg {
    tdAddRemoveWord,
    tdAudioProperties,
    tdAudioVolume,
    tdEngineProperties,
    tdMicTraining,
    tdRecoProfileProperties,
    tdUserTraining,
};

/// Finds a stream format (SAFT...) that a wave input or output device accepts, and returns a
/// package error code. The answers for the two latest devices of each direction are remembered.
[[nodiscard]] int gfSetFmt(int isInput, int deviceID, int& fmtType);

/// Replaces an HRESULT by its package error code. True, with 0, for any success.
bool gfQXSucceeded(int& hr);

/// The package error code of an HRESULT.
[[nodiscard]] inline int gfSpeechResult(HRESULT hr) {
    gfQXSucceeded(hr);
    return hr;
}

/// Points `audio` at one of `numDevs` devices, in a format that it accepts. -1 is the default one.
[[nodiscard]] int gfSetAudio(bool isInput, int deviceID, int numDevs, bool isUnicode,
                             SpMMAudio& audio);

[[nodiscard]] constexpr bool gfIsSpeechDevice(int deviceID, int numDevs) {
    return numDevs > 0 && deviceID >= -1 && deviceID < numDevs;
}

/// A component's numbering of the voices or recognisers. It is fixed once there are any.
template <class Engine>
class TSpeechTokens {
public:
    explicit TSpeechTokens(const SpObjectTokenCategory<Engine>& category) : FCategory(category) {}

    [[nodiscard]] int Count() {
        if (FTokens.empty()) FTokens = FCategory.EnumTokens();
        return static_cast<int>(FTokens.size());
    }

    /// Null when there is no such number.
    [[nodiscard]] std::shared_ptr<Engine> Item(int id) {
        return id >= 0 && id < Count() ? FTokens[id] : nullptr;
    }

    [[nodiscard]] int GetName(int id, WideString& name) {
        const auto token = Item(id);
        name = token ? token->Name() : WideString();
        return token ? 0 : errors::InvalidArgument;
    }

private:
    const SpObjectTokenCategory<Engine>& FCategory;
    SpObjectTokens<Engine> FTokens;
};

/// Which dialogs an engine has. The answers of the latest engine are remembered.
class TSpeechDialogs {
public:
    /// Engines are not asked for the dialogs before `first`.
    explicit TSpeechDialogs(TTypeOfDlg first) : FFirst(first) {}

    [[nodiscard]] int IsSupported(SpeechEngine& engine, TTypeOfDlg type, bool& supported);

    /// For a dialog that is supported.
    [[nodiscard]] static int Show(SpeechEngine& engine, HWND parent, const WideString& title,
                                  TTypeOfDlg type);

private:
    TTypeOfDlg FFirst;
    const SpeechEngine* FAnsweredBy = nullptr;
    std::array<bool, 7> FDlgSupport{};
};

}  // namespace marvix
