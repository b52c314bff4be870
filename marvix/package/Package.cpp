#include <marvix/fax/UnitQXFax.h>
#include <marvix/filetransfer/UnitQXFile.h>
#include <marvix/imaging/UnitQXGraphic.h>
#include <marvix/package/Package.h>
#include <marvix/package/PaletteBitmaps.h>
#include <marvix/phone/UnitQXPhone.h>
#include <marvix/serial/UnitQXSerialPort.h>
#include <marvix/speech/UnitQXListen.h>
#include <marvix/speech/UnitQXSpeak.h>
#include <marvix/voice/UnitQXVoice.h>
#include <marvix/waveeditor/UnitQXWaveEditor.h>

#include <iterator>

namespace marvix {
namespace {

/// A unit's part in the life of the package. Each of the three may be missing.
struct Unit {
    void (*Register)() = nullptr;
    void (*Initialize)() = nullptr;
    void (*Finalize)() = nullptr;
};

// In the order of initialisation: a unit comes after those that it uses.
constexpr Unit Units[] = {
    {.Register = UnitQXPhone::Register},
    {.Register = UnitQXVoice::Register},
    {.Register = UnitQXSerialPort::Register},
    {.Initialize = UnitQXGraphic::Initialize, .Finalize = UnitQXGraphic::Finalize},
    {.Register = UnitQXFax::Register},
    {.Register = UnitQXFile::Register},
    {.Register = UnitQXWaveEditor::Register},
    {.Register = UnitQXSpeak::Register},
    {.Register = UnitQXListen::Register},
};

struct LoadedPackage {
    LoadedPackage() {
        for (const Unit& unit : Units) {
            if (unit.Initialize) unit.Initialize();
        }
    }

    ~LoadedPackage() {
        for (auto unit = std::rbegin(Units); unit != std::rend(Units); ++unit) {
            if (unit->Finalize) unit->Finalize();
        }
    }
};

const LoadedPackage loaded;

}  // namespace

void RegisterPackage() {
    AddPaletteBitmaps();
    for (const Unit& unit : Units) {
        if (unit.Register) unit.Register();
    }
}

}  // namespace marvix
