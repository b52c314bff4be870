#include <marvix/platform/speech/Engines.h>

namespace marvix {

SpObjectTokenCategory<VoiceEngine>& SpVoices() {
    static SpObjectTokenCategory<VoiceEngine> voices;
    return voices;
}

SpObjectTokenCategory<RecognizerEngine>& SpRecognizers() {
    static SpObjectTokenCategory<RecognizerEngine> recognizers;
    return recognizers;
}

}  // namespace marvix
