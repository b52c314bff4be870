/*
 * Turns queued texts into sound piece by piece, driven by an alarm instead of a thread of its own.
 * Speak puts a text in the queue and Step works on the front one: it gives the bookmarks that have
 * been heard, writes one more item or sentence when little sound is left, and sets the alarm
 * again. Positions are compared on the playback's own scale of written and heard time. EndText
 * destroys the front text, so Step returns at once after calling it.
 */
#include <marvix/platform/loop/Waits.h>
#include <marvix/platform/speech/Playback.h>
#include <marvix/platform/speech/Voice.h>

#include <algorithm>

namespace marvix {
namespace {

// A sentence is made when this little of the one before is left, which is within the pause
// between the two. If the device runs dry meanwhile, that pause is only a little longer.
constexpr Duration Lead = 250ms;

constexpr Duration BetweenTexts = 500ms;
constexpr Duration AfterLastText = 100ms;

constexpr Duration ShortestStep = 5ms;
constexpr Duration LongestStep = 200ms;

}  // namespace

// Defined here because the unique_ptr member needs the complete Playback type, which the header
// only declares.
SpVoice::SpVoice() = default;
SpVoice::~SpVoice() = default;

HRESULT SpVoice::Speak(const WideString& text, DWORD flags) {
    if (!FEngine) return SPERR_UNINITIALIZED;
    SpeakingStyle style = FStyle;
    style.punctuation = (flags & SPF_NLP_SPEAK_PUNC) != 0;

    std::optional<Script> script;
    if (flags & SPF_IS_XML) {
        script = ReadMarkup(text.ToAnsi(), style);
    } else {
        script.emplace().push_back(Passage{text.ToAnsi(), style});
    }
    if (!script) return SPERR_XML_BAD_SYNTAX;

    if (FTexts.empty()) {
        // The device is opened before the text is queued, so a failure leaves the queue empty.
        if (const HRESULT result = OpenDevice(FAudio)) return result;
        FStep.After(0ms);
    }
    FTexts.push_back({std::move(*script), FEngine, FAudio});
    return S_OK;
}

void SpVoice::Purge() {
    FTexts.clear();
    FCues.clear();
    FPlayback.reset();
    FPaused = false;
    DropEvents();
}

HRESULT SpVoice::WaitUntilDone(Duration timeout) {
    return WaitUntil([this] { return FTexts.empty(); }, timeout) ? S_OK : S_FALSE;
}

HRESULT SpVoice::OpenDevice(const SpMMAudio& audio) {
    if (FPlayback && FPlayback->Audio() == audio && !FPlayback->IsBroken()) return S_OK;
    FPlayback = std::make_unique<Playback>();
    const HRESULT result = FPlayback->Open(audio);
    if (Failed(result)) FPlayback.reset();
    return result;
}

void SpVoice::SetPaused(bool paused) {
    FPaused = paused;
    if (FPlayback) FPlayback->SetPaused(paused);
    FStep.After(0ms);
}

void SpVoice::Step() {
    // A paused voice sets no further alarm; SetPaused starts the steps again.
    if (FPaused || FTexts.empty()) return;
    Text& text = FTexts.front();
    if (!text.started) StartText(text);
    if (!FPlayback || FPlayback->IsBroken()) return EndText();

    const Duration heard = FPlayback->Heard();
    // Cues are queued in order of time, so looking at the front is enough. They go before the test
    // for the end, so that a bookmark after the last word is still given.
    for (; !FCues.empty() && FCues.front().time <= heard; FCues.pop_front()) {
        AddEvent({.id = SPEI_TTS_BOOKMARK, .text = std::move(FCues.front().bookmark)});
    }
    const Duration unheard = FPlayback->Written() - heard;
    if (text.script.empty() && unheard <= 0ms) return EndText();

    if (!text.script.empty() && unheard <= Lead) {
        WriteNext(text);
        FStep.After(0ms);
    } else {
        FStep.After(TimeToNextStep(text, heard));
    }
}

Duration SpVoice::TimeToNextStep(const Text& text, Duration heard) const {
    // With 2000 ms written, 1200 heard and more to say, the next step is due at 1750; the 550 ms
    // until then are cut to 200. A cue at 1203 gives 5 ms, not 3.
    Duration next = FPlayback->Written() - (text.script.empty() ? 0ms : Lead);
    if (!FCues.empty()) next = std::min(next, FCues.front().time);
    return std::clamp(next - heard, ShortestStep, LongestStep);
}

void SpVoice::StartText(Text& text) {
    text.started = true;
    static_cast<void>(OpenDevice(text.audio));  // without a device, the text ends at once
    AddEvent({SPEI_START_INPUT_STREAM});
}

void SpVoice::EndText() {
    FTexts.pop_front();
    FCues.clear();
    if (FTexts.empty()) {
        FPlayback.reset();
    } else {
        FStep.After(0ms);
    }
    AddEvent({SPEI_END_INPUT_STREAM});
}

void SpVoice::WriteNext(Text& text) {
    const Script::value_type& item = text.script.front();
    if (const auto* const bookmark = std::get_if<Bookmark>(&item)) {
        FCues.push_back({FPlayback->Written(), bookmark->name});
    } else if (const auto* const silence = std::get_if<Silence>(&item)) {
        FPlayback->Write({}, text.engine->SampleRate(), 0, silence->length);
    } else if (!WriteSentence(text, std::get<Passage>(item))) {
        // The passage stays at the front, and `said` marks where its next sentence begins.
        return;
    }
    text.script.pop_front();
    text.said = 0;
}

/// True when that was the last of the passage.
bool SpVoice::WriteSentence(Text& text, const Passage& passage) {
    const Diction diction = passage.style.ToDiction();
    const Sentence sentence =
        FirstSentence(std::string_view(passage.text).substr(text.said), diction);
    // A sentence is empty only when the passage is, so this moves forward on each call and the
    // passage comes to an end.
    text.said += sentence.text.size();
    const bool last = text.said == passage.text.size();

    auto pause = std::chrono::duration_cast<Duration>(sentence.pause / diction.speed);
    // FTexts still includes this text, so more than one means that another is waiting.
    if (last && text.script.size() == 1) pause = FTexts.size() > 1 ? BetweenTexts : AfterLastText;

    const MonoSamples samples = text.engine->Say(sentence.text, diction);
    if (!samples.empty()) {
        FPlayback->Write(samples, text.engine->SampleRate(), passage.style.volume, pause);
    }
    return last;
}

}  // namespace marvix
