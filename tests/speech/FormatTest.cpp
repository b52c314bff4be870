/*
 * Checks how gfSetFmt picks a sound format for a device and remembers its choices, and how
 * gfQXSucceeded turns speech results into package codes. Sound cards get their device numbers in
 * the order they are built, from 0, so the order of declarations in a test decides which card a
 * number means.
 */
#include <marvix/package/Devices.h>

#include <tests/speech/Speech.h>

namespace marvix::test {
namespace {

using Formats = VirtualTime;

int FormatOf(int isInput, int device) {
    int type = 0;
    EXPECT_EQ(gfSetFmt(isInput, device, type), 0);
    return type;
}

TEST_F(Formats, FirstCandidateThatTheDeviceAccepts) {
    const SoundCard any;
    const SoundCard telephone("Modem", TelephoneFormat);
    const SoundCard studio("Studio", SampleFormat{48000, 2, 16});
    const SoundCard odd("Odd", SampleFormat{9000, 1, 16});
    EXPECT_EQ(FormatOf(0, 0), 23);
    EXPECT_EQ(FormatOf(1, 0), 10);
    EXPECT_EQ(FormatOf(0, 1), 6);
    EXPECT_EQ(FormatOf(1, 2), 39);

    int type = 0;
    // Device 3 is the odd card, which takes none of the candidates, yet type still changes, from 0
    // to 68.
    EXPECT_EQ(gfSetFmt(0, 3, type), -1);
    EXPECT_EQ(type, 68);
    EXPECT_EQ(gfSetFmt(0, waveGetNumDevs(WaveDirection::Output), type), -1);
}

TEST_F(Formats, TwoLatestSuccessesAreRemembered) {
    SoundCard cards[3];
    int type = 0;
    // The second request for 0 does not renew its place, so 2 pushes out 0 and leaves 1 and 2
    // remembered. Those two still succeed below once the cards fail, though only for input.
    for (const int device : {0, 1, 0, 2}) ASSERT_EQ(gfSetFmt(1, device, type), 0);
    for (SoundCard& card : cards) card.failure = MMSYSERR_NODRIVER;

    EXPECT_EQ(gfSetFmt(1, 0, type), 12);
    EXPECT_EQ(gfSetFmt(1, 0, type), 12);
    EXPECT_EQ(gfSetFmt(0, 2, type), 12);
    EXPECT_EQ(gfSetFmt(1, 1, type), 0);
    EXPECT_EQ(gfSetFmt(1, 2, type), 0);
}

TEST_F(Formats, DeviceThatTakesOverANumberIsAskedAnew) {
    {
        const SoundCard card;
        EXPECT_EQ(FormatOf(0, 0), 23);
        EXPECT_EQ(FormatOf(1, 0), 10);
    }
    UseExchange();
    EXPECT_EQ(FormatOf(0, 0), 6);
    EXPECT_EQ(FormatOf(1, 0), 6);
}

TEST(SpeechResults, BecomePackageCodes) {
    const std::pair<unsigned, int> cases[] = {
        {1, 0},
        {0x80040154, 700},
        {0x8004503A, 700},
        {0x80045008, 701},
        {0x80045014, 708},
        {0x80045047, 707},
        {0x80045002, -1},
        {0x80045FFF, -1},
        {0x8007000E, -50},
        {0x80070057, -10},
        {0x80070000, -1},
    };
    for (const auto& [result, code] : cases) {
        // The call rewrites hr in place, so 1 comes back as 0 and counts as success.
        int hr = static_cast<int>(result);
        EXPECT_EQ(gfQXSucceeded(hr), code == 0);
        EXPECT_EQ(hr, code) << std::hex << result;
    }
}

}  // namespace
}  // namespace marvix::test
