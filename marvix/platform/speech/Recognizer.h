#pragma once

// A recogniser names an engine and an input. A context of it queues the events, and a grammar of
// that context says what to listen for, and listens while it is active.

#include <marvix/platform/speech/Audio.h>
#include <marvix/platform/speech/Engines.h>
#include <marvix/platform/speech/Events.h>
#include <marvix/platform/speech/WordNetwork.h>

namespace marvix {

class Capture;

struct SpRecognizer {
    SpMMAudio Input;
    std::shared_ptr<RecognizerEngine> Token;
};

/// Each utterance gives SPEI_SOUND_START, SPEI_SOUND_END, and then SPEI_RECOGNITION for each phrase
/// that was understood in it.
class SpRecoContext : public SpEventSource {
public:
    explicit SpRecoContext(SpRecognizer recognizer) : FRecognizer(std::move(recognizer)) {}

private:
    friend class SpRecoGrammar;

    SpRecognizer FRecognizer;
};

/// It is loaded in one of three ways, and then activated once. Destroying it closes the device,
/// and drops the events that have not been fetched.
class SpRecoGrammar {
public:
    /// `context` outlives the grammar.
    explicit SpRecoGrammar(SpRecoContext& context);
    SpRecoGrammar(const SpRecoGrammar&) = delete;
    SpRecoGrammar& operator=(const SpRecoGrammar&) = delete;
    ~SpRecoGrammar();

    /// Adds one phrase, of words between blanks, to the list that Commit loads.
    void AddWordTransition(const WideString& phrase);
    [[nodiscard]] HRESULT Commit();

    /// See ReadXmlGrammar.
    [[nodiscard]] HRESULT LoadCmdFromFile(const WideString& fileName);

    [[nodiscard]] HRESULT LoadDictation();

    /// Opens the input device. One that is not enabled gives E_OUTOFMEMORY.
    [[nodiscard]] HRESULT Activate();

private:
    [[nodiscard]] HRESULT Load(const WordNetwork* commands);

    SpRecoContext& FContext;
    WordNetwork FList;
    std::unique_ptr<SpeechDecoder> FDecoder;
    std::unique_ptr<Capture> FCapture;
};

}  // namespace marvix
