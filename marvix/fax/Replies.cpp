/*
 * Picks result codes, reports and capabilities out of the text a modem has sent. The functions
 * keep no state and can be called again as the reply grows. Values that a station chose itself
 * arrive in quotes and could imitate a report, so FirstReport and LastReport search a copy without
 * quoted text, while ReportedID needs the original.
 */
#include <marvix/fax/Replies.h>
#include <marvix/platform/base/Strings.h>

#include <algorithm>

namespace marvix::UnitQXFax {
namespace {

using enum TBaudRate;

constexpr std::size_t None = std::string_view::npos;

/// The first value whose text is in `reply`.
template <class T>
T FirstListed(std::string_view reply, std::initializer_list<std::pair<std::string_view, T>> choices,
              T otherwise) {
    // The order of the choices decides, not the order in the reply, so a text contained in another
    // must come after it.
    for (const auto& [text, value] : choices) {
        if (Contains(reply, text)) return value;
    }
    return otherwise;
}

/// Echoes are passed over: those of ATM0 and ATX4 end as the numeric result codes do.
bool AnyAnswerLine(std::string_view reply, bool (*test)(std::string_view line)) {
    // Only lines closed by a carriage return are tested; an unfinished one has to wait for more
    // data.
    for (std::size_t end; (end = reply.find('\r')) != None; reply.remove_prefix(end + 1)) {
        const std::string_view line = Trim(reply.substr(0, end));
        if (!line.starts_with("AT") && test(line)) return true;
    }
    return false;
}

std::optional<std::string> ReportAt(std::string_view reply, std::size_t position,
                                    std::string_view tag) {
    if (position == None) return {};
    // The report runs to the carriage return, or to the end of what has arrived. It is returned as
    // a copy because callers pass text that dies with them.
    reply.remove_prefix(position + tag.size());
    return std::string(reply.substr(0, reply.find('\r')));
}

char CharacterAt(std::string_view text, std::size_t position) {
    return position < text.size() ? text[position] : '\0';
}

/// Leaves `value` alone when the table has no row for the digit.
template <class T, std::size_t Rows>
void LookUp(const T (&table)[Rows], char digit, T& value) {
    if (digit >= '0' && digit < '0' + static_cast<int>(Rows)) value = table[digit - '0'];
}

}  // namespace

bool HasResultCode(std::string_view reply) {
    const auto numeric = [](std::string_view line) {
        // The digits 0 and 4 stand for OK and ERROR. In "ATX4\r0\r" the echo is skipped and the
        // second line counts.
        return line.ends_with('0') || line.ends_with('4');
    };
    return Contains(reply, "OK") || Contains(reply, "ERROR") || AnyAnswerLine(reply, numeric);
}

bool HasAnswerLine(std::string_view reply) {
    return AnyAnswerLine(reply, [](std::string_view line) { return !line.empty(); });
}

TFaxClass PreferredClass(std::string_view reply) {
    using enum TFaxClass;
    // "1.0" and "2.0" stand before "1" and "2", which they contain. A reply of "0,2,2.0" gives
    // class 2.0, and "0,1,2" gives class 1.
    return FirstListed(reply,
                       {{"1.0", fcClass10}, {"1", fcClass1}, {"2.0", fcClass20}, {"2", fcClass2}},
                       fcClass1);
}

TBaudRate FastestRate(std::string_view reply) {
    return FirstListed(reply, {{"145", brV17_14400}, {"121", brV17_12000}, {"96", br9600}}, br4800);
}

std::optional<std::string> FirstReport(std::string_view reply, std::string_view tag) {
    const std::string text = WithoutQuotedText(reply);
    return ReportAt(text, text.find(tag), tag);
}

std::optional<std::string> LastReport(std::string_view reply, std::string_view tag) {
    const std::string text = WithoutQuotedText(reply);
    return ReportAt(text, text.rfind(tag), tag);
}

char ReportValue(std::string_view report) {
    const char first = CharacterAt(report, 0);
    // Allows for one character, such as a space, before the digit: "1" and " 1" both give '1'. A
    // report that is too short gives a null character.
    return first >= '0' && first <= '9' ? first : CharacterAt(report, 1);
}

bool ReadTerms(std::string_view report, Terms& terms) {
    enum Item { VR, BR, WD, LN, DF, EC, BF, ST };
    static constexpr TBaudRate Rates[] = {br2400, br4800, br7200, br9600, brV17_12000, brV17_14400};
    static constexpr ScanTime ScanTimes[] = {{0, 0},   {5, 5},   {10, 5},  {10, 10},
                                             {20, 10}, {20, 20}, {40, 20}, {40, 40}};

    const std::size_t comma = report.find(',');
    if (comma == None) return false;
    // Each item is one character, counted from the first comma so that leading spaces do no harm.
    // In "1,3,0,2,0,0,0,4" the comma is at 1, so BR is at 2 and gives 9600, and ST is at 14 and
    // gives {20, 10}. Items beyond the end read as a null character, which leaves the rate and the
    // scan time unchanged.
    const auto value = [&](std::size_t item) { return CharacterAt(report, comma + 2 * item - 1); };
    terms.FFine = value(VR) == '1';
    terms.FLengthLimited = value(LN) == '0' || value(LN) == '1';
    terms.FTwoDimensional = value(DF) == '1';
    LookUp(Rates, value(BR), terms.FFaxRate);
    LookUp(ScanTimes, value(ST), terms.FScanTime);
    return true;
}

bool IsFailureCause(std::string_view report) {
    // "0", "00" and an empty report are no failure; "50" is one.
    return Trim(report).find_first_not_of('0') != None;
}

bool OffersTwoDimensional(std::string_view reply) {
    constexpr int ItemsBeforeCoding = 4;
    std::size_t item = reply.find('(');
    for (int skipped = 0; skipped < ItemsBeforeCoding && item != None; ++skipped) {
        // Commas inside parentheses belong to the item, so the search jumps to the closing one
        // first. In "(0,1),(0-5),0,(0-2),(0,1)" four items are skipped and the fifth opens a list,
        // so the answer is true; a bare "0" there would make it false.
        if (CharacterAt(reply, item) == '(') item = reply.find(')', item);
        item = reply.find(',', item);
        if (item != None) ++item;
    }
    return CharacterAt(reply, item) == '(';
}

std::optional<std::string> ReportedID(std::string_view reply, std::string_view tag) {
    const std::string report = ReportAt(reply, reply.find(tag), tag).value_or("");
    const std::size_t quote = report.find('"');
    if (quote == None) return {};
    const std::string_view id = std::string_view(report).substr(quote + 1);
    // Without a closing quote the identification runs to the end of the line. A blank one gives an
    // empty string, not the absence of a value.
    return std::string(Trim(id.substr(0, id.find('"'))));
}

std::string WithoutQuotedText(std::string_view reply) {
    std::string rest;
    bool quoted = false;
    for (const char character : reply) {
        // A closing quote does not end the omission, only a carriage return does, so a quote
        // inside an identification cannot expose what follows it. The line `+FTSI: "1 OK"\r`
        // becomes `+FTSI: \r`.
        quoted = character == '"' || (quoted && character != '\r');
        if (!quoted) rest += character;
    }
    return rest;
}

std::string Quote(std::string_view text) {
    std::string quoted = '"' + std::string(text) + '"';
    // A quote or a carriage return inside the text would end the string or the command early. The
    // code is taken as unsigned so that characters above 0x7F are not negative and stay as they
    // are.
    const auto unsafe = [](unsigned char code) {
        return code < ' ' || code == '"' || code == 0x7F;
    };
    std::replace_if(quoted.begin() + 1, quoted.end() - 1, unsafe, ' ');
    return quoted;
}

}  // namespace marvix::UnitQXFax
