#include <marvix/platform/wave/WaveDevices.h>

#include <tests/peers/FaxTerminal.h>

#include <spandsp.h>

#include <cstring>
#include <stdexcept>

namespace marvix::test {
namespace {

void Require(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(std::string("The fax terminal cannot ") + what);
}

int ModemsUpTo(int rate) {
    return T30_SUPPORT_V27TER | (rate > 4800 ? T30_SUPPORT_V29 : 0) |
           (rate > 9600 ? T30_SUPPORT_V17 : 0);
}

}  // namespace

/// One call. It takes the place of the wave layer on the line's devices, and so gets each frame as
/// the exchange makes it.
class FaxTerminal::Session final : private WavePort {
public:
    explicit Session(FaxTerminal& terminal)
        : FTerminal(terminal), FFax(fax_init(nullptr, terminal.FSending)) {
        Configure(terminal.FOptions);
        if (terminal.FSending) {
            t30_set_tx_file(T30(), terminal.FFile.c_str(), -1, -1);
        } else {
            t30_set_rx_file(T30(), terminal.FFile.c_str(), -1);
        }
        Open(WaveDirection::Output, terminal.FPhone.WavePlayID, FOutput);
        Open(WaveDirection::Input, terminal.FPhone.WaveRecID, FInput);
    }

    virtual ~Session() = default;

    Outcome Finish() {
        t30_terminate(T30());
        return FOutcome;
    }

private:
    t30_state_t* T30() { return fax_get_t30_state(FFax.get()); }

    void Configure(const FaxTerminalOptions& options) {
        fax_set_transmit_on_idle(FFax.get(), true);
        t30_set_tx_ident(T30(), options.identity.c_str());
        t30_set_ecm_capability(T30(), false);
        t30_set_supported_modems(T30(), ModemsUpTo(options.highestRate));
        t30_set_supported_compressions(
            T30(), T30_SUPPORT_T4_1D_COMPRESSION |
                       (options.twoDimensional ? T30_SUPPORT_T4_2D_COMPRESSION : 0));
        t30_set_supported_resolutions(T30(), T30_SUPPORT_R8_RESOLUTION |
                                                 T30_SUPPORT_STANDARD_RESOLUTION |
                                                 (options.fine ? T30_SUPPORT_FINE_RESOLUTION : 0));
        t30_set_minimum_scan_line_time(T30(), options.minimumScanMs);
        t30_set_real_time_frame_handler(T30(), OnFrame, this);
        t30_set_phase_e_handler(T30(), OnEnd, this);
    }

    void Open(WaveDirection direction, int deviceId, std::unique_ptr<WaveStream>& stream) {
        const auto device = FDevices.emplace_back(waveGetDevice(direction, deviceId));
        Require(device && device->Open(TelephoneFormat, *this, stream) == 0, "reach the line");
        stream->Start();
    }

    std::size_t Take(std::span<Byte> bytes) override {
        std::vector<std::int16_t> samples(bytes.size() / 2);
        fax_tx(FFax.get(), samples.data(), static_cast<int>(samples.size()));
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        return bytes.size();
    }

    void Give(ByteView bytes) override {
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), bytes.size());
        fax_rx(FFax.get(), samples.data(), static_cast<int>(samples.size()));
    }

    void Fail(MMRESULT) override {}

    static void OnFrame(t30_state_t*, void* self, int received, const std::uint8_t* frame,
                        int length) {
        if (length < 3) return;
        static_cast<Session*>(self)->FTerminal.frames.push_back(std::string(received ? "<" : ">") +
                                                                t30_frametype(frame[2]));
    }

    static void OnEnd(t30_state_t* t30, void* self, int status) {
        auto& session = *static_cast<Session*>(self);
        t30_stats_t stats;
        t30_get_transfer_statistics(t30, &stats);
        const char* identity = t30_get_rx_ident(t30);
        session.FOutcome = {.ok = status == T30_ERR_OK,
                            .status = t30_completion_code_to_str(status),
                            .remoteIdentity = identity ? identity : "",
                            .pages = stats.pages_tx + stats.pages_rx,
                            .bitRate = stats.bit_rate,
                            .twoDimensional = stats.encoding == T4_COMPRESSION_ITU_T4_2D,
                            .badRows = stats.bad_rows};
        PostMessage(session.FTerminal.FWindow, WM_USER, 0, 0);
    }

    FaxTerminal& FTerminal;
    Outcome FOutcome;
    CHandle<fax_state_t, fax_free> FFax;
    WaveDeviceList FDevices;
    std::unique_ptr<WaveStream> FOutput;
    std::unique_ptr<WaveStream> FInput;
};

FaxTerminal::FaxTerminal(int line, FaxTerminalOptions options) : FOptions(std::move(options)) {
    // The far end's last frame is still being taken in when it hangs up.
    FPhone.AutoDisconnect = false;
    FPhone.OnCallState = [this](TObject*, TCallState state, int, int, int) { OnCallState(state); };
    Require(FPhone.LineActive(line, true) == 0, "open its line");
}

FaxTerminal::~FaxTerminal() {
    if (FSession) FSession->Finish();
}

void FaxTerminal::Send(const std::string& number, const std::string& tiff) {
    Receive(tiff);
    FSending = true;
    FExpectsCall = false;
    Require(FPhone.DialNumber(number, 0) == 0, "dial");
}

void FaxTerminal::Receive(const std::string& tiff) {
    outcome.reset();
    frames.clear();
    FFile = tiff;
    FSending = false;
    FExpectsCall = true;
}

void FaxTerminal::HangUp() {
    KillTimer(FWindow, 1);
    if (const auto session = std::move(FSession)) outcome = session->Finish();
    static_cast<void>(FPhone.Hangup());
}

void FaxTerminal::OnCallState(TCallState state) {
    using enum TCallState;
    if (state == csRing && std::exchange(FExpectsCall, false)) {
        Require(FPhone.Answer(0) == 0, "answer");
    } else if (state == csConnected) {
        FSession = std::make_unique<Session>(*this);
    } else if (state == csRemotePartyDisconnected && FSession) {
        Require(SetTimer(FWindow, 1, 2000), "keep time");
    } else if (state == csRemotePartyDisconnected || state == csBusy) {
        outcome = {.status = "No connection"};
        HangUp();
    }
}

}  // namespace marvix::test
