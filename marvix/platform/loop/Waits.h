#pragma once

// Waits that dispatch no messages. Devices go on working in them; no component is re-entered.
// The waits that do dispatch are Application's.

#include <marvix/platform/loop/Clock.h>

#include <functional>

namespace marvix {

/// Sleeps until `done`, asking again whenever a device has run. False when the time ran out first.
bool WaitUntil(const std::function<bool()>& done, Duration timeout);

void Sleep(Duration interval);

}  // namespace marvix
