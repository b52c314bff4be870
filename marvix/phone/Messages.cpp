// From the telephony layer's callbacks and other components' messages to their handlers.

#include <marvix/phone/UnitQXPhone.h>

namespace marvix {
namespace {

constexpr auto FaxToneInterval = 3s;

using TLinks = std::vector<TCallBackLink*>;

// Gone only after a program's globals, which may own phones.
[[gnu::init_priority(101)]] TLinks LineCallBackLinks;
[[gnu::init_priority(101)]] TLinks PhoneCallBackLinks;

void Forward(const TLinks& links, UINT message, std::uintptr_t instance, TCallBackLink values) {
    const auto send = [&](TCallBackLink* link) {
        values.Window = link->Window;
        *link = values;
        SendMessage(values.Window, message, 0, 0);
    };
    if (instance) return send(reinterpret_cast<TCallBackLink*>(instance));
    for (TCallBackLink* link : TLinks(links)) {
        if (std::ranges::count(links, link)) send(link);  // a handler may have destroyed its phone
    }
}

}  // namespace

void gfLineCallBackLinkFunction(DWORD hDevice, DWORD dwMsg, std::uintptr_t dwCallbackInstance,
                                DWORD dwParam1, DWORD dwParam2, DWORD dwParam3) {
    Forward(LineCallBackLinks, WM_QXPHONE_LINEEVENT, dwCallbackInstance,
            {0, hDevice, dwMsg, dwParam1, dwParam2, dwParam3});
}

void gfPhoneCallBackLinkFunction(DWORD hDevice, DWORD dwMsg, std::uintptr_t dwCallbackInstance,
                                 DWORD dwParam1, DWORD dwParam2, DWORD dwParam3) {
    Forward(PhoneCallBackLinks, WM_QXPHONE_PHONEEVENT, dwCallbackInstance,
            {0, hDevice, dwMsg, dwParam1, dwParam2, dwParam3});
}

void QXPhone::cfLinkCallbacks() {
    LineCallBackLinks.push_back(&FLineLink);
    PhoneCallBackLinks.push_back(&FPhoneLink);
}

void QXPhone::cfUnlinkCallbacks() {
    std::erase(LineCallBackLinks, &FLineLink);
    std::erase(PhoneCallBackLinks, &FPhoneLink);
}

void QXPhone::cfGuarded(const std::function<void()>& work) {
    const auto life = WatchLifetime();
    try {
        work();
    } catch (...) {
        Application.HandleException(life.expired() ? nullptr : this);
    }
}

void QXPhone::cfWndProc(TMessage& message) {
    TCMP_ComponentVCL::cfWndProc(message);
    cfGuarded([&] { message.Result = cfAnswerMessage(message); });
}

LRESULT QXPhone::cfAnswerMessage(const TMessage& message) {
    switch (message.Msg) {
        case WM_QXPHONE_LINEEVENT: cfLineMessage(message.WParam); return 0;
        case WM_QXPHONE_PHONEEVENT:
            cfPHONECALLBACK(FPhoneLink.Device, FPhoneLink.Msg, FPhoneLink.Param1, FPhoneLink.Param2,
                            FPhoneLink.Param3);
            return 0;
        case WM_QXPHONE_HANGUP: {
            // A call that is over must not displace the next one, and its dial command with it.
            const auto call = static_cast<HCALL>(message.LParam);
            if (message.WParam == 0 && !cfNothingToHangUp(call)) cfHangupCall(call);
            return 0;
        }
        case WM_QXPHONE_PASSTHROUGH:
            return cfPassthrough(true, message.WParam == 1, static_cast<HWND>(message.LParam));
        case WM_QXPHONE_ISPICKUPCALL: return cfIsPickupCall(static_cast<HCALL>(message.WParam));
        default: return DefWindowProcA(HiddenWindow, message.Msg, message.WParam, message.LParam);
    }
}

void QXPhone::cfLineMessage(WPARAM kind) {
    const HCALL call = FCurrentCall;
    if (kind == LineEventCallback) {
        FBacklog.emplace_back([this, link = FLineLink] {
            cfRaise(OnTAPIEvent, link.Msg, link.Device, link.Param1, link.Param2, link.Param3);
        });
        FBacklog.emplace_back([this, link = FLineLink] {
            cfLINECALLBACK(link.Device, link.Msg, link.Param1, link.Param2, link.Param3);
        });
        cfWorkOffBacklog();
    } else if (kind == LineEventFaxConnected) {
        constexpr int FaxConnection = 2;
        cfCallEvent(call, TCallState::csConnected, FaxConnection, cfCallsGetConnectionRefNum(call));
    } else if (!cfCallsFind(call)) {
        return;  // it is released, and would never leave the table again
    } else if (kind == LineEventBusy) {
        cfLINECALLBACK(call, LINE_CALLSTATE, LINECALLSTATE_BUSY, 0, 0);
    } else if (kind == LineEventNoDialTone) {
        cfLINECALLBACK(call, LINE_CALLSTATE, LINECALLSTATE_DISCONNECTED,
                       LINEDISCONNECTMODE_NODIALTONE, 0);
    }
}

void QXPhone::cfWorkOffBacklog() {
    const auto life = WatchLifetime();
    while (!life.expired() && !FBacklog.empty()) {
        const auto step = std::move(FBacklog.front());
        FBacklog.pop_front();
        cfGuarded(step);
    }
}

void QXPhone::cfLINECALLBACK(DWORD hDevice, DWORD dwMsg, DWORD dwParam1, DWORD dwParam2, DWORD) {
    switch (dwMsg) {
        case LINE_CALLINFO: cfSendCallInfoEvent(hDevice, dwParam1, false); break;
        case LINE_APPNEWCALL: cfSendCallInfoEvent(dwParam2, 0, true); break;
        case LINE_CALLSTATE:
            FBacklog.emplace_front([=, this] { cfTreatCallState(hDevice, dwParam1, dwParam2); });
            FBacklog.emplace_front([=, this] { cfSendCallInfoEvent(hDevice, 0, true); });
            cfWorkOffBacklog();
            break;
        case LINE_CLOSE:
            cfLineClosed();
            cfLineEvent(TLineState::lsDeactivated, 0);
            break;
        case LINE_LINEDEVSTATE:
            if (dwParam1 == LINEDEVSTATE_RINGING) cfTreatRing();
            break;
        case LINE_MONITORDIGITS:
            cfRaise(OnDigitDetected, static_cast<char>(dwParam1), hDevice);
            break;
        case LINE_MONITORTONE: cfRaise(OnToneDetected, dwParam1, hDevice); break;
        case LINE_MONITORMEDIA:
            if (dwParam1 == LINEMEDIAMODE_G3FAX || dwParam1 == LINEMEDIAMODE_G4FAX) {
                cfTreatFaxTone(hDevice);
            }
            break;
        case LINE_REPLY:
            if (const auto reply = cfRepliesRemove(static_cast<TapiResult>(dwParam1))) {
                const auto result = static_cast<TapiResult>(dwParam2);
                result < 0 ? cfTreatFailure(*reply, result) : cfTreatSuccess(*reply);
            }
            break;
        default: break;
    }
}

void QXPhone::cfTreatFaxTone(HCALL call) {
    if (!OnFaxToneDetected || IsDestroying()) return;
    if (FLastFaxToneTime && Clock::now() <= *FLastFaxToneTime + FaxToneInterval) return;
    FLastFaxToneTime = Clock::now();
    cfRaise(OnFaxToneDetected, call);
}

}  // namespace marvix
