#pragma once

// What speech drivers implement, and the lists of those that are installed. An engine turns text
// into samples or samples into words; devices, mark-up, grammars and events are the layer's work.

#include <marvix/platform/loop/Windows.h>
#include <marvix/platform/speech/Results.h>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace marvix {

struct WordNetwork;

/// Sound of one channel.
using MonoSamples = std::vector<std::int16_t>;
using MonoView = std::span<const std::int16_t>;

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    /// What a user is shown. Asking for it loads nothing.
    [[nodiscard]] virtual WideString Name() const = 0;

    /// The standard dialogs go by names such as "EngineProperties". By default there are none.
    [[nodiscard]] virtual HRESULT IsUISupported(std::string_view /*dialog*/, bool& supported) {
        supported = false;
        return S_OK;
    }
    [[nodiscard]] virtual HRESULT DisplayUI(HWND /*parent*/, const WideString& /*title*/,
                                            std::string_view /*dialog*/) {
        return E_FAIL;
    }
};

struct Diction {
    double speed = 1;          ///< as a multiple of the voice's own
    bool spell = false;        ///< letter by letter
    bool punctuation = false;  ///< marks are named
};

class VoiceEngine : public SpeechEngine {
public:
    [[nodiscard]] virtual int SampleRate() const = 0;

    /// The sound of a sentence or less, without silence before or after it. What the voice cannot
    /// pronounce is passed over.
    [[nodiscard]] virtual MonoSamples Say(std::string_view text, const Diction& diction) = 0;
};

/// Recognises one utterance after another.
class SpeechDecoder {
public:
    virtual ~SpeechDecoder() = default;

    /// More of the current utterance.
    virtual void Hear(MonoView samples) = 0;

    /// Ends the utterance and gives its phrases; none when it was not understood.
    [[nodiscard]] virtual std::vector<AnsiString> Finish() = 0;
};

class RecognizerEngine : public SpeechEngine {
public:
    /// A decoder of sound at `sampleRate`, for the phrases of `commands`, or for free dictation
    /// when that is null. SPERR_NOT_IN_LEX for a word that it cannot pronounce.
    [[nodiscard]] virtual HRESULT CreateDecoder(const WordNetwork* commands, int sampleRate,
                                                std::unique_ptr<SpeechDecoder>& decoder) = 0;
};

/// A token stands for one installed engine.
template <class Engine>
using SpObjectTokens = std::vector<std::shared_ptr<Engine>>;

/// The installed engines of one kind.
template <class Engine>
class SpObjectTokenCategory {
public:
    using Source = std::function<SpObjectTokens<Engine>()>;

    /// `source` is asked at each enumeration.
    void Install(Source source) { FSource = std::move(source); }

    [[nodiscard]] SpObjectTokens<Engine> EnumTokens() const {
        return FSource ? FSource() : SpObjectTokens<Engine>();
    }

private:
    Source FSource;
};

[[nodiscard]] SpObjectTokenCategory<VoiceEngine>& SpVoices();
[[nodiscard]] SpObjectTokenCategory<RecognizerEngine>& SpRecognizers();

}  // namespace marvix
