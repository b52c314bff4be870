#pragma once

#include <marvix/platform/classes/Object.h>

namespace marvix {

class QXSerialPort;

// clang-format off
enum class TPortNumber {
    pnCOM1, pnCOM2, pnCOM3, pnCOM4, pnCOM5, pnCOM6, pnCOM7, pnCOM8,
    pnCOM9, pnCOM10, pnCOM11, pnCOM12, pnCOM13, pnCOM14, pnCOM15, pnCOM16,
};

/// The fax unit has a TBaudRate of its own, in a namespace of its own.
enum class TBaudRate {
    br110, br300, br600, br1200, br2400, br4800, br9600, br14400,
    br19200, br38400, br56000, br57600, br115200, br128000, br256000,
};
// clang-format on

enum class TDataBits { db5Bits, db6Bits, db7Bits, db8Bits };
enum class TStopBits { sb1Bits, sb1HalfBits, sb2Bits };
enum class TParity { ptNone, ptOdd, ptEven, ptMark, ptSpace };
enum class THwFlowControl { hfNone, hfNoneRTSOn, hfRTSCTS };
enum class TSwFlowControl { sfNone, sfXONXOFF };

/// The COM port that a QXSerialPort opens, and how. A change takes effect at the next Open.
class TManualSettings : public TPersistent {
public:
    explicit TManualSettings(QXSerialPort* owner = nullptr) : Owner(owner) {}

    QXSerialPort* const Owner;

    TPortNumber Port = TPortNumber::pnCOM1;
    TBaudRate BaudRate = TBaudRate::br115200;
    TDataBits DataBits = TDataBits::db8Bits;
    TStopBits StopBits = TStopBits::sb1Bits;
    TParity Parity = TParity::ptNone;
    THwFlowControl HardwareFlow = THwFlowControl::hfRTSCTS;
    TSwFlowControl SoftwareFlow = TSwFlowControl::sfNone;
};

}  // namespace marvix
