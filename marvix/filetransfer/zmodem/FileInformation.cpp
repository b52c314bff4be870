/*
 * Writes and reads the file data that a ZMODEM sender puts after ZFILE: a name, a zero byte, then
 * numbers parted by spaces. Both directions keep one field order, and the parser takes fields off
 * the front of a shrinking view, so its calls to next must stay in that order.
 */
#include <marvix/filetransfer/zmodem/FileInformation.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace marvix::zmodem {
namespace {

std::string_view TakeUpTo(char separator, std::string_view& text) {
    const std::string_view field = text.substr(0, text.find(separator));
    // Without a separator the field is the whole text, and size + 1 would pass its end; the
    // minimum then leaves the text empty.
    text.remove_prefix(std::min(field.size() + 1, text.size()));
    return field;
}

std::int64_t Number(std::string_view digits, int base) {
    constexpr std::int64_t Huge = std::int64_t{1} << 40;
    std::int64_t value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit >= '0' + base) return 0;
        // Capping at 2^40 on each digit keeps value * base + digit far from overflow, however many
        // digits come.
        value = std::min(value * base + (digit - '0'), Huge);
    }
    return value;
}

}  // namespace

Bytes Format(const FileInformation& file) {
    char numbers[100];
    std::snprintf(numbers, sizeof numbers, "%" PRId64 " %" PRIo64 " 0 0 %" PRId64 " %" PRId64,
                  file.length, file.modified.value_or(0), file.fileCount, file.bytesLeft);
    const AnsiString text = file.name + '\0' + numbers + '\0';
    return {text.begin(), text.end()};
}

FileInformation ParseFileInformation(ByteView data) {
    std::string_view rest = AsText(data);
    FileInformation file{.name = AnsiString(TakeUpTo('\0', rest))};
    std::string_view fields = TakeUpTo('\0', rest);
    const auto next = [&] { return TakeUpTo(' ', fields); };

    file.length = Number(next(), 10);
    const std::string_view modified = next();
    // Format writes a missing time as 0, so "0" is read back as no time.
    if (!modified.empty() && modified != "0") file.modified = Number(modified, 8);
    next();  // the mode
    next();  // the serial number
    file.fileCount = Number(next(), 10);
    file.bytesLeft = Number(next(), 10);
    return file;
}

AnsiString LastComponent(std::string_view name) {
    return AnsiString(name.substr(name.find_last_of("\\/:") + 1));
}

bool IsAcceptableName(std::string_view name) {
    const auto isControl = [](Byte byte) { return byte < ' ' || byte == 0x7F; };
    return !name.empty() && name != "." && name != ".." &&
           std::ranges::none_of(AsBytes(name), isControl);
}

}  // namespace marvix::zmodem
