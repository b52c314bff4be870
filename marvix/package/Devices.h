#pragma once

// The choice of devices, in code. What a program does not choose, the environment does.

#include <marvix/drivers/exchange/Exchange.h>

#include <string>
#include <vector>

namespace marvix {

/// Makes a new embedded exchange the machine's lines, and closes the lines there were before.
std::shared_ptr<Exchange> UseExchange(int lines = Exchange::DefaultLines);

/// Makes these AT modems the machine's lines 0, 1 ..., as MARVIX_MODEMS does, and closes the lines
/// there were before.
void UseModems(const std::vector<std::string>& ttys);

/// The ttys that MARVIX_MODEMS names, which are the lines when a program chooses none. Empty when
/// the lines are the exchange's.
std::vector<std::string> DefaultModems();

/// Makes `tty` the device behind COM `number`, from the next opening on. An empty `tty` restores
/// the default: the variable MARVIX_COM1, MARVIX_COM2 ..., or else /dev/ttyS0, /dev/ttyS1 ...
void UseComPort(int number, const std::string& tty);

/// The device that the next opening of COM `number` reaches.
std::string ComPortDevice(int number);

}  // namespace marvix
