#pragma once

// The frames of T.30, as a class 1 modem takes and delivers them.

#include <marvix/fax/Terms.h>
#include <marvix/platform/base/Bytes.h>

#include <optional>
#include <string>

namespace marvix::UnitQXFax {

/// The facsimile control field, without its lowest bit, which only says who is calling.
enum class Fcf : Byte {
    CRP = 0x1A,  ///< repeat your command
    EOP = 0x2E,
    CSI = 0x40,  ///< the receiver's identification
    TSI = 0x42,  ///< the sender's identification
    FTT = 0x44,  ///< the training failed
    RTN = 0x4C,  ///< the page is bad; train again and send it again
    MPS = 0x4E,
    DIS = 0x80,  ///< the receiver's capabilities
    DCS = 0x82,  ///< the sender's choice among them
    CFR = 0x84,  ///< the training succeeded
    MCF = 0x8C,  ///< the page is good
    EOM = 0x8E,
    PIP = 0xAC,  ///< the page is good; the operator wants to talk
    RTP = 0xCC,  ///< the page is good; train again
    DCN = 0xFA,  ///< goodbye
};

inline constexpr std::size_t IdentificationLength = 20;

inline constexpr std::string_view TransmitFrame = "AT+FTH=3\r";
inline constexpr std::string_view ReceiveFrame = "AT+FRH=3\r";

[[nodiscard]] inline std::string DataCommand(std::string command, std::string_view modulation) {
    return command.append(modulation).append("\r");
}

[[nodiscard]] Fcf FrameTypeOf(PostPage message);
[[nodiscard]] std::optional<PostPage> PostPageOf(Fcf type);

struct Frame {
    Fcf type;
    bool final;
    Bytes information;
};

/// What a modem has said so far in answer to AT+FRH.
struct FrameAnswer {
    std::optional<Frame> frame;
    bool tooShort = false;  ///< there is a frame, but it lacks bytes that its kind must have
    std::string results;    ///< the text around the frame, whose own bytes could spell anything
};

[[nodiscard]] FrameAnswer ReadFrameAnswer(ByteView answer);

/// The bytes to write after the modem's CONNECT.
[[nodiscard]] std::string FrameForModem(Fcf type, ByteView information = {});

/// The information field of CSI and TSI.
[[nodiscard]] Bytes WriteIdentification(std::string_view faxID);
[[nodiscard]] std::string ReadIdentification(ByteView information);

/// The information field of DIS. The reader is given one of a frame that is not too short, and
/// leaves the resolution and the coding to the sender.
[[nodiscard]] Bytes WriteCapabilities(TBaudRate fastest);
[[nodiscard]] Terms ReadCapabilities(ByteView information);

/// The information field of DCS. The reader refuses a rate that does not exist.
[[nodiscard]] Bytes WriteChoice(const Terms& terms);
[[nodiscard]] std::optional<Terms> ReadChoice(ByteView information);
[[nodiscard]] bool ChoosesWidePage(ByteView information);

enum class Training { Unheard, Failed, Good };

/// Judges all that the modem delivered for a training check, its result codes included.
[[nodiscard]] Training JudgeTraining(ByteView received);

}  // namespace marvix::UnitQXFax
