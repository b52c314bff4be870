/*
 * Chooses the sound format to ask of a voice modem and converts between it and 16-bit
 * little-endian samples. ChooseVoiceFormat goes through the modem's own list and accepts only
 * codings of one byte per sample at the telephone rate. EncodeShielded and Decode must then be
 * given the coding that was chosen, since nothing in the bytes tells which it is.
 */
#include <marvix/drivers/modem/Replies.h>
#include <marvix/drivers/modem/VoiceCoding.h>
#include <marvix/platform/wave/Samples.h>

#include <spandsp.h>

namespace marvix::modem {
namespace {

using enum Coding;

std::optional<Coding> CodingNamed(std::string_view name) {
    // The first part found decides, so UNSIGNED must stand before SIGNED, which it contains.
    constexpr std::pair<std::string_view, Coding> Names[] = {
        {"ULAW", MuLaw},        {"G711U", MuLaw},   {"ALAW", ALaw},           {"G711A", ALaw},
        {"UNSIGNED", Unsigned}, {"SIGNED", Signed}, {"8BITLINEAR", Unsigned},
    };
    std::string plain = UpperCase(std::string(name));
    std::erase_if(plain, [](char c) { return c == ' ' || c == '-' || c == '.' || c == '_'; });
    // Ruled out first, because a name such as "SIGNED 16-BIT" also contains a part from the table.
    if (plain.find("ADPCM") != std::string::npos || plain.find("16BIT") != std::string::npos) {
        return std::nullopt;
    }
    for (const auto& [part, coding] : Names) {
        if (plain.find(part) != std::string::npos) return coding;
    }
    return std::nullopt;
}

// number,"name",bits,marks,(rates),...   Some makers have only the rates after the name.
std::optional<VoiceFormat> FormatOf(std::string_view line) {
    const auto parts = Split(line, "\"");
    if (parts.size() != 3) return std::nullopt;
    const auto before = Split(parts[0], ":,");
    const auto after = Split(parts[2], ",");
    if (before.empty() || after.empty()) return std::nullopt;

    // The last piece before the name, so a prefix such as "+VSM:" does no harm.
    const std::optional<int> number = ParseInteger(before.back());
    const std::optional<Coding> coding = CodingNamed(parts[1]);
    // What cannot be read as a number counts as 8 bits. The telephone rate itself is let through
    // for modems that give their rates right after the name.
    const int bits = ParseInteger(after.front()).value_or(8);
    const bool oneByte = bits == 8 || bits == TelephoneFormat.rate;
    if (!number || !coding || !oneByte || !Lists(parts[2], TelephoneFormat.rate)) {
        return std::nullopt;
    }
    return VoiceFormat{*number, *coding};
}

Byte EncodeSample(Coding coding, std::int16_t sample) {
    if (coding == MuLaw) return linear_to_ulaw(sample);
    if (coding == ALaw) return linear_to_alaw(sample);
    // Linear codings keep only the high byte: 4660 becomes 18, or 146 when unsigned. DecodeSample
    // turns either back into 4608.
    return static_cast<Byte>((sample >> 8) + (coding == Unsigned ? 128 : 0));
}

std::int16_t DecodeSample(Coding coding, Byte code) {
    if (coding == MuLaw) return ulaw_to_linear(code);
    if (coding == ALaw) return alaw_to_linear(code);
    return static_cast<std::int16_t>((coding == Unsigned ? code ^ 128 : code) << 8);
}

}  // namespace

std::optional<VoiceFormat> ChooseVoiceFormat(std::span<const std::string> lines) {
    std::optional<VoiceFormat> best;
    for (const std::string& line : lines) {
        const auto format = FormatOf(line);
        // The order of Coding's enumerators is the order of preference, and the earlier line wins
        // a tie.
        if (format && (!best || format->coding < best->coding)) best = format;
    }
    return best;
}

Bytes EncodeShielded(Coding coding, ByteView pcm) {
    Bytes line;
    for (std::size_t at = 0; at + 1 < pcm.size(); at += 2) {
        line.push_back(EncodeSample(coding, LoadLittleEndian<std::int16_t>(pcm, at)));
        // A single DLE would start a command to the modem, such as the ones that end a stream, so
        // one that is sound goes out twice.
        if (line.back() == DLE) line.push_back(DLE);
    }
    return line;
}

// Treats a DLE like any other code, so shielding must be gone from the samples by now.
Bytes Decode(Coding coding, ByteView samples) {
    Bytes pcm;
    for (const Byte code : samples)
        AppendLittleEndian<std::int16_t>(pcm, DecodeSample(coding, code));
    return pcm;
}

}  // namespace marvix::modem
