/*
 * Moves the bytes of a simulated modem, and offers such modems to the phone code as TAPI lines.
 * What is written waits until an alarm runs Work, which hands it to Take byte by byte; what Say is
 * given waits likewise and arrives in pieces for Read. An answer therefore does not come inside
 * the Write that caused it. The line and call classes do little more than hand over the modem's
 * channel.
 */
#include <marvix/platform/tapi/LineProvider.h>

#include <tests/peers/SimulatedModem.h>

#include <algorithm>
#include <deque>

namespace marvix::test {
namespace {

class BareCall final : public LineCall {
public:
    explicit BareCall(std::shared_ptr<ByteChannel> modem) : FModem(std::move(modem)) {}

    [[nodiscard]] CallInfo Info() const override { return {}; }
    [[nodiscard]] std::shared_ptr<ByteChannel> Modem() override { return FModem; }
    TapiResult Answer(DWORD, Reply) override { return LINEERR_INVALCALLSTATE; }

    TapiResult SetBearerMode(DWORD, RateRange, Reply reply) override {
        reply.Succeed();
        return 0;
    }

    TapiResult Drop(Reply reply) override {
        reply.Succeed();
        ReportState(LINECALLSTATE_IDLE);
        return 0;
    }

private:
    std::shared_ptr<ByteChannel> FModem;
};

class BareLine final : public LineDevice {
public:
    explicit BareLine(std::shared_ptr<ByteChannel> modem) : FModem(std::move(modem)) {}

    [[nodiscard]] LineCaps Caps() override {
        LineCaps caps;
        caps.mediaModes = LINEMEDIAMODE_DATAMODEM;
        caps.addresses.resize(1);
        return caps;
    }

    TapiResult MakeCall(const AnsiString&, const CallParams&, Reply reply) override {
        const auto call = std::make_shared<BareCall>(FModem);
        // The caller gets the call before its state is reported, so it can tell which call the
        // state belongs to.
        reply.Succeed(call);
        call->ReportState(LINECALLSTATE_CONNECTED);
        return 0;
    }

private:
    std::shared_ptr<ByteChannel> FModem;
};

struct BareLines final : LineProvider {
    [[nodiscard]] std::vector<LineDevice*> Lines() override {
        std::vector<LineDevice*> devices;
        for (BareLine& line : lines) devices.push_back(&line);
        return devices;
    }

    // Lines() gives out pointers to the elements, and a deque leaves them in place when it grows
    // at the end.
    std::deque<BareLine> lines;
};

}  // namespace

std::size_t SimulatedModem::Read(std::span<Byte> buffer) {
    const std::size_t count = std::min(buffer.size(), FArrived.size());
    std::copy_n(FArrived.begin(), count, buffer.begin());
    FArrived.erase(0, count);
    return count;
}

std::size_t SimulatedModem::Write(ByteView bytes) {
    if (stalled) return 0;
    FWritten += AsText(bytes);
    // An alarm already set is left alone, so steady writing does not put the work off and a Pause
    // is not cut short.
    if (!FWork.IsSet()) FWork.After(latency);
    return bytes.size();
}

bool SimulatedModem::Purge(bool input, bool) {
    // Drops what has arrived but not been read; what is still unsaid arrives later all the same.
    if (input) FArrived.clear();
    return true;
}

std::string SimulatedModem::OnPty() {
    FPty.emplace();
    FPty->OnReceive([this](ByteView bytes) { Write(bytes); });
    // Nobody calls Read behind a pseudo-terminal, so each activity pushes out what has arrived.
    OnActivity = [this] { FPty->Send(std::exchange(FArrived, {})); };
    return FPty->Path();
}

void SimulatedModem::Say(std::string_view text) {
    if (mute) return;
    FUnsaid += text;
    if (!FWork.IsSet()) FWork.After(latency);
}

void SimulatedModem::Work() {
    // One piece arrives before new bytes are taken, so the answer to those bytes waits for the
    // next alarm. With 1200 bytes to say and pieces of 512, three alarms deliver 512, 512 and 176.
    FArrived += FUnsaid.substr(0, pieceSize);
    FUnsaid.erase(0, pieceSize);
    if (!FUnsaid.empty()) FWork.After(latency);
    for (const char byte : std::exchange(FWritten, {})) Take(byte);
    Raise(OnActivity);
}

void UseSimulatedModems(const std::vector<std::shared_ptr<SimulatedModem>>& modems) {
    const auto provider = std::make_shared<BareLines>();
    for (const auto& modem : modems) provider->lines.emplace_back(modem);
    SetLineProvider(provider);
}

}  // namespace marvix::test
