/*
 * Talks to a modem by running queued steps one at a time and sorting the bytes that come back.
 * `Add` queues a step and sets `FSoon`, whose `Serve` writes, reads and starts the next step.
 * Arriving bytes pass through `Interpret`, which makes lines, events and sound of them or holds
 * them raw. A line that ends the current step, or its timeout, leads to `Finish`, which runs the
 * continuation and wakes `Serve` again.
 */
#include <marvix/drivers/modem/Dialogue.h>
#include <marvix/drivers/modem/VoiceCoding.h>

#include <algorithm>

namespace marvix::modem {

Dialogue::Dialogue(std::unique_ptr<tty::Tty> tty) : FTty(std::move(tty)) {
    FTty->OnActivity = [this] { Serve(); };
    FSoon.After({});
}

void Dialogue::Command(const std::string& line, Then then, Duration timeout) {
    Add({line + '\r', timeout, EndsWith::OkOrError, std::move(then)});
}

void Dialogue::Request(std::string bytes, Duration timeout, Then then) {
    Add({std::move(bytes), timeout, EndsWith::AnyResult, std::move(then)});
}

void Dialogue::Pause(Duration length, std::string bytes) {
    Add({std::move(bytes), length, EndsWith::Time, {}});
}

void Dialogue::Do(std::function<void()> action, Duration delay) {
    Add({{}, delay, EndsWith::Time, [action = std::move(action)](const Answer&) { action(); }});
}

void Dialogue::Add(Step step) {
    // During a continuation the index moves on with each step: with X queued, adding A and then B
    // gives A, B, X.
    FSteps.insert(FInsertAt ? FSteps.begin() + (*FInsertAt)++ : FSteps.end(), std::move(step));
    FSoon.After({});
}

void Dialogue::Abandon() {
    FCurrent.reset();
    FTimeout.Cancel();
    FSteps.clear();
    // The queue is empty now, so an index left at 2 would point past its end.
    if (FInsertAt) FInsertAt = 0;
}

void Dialogue::Proceed() {
    if (FCurrent || FSteps.empty()) return;
    FCurrent = std::move(FSteps.front());
    FSteps.pop_front();
    FTimeout.After(FCurrent->timeout);
    Send(AsBytes(FCurrent->bytes));
}

void Dialogue::Finish(Result result) {
    if (!FCurrent) return;
    // Moved out first, so that a continuation which calls `Abandon` does not destroy itself while
    // it runs.
    Step step = std::move(*FCurrent);
    FCurrent.reset();
    FTimeout.Cancel();
    step.answer.result = result;

    FInsertAt = 0;
    Raise(step.then, step.answer);
    FInsertAt.reset();
    if (Idle()) Raise(OnIdle);
    FSoon.After({});
}

// What has arrived is read before the next step begins, so it cannot pass for that step's answer.
void Dialogue::Serve() {
    Flush();
    Receive();
    Proceed();
    if (FIncoming == Incoming::Raw) Raise(OnRawActivity);
    if (FTty->Failed()) Raise(OnFailed);
}

void Dialogue::Send(ByteView bytes) {
    Append(FOutput, bytes);
    Flush();
}

void Dialogue::Flush() {
    const auto count = static_cast<std::ptrdiff_t>(FTty->Write(FOutput));
    FOutput.erase(FOutput.begin(), FOutput.begin() + count);
}

void Dialogue::Expect(Incoming incoming) {
    PassSoundOn();
    FIncoming = incoming;
    FHeld.clear();
    if (incoming == Incoming::Text || incoming == Incoming::Raw) FAfterDle = false;
    FSoon.After({});
}

void Dialogue::Receive() {
    // The hold can pass its limit by less than a block: 16383 bytes held plus 4096 read make
    // 20479.
    if (Congested()) return;
    Byte block[4096];
    const std::size_t count = FTty->Read(block);
    Interpret({block, count});
    // Only a read that fell short makes the device speak up again.
    if (count == sizeof block || (count > 0 && FTty->Failed())) FSoon.After({});
}

void Dialogue::Interpret(ByteView bytes) {
    // The mode is checked at every byte, because a line may switch it to `Raw`; what follows that
    // line in the same block is then held untouched.
    for (; !bytes.empty() && FIncoming != Incoming::Raw; bytes = bytes.subspan(1)) {
        if (std::exchange(FAfterDle, false)) {
            TakeShielded(bytes.front());
        } else if (bytes.front() == DLE && FIncoming != Incoming::Text) {
            FAfterDle = true;
        } else {
            TakePlain(bytes.front());
        }
    }
    PassSoundOn();
    if (bytes.empty()) return;
    Append(FHeld, bytes);
    Raise(OnRaw, bytes);
}

void Dialogue::TakeShielded(Byte byte) {
    constexpr Byte ETX = 0x03;
    constexpr Byte SUB = 0x1A;  // stands for two DLEs
    if (byte == DLE || byte == SUB) {
        if (byte == SUB) TakePlain(DLE);
        TakePlain(DLE);
    } else if (byte == ETX) {
        Expect(Incoming::VoiceText);
    } else {
        // Samples from before the event go out first, so the two keep their order.
        PassSoundOn();
        Raise(OnEvent, static_cast<char>(byte));
    }
}

void Dialogue::TakePlain(Byte byte) {
    if (FIncoming == Incoming::Sound) return FSound.push_back(byte);
    if (const auto line = FScanner.Feed(byte)) TakeLine(*line);
}

void Dialogue::TakeLine(const std::string& line) {
    constexpr std::size_t LongestAnswer = 64;
    if (FCurrent && FCurrent->end != EndsWith::Time) {
        const std::optional<Result> result = ResultOf(line);
        const bool final = result == Result::Ok || result == Result::Error;
        // A command does not end at, say, `Busy`: such a line is treated like any other text, and
        // no line but OK or ERROR finishes the step.
        if (result && (final || FCurrent->end == EndsWith::AnyResult)) return Finish(*result);
        if (FCurrent->answer.lines.size() < LongestAnswer) FCurrent->answer.lines.push_back(line);
    }
    Raise(OnLine, line);
}

void Dialogue::PassSoundOn() {
    if (!FSound.empty()) Raise(OnSound, std::exchange(FSound, {}));
}

std::size_t Dialogue::ReadRaw(std::span<Byte> buffer) {
    if (FHeld.size() < buffer.size()) Receive();
    // A full hold keeps `Receive` from reading, so `Serve` must come back once the bytes below are
    // taken.
    if (Congested()) FSoon.After({});
    const auto count = static_cast<std::ptrdiff_t>(std::min(buffer.size(), FHeld.size()));
    std::copy_n(FHeld.begin(), count, buffer.begin());
    FHeld.erase(FHeld.begin(), FHeld.begin() + count);
    return static_cast<std::size_t>(count);
}

std::size_t Dialogue::WriteRaw(ByteView bytes) {
    Flush();
    // Raw bytes wait behind whatever `Send` has queued, or they would overtake it.
    return FOutput.empty() && !FWithholding ? FTty->Write(bytes) : 0;
}

void Dialogue::WithholdRaw(bool withhold) {
    // Lifting the hold wakes `Serve`, whose raw activity tells the writer to try again.
    if (std::exchange(FWithholding, withhold) && !withhold) FSoon.After({});
}

bool Dialogue::Purge(bool input, bool output) {
    if (output) FOutput.clear();
    if (input) DiscardInput();
    return FTty->Purge(false, output);
}

// By reading it, since the report of a lost carrier may be at its end.
void Dialogue::DiscardInput() {
    constexpr int MostBlocks = 32;  // more than a tty holds; the far end may never pause
    // Each round empties the hold first, so its limit does not stop `Receive`; 32 rounds of 4096
    // bytes read at most 131072.
    for (int block = 0; block < MostBlocks; ++block) {
        FHeld.clear();
        Receive();
        if (FHeld.empty()) return;
    }
    FHeld.clear();
}

}  // namespace marvix::modem
