#pragma once

#include <marvix/platform/comm/ByteChannel.h>

#include <asm/termbits.h>

namespace marvix::tty {

/// Raw terminal settings that owe nothing to what the device had before.
[[nodiscard]] termios2 LineSettings(const DCB& state);

}  // namespace marvix::tty
