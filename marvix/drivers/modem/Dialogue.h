#pragma once

#include <marvix/drivers/modem/Replies.h>
#include <marvix/drivers/tty/Tty.h>

#include <deque>

namespace marvix::modem {

struct Answer {
    Result result = Result::Timeout;
    std::vector<std::string> lines;  ///< what came before the result

    [[nodiscard]] bool Ok() const { return result == Result::Ok; }
};

/// What the modem's bytes are at present.
enum class Incoming {
    Text,
    VoiceText,  ///< text, with shielded events anywhere in it
    Sound,      ///< samples and shielded events; DLE ETX leads back to VoiceText
    Raw,        ///< none of our business: they are held for ReadRaw
};

/// The conversation with one modem: a queue of steps, each of which sends something and waits.
///
/// Steps that a continuation adds run before the rest of the queue, as the statements of a called
/// function would. A continuation runs before the next byte is looked at, so it can say what that
/// byte is. No callback runs inside the call that adds a step, and none may destroy the dialogue.
class Dialogue {
public:
    using Then = std::function<void(const Answer&)>;

    explicit Dialogue(std::unique_ptr<tty::Tty> tty);

    /// A command line that ends with OK or ERROR.
    void Command(const std::string& line, Then then = {}, Duration timeout = 3s);

    /// Bytes that any result answers.
    void Request(std::string bytes, Duration timeout, Then then = {});

    /// Sends the bytes, and lets the time pass whatever the modem says.
    void Pause(Duration length, std::string bytes = {});

    void Do(std::function<void()> action, Duration delay = {});

    /// Forgets the step in progress and all that are queued.
    void Abandon();
    [[nodiscard]] bool Idle() const { return !FCurrent && FSteps.empty(); }

    void Expect(Incoming incoming);

    /// Queues any number of bytes.
    void Send(ByteView bytes);
    [[nodiscard]] std::size_t Unsent() { return FOutput.size() + FTty->Unsent(); }

    /// As a ByteChannel's.
    std::size_t ReadRaw(std::span<Byte> buffer);
    std::size_t WriteRaw(ByteView bytes);
    bool Purge(bool input, bool output);

    /// Meanwhile WriteRaw takes nothing.
    void WithholdRaw(bool withhold);
    [[nodiscard]] bool WithholdsRaw() const { return FWithholding; }

    /// Raw bytes may be waiting in the device, because nobody takes those that are held.
    [[nodiscard]] bool Congested() const { return FHeld.size() >= HoldLimit; }

    [[nodiscard]] tty::Tty& Device() { return *FTty; }

    std::function<void(std::string_view line)> OnLine;  ///< all but the results that end a step
    std::function<void(char code)> OnEvent;
    std::function<void(ByteView samples)> OnSound;
    std::function<void(ByteView bytes)> OnRaw;  ///< a look at them as they arrive
    std::function<void()> OnRawActivity;        ///< as ByteChannel::OnActivity
    std::function<void()> OnIdle;
    std::function<void()> OnFailed;

private:
    static constexpr std::size_t HoldLimit = 16384;

    enum class EndsWith { Time, OkOrError, AnyResult };

    struct Step {
        std::string bytes;
        Duration timeout;
        EndsWith end;
        Then then;
        Answer answer{};
    };

    void Add(Step step);
    void Proceed();
    void Finish(Result result);

    void Serve();
    void Flush();
    void Receive();
    void DiscardInput();
    void Interpret(ByteView bytes);
    void TakeShielded(Byte byte);
    void TakePlain(Byte byte);
    void TakeLine(const std::string& line);
    void PassSoundOn();

    std::unique_ptr<tty::Tty> FTty;
    Bytes FOutput;
    bool FWithholding = false;

    std::optional<Step> FCurrent;
    std::deque<Step> FSteps;
    std::optional<std::ptrdiff_t> FInsertAt;  // inside a continuation
    Alarm FTimeout{[this] { Finish(Result::Timeout); }};
    Alarm FSoon{[this] { Serve(); }};

    Incoming FIncoming = Incoming::Text;
    LineScanner FScanner;
    bool FAfterDle = false;
    Bytes FSound;
    Bytes FHeld;
};

}  // namespace marvix::modem
