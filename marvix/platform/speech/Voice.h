#pragma once

#include <marvix/platform/loop/Devices.h>
#include <marvix/platform/speech/Audio.h>
#include <marvix/platform/speech/Engines.h>
#include <marvix/platform/speech/Events.h>
#include <marvix/platform/speech/Script.h>

namespace marvix {

class Playback;

inline constexpr DWORD SPF_ASYNC = 1;  ///< always assumed
inline constexpr DWORD SPF_IS_XML = 8;
inline constexpr DWORD SPF_IS_NOT_XML = 16;
inline constexpr DWORD SPF_NLP_SPEAK_PUNC = 64;

/// Speaks texts one after another, a sentence at a time, and goes on in every wait.
///
/// Each text gives SPEI_START_INPUT_STREAM, SPEI_TTS_BOOKMARK as the sound reaches each bookmark,
/// and SPEI_END_INPUT_STREAM. A device that breaks down ends the text early. When the last text
/// ends, the device has been closed.
class SpVoice : public SpEventSource {
public:
    SpVoice();
    ~SpVoice();

    /// These hold for the texts that are given afterwards.
    void SetOutput(const SpMMAudio& audio) { FAudio = audio; }
    void SetVoice(std::shared_ptr<VoiceEngine> token) { FEngine = std::move(token); }
    void SetRate(int rate) { FStyle.rate = rate; }
    void SetVolume(int volume) { FStyle.volume = volume; }

    /// Queues a text. With nothing else to say, it opens the device now, and fails if it cannot.
    [[nodiscard]] HRESULT Speak(const WideString& text, DWORD flags);

    void Pause() { SetPaused(true); }
    void Resume() { SetPaused(false); }

    /// Falls silent, ends a pause, and forgets every text and every event.
    void Purge();

    /// S_OK when all has been said, S_FALSE when the time ran out. It dispatches no messages.
    [[nodiscard]] HRESULT WaitUntilDone(Duration timeout);

private:
    struct Text {
        Script script;
        std::shared_ptr<VoiceEngine> engine;
        SpMMAudio audio;
        bool started = false;
        std::size_t said = 0;  // of the passage at the front of the script
    };

    struct Cue {
        Duration time;
        WideString bookmark;
    };

    [[nodiscard]] HRESULT OpenDevice(const SpMMAudio& audio);
    void SetPaused(bool paused);
    void Step();
    void StartText(Text& text);
    void EndText();
    void WriteNext(Text& text);
    [[nodiscard]] bool WriteSentence(Text& text, const Passage& passage);
    [[nodiscard]] Duration TimeToNextStep(const Text& text, Duration heard) const;

    SpMMAudio FAudio;
    std::shared_ptr<VoiceEngine> FEngine;
    SpeakingStyle FStyle;
    std::deque<Text> FTexts;
    std::deque<Cue> FCues;
    std::unique_ptr<Playback> FPlayback;
    bool FPaused = false;
    Alarm FStep{[this] { Step(); }};
};

}  // namespace marvix
