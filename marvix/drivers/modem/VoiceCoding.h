#pragma once

// Sound as a V.253 modem carries it: 8000 samples a second, one byte each. Wider samples would not
// fit through the serial line.

#include <marvix/platform/base/Bytes.h>

#include <optional>
#include <string>

namespace marvix::modem {

inline constexpr Byte DLE = 0x10;

/// The best first.
enum class Coding { MuLaw, ALaw, Unsigned, Signed };

struct VoiceFormat {
    int number = 0;  ///< for AT+VSM; every maker has a numbering of its own
    Coding coding = Coding::Unsigned;
};

/// The best of the formats that the answer to AT+VSM=? names.
[[nodiscard]] std::optional<VoiceFormat> ChooseVoiceFormat(std::span<const std::string> lines);

/// From 16-bit PCM to the line, with each DLE doubled.
[[nodiscard]] Bytes EncodeShielded(Coding coding, ByteView pcm);

/// From samples that are no longer shielded to 16-bit PCM.
[[nodiscard]] Bytes Decode(Coding coding, ByteView samples);

}  // namespace marvix::modem
