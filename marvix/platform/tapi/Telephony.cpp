#include <marvix/platform/comm/ByteChannel.h>
#include <marvix/platform/tapi/Telephony.h>

namespace marvix {
namespace {

Telephony* existing = nullptr;

template <class Table>
auto* Find(Table& table, DWORD handle) {
    const auto entry = table.find(handle);
    return entry == table.end() ? nullptr : &entry->second;
}

template <class Table>
std::vector<DWORD> HandlesOf(DWORD app, const Table& table) {
    std::vector<DWORD> handles;
    for (const auto& [handle, entry] : table) {
        if (entry.listener.app == app) handles.push_back(handle);
    }
    return handles;
}

}  // namespace

Telephony& Telephony::Instance() {
    static Telephony telephony;
    return telephony;
}

Telephony* Telephony::Existing() {
    return existing;
}

Telephony::Telephony() {
    existing = this;
    CloseHandle(0);  // makes the table of handles now, so that it outlasts a global phone
}

Telephony::~Telephony() {
    SetProvider(nullptr);
    existing = nullptr;
}

void Telephony::SetProvider(std::shared_ptr<LineProvider> provider) {
    for (LineDevice* device : std::exchange(FDevices, {})) {
        const bool open = IsOpen(device);
        Lose(device);
        if (open) device->Close();
    }
    DisposeOfRetired();
    FProvider = std::move(provider);
    if (FProvider) FDevices = FProvider->Lines();
}

void Telephony::SetFactory(std::function<std::shared_ptr<LineProvider>()> factory) {
    FFactory = std::move(factory);
}

const std::vector<LineDevice*>& Telephony::Devices() {
    if (!FProvider && FFactory) SetProvider(FFactory());
    return FDevices;
}

LineDevice* Telephony::Device(int deviceID) {
    const auto& devices = Devices();
    return deviceID >= 0 && deviceID < std::ssize(devices) ? devices[deviceID] : nullptr;
}

// Handles

DWORD Telephony::NewHandle() {
    return ++FLastHandle;
}

DWORD Telephony::AddApp(TapiCallback callback) {
    return FApps.emplace(NewHandle(), callback).first->first;
}

bool Telephony::RemoveApp(DWORD app) {
    for (const HLINE line : HandlesOf(app, FLines)) CloseLine(line);
    for (const HPHONE phone : HandlesOf(app, phones)) ClosePhone(phone);
    for (const HCALL call : HandlesOf(app, calls)) RemoveCall(call);
    return FApps.erase(app) != 0;
}

OpenLine* Telephony::Line(HLINE handle) {
    OpenLine* line = Find(FLines, handle);
    return line && line->device ? line : nullptr;
}

OpenPhone* Telephony::Phone(HPHONE handle) {
    OpenPhone* phone = Find(phones, handle);
    return phone && phone->device ? phone : nullptr;
}

OpenCall* Telephony::Call(HCALL handle) {
    return Find(calls, handle);
}

bool Telephony::IsOpen(const LineDevice* device) const {
    return std::ranges::any_of(FLines, [&](auto& entry) { return entry.second.device == device; });
}

void Telephony::AddLine(const OpenLine& line) {
    FLines.emplace(line.listener.handle, line);
    for (const OfferedCall& offered : FOffered) {
        if (offered.device == line.device) OfferTo(line, offered.call);
    }
}

bool Telephony::CloseLine(HLINE handle) {
    const OpenLine* line = Find(FLines, handle);
    if (!line) return false;

    std::vector<HCALL> ofLine;
    for (const auto& [number, entry] : calls) {
        if (entry.listener.handle == handle) ofLine.push_back(number);
    }
    // Newest first: a conference or consultation goes before the call that it was set up from.
    for (auto number = ofLine.rbegin(); number != ofLine.rend(); ++number) {
        const OpenCall& entry = calls.at(*number);
        if (const auto call = entry.call; entry.owner && !entry.idle) call->Drop({});
    }
    Forget(handle);
    for (const HCALL number : ofLine) {
        OpenCall& entry = calls.at(number);
        entry.call.reset();
        entry.idle = true;
        if (entry.known) {
            PostState(number, LINECALLSTATE_IDLE);
        } else {
            calls.erase(number);
        }
    }

    LineDevice* device = line->device;
    FLines.erase(handle);
    if (device && !IsOpen(device)) device->Close();
    return true;
}

bool Telephony::ClosePhone(HPHONE handle) {
    Forget(handle);
    return phones.erase(handle) != 0;
}

bool Telephony::RemoveCall(HCALL handle) {
    if (!Call(handle)) return false;
    // Replies name no device, so those about the call still come.
    std::erase_if(FLetters,
                  [&](const auto& entry) { return entry.second.message.device == handle; });
    const auto removed = calls.extract(handle);  // the call may report while it is destroyed
    return true;
}

HCALL Telephony::AddCall(const OpenLine& line, const std::shared_ptr<LineCall>& call, bool owner) {
    const OpenCall entry{line.listener, call, owner, line.caps.wideStrings};
    return calls.emplace(NewHandle(), entry).first->first;
}

HCALL Telephony::Announce(const OpenLine& line, const std::shared_ptr<LineCall>& call, bool owner) {
    const HCALL handle = AddCall(line, call, owner);
    Post(line.listener, {line.listener.handle, LINE_APPNEWCALL, 0, handle},
         [=, this] { SetKnown(handle, true); });
    return handle;
}

void Telephony::SetKnown(HCALL handle, bool known) {
    if (OpenCall* entry = Call(handle)) entry->known = known;
}

// Requests

TapiResult Telephony::Request(const Listener& from, const std::function<TapiResult(Reply)>& ask,
                              CallCell call, CallCell conference) {
    const auto request = static_cast<TapiResult>(NewHandle());
    FRequests.emplace(request, PendingRequest{from, std::move(call), std::move(conference)});
    const TapiResult refusal = ask(Reply(request));
    if (refusal == 0) return request;
    FRequests.erase(request);
    return refusal;
}

HCALL Telephony::AddRequestedCall(const OpenLine& line, const std::shared_ptr<LineCall>& call) {
    if (!call) return 0;
    for (const auto& [handle, other] : FLines) {
        const bool monitors = other.privileges & LINECALLPRIVILEGE_MONITOR;
        if (&other != &line && other.device == line.device && monitors)
            Announce(other, call, false);
    }
    return AddCall(line, call, true);
}

void Telephony::Complete(TapiResult request, TapiResult result,
                         const std::shared_ptr<LineCall>& call,
                         const std::shared_ptr<LineCall>& conference) {
    const auto node = FRequests.extract(request);
    if (node.empty()) {  // its program has left, so nobody else would ever end these
        Retire(conference, true);
        Retire(call, true);
        return;
    }

    const PendingRequest& pending = node.mapped();
    const OpenLine* line = Line(pending.from.handle);
    Message reply{0, LINE_REPLY, static_cast<DWORD>(request), static_cast<DWORD>(result)};
    if (!line)
        return Post(pending.from, {pending.from.handle, PHONE_REPLY, reply.param1, reply.param2});

    std::vector<std::pair<CallCell, HCALL>> made;
    if (pending.call) made.emplace_back(pending.call, AddRequestedCall(*line, call));
    if (pending.conference)
        made.emplace_back(pending.conference, AddRequestedCall(*line, conference));
    Post(pending.from, reply, [this, made] {
        for (const auto& [cell, handle] : made) {
            *cell = handle;
            SetKnown(handle, true);
        }
    });
}

// What the provider reports

void Telephony::Offer(const LineDevice* device, const std::shared_ptr<LineCall>& call) {
    FOffered.push_back({device, call});
    for (const auto& [handle, line] : FLines) {
        if (line.device == device) OfferTo(line, call);
    }
}

void Telephony::OfferTo(const OpenLine& line, const std::shared_ptr<LineCall>& call) {
    const bool taken = std::ranges::any_of(
        calls, [&](const auto& entry) { return entry.second.call == call && entry.second.owner; });
    const bool owner = !taken && (line.privileges & LINECALLPRIVILEGE_OWNER);
    if (owner || (line.privileges & LINECALLPRIVILEGE_MONITOR)) {
        PostState(Announce(line, call, owner), LINECALLSTATE_OFFERING);
    }
}

void Telephony::SetState(const LineCall* call, DWORD state, DWORD detail) {
    if (state == LINECALLSTATE_OFFERING) return;  // Offer has said so
    const auto offered =
        std::ranges::find_if(FOffered, [&](const auto& entry) { return entry.call.get() == call; });
    if (offered != FOffered.end()) {
        Retire(std::move(offered->call));
        FOffered.erase(offered);
    }
    for (auto& [handle, entry] : calls) {
        if (entry.call.get() != call || entry.idle) continue;
        entry.idle = state == LINECALLSTATE_IDLE;
        PostState(handle, state, detail);
    }
}

void Telephony::Ring(const LineDevice* device) {
    for (const auto& [handle, line] : FLines) {
        if (line.device == device && (line.states & LINEDEVSTATE_RINGING)) {
            Post(line.listener, {handle, LINE_LINEDEVSTATE, LINEDEVSTATE_RINGING});
        }
    }
}

void Telephony::Lose(const LineDevice* device) {
    for (OfferedCall& offered : FOffered) {
        if (offered.device == device) Retire(std::move(offered.call));
    }
    std::erase_if(FOffered, [](const OfferedCall& offered) { return !offered.call; });

    for (auto& [handle, entry] : calls) {
        const OpenLine* line = Line(entry.listener.handle);
        if (!line || line->device != device) continue;
        if (!std::exchange(entry.idle, true)) PostState(handle, LINECALLSTATE_IDLE);
        Retire(std::move(entry.call));
    }
    for (auto& [handle, phone] : phones) {
        if (phone.line != device) continue;
        phone.line = nullptr;
        phone.device = nullptr;
        Post(phone.listener, {handle, PHONE_CLOSE}, [this, lost = handle] { ClosePhone(lost); });
    }
    for (auto& [handle, line] : FLines) {
        if (line.device != device) continue;
        line.device = nullptr;
        std::erase_if(FRequests, [lost = handle](const auto& entry) {
            return entry.second.from.handle == lost;
        });
        Post(line.listener, {handle, LINE_CLOSE}, [this, lost = handle] { FLines.erase(lost); });
    }
}

void Telephony::Retire(std::shared_ptr<LineCall> call, bool drop) {
    if (!call) return;
    FRetired.emplace_back(std::move(call), drop);
    FDisposal.After({});
}

void Telephony::DisposeOfRetired() {
    while (!FRetired.empty()) {
        for (const auto& [call, drop] : std::exchange(FRetired, {})) {
            if (drop) call->Drop({});
        }
    }
    FDisposal.Cancel();
}

// Messages

void Telephony::Post(const Listener& to, Message message, std::function<void()> prepare) {
    FLetters.emplace(++FLastLetter, Letter{to, message, std::move(prepare)});
    PostMessage(FWindow, WM_USER, FLastLetter, 0);
}

void Telephony::PostState(HCALL handle, DWORD state, DWORD detail) {
    Post(calls.at(handle).listener, {handle, LINE_CALLSTATE, state, detail}, [=, this] {
        if (state == LINECALLSTATE_IDLE) SetKnown(handle, false);
    });
}

void Telephony::Forget(DWORD lineOrPhone) {
    std::erase_if(FLetters,
                  [&](const auto& entry) { return entry.second.to.handle == lineOrPhone; });
    std::erase_if(FRequests,
                  [&](const auto& entry) { return entry.second.from.handle == lineOrPhone; });
}

void Telephony::Deliver(WPARAM number) {
    const auto node = FLetters.extract(number);
    if (node.empty()) return;
    const auto& [to, message, prepare] = node.mapped();
    if (prepare) prepare();
    if (const TapiCallback* callback = Find(FApps, to.app)) {
        (*callback)(message.device, message.message, to.instance, message.param1, message.param2,
                    0);
    }
}

}  // namespace marvix
