/*
 * Sends or receives one fax on a modem line, or passes one between two lines of the embedded
 * exchange. A FaxMachine joins a phone and a fax component: Send and Receive only store the fax
 * command in FStart, and the call-state handler runs it once the phone is ready for it. Everything
 * after that happens in events, so the caller must call Finish, which runs the event loop until
 * the fax is over and throws the first failure that was recorded.
 */
#include <marvix/fax/UnitQXFax.h>
#include <marvix/package/Devices.h>
#include <marvix/phone/UnitQXPhone.h>

#include "CommandLine.h"

#include <iostream>
#include <stdexcept>

using namespace marvix;

namespace {

/// The tty of line 0. There is none on the exchange.
std::string FirstModem() {
    // Without a modem the result is empty, which makes Check leave the device out of its error
    // text.
    const std::vector<std::string> modems = DefaultModems();
    return modems.empty() ? "" : modems.front();
}

/// One fax on one line, which is the modem `tty` if it is not empty.
class FaxMachine {
public:
    // The handlers capture `this`, so a FaxMachine must stay where it was constructed. They are
    // set before the line is activated, so that no event of the line goes unhandled.
    FaxMachine(int line, std::string name, const std::string& tty = "") : FName(std::move(name)) {
        FPhone.MediaMode = TMediaMode::mmFax;
        FPhone.OnCallState = [this](TObject*, TCallState state, int param1, int, int) {
            OnCallState(state, param1);
        };
        FPhone.OnLineState = [this](TObject*, TLineState state, int param1) {
            if (state == TLineState::lsError) Fail(FPhone.GetErrorMsg(param1));
        };
        FFax.LinkedTo = &FPhone;
        FFax.OnFaxState = [this](TObject*, TFaxState state, int param1, const AnsiString& text) {
            OnFaxState(state, param1, text);
        };
        Check(FPhone.LineActive(line, true), tty);
    }

    void Send(const std::string& number, const std::string& file) {
        // A file that cannot be faxed is refused here, before a call is made.
        Check(FFax.TIFFValidateFile(file, 1, -1));
        // Set before dialling, because OnCallState calls it during the call. The file name is
        // copied, since the parameter may be gone by then.
        FStart = [this, file] { return FFax.FaxSend(file, 1, -1); };
        Check(FPhone.DialNumber(number, 0));
    }

    void Receive(const std::string& file) {
        FStart = [this, file] { return FFax.FaxReceive(file); };
        Say("waiting for a call");
    }

    [[nodiscard]] bool IsOver() const { return FOver; }

    /// Returns when the fax is over and the call hung up.
    void Finish() {
        // FOver can become true while the call is still up, so the number of active calls is
        // waited for as well.
        Application.RunUntil([this] { return FOver && FPhone.NumberOfActiveCalls == 0; });
        if (!FFailure.empty()) throw std::runtime_error(FFailure);
    }

private:
    void OnCallState(TCallState state, int param1) {
        using enum TCallState;
        // Holds the error of whichever step this state leads to: the reported one, that of Answer,
        // or that of FStart. 0 means there is nothing to handle.
        int code = state == csError ? param1 : 0;
        // Only the first ring is answered. The exchange sets FAnswered, so a further csRing leaves
        // `code` at 0.
        if (state == csRing && !std::exchange(FAnswered, true)) code = FPhone.Answer(0);
        if (state == csWaitingForFaxCommand) code = FStart();
        if (state == csBusy) Fail("The number is busy.");
        if (state == csNoDialTone) Fail("The call did not get through.");
        if (code == 0) return;
        Fail(FPhone.GetErrorMsg(code));
        // The failure is already recorded, so the result of hanging up is dropped.
        static_cast<void>(FPhone.Hangup());
    }

    void OnFaxState(TFaxState state, int param1, const AnsiString& text) {
        using enum TFaxState;
        if (state == fsConnecting) Say("connecting");
        if (state == fsRemoteFaxID) Say("the other station is " + text);
        if (state == fsBPSRate) Say(text + " bit/s");
        if (state == fsSendPageBegin) Say("sending page " + std::to_string(param1));
        if (state == fsReceivePageBegin) Say("receiving page " + std::to_string(param1));
        if (state == fsError) Fail(FFax.GetErrorMsg(param1));
        if (state == fsFaxDone) {
            // The error number is 0 after a success. Either way the fax is over.
            param1 == 0 ? Say("done") : Fail("The fax failed.");
            FOver = true;
        }
    }

    void Say(const std::string& text) const { std::cout << FName << text << std::endl; }

    void Fail(const std::string& text) {
        // The first text is kept because it is nearest to the cause: after an fsError with its own
        // message, "The fax failed." from fsFaxDone does not replace it.
        if (FFailure.empty()) FFailure = text;
        FOver = true;
    }

    std::string FName;
    std::function<int()> FStart;
    std::string FFailure;
    bool FAnswered = false;
    bool FOver = false;
    // Declared before FFax, which is linked to it, so that FFax is destroyed first.
    QXPhone FPhone;
    QXFax FFax;
};

}  // namespace

int main(int argc, char** argv) {
    // The parser writes to these and the actions read them by reference. Subcommands can share
    // them, as exactly one runs.
    std::string number, in, out;
    Command fax("Sends and receives faxes. MARVIX_MODEMS names the modem.");
    fax.Subcommand("send", "Sends one fax on line 0")
        .Argument("NUMBER", number, "The number to dial")
        .Argument("IN.tif", in, "Pages of 1728 pixels at 200 by 200 or 100 dpi")
        .Does([&] {
            FaxMachine sender(0, "", FirstModem());
            sender.Send(number, in);
            sender.Finish();
        });
    fax.Subcommand("receive", "Receives one fax on line 0")
        .Argument("OUT.tif", out, "The file for its pages")
        .Does([&] {
            FaxMachine receiver(0, "", FirstModem());
            receiver.Receive(out);
            receiver.Finish();
        });
    fax.Subcommand("loopback", "Sends from one line of the embedded exchange to another")
        .Argument("IN.tif", in, "The pages to send")
        .Argument("OUT.tif", out, "The file for what arrives")
        .Does([&] {
            const VirtualClock clock;
            UseExchange();
            FaxMachine sender(0, "101: "), receiver(1, "102: ");
            // The receiver gets its command first, so that FStart is set when the sender's call
            // comes in.
            receiver.Receive(out);
            sender.Send("102", in);
            // Whichever fails first knows the cause.
            Application.RunUntil([&] { return sender.IsOver() || receiver.IsOver(); });
            // If the receiver ended first, its failure is thrown first; otherwise the sender's is.
            // Calling Finish on it again below does no harm, as its conditions already hold after
            // a success.
            if (receiver.IsOver()) receiver.Finish();
            sender.Finish();
            receiver.Finish();
        });
    return fax.Run(argc, argv);
}
