// Whatever a modem answers, a fax ends, and ends once.
//
// The first byte chooses direction and class. Answers follow, separated by "~", one for each
// command, frame or page.

#include <tests/fax/Sheets.h>
#include <tests/fax/Station.h>
#include <tests/peers/ScriptedModem.h>
#include <tests/support/Files.h>

#include <cstdlib>
#include <sstream>

using namespace marvix;
using namespace marvix::test;

extern "C" int LLVMFuzzerTestOneInput(const Byte* data, std::size_t size) {
    if (size < 1) return 0;
    static const ScratchFolder folder;
    static const std::string document = WriteSheets(
        folder / "out.tif", {MakeSheet(1, true, 2), MakeSheet(2, true, 2), MakeSheet(3, false, 2)});
    setenv("MARVIX_REGISTRY", folder.Path().c_str(), 1);

    const auto modem = std::make_shared<ScriptedModem>();
    std::istringstream answers(std::string(AsText({data + 1, size - 1})));
    for (std::string answer; std::getline(answers, answer, '~');) {
        modem->answers[""].push_back(answer);
    }
    modem->pieceSize = data[0] & 0x80 ? 3 : 512;

    const VirtualClock clock;
    UseSimulatedModems({modem});
    Station station(0);
    station.fax->FaxClass = static_cast<TFaxClass>((data[0] >> 1 & 7) % 5);
    data[0] & 1 ? station.Send("555", document) : station.PickUpAndReceive(folder / "in.tif");
    if (!station.Finish(Forever) || station.Texts(TFaxState::fsFaxDone).size() != 1) std::abort();
    return 0;
}
