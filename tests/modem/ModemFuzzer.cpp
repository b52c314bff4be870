// A modem that says anything at any time, to a program that does anything at any time.

#include <marvix/package/Devices.h>
#include <marvix/phone/UnitQXPhone.h>
#include <marvix/serial/UnitQXSerialPort.h>
#include <marvix/voice/UnitQXVoice.h>

#include <tests/peers/AtModem.h>
#include <tests/support/Files.h>

#include <cstdlib>

using namespace marvix;

// Runs one input against a fresh phone, voice and port. What the calls return is ignored, since a
// refusal is a fair answer at a bad moment; the run only has to end without a crash.
extern "C" int LLVMFuzzerTestOneInput(const Byte* data, std::size_t size) {
    static const test::ScratchFolder registry;
    setenv("MARVIX_REGISTRY", registry.Path().c_str(), 1);

    const VirtualClock clock;
    test::AtModem modem;
    UseModems({modem.Path()});
    QXPhone phone;
    QXVoice voice;
    QXSerialPort port;
    port.LinkedTo = &phone;
    port.BufferIn.Enabled = true;
    // The length picks the mode, so the same text one byte longer runs in another: 9 bytes give
    // mode 0 and 10 give mode 1.
    phone.MediaMode = static_cast<TMediaMode>(size % 3);
    if (phone.LineActive(0, true) != 0) std::abort();

    // A backslash and a letter is an action; all other bytes are the modem's.
    const ByteView input(data, std::min<std::size_t>(size, 512));
    for (std::size_t i = 0; i < input.size(); ++i) {
        // A backslash at the very end has no letter after it and goes to the phone as a plain
        // byte.
        if (input[i] != '\\' || i + 1 == input.size()) {
            modem.SendData(input.subspan(i, 1));
            continue;
        }
        // The letter is consumed here, so "\wA" runs one second and then sends only the A.
        switch (input[++i]) {
            case 'a': std::ignore = phone.Answer(0); break;
            case 'b': std::ignore = phone.Passthrough(false); break;
            case 'c': std::ignore = phone.LineActive(0, !phone.IsActive); break;
            case 'd': std::ignore = phone.DialNumber("1", 0); break;
            case 'g': std::ignore = phone.GenerateDTMFDigits("1,2"); break;
            case 'h': std::ignore = phone.Hangup(); break;
            case 'l': std::ignore = voice.ListenStart(phone.WaveRecID); break;
            case 'o': std::ignore = port.Open(0); break;
            case 's': std::ignore = port.SendString("ATD2\r"); break;
            case 'u': modem.Unplug(); break;
            case 'w': Application.RunFor(1s); break;
            default: Application.ProcessMessages();
        }
    }
    Application.RunFor(1s);
    return 0;
}
