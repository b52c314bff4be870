/*
 * Checks how a wave device number becomes a name, for a device that exists and for one that does
 * not, with -1 asking for the default playback device.
 */
#include <marvix/foundation/SoundCards.h>
#include <marvix/foundation/UnitQXReg.h>

#include <tests/support/SoundCard.h>
#include <tests/support/Testing.h>

namespace marvix::test {
namespace {

TEST(SoundCards, DefaultIsThePreferredOneOrTheFirstThatIsNoModem) {
    const struct {
        const char* preferred;
        std::vector<std::string> names;
        int chosen;
    } cases[] = {
        {"", {"Modem #0 Line Playback", "Speakers"}, 1},
        {"", {"Modem 1", "my modem"}, 0},
        {"Line Out (A)", {"LINE OUT (A)", "Line Out (A)"}, 1},
        {"Gone", {"Modem 1", "Speakers"}, 0},
    };
    TQXRegistry registry;
    ASSERT_TRUE(registry.OpenKey(R"(\Software\Microsoft\Multimedia\Sound Mapper)", true));
    for (const auto& [preferred, names, chosen] : cases) {
        registry.WriteString("Playback", preferred);
        const SoundCard first(names[0]), second(names[1]);
        WideString name;
        EXPECT_EQ(gfPlayGetDevName(-1, 2, name, true), 0);
        // The preferred name is matched with its case, so "Line Out (A)" picks entry 1 over "LINE
        // OUT (A)". An absent "Gone" gives entry 0, even though that is "Modem 1".
        EXPECT_EQ(name, names[chosen]);
    }
}

TEST(SoundCards, NameOfADeviceThatIsNotThere) {
    SetWaveDevices(WaveDeviceKind::Line, {});
    // The text shows whether a call wrote to it: -2 leaves it alone, while 5 returns the same 11
    // with an error text.
    WideString name = "kept";
    EXPECT_EQ(gfRecGetDevName(-2, 1, name, true), 11);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(gfPlayGetDevName(-1, 0, name, true), 16);
    EXPECT_EQ(name, "");
    EXPECT_EQ(gfPlayGetDevName(5, 0, name, true), 11);
    EXPECT_EQ(name, "ERROR: Invalid sound device ID was passed as an argument.");
}

}  // namespace
}  // namespace marvix::test
