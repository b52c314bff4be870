#pragma once

#include "ModemPort.h"
#include "Spandsp.h"

#include <string>

namespace marvix::exchange {

/// A class 1 and 1.0 fax modem (ITU-T T.31) between a port and the sound of a call. Like any modem
/// on an analogue line, it only hears silence when the far end hangs up.
class FaxModem {
public:
    /// What the modem does to its line. The outcome of the first two comes back as one of the
    /// calls below, then or later.
    class Hook {
    public:
        virtual void ModemDials(const std::string& number) = 0;
        virtual void ModemAnswers() = 0;
        virtual void ModemHangsUp() = 0;

    protected:
        ~Hook() = default;
    };

    FaxModem(ModemPort& port, Hook& hook);
    FaxModem(const FaxModem&) = delete;
    FaxModem& operator=(const FaxModem&) = delete;
    ~FaxModem();

    void Connected();
    void FoundBusy();
    void FoundNobody();

    [[nodiscard]] bool Busy() const { return FState == State::Online || FPort.Unsent() > 0; }

    /// Obeys what the program has written, then adds the modem's signal.
    void AddTo(Frame& frame);
    void Listen(Frame frame);

private:
    enum class State { OnHook, Dialling, Answering, Online };
    struct Request {
        int operation;  ///< AT_MODEM_CONTROL
        std::string number;
    };

    static int OnOutput(at_state_t*, void* self, const std::uint8_t* bytes, std::size_t count);
    static int OnControl(t31_state_t*, void* self, int operation, const char* number);

    [[nodiscard]] bool HasRoom() const;
    void Accept(Byte byte);
    void Pass(std::initializer_list<char> bytes);
    void Obey(const Request& request);

    ModemPort& FPort;
    Hook& FHook;
    t31_state_t FModem{};
    State FState = State::OnHook;
    std::optional<Request> FRequest;  ///< kept until spandsp, which is not re-entrant, has returned
    bool FAfterDle = false;
};

}  // namespace marvix::exchange
