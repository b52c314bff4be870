/*
 * Makes alsa::SoundCards the source of sound card devices when a static object is constructed.
 */
#include <marvix/drivers/alsa/Alsa.h>

namespace marvix {
namespace {

struct DefaultSoundCards {
    DefaultSoundCards() { SetWaveDevices(WaveDeviceKind::SoundCard, alsa::SoundCards); }
};

const DefaultSoundCards defaultSoundCards;

}  // namespace
}  // namespace marvix
