#include <marvix/voice/UnitQXVoice.h>

#include <tests/support/SoundCard.h>

#include <cstdlib>

// Plays the input in front of itself, on a card that has only the telephone's format.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace marvix;
    const VirtualClock clock;
    test::SoundCard card("Line", TelephoneFormat);
    QXVoice voice;
    const int length = static_cast<int>(size);

    int dataSize = 0, rate = 0, bits = 0, channels = 0;
    const bool valid = voice.MemoryGetInfo(data, length, dataSize, rate, bits, channels) == 0;
    voice.MemoryBackListAdd(data, length);
    voice.BackgroundEnabled = true;
    voice.PlayBufferSize = 0.11F;
    const bool started = voice.MemoryPlay(data, length, 0, length % 7, -1) == 0;

    // At the lowest rate that is converted, a byte lasts a millisecond.
    const bool ended = Application.RunUntil([&] { return !card.outputOpen; }, length * 1ms + 1s);
    if (!ended || (started && !valid)) std::abort();
    return 0;
}
