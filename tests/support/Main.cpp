#include <marvix/platform/wave/WaveDevices.h>

#include <tests/support/Testing.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);

    // Tests touch neither the user's settings nor the user's modems and sound cards.
    const marvix::test::ScratchFolder registry;
    setenv("MARVIX_REGISTRY", registry.Path().c_str(), 1);
    unsetenv("MARVIX_MODEMS");
    marvix::SetWaveDevices(marvix::WaveDeviceKind::SoundCard, {});

    // An exception that leaves an event handler ends up here too.
    marvix::Application.OnMessageBox = [](const std::string& text) {
        ADD_FAILURE() << "Unexpected message box: " << text;
    };
    return RUN_ALL_TESTS();
}
