#include <marvix/platform/base/Property.h>
#include <marvix/platform/speech/Events.h>

namespace marvix {

SpEventSource::SpEventSource() : FWindow([this](TMessage&) { Raise(FCallback); }) {}

std::optional<SPEVENT> SpEventSource::GetEvent() {
    if (FEvents.empty()) return std::nullopt;
    SPEVENT event = std::move(FEvents.front());
    FEvents.pop_front();
    return event;
}

void SpEventSource::AddEvent(SPEVENT event) {
    if ((FInterest >> event.id & 1) == 0) return;
    FEvents.push_back(std::move(event));
    PostMessage(FWindow, WM_USER, 0, 0);
}

}  // namespace marvix
