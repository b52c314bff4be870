/*
 * Installs the Flite voices and the PocketSphinx recognizers from a static object's constructor,
 * giving the recognizers Flite's pronunciations.
 */
#include <marvix/drivers/flite/Flite.h>
#include <marvix/drivers/pocketsphinx/PocketSphinx.h>

namespace marvix {
namespace {

const struct SpeechEngines {
    SpeechEngines() {
        SpVoices().Install(FliteVoices);
        SpRecognizers().Install([] { return PocketSphinxRecognizers(FlitePronunciation); });
    }
} installed;

}  // namespace
}  // namespace marvix
