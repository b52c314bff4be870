#include <marvix/platform/tapi/Telephony.h>

namespace marvix {
namespace {

/// Tells those programs about something on a call for which `wants` holds.
template <class Wants>
void Tell(const LineCall* call, Wants wants, DWORD message, DWORD param1, DWORD param2 = 0) {
    Telephony* telephony = Telephony::Existing();
    if (!telephony) return;
    for (const auto& [handle, entry] : telephony->calls) {
        if (entry.call.get() == call && !entry.idle && wants(entry)) {
            telephony->Post(entry.listener, {handle, message, param1, param2});
        }
    }
}

template <class Method, class... Arguments>
void Report(Method method, const Arguments&... arguments) {
    if (Telephony* telephony = Telephony::Existing()) (telephony->*method)(arguments...);
}

}  // namespace

void SetLineProvider(std::shared_ptr<LineProvider> provider) {
    Telephony& telephony = Telephony::Instance();
    SetWaveDevices(WaveDeviceKind::Line, LineWaveDevices);
    telephony.SetProvider(std::move(provider));
}

void SetDefaultLineProvider(std::function<std::shared_ptr<LineProvider>()> factory) {
    Telephony::Instance().SetFactory(std::move(factory));
    SetWaveDevices(WaveDeviceKind::Line, LineWaveDevices);
}

WaveDeviceList LineWaveDevices(WaveDirection direction) {
    WaveDeviceList waves;
    for (LineDevice* line : Telephony::Instance().Devices()) {
        if (auto wave = line->Wave(direction)) waves.push_back(std::move(wave));
    }
    return waves;
}

void Reply::Succeed(const std::shared_ptr<LineCall>& call,
                    const std::shared_ptr<LineCall>& conference) const {
    Report(&Telephony::Complete, FRequest, 0, call, conference);
}

void Reply::Fail(TapiResult error) const {
    Report(&Telephony::Complete, FRequest, error, nullptr, nullptr);
}

void LineCall::ReportState(DWORD state, DWORD detail) const {
    Report(&Telephony::SetState, this, state, detail);
}

void LineCall::ReportInfo(DWORD changed) const {
    const auto everyone = [](const OpenCall&) { return true; };
    Tell(this, everyone, LINE_CALLINFO, changed);
}

void LineCall::ReportDigit(char digit, DWORD digitMode) const {
    const auto listens = [&](const OpenCall& entry) { return entry.digitModes & digitMode; };
    Tell(this, listens, LINE_MONITORDIGITS, static_cast<Byte>(digit), digitMode);
}

void LineCall::ReportMedia(DWORD mediaMode) const {
    const auto listens = [&](const OpenCall& entry) { return entry.mediaModes & mediaMode; };
    Tell(this, listens, LINE_MONITORMEDIA, mediaMode);
}

void LineCall::ReportTone(DWORD appSpecific) const {
    const auto listens = [&](const OpenCall& entry) {
        return std::ranges::count(entry.tones, appSpecific, &LINEMONITORTONE::dwAppSpecific) != 0;
    };
    Tell(this, listens, LINE_MONITORTONE, appSpecific);
}

void PhoneDevice::ReportState(DWORD changed) const {
    Telephony* telephony = Telephony::Existing();
    if (!telephony) return;
    for (const auto& [handle, phone] : telephony->phones) {
        if (phone.device == this && (phone.states & changed)) {
            telephony->Post(phone.listener, {handle, PHONE_STATE, phone.states & changed});
        }
    }
}

void LineDevice::Offer(const std::shared_ptr<LineCall>& call) const {
    Report(&Telephony::Offer, this, call);
}

void LineDevice::ReportRing() const {
    Report(&Telephony::Ring, this);
}

void LineDevice::ReportClosed() const {
    Report(&Telephony::Lose, this);
}

}  // namespace marvix
