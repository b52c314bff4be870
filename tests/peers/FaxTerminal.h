#pragma once

#include <marvix/phone/UnitQXPhone.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace marvix::test {

struct FaxTerminalOptions {
    std::string identity = "555 0199";
    int highestRate = 14400;     ///< 4800, 9600 or 14400: V.27 ter, with V.29, with V.17 too
    bool fine = true;            ///< it accepts fine resolution
    bool twoDimensional = true;  ///< it sends and accepts MR
    int minimumScanMs = 0;       ///< 0, 5, 10, 20 or 40
};

/// Another maker's fax machine on a line of the exchange: spandsp's T.30 terminal and its modems.
/// It runs in any wait, but needs messages pumped to dial, answer and hang up.
class FaxTerminal {
public:
    struct Outcome {
        bool ok = false;
        std::string status;  ///< in the terminal's words
        std::string remoteIdentity;
        int pages = 0;
        int bitRate = 0;
        bool twoDimensional = false;
        int badRows = 0;  ///< of the last page
    };

    explicit FaxTerminal(int line, FaxTerminalOptions options = {});
    ~FaxTerminal();

    /// Dials, and sends the pages of a TIFF file.
    void Send(const std::string& number, const std::string& tiff);

    /// Answers the next call, and writes its pages to a TIFF file.
    void Receive(const std::string& tiff);

    /// Pulls the plug, wherever the fax has got to.
    void HangUp();

    /// Set when the call is over and the file complete.
    std::optional<Outcome> outcome;

    /// The names of the T.30 frames in their order: ">DIS" was sent, "<DCS" received.
    std::vector<std::string> frames;

private:
    class Session;

    void OnCallState(TCallState state);

    FaxTerminalOptions FOptions;
    std::string FFile;
    bool FSending = false;
    bool FExpectsCall = false;
    QXPhone FPhone;
    const UniqueWindow FWindow{[this](TMessage&) { HangUp(); }};
    std::unique_ptr<Session> FSession;
};

}  // namespace marvix::test
