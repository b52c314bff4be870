/*
 * Connects the handlers of Speaker and Listener so that events pile up as text, and loads
 * recordings in the format a test's card uses. The handlers capture this, so these objects must
 * stay where they were built.
 */
#include <marvix/platform/wave/Converter.h>

#include <tests/speech/Speech.h>

namespace marvix::test {

Speaker::Speaker() {
    OnSpeakState = [this](TObject*, TSpeakState state, const WideString& bookmark) {
        // Indexed by the state's value. The last name is empty, so that a bookmark is noted by its
        // own name alone.
        constexpr const char* Names[] = {"start", "paused", "resumed", "end", ""};
        events.push_back(Names[static_cast<int>(state)] + bookmark.ToAnsi());
    };
}

void Speaker::Say(const WideString& text, int device) {
    ASSERT_EQ(Speak(device, text), 0);
    bool aborted = false;
    ASSERT_TRUE(SpeakWaitUntilDone(120'000, aborted));
}

Listener::Listener() {
    OnRecognition = [this](TObject*, const WideString& result) {
        results.push_back(result.ToAnsi());
    };
    OnListenState = [this](TObject*, TListenState state, int interference) {
        states.push_back(state == TListenState::rtSoundStart ? "start"
                         : state == TListenState::rtSoundEnd ? "end"
                                                             : std::to_string(interference));
    };
}

Bytes Recording(const std::string& name, const SampleFormat& format) {
    const Bytes file = ReadBytes("/usr/share/pocketsphinx/test/data/" + name);
    Converter converter;
    EXPECT_TRUE(converter.Open({16000, 1, 16}, format));
    Bytes samples;
    converter.Convert(name.ends_with(".wav") ? WaveSamples(file) : file, samples);
    // Gets the last samples the converter may still hold back.
    converter.Flush(samples);
    return samples;
}

}  // namespace marvix::test
