// Plays the remote for a component that listens, or sends if the first byte is odd. The rest of the
// input is a script, so that the fuzzer gets past the CRCs. Every session must come to its end, and
// write only into its folder.

#include <marvix/filetransfer/UnitQXFile.h>
#include <marvix/filetransfer/zmodem/Framing.h>
#include <marvix/serial/UnitQXSerialPort.h>

#include <tests/filetransfer/Wire.h>
#include <tests/support/Files.h>

#include <cstdlib>

namespace {

using namespace marvix;
using namespace marvix::zmodem;

// A step is a letter, a byte that qualifies it, a length, and that many bytes.
void Play(ByteView script, test::Wire& wire) {
    while (script.size() >= 3) {
        const ByteView bytes =
            script.subspan(3, std::min<std::size_t>(script[2], script.size() - 3));
        const Header header{static_cast<FrameType>(script[1] % 16),
                            bytes.size() >= 4 ? LoadLittleEndian<std::int32_t>(bytes) : 0};
        switch (script[0]) {
            case 'X': wire.Send(HexHeader(header)); break;
            case 'B': wire.Send(BinaryHeader(header)); break;
            case 'S':
                wire.Send(Subpacket(bytes, static_cast<FrameEnd>('h' + script[1] % 4)));
                break;
            case 'W': Application.RunFor(script[1] * 30ms); break;
            default: wire.Send(bytes);
        }
        script = script.subspan(3 + bytes.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const VirtualClock clock;
    const test::ScratchFolder folder;
    const std::string present = folder.Write("in/a", test::RandomBytes(1500));
    test::Wire wire;
    QXSerialPort port;
    port.MaxReceiveSize = port.MaxSendSize = 2048;
    if (port.Open(0) != 0) std::abort();

    QXFile file;
    file.Transfer.LinkedTo = &port;
    file.Transfer.ReceiveFolder = folder / "in";
    file.Transfer.ReceiveExistingFiles = static_cast<TReceiveExistingFiles>(data[0] / 2 % 5);
    file.Transfer.ReceiveFileDateTime = TReceiveFileDateTime::dtUseOriginal;
    if ((data[0] % 2 ? file.TransferSend(present + "|a") : file.TransferListenMode(true)) != 0) {
        std::abort();
    }

    Play({data + 1, size - 1}, wire);
    Application.RunFor(1s);
    if (!Application.RunUntil([&] { return !port.TimerEnabled; }, 25s)) std::abort();
    if (file.TransferSend("") == errors::TransferInProgress || folder.Names().size() != 1) {
        std::abort();
    }
    return 0;
}
