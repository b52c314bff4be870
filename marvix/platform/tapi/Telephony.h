#pragma once

#include <marvix/platform/loop/Devices.h>
#include <marvix/platform/tapi/LineProvider.h>
#include <marvix/platform/tapi/Tapi.h>

#include <map>

namespace marvix {

/// Whom to tell about an open line or phone, and about what belongs to it.
struct Listener {
    DWORD app = 0;
    DWORD handle = 0;  ///< of the line or phone
    std::uintptr_t instance = 0;
};

struct OpenLine {
    Listener listener;
    LineDevice* device = nullptr;  ///< null between its loss and the program's hearing of it
    int deviceID = 0;
    LineCaps caps;
    DWORD privileges = 0;
    DWORD mediaModes = 0;
    DWORD states = 0;
};

struct OpenPhone {
    Listener listener;
    const LineDevice* line = nullptr;
    PhoneDevice* device = nullptr;  ///< null as above
    bool wideStrings = false;
    bool owner = false;
    DWORD states = 0;
};

/// One program's view of a call.
struct OpenCall {
    Listener listener;
    std::shared_ptr<LineCall> call;  ///< null once the line is closed
    bool owner = false;
    bool wideStrings = false;
    bool idle = false;
    bool known = false;  ///< the program has been given the handle, and not yet been told IDLE
    DWORD digitModes = 0;
    DWORD mediaModes = 0;
    std::vector<LINEMONITORTONE> tones;
    CallInfo info;  ///< as last read, for when the line is closed
};

/// Stands between the programs and the provider: the tables of handles, and the queue of messages.
class Telephony {
public:
    static Telephony& Instance();

    /// Null before the first use and after unloading, when a provider has nobody to report to.
    static Telephony* Existing();

    void SetProvider(std::shared_ptr<LineProvider> provider);
    void SetFactory(std::function<std::shared_ptr<LineProvider>()> factory);
    const std::vector<LineDevice*>& Devices();
    LineDevice* Device(int deviceID);

    // For programs

    DWORD NewHandle();
    DWORD AddApp(TapiCallback callback);
    bool RemoveApp(DWORD app);
    [[nodiscard]] bool IsApp(DWORD app) const { return FApps.contains(app); }

    [[nodiscard]] bool IsOpen(const LineDevice* device) const;
    void AddLine(const OpenLine& line);
    bool CloseLine(HLINE handle);
    bool ClosePhone(HPHONE handle);
    bool RemoveCall(HCALL handle);

    /// Puts a request to the provider. Returns its identifier, or the provider's refusal.
    TapiResult Request(const Listener& from, const std::function<TapiResult(Reply)>& ask,
                       CallCell call = {}, CallCell conference = {});

    /// Null for a handle that is not valid, or whose device is gone.
    OpenLine* Line(HLINE handle);
    OpenPhone* Phone(HPHONE handle);
    OpenCall* Call(HCALL handle);

    std::map<HPHONE, OpenPhone> phones;
    std::map<HCALL, OpenCall> calls;

    /// Configurations that the registry would not take, by the name of their line.
    std::map<AnsiString, Bytes> unsavedConfigs;

    // For the provider

    void Complete(TapiResult request, TapiResult result, const std::shared_ptr<LineCall>& call,
                  const std::shared_ptr<LineCall>& conference);
    void Offer(const LineDevice* device, const std::shared_ptr<LineCall>& call);
    void SetState(const LineCall* call, DWORD state, DWORD detail);
    void Ring(const LineDevice* device);
    void Lose(const LineDevice* device);

    struct Message {
        DWORD device = 0;
        DWORD message = 0;
        DWORD param1 = 0;
        DWORD param2 = 0;
    };

    /// `prepare` runs just before the program's callback.
    void Post(const Listener& to, Message message, std::function<void()> prepare = {});

private:
    struct Letter {
        Listener to;
        Message message;
        std::function<void()> prepare;
    };

    struct PendingRequest {
        Listener from;
        CallCell call;
        CallCell conference;
    };

    struct OfferedCall {
        const LineDevice* device;
        std::shared_ptr<LineCall> call;
    };

    Telephony();
    ~Telephony();

    void Deliver(WPARAM number);
    void Forget(DWORD lineOrPhone);
    HCALL AddCall(const OpenLine& line, const std::shared_ptr<LineCall>& call, bool owner);
    HCALL AddRequestedCall(const OpenLine& line, const std::shared_ptr<LineCall>& call);
    HCALL Announce(const OpenLine& line, const std::shared_ptr<LineCall>& call, bool owner);
    void OfferTo(const OpenLine& line, const std::shared_ptr<LineCall>& call);
    void PostState(HCALL handle, DWORD state, DWORD detail = 0);
    void SetKnown(HCALL handle, bool known);

    /// Lets go of a call, or also drops it, once the provider has finished its report.
    void Retire(std::shared_ptr<LineCall> call, bool drop = false);
    void DisposeOfRetired();

    std::function<std::shared_ptr<LineProvider>()> FFactory;
    std::shared_ptr<LineProvider> FProvider;
    std::vector<LineDevice*> FDevices;

    DWORD FLastHandle = 0;
    std::map<DWORD, TapiCallback> FApps;
    std::map<HLINE, OpenLine> FLines;
    std::map<TapiResult, PendingRequest> FRequests;
    std::vector<OfferedCall> FOffered;
    std::vector<std::pair<std::shared_ptr<LineCall>, bool>> FRetired;
    Alarm FDisposal{[this] { DisposeOfRetired(); }};

    WPARAM FLastLetter = 0;
    std::map<WPARAM, Letter> FLetters;
    const UniqueWindow FWindow{[this](TMessage& message) { Deliver(message.WParam); }};
};

/// The configuration of the modem with this name.
[[nodiscard]] ModemConfig LoadModemConfig(const AnsiString& lineName);

[[nodiscard]] inline bool IsModem(const LineCaps& caps) {
    return (caps.mediaModes & LINEMEDIAMODE_DATAMODEM) != 0;
}

/// The newest version from `low` to `high` that the layer has; 0 when there is none.
[[nodiscard]] constexpr DWORD CommonVersion(DWORD low, DWORD high) {
    const DWORD version = std::min(high, TAPI_CURRENT_VERSION);
    return version >= low ? version : 0;
}

}  // namespace marvix
