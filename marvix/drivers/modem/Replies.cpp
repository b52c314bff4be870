/*
 * Recognises the text that a modem sends in command state. LineScanner builds lines byte by byte,
 * and the functions after it classify a finished line as a result, a ring or caller ID, or take
 * apart the lists in which a modem names its abilities. Only the scanner keeps anything between
 * calls; caller ID gathers in the PartyID passed in.
 */
#include <marvix/drivers/modem/Replies.h>

#include <algorithm>
#include <utility>

namespace marvix::modem {
namespace {

// Alone, or followed by details: "CONNECT 33600/ARQ", "RING 2".
bool BeginsWithWord(std::string_view line, std::string_view word) {
    // A line that starts with the word but is not equal to it is longer, so the index is in range.
    // "CONNECTED" does not match "CONNECT".
    return line == word || (line.starts_with(word) && line[word.size()] == ' ');
}

}  // namespace

std::optional<std::string> LineScanner::Feed(Byte byte) {
    constexpr std::size_t LongestLine = 256;
    if (byte == '\n') {
        std::string line(Trim(std::exchange(FLine, {})));
        if (line.empty()) return std::nullopt;
        return line;
    }
    if (byte == '\r') {
        FAfterReturn = true;
    } else if (byte >= ' ' && byte <= '~') {
        // Text before a carriage return is dropped only if more text follows without a line feed:
        // "AT\rOK\r\n" yields just "OK".
        if (std::exchange(FAfterReturn, false)) FLine.clear();  // that was an echo, or noise
        // The rest of an overlong line is dropped, so noise without line feeds cannot grow the
        // buffer.
        if (FLine.size() < LongestLine) FLine.push_back(static_cast<char>(byte));
    }
    return std::nullopt;
}

std::optional<Result> ResultOf(std::string_view line) {
    using enum Result;
    constexpr std::pair<std::string_view, Result> Results[] = {
        {"OK", Ok},
        {"VCON", Ok},
        {"ERROR", Error},
        {"NO CARRIER", NoCarrier},
        {"BUSY", Busy},
        {"NO DIALTONE", NoDialTone},
        {"NO DIAL TONE", NoDialTone},
        {"NO ANSWER", NoAnswer},
        {"BLACKLISTED", Error},
    };
    if (BeginsWithWord(line, "CONNECT")) return Connect;
    if (BeginsWithWord(line, "DELAYED")) return Error;
    for (const auto& [text, result] : Results) {
        if (line == text) return result;
    }
    return std::nullopt;
}

bool IsRing(std::string_view line) {
    return BeginsWithWord(line, "RING");
}

bool ReadCallerID(std::string_view line, PartyID& caller) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view tag = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    if ((tag != "NMBR" && tag != "NAME") || value.empty()) return false;

    constexpr DWORD Known = LINECALLPARTYID_ADDRESS | LINECALLPARTYID_NAME;
    if (value == "P" || value == "O") {
        // The reason for a missing number matters more than the reason for a missing name.
        const DWORD reason = value == "P" ? LINECALLPARTYID_BLOCKED : LINECALLPARTYID_OUTOFAREA;
        // From unknown, NAME=P and then NMBR=O goes from blocked to out of area; in the other
        // order it stays out of area.
        if (caller.flags == LINECALLPARTYID_UNKNOWN || (tag == "NMBR" && !(caller.flags & Known))) {
            caller.flags = reason;
        }
    } else if (tag == "NMBR") {
        caller.number = value;
        // The mask drops a reason left by the other line but keeps the flag of a name already
        // read.
        caller.flags = (caller.flags & Known) | LINECALLPARTYID_ADDRESS;
    } else {
        caller.name = value;
        caller.flags = (caller.flags & Known) | LINECALLPARTYID_NAME;
    }
    return true;
}

// The pieces point into the text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        // Without a further separator the search gives npos, which becomes the end of the text.
        const std::size_t end = std::min(text.find_first_of(separators), text.size());
        if (const auto piece = Trim(text.substr(0, end)); !piece.empty()) pieces.push_back(piece);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return pieces;
}

bool Lists(std::string_view list, int value) {
    return std::ranges::any_of(Split(list, ":,()"), [value](std::string_view item) {
        const auto ends = Split(item, "-");
        if (ends.empty()) return false;
        // A single value is both ends of its own range. In "(7200,8000-11025)", 8000 fails against
        // 7200 to 7200 and passes against 8000 to 11025.
        const auto low = ParseInteger(ends.front());
        const auto high = ParseInteger(ends.back());
        return low && high && *low <= value && value <= *high;
    });
}

}  // namespace marvix::modem
