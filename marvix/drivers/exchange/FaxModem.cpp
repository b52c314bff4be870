/*
 * Connects spandsp's T.31 fax modem to a port, for commands and page data, and to a call, for
 * sound. AddTo takes bytes from the port through Accept and Pass into the modem, whose answers
 * return through OnOutput. When a command dials, answers or hangs up, OnControl notes it and Obey
 * passes it to the hook. The call then answers with Connected, FoundBusy or FoundNobody. Sound
 * flows both ways while the state is Online.
 */
#include "FaxModem.h"

namespace marvix::exchange {
namespace {

constexpr char Etx = 0x03;
constexpr char Dle = 0x10;
constexpr char Sub = 0x1A;

/// Several frames' worth at the highest rate. spandsp would take more, and drop what overflows.
constexpr int TransmitRoom = 128;

}  // namespace

FaxModem::FaxModem(ModemPort& port, Hook& hook) : FPort(port), FHook(hook) {
    if (!t31_init(&FModem, OnOutput, this, OnControl, this, nullptr, nullptr)) {
        throw std::bad_alloc();
    }
    t31_set_transmit_on_idle(&FModem, true);
}

FaxModem::~FaxModem() {
    t31_release(&FModem);
    // t31_release forgets these two.
    queue_free(FModem.rx_queue);
    std::free(FModem.at_state.local_id);
}

int FaxModem::OnOutput(at_state_t*, void* self, const std::uint8_t* bytes, std::size_t count) {
    static_cast<FaxModem*>(self)->FPort.Deliver({bytes, count});
    return 0;
}

int FaxModem::OnControl(t31_state_t*, void* self, int operation, const char* number) {
    // For most other operations `number` is a flag, cast to a pointer.
    std::optional<Request>& request = static_cast<FaxModem*>(self)->FRequest;
    // The request is just noted here, in the middle of t31_at_rx. Obey calls into the modem again,
    // so Pass runs it once t31_at_rx has returned.
    if (operation == AT_MODEM_CONTROL_CALL) request = {operation, number};
    if (operation == AT_MODEM_CONTROL_ANSWER || operation == AT_MODEM_CONTROL_HANGUP) {
        request = {operation, {}};
    }
    return 0;
}

void FaxModem::Obey(const Request& request) {
    switch (request.operation) {
        case AT_MODEM_CONTROL_CALL:
            // The state is set before the hook is called, because the hook may call Connected or
            // FoundNobody before it returns, and these ignore a modem that is on hook.
            FState = State::Dialling;
            return FHook.ModemDials(request.number);
        case AT_MODEM_CONTROL_ANSWER: FState = State::Answering; return FHook.ModemAnswers();
        default:
            FState = State::OnHook;
            t31_call_event(&FModem, AT_CALL_EVENT_HANGUP);
            return FHook.ModemHangsUp();
    }
}

void FaxModem::Connected() {
    if (FState != State::Dialling && FState != State::Answering) return;
    const bool calling = std::exchange(FState, State::Online) == State::Dialling;
    // The modem must know which side it is on: the calling and the answering end get different
    // events.
    t31_call_event(&FModem, calling ? AT_CALL_EVENT_CONNECTED : AT_CALL_EVENT_ANSWERED);
}

void FaxModem::FoundBusy() {
    if (FState != State::Dialling) return;
    FState = State::OnHook;
    t31_call_event(&FModem, AT_CALL_EVENT_BUSY);
}

void FaxModem::FoundNobody() {
    if (FState != State::Dialling && FState != State::Answering) return;
    FState = State::OnHook;
    at_put_response_code(&FModem.at_state, AT_RESPONSE_CODE_NO_CARRIER);
}

bool FaxModem::HasRoom() const {
    // Outside page data there is no limit. Within it, 500 bytes in and 400 out leave 100 waiting,
    // which is below 128, so more are taken.
    return FModem.at_state.at_rx_mode != AT_MODE_STUFFED ||
           FModem.tx.in_bytes - FModem.tx.out_bytes < TransmitRoom;
}

// In page data spandsp takes any byte after a DLE for data. T.31 drops both, but for these three.
void FaxModem::Accept(Byte byte) {
    const char character = static_cast<char>(byte);
    if (FModem.at_state.at_rx_mode != AT_MODE_STUFFED) {
        // A DLE left over from earlier page data must not swallow a byte of the next.
        FAfterDle = false;
        Pass({character});
    } else if (std::exchange(FAfterDle, false)) {
        if (character == Dle || character == Etx) Pass({Dle, character});
        // DLE SUB stands for two DLE bytes of data, so two doubled pairs are passed on.
        if (character == Sub) Pass({Dle, Dle, Dle, Dle});
    } else if (character == Dle) {
        FAfterDle = true;
    } else {
        Pass({character});
    }
}

void FaxModem::Pass(std::initializer_list<char> bytes) {
    t31_at_rx(&FModem, bytes.begin(), static_cast<int>(bytes.size()));
    if (const std::optional<Request> request = std::exchange(FRequest, std::nullopt))
        Obey(*request);
}

void FaxModem::AddTo(Frame& frame) {
    // Runs on hook too, or commands such as dialling would not be read. Room is checked for each
    // byte because a byte can switch the modem to page data.
    while (HasRoom()) {
        const std::optional<Byte> byte = FPort.Take();
        if (!byte) break;
        Accept(*byte);
    }
    if (FState != State::Online) return;
    // Starts as silence, so samples that t31_tx leaves unfilled add nothing to the mix.
    Frame signal{};
    t31_tx(&FModem, signal.data(), FrameSamples);
    MixInto(frame, signal);
}

void FaxModem::Listen(Frame frame) {
    // The frame is taken by value because t31_rx wants samples it may write to.
    if (FState == State::Online) t31_rx(&FModem, frame.data(), FrameSamples);
}

}  // namespace marvix::exchange
