#pragma once

// Waits that dispatch no messages. Devices go on working in them; no component is re-entered.
// The waits that do dispatch are Application's.

#include <marvix/platform/loop/Clock.h>

#include <functional>
#include <initializer_list>
#include <optional>

namespace marvix {

/// Sleeps until `done`, asking again whenever a device has run. False when the time ran out first.
bool WaitUntil(const std::function<bool()>& done, Duration timeout);

void Sleep(Duration interval);

/// A flag that a device sets and a component waits for. It stays set until it is reset.
class Event {
public:
    explicit Event(bool signalled = false) : FSignalled(signalled) {}

    void Set() { FSignalled = true; }
    void Reset() { FSignalled = false; }
    [[nodiscard]] bool IsSet() const { return FSignalled; }

private:
    bool FSignalled;
};

/// False when the time ran out first.
bool WaitForSingleObject(const Event& event, Duration timeout);

/// The index of the first of `events` that is set; none when the time ran out first.
std::optional<int> WaitForMultipleObjects(std::initializer_list<const Event*> events,
                                          Duration timeout);

}  // namespace marvix
