#pragma once

#include <tests/support/Pty.h>

#include <vector>

namespace marvix::test {

/// Where the modems of different makers differ.
struct ModemModel {
    std::string classes = "0,1,1.0,8";
    std::vector<std::string> voiceFormats = {R"(129,"IMA ADPCM",4,0,(7200,8000),(0),(0))",
                                             R"(1,"UNSIGNED PCM",8,0,(7200,8000),(0),(0))"};
    std::string callerIDCommand = "+VCID=1";
    Duration hangUpTime{};  ///< meanwhile it hears nothing
    bool duplex = true;
    bool noisy = false;  ///< its replies come byte by byte, with garbage between them
};

/// A V.250 data modem with V.253 voice mode, on a pty. The test is the telephone line behind it.
/// It refuses what its state does not allow, and works on either clock.
class AtModem {
public:
    explicit AtModem(ModemModel model = {});

    [[nodiscard]] const std::string& Path() const { return FPty.Path(); }
    void Unplug() { FPty.Unplug(); }

    void Ring() { Say("RING"); }
    /// Says the lines only if caller ID was turned on.
    void AnnounceCaller(const std::vector<std::string>& lines);
    /// From the far end of a data connection.
    void SendData(ByteView bytes) { Emit(AsText(bytes)); }
    void LoseCarrier();
    /// One shielded event for each character.
    void SendEvents(std::string_view codes);

    [[nodiscard]] bool IsRecording() const;

    std::string dialResult;  ///< empty: it connects; "...": it goes on dialling until interrupted
    bool switchedOff = false;
    Bytes toRecord;  ///< what the far end says, as coded samples; silence follows

    bool offHook = false;
    std::vector<std::string> commands;  ///< without their "AT"
    Bytes sentData;
    Bytes played;
    std::string digits;

private:
    enum class State { Command, Dialling, Data, Transmit, Receive, Duplex };

    void Take(Byte byte);
    void TakeData(Byte byte);
    void TakeSound(Byte byte);
    std::string Execute(const std::string& command);
    std::string ExecuteVoice(const std::string& command);
    std::string Connect();
    void Record();
    void Say(const std::string& line);
    void Emit(std::string_view bytes);
    void Trickle();

    ModemModel FModel;
    Pty FPty;
    State FState = State::Command;
    std::string FLine;
    bool FEcho = true;
    bool FCallerID = false;
    bool FVoiceClass = false;
    bool FFormatChosen = false;
    bool FAfterDle = false;

    TimePoint FLastData;
    int FPluses = 0;
    Alarm FGuardTime;
    Alarm FHangingUp{[this] {
        offHook = false;
        Say("OK");
    }};
    Alarm FRecorder{[this] { Record(); }};
    std::string FUnsaid;
    Alarm FTrickle{[this] { Trickle(); }};
};

}  // namespace marvix::test
