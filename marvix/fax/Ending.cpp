// The end of a fax: cancel, hang the modem up, save, close the port, tell phone and application.

#include <marvix/fax/Replies.h>
#include <marvix/fax/Session.h>

namespace marvix {

using namespace UnitQXFax;

void QXFax::FaxStop() {
    cfFaxFinStart(0);
}

void QXFax::cfFaxFinStart(int code) {
    if (!FSession || std::exchange(FSession->FFinishing, true)) return;
    FSession->FFinishCode = code;
    if (FSession->FModemOnline && !IsDestroying()) cfCancelAndHangUp(*FSession);
    // A fax that succeeds has saved its pages already, so this failure would not be the first.
    static_cast<void>(FSession->FIncoming.cfSaveListOfPagesReceived());
    if (!FSession->FHangingUp) cfFaxFinEnd();
}

void QXFax::cfCancelAndHangUp(Session& session) {
    // The fax ends whether or not the modem can still be reached.
    const auto say = [this](std::string_view text) { static_cast<void>(FPort.SendString(text)); };
    using namespace std::string_view_literals;

    if (session.FFeeding) {
        // Or the modem would transmit our commands. The zero completes an escape that was cut.
        static_cast<void>(FPort.FlushBuffers(false, true));
        say("\0\x10\x03"sv);
    }
    if (!session.FSucceeded) {
        say("\x18");  // CAN
        say("\r");
    }
    if (!InFaxMode(session.Phone())) return;

    session.FHangingUp = true;
    FPort.BufferIn.Flush();
    FPort.BufferIn.Enabled = true;
    FPort.MonitorReceiveData = true;
    say("ATH0\r");
    FPort.TimerInterval = 3000;
}

void QXFax::cfFaxingTimerClassEnd(bool timedOut) {
    if (timedOut || FPort.BufferIn.FindString(0, "OK", true) >= 0) cfFaxFinEnd();
}

void QXFax::cfFaxFinEnd() {
    const std::shared_ptr<Session> session = FSession;
    FPort.MonitorReceiveData = false;
    FPort.TimerEnabled = false;
    FPort.Close();

    QXPhone* const phone = session->Phone();
    if (phone && session->FNotifyPhone != TPhoneNotification::nfDoNotNotify) {
        const auto life = WatchLifetime();
        phone->cfSetCallHandle(session->FFaxCall);
        try {
            SendMessage(phone->WindowHandle, WM_QXPHONE_LINEEVENT,
                        static_cast<WPARAM>(session->FNotifyPhone), 0);
        } catch (...) {
            Application.HandleException(nullptr);  // or the fax would never come to its end
        }
        if (life.expired()) return;
    }

    FSession.reset();
    if (!session->FActive || !OnFaxState || IsDestroying()) return;
    PostMessage(HiddenWindow, WM_QXFAX_DONE, session->FSucceeded ? 0 : 1, session->FFaxCall);
    if (session->FFinishCode != 0) {
        Raise(OnFaxState, this, TFaxState::fsError, session->FFinishCode, AnsiString());
    }
}

void QXFax::cfWndProc(TMessage& message) {
    TCMP_ComponentVCL::cfWndProc(message);
    if (message.Msg == WM_QXFAX_DONE) {
        return cfFaxDone(static_cast<int>(message.WParam), static_cast<int>(message.LParam));
    }
    message.Result = DefWindowProcA(HiddenWindow, message.Msg, message.WParam, message.LParam);
}

void QXFax::cfFaxDone(int result, int call) {
    if (IsDestroying()) return;
    const auto life = WatchLifetime();
    QXPhone* const phone = PhoneOf(*this, FPort);
    Raise(OnFaxState, this, TFaxState::fsFaxDone, result, AnsiString());
    if (life.expired() || phone != FLinkedTo || !InFaxMode(phone)) return;
    if (FSession && FSession->FFaxCall == call) return;  // the next fax needs the call
    SendMessage(phone->WindowHandle, WM_QXPHONE_HANGUP, 0, call);
}

}  // namespace marvix
