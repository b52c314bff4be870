#pragma once

#include <marvix/drivers/modem/Dialogue.h>
#include <marvix/drivers/modem/VoiceCoding.h>
#include <marvix/platform/wave/WaveDevices.h>

namespace marvix::modem {

/// The sound of a voice modem's line. It keeps the modem in the state that the open wave streams
/// need. Between calls, what is played goes nowhere and silence is recorded, both in real time.
class Voice {
public:
    /// The modem is off hook, in voice mode and in command state.
    void Connect(Dialogue& dialogue, Coding coding);

    /// Leaves the modem in whatever state it is in.
    void Disconnect();

    /// Queues what brings the modem back to command state.
    void StopStreaming();

    /// DTMF, with "," for a pause. Playing and recording wait meanwhile.
    void SendDigits(std::string_view digits);

    /// The modem has said OK unasked: it has left the stream of its own accord.
    void StreamEnded();

    /// The wave device of one direction. It keeps `voice` alive.
    static std::shared_ptr<WaveDevice> Device(std::shared_ptr<Voice> voice, WaveDirection direction,
                                              const AnsiString& name);

private:
    class LineWave;
    class Stream;

    enum class State { Command, Transmit, Receive, Duplex };

    struct End {
        WavePort* port = nullptr;
        bool started = false;
    };

    End& EndOf(WaveDirection direction);
    [[nodiscard]] bool Transmitting() const;
    [[nodiscard]] State Wanted() const;
    void Advance();
    void StartStreaming(State state);
    void Refused(State state, Result result);
    void SendNextDigit();

    void Tick();
    void Play();
    void RecordSilence();
    void Discard();

    Dialogue* FDialogue = nullptr;
    Coding FCoding = Coding::Unsigned;
    State FState = State::Command;
    bool FHalfDuplex = false;  // learnt when it first refuses to do both
    std::string FDigits;

    End FOutput;
    End FInput;
    WaveDirection FStartedLast = WaveDirection::Output;
    TimePoint FPlayedUntil;
    TimePoint FRecordedUntil;
    Alarm FTick{[this] { Tick(); }};
};

}  // namespace marvix::modem
