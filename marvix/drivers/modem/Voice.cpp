/*
 * Plays and records the sound of a voice modem by matching two things: which wave streams are
 * started, and which state the modem is in. Wanted derives the state from the streams and the
 * waiting digits, and Advance moves the modem towards it, prompted by ticks, by new digits and by
 * the dialogue falling idle. Sound to play is fetched on ticks and paced by the clock, while
 * recorded sound arrives through a callback of the dialogue. The dialogue is only borrowed, so
 * Disconnect must come before its destruction.
 */
#include <marvix/drivers/modem/Voice.h>

#include <algorithm>

namespace marvix::modem {
namespace {

using enum WaveDirection;

constexpr Duration TickLength = 20ms;

// How far playing runs ahead of the line. A pty has no flow control to set the pace, and whatever
// the modem has been given cannot be paused.
constexpr Duration Lead = 240ms;

Duration LengthOf(std::size_t pcmBytes) {
    return Duration(1s) * static_cast<int>(pcmBytes / TelephoneFormat.FrameSize()) /
           TelephoneFormat.rate;
}

}  // namespace

class Voice::Stream final : public WaveStream {
public:
    Stream(Voice& voice, WaveDirection direction, WavePort& port)
        : FVoice(voice), FDirection(direction) {
        voice.EndOf(direction).port = &port;
    }

    ~Stream() override {
        // Port and started are cleared together, so no later tick or callback reaches a port that
        // is gone. The tick then lets Advance leave a state that only this stream needed.
        FVoice.EndOf(FDirection) = {};
        FVoice.FTick.After({});
    }

    void Start() override {
        if (std::exchange(FVoice.EndOf(FDirection).started, true)) return;
        // If the modem refuses duplex, the stream started last is the one that fails.
        FVoice.FStartedLast = FDirection;
        if (FDirection == Input) FVoice.FRecordedUntil = Clock::now();
        FVoice.FTick.After({});
    }

    std::size_t Unheard() override {
        // An estimate by the clock: what has been taken from the port but lies beyond the present
        // moment.
        return TelephoneFormat.BytesIn(std::max(FVoice.FPlayedUntil - Clock::now(), Duration()));
    }

    bool Discard() override {
        if (FDirection == Output) FVoice.Discard();
        return true;
    }

private:
    Voice& FVoice;
    WaveDirection FDirection;
};

class Voice::LineWave final : public WaveDevice {
public:
    LineWave(std::shared_ptr<Voice> voice, WaveDirection direction, WideString name)
        : FVoice(std::move(voice)), FDirection(direction), FName(std::move(name)) {}

    [[nodiscard]] WideString Name() const override { return FName; }

    MMRESULT Nearest(SampleFormat& format) override {
        format = TelephoneFormat;
        return MMSYSERR_NOERROR;
    }

    MMRESULT Open(const SampleFormat&, WavePort& port,
                  std::unique_ptr<WaveStream>& stream) override {
        const bool otherIsOpen = FVoice->EndOf(FDirection == Output ? Input : Output).port;
        // Each direction takes one stream. Both may be open at once until the modem has refused
        // duplex.
        if (FVoice->EndOf(FDirection).port || (otherIsOpen && FVoice->FHalfDuplex)) {
            return MMSYSERR_ALLOCATED;
        }
        stream = std::make_unique<Stream>(*FVoice, FDirection, port);
        return MMSYSERR_NOERROR;
    }

private:
    std::shared_ptr<Voice> FVoice;
    WaveDirection FDirection;
    WideString FName;
};

std::shared_ptr<WaveDevice> Voice::Device(std::shared_ptr<Voice> voice, WaveDirection direction,
                                          const AnsiString& name) {
    return std::make_shared<LineWave>(std::move(voice), direction, name);
}

Voice::End& Voice::EndOf(WaveDirection direction) {
    return direction == Output ? FOutput : FInput;
}

void Voice::Connect(Dialogue& dialogue, Coding coding) {
    FDialogue = &dialogue;
    FCoding = coding;
    FState = State::Command;
    dialogue.OnIdle = [this] { Advance(); };
    dialogue.OnSound = [this](ByteView samples) {
        if (FInput.started) FInput.port->Give(Decode(FCoding, samples));
    };
    FTick.After({});
}

void Voice::Disconnect() {
    if (!FDialogue) return;
    FDialogue->OnIdle = nullptr;
    FDialogue->OnSound = nullptr;
    FDialogue = nullptr;
    FState = State::Command;
    FDigits.clear();
    // Without this, the next silence would cover the whole time of the connection at once.
    FRecordedUntil = Clock::now();
}

void Voice::SendDigits(std::string_view digits) {
    FDigits += digits;
    Advance();
}

void Voice::StreamEnded() {
    FState = State::Command;
}

bool Voice::Transmitting() const {
    return FState == State::Transmit || FState == State::Duplex;
}

Voice::State Voice::Wanted() const {
    // Digits are sent as commands, which the modem takes only outside a stream, so they go before
    // any sound.
    if (!FDigits.empty()) return State::Command;
    // Changing state loses a moment of the recording, so it is not done for less.
    if (FInput.started && (FOutput.started || FState == State::Duplex)) return State::Duplex;
    if (FInput.started) return State::Receive;
    return FOutput.started ? State::Transmit : State::Command;
}

// One change at a time, and the next is chosen only when the modem has made it.
void Voice::Advance() {
    if (!FDialogue || !FDialogue->Idle()) return;
    if (const State wanted = Wanted(); wanted != FState) {
        // A change between two streaming states passes through Command. From Receive to Duplex,
        // the first round ends Receive and the next one, when the dialogue is idle again, starts
        // Duplex.
        FState == State::Command ? StartStreaming(wanted) : StopStreaming();
    } else if (!FDigits.empty()) {
        SendNextDigit();
    }
}

void Voice::StartStreaming(State state) {
    // Indexed by State, as are the endings in StopStreaming, so the order of its enumerators
    // matters.
    constexpr const char* Commands[] = {"", "AT+VTX\r", "AT+VRX\r", "AT+VTR\r"};
    FDialogue->Request(Commands[static_cast<int>(state)], 3s, [this, state](const Answer& answer) {
        // Disconnect may have come before the answer.
        if (!FDialogue) return;
        if (answer.result != Result::Connect) return Refused(state, answer.result);
        FState = state;
        if (state != State::Transmit) FDialogue->Expect(Incoming::Sound);
    });
}

void Voice::Refused(State state, Result result) {
    const bool halfDuplex = state == State::Duplex && result == Result::Error;
    FHalfDuplex = FHalfDuplex || halfDuplex;
    End& loser = EndOf(state == State::Duplex    ? FStartedLast
                       : state == State::Receive ? Input
                                                 : Output);
    // The stream may have closed before the answer, and then there is no port to tell. Clearing
    // started also keeps Wanted from asking for the same state again: if recording joins playback
    // and duplex is refused, recording fails and playback resumes.
    if (!std::exchange(loser.started, false)) return;
    loser.port->Fail(halfDuplex ? MMSYSERR_ALLOCATED : MMSYSERR_ERROR);
}

void Voice::StopStreaming() {
    constexpr const char* Endings[] = {"", "\x10\x03", "\x10!", "\x10^"};
    if (!FDialogue || FState == State::Command) return;
    // The state changes now and not with the answer, so Play sends no samples behind the ending.
    // The dialogue is captured because Disconnect may clear FDialogue before the answer comes.
    const char* const ending = Endings[static_cast<int>(std::exchange(FState, State::Command))];
    FDialogue->Request(ending, 3s, [dialogue = FDialogue](const Answer&) {
        dialogue->Expect(Incoming::VoiceText);
    });
}

void Voice::SendNextDigit() {
    const char digit = FDigits.front();
    FDigits.erase(0, 1);
    digit == ',' ? FDialogue->Pause(2s) : FDialogue->Command(std::string("AT+VTS=") + digit);
}

void Voice::Tick() {
    // Comes before Play, which then holds back if a change of state has just been requested.
    Advance();
    if (FOutput.started && (!FDialogue || (Transmitting() && FDialogue->Idle()))) Play();
    if (FInput.started && !FDialogue) RecordSilence();
    if (FOutput.started || FInput.started) FTick.After(TickLength);
}

void Voice::Play() {
    // A modem that holds the data back is behind our clock.
    if (FDialogue && FDialogue->Unsent() > TelephoneFormat.BytesIn(Lead)) return;
    // After a gap, playing starts afresh from now and asks for the full 240 ms. A tick 20 ms later
    // finds 220 ms still ahead and asks for 20.
    FPlayedUntil = std::max(FPlayedUntil, Clock::now());
    Bytes pcm(TelephoneFormat.BytesIn(Clock::now() + Lead - FPlayedUntil));
    pcm.resize(FOutput.port->Take(pcm));
    FPlayedUntil += LengthOf(pcm.size());
    if (FDialogue) FDialogue->Send(EncodeShielded(FCoding, pcm));
}

void Voice::RecordSilence() {
    const Bytes pcm(TelephoneFormat.BytesIn(Clock::now() - FRecordedUntil));
    // Moves on by the length given and not to the present, so a fraction of a frame is carried to
    // the next tick.
    FRecordedUntil += LengthOf(pcm.size());
    FInput.port->Give(pcm);
}

void Voice::Discard() {
    // The old end of playing tells whether anything is still unheard. Setting it to now makes the
    // next Play fill the whole lead again.
    const bool unheard = std::exchange(FPlayedUntil, Clock::now()) > Clock::now();
    if (unheard && FDialogue && Transmitting()) FDialogue->Send(AsBytes("\x10\x18"));
}

}  // namespace marvix::modem
