/*
 * Brings a modem from an unknown state into a fax class, one command at a time. Each step judges
 * the reply to the last command, sends the next one and names the stage in which its answer is
 * awaited. A sender passes through fst15 to choose how to treat the dial tone, while a receiver
 * goes straight to fst17. The run ends in SwitchTo, which puts a sender or receiver for the class
 * in this engine's place.
 */
#include <marvix/fax/Engine.h>

namespace marvix::UnitQXFax {
namespace {

/// Empty when the modem's own setting is to stay.
AnsiString SpeakerCommand(const TModemSpeaker& speaker) {
    using enum TModemSpeakerMode;
    using enum TModemSpeakerVolume;
    const TModemSpeakerMode mode = speaker.Mode;
    const TModemSpeakerVolume volume = speaker.Volume;
    if (mode == smDefault) return {};
    if (mode == smOff) return "ATM0\r";
    const AnsiString when = mode == smDial ? "ATM1" : mode == smOn ? "ATM2" : "ATM3";
    if (volume == svDefault) return when + "\r";
    return when + (volume == svLow ? "L0\r" : volume == svMedium ? "L2\r" : "L3\r");
}

// Any value without a case of its own, fcAutoDetect included, selects class 1.
std::string_view ClassCommand(TFaxClass faxClass) {
    switch (faxClass) {
        case TFaxClass::fcClass10: return "AT+FCLASS=1.0\r";
        case TFaxClass::fcClass2: return "AT+FCLASS=2\r";
        case TFaxClass::fcClass20: return "AT+FCLASS=2.0\r";
        default: return "AT+FCLASS=1\r";
    }
}

class ModemSetup final : public Engine {
public:
    explicit ModemSetup(Session& session) : Engine(session, TFaxClass::fcAutoDetect, fst10) {}

    void Step(ByteView) override {
        if (FStage == fst10) return Begin();
        if (FStage == fst30) return AfterSetupCommand();
        if (FStage == fst40) return AfterClassList();
        // The modem may still answer in digits during fst15, fst17 and fst20, so numeric result
        // codes count here as well as words.
        if (!HasResultCode(Reply())) return;
        if (FStage == fst15) return SetDialToneDetection();
        if (FStage == fst17) return SetSpeaker();
        SendSetupCommand();
    }

    void TimeOut() override {
        // An init string that leaves the modem silent or answering in digits never brings the OK
        // that fst30 waits for, so the string is blamed.
        Fail(FStage == fst30 && HasInitString() ? errors::BadInitString : errors::FaxTimeOut);
    }

private:
    /// Neither frames nor quotes have a meaning yet, and a line that has just opened is noisy.
    [[nodiscard]] bool Said(std::string_view word) const { return Contains(Reply(), word); }
    [[nodiscard]] bool HasInitString() const { return !Settings().InitString.empty(); }

    void Begin() {
        Report(fsInitializing);
        FPort.BufferIn.Enabled = true;
        Check(FPort.FlushBuffers(true, true));
        Send("AT\r", FSession.IsSending() ? fst15 : fst17);
        FPort.MonitorReceiveData = true;
        FPort.TimerEnabled = true;
    }

    void SetDialToneDetection() {
        const QXPhone* const phone = FSession.Phone();
        // SendMessage returns only when the window has answered, so the thread that owns the
        // window must be able to handle messages.
        const bool waits =
            InFaxMode(phone) && phone->WaitForDialTone &&
            SendMessage(phone->WindowHandle, WM_QXPHONE_ISPICKUPCALL, FSession.FFaxCall, 0) == 0;
        Send(waits ? "ATX4\r" : "ATX3\r", fst17);
    }

    void SetSpeaker() {
        // A modem that echoes and answers in digits gives "ATX3\r0\r": there is no OK but there is
        // an AT, so both flags become true and, without an init string, ATE0Q0V1 follows.
        FNonVerbose = !Said("OK");
        FEchoOn = Said("AT");
        const QXPhone* const phone = FSession.Phone();
        const AnsiString command = phone ? SpeakerCommand(phone->ModemSpeaker) : "";
        command.empty() ? SendSetupCommand() : Send(command, fst20);
    }

    void SendSetupCommand() {
        if (HasInitString()) return Send(Settings().InitString + "\r", fst30);
        Send(!FNonVerbose ? "ATE0\r" : FEchoOn ? "ATE0Q0V1\r" : "ATQ0V1\r", fst30);
    }

    void AfterSetupCommand() {
        if (Said("ERROR") && HasInitString()) Fail(errors::BadInitString);
        // An ERROR gets past this line only when the command was the engine's own; the modem may
        // refuse that one and still be asked for its class.
        if (!Said("ERROR") && !Said("OK\r")) return;
        if (Settings().FaxClass != TFaxClass::fcAutoDetect) return SwitchTo(Settings().FaxClass);
        Send("AT+FCLASS=?\r", fst40);
    }

    void AfterClassList() {
        if (Said("OK")) return SwitchTo(PreferredClass(Reply()));
        if (Said("ERROR")) Fail(errors::NoFaxClass);
    }

    void SwitchTo(TFaxClass faxClass) {
        Check(FPort.FlushBuffers(true, true));
        Send(ClassCommand(faxClass), fstIdle, 4500ms);
        const auto sender = IsClass2(faxClass) ? MakeClass2Sender : MakeClass1Sender;
        const auto receiver = IsClass2(faxClass) ? MakeClass2Receiver : MakeClass1Receiver;
        // The session may hold the last reference to this engine, so nothing may touch the object
        // after the assignment.
        FSession.FEngine = (FSession.IsSending() ? sender : receiver)(FSession, faxClass);
    }

    bool FNonVerbose = false;
    bool FEchoOn = false;
};

}  // namespace

std::shared_ptr<Engine> MakeModemSetup(Session& session) {
    return std::make_shared<ModemSetup>(session);
}

}  // namespace marvix::UnitQXFax
