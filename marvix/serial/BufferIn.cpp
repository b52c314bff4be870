/*
 * Holds the newest bytes of a stream in an array of fixed size, and finds or removes some of them
 * by position. The held bytes fill the first FUsed places without a gap, so appending to a full
 * buffer and removing a slice both shift the rest left, which makes positions found earlier stale.
 * The text searches end in FindData, which compares bytes.
 */
#include <marvix/foundation/Errors.h>
#include <marvix/platform/base/Utf16.h>
#include <marvix/serial/BufferIn.h>

#include <algorithm>

namespace marvix {
namespace {

constexpr int InitialSize = 4000;
constexpr int NotFound = -1;

Byte Upper(Byte byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<Byte>(byte - 'a' + 'A') : byte;
}

}  // namespace

TBufferIn::TBufferIn(QXSerialPort* port) : Port(port) {
    cfSetSize(InitialSize);
}

void TBufferIn::cfSetSize(int size) {
    if (size == FSize || size < 0) return;
    // Nothing here writes to the extra byte, so it remains the closing zero. Allocating before the
    // sizes change keeps the old state if memory runs out.
    FData = Bytes(static_cast<std::size_t>(size) + 1);
    FSize = size;
    FUsed = 0;
}

void TBufferIn::AppendData(const void* data, int len) {
    if (!data || len <= 0) return;
    const Byte* const end = static_cast<const Byte*>(data) + len;
    const int added = std::min(len, FSize);
    const Bytes fresh(end - added, end);  // they may be among the bytes that are about to move

    // With a size of 4000, 3900 bytes used and 300 new, 3700 are kept, the oldest 200 go and the
    // buffer is full. Of 5000 new bytes only the last 4000 enter, and nothing older is kept.
    const int kept = std::min(FUsed, FSize - added);
    std::shift_left(FData.begin(), FData.begin() + FUsed, FUsed - kept);
    std::ranges::copy(fresh, FData.begin() + kept);
    FUsed = kept + added;
}

int TBufferIn::FindData(int startPos, const void* data, int len, bool caseSensitive) const {
    if (!data || startPos < 0 || len <= 0) return NotFound;
    const auto* const pattern = static_cast<const Byte*>(data);
    // Splits the pattern: case is ignored before `exact`, and bytes must be equal from there on.
    // When case matters, the first part is empty.
    const Byte* const exact = caseSensitive ? pattern : std::find(pattern, pattern + len, 0);

    // A pattern longer than the content makes the limit negative, so the loop does not run.
    for (int position = startPos; position <= FUsed - len; ++position) {
        const Byte* const held = FData.data() + position;
        if (std::equal(pattern, exact, held, [](Byte a, Byte b) { return Upper(a) == Upper(b); }) &&
            std::equal(exact, pattern + len, held + (exact - pattern))) {
            return position;
        }
    }
    return NotFound;
}

int TBufferIn::FindString(int startPos, std::string_view text, bool caseSensitive) const {
    return FindData(startPos, text.data(), static_cast<int>(text.size()), caseSensitive);
}

int TBufferIn::FindUNICODEString(int startPos, const WideString& text, bool caseSensitive) const {
    return FindString(startPos, AsText(ToUtf16LE(text)), caseSensitive);
}

int TBufferIn::RemoveSlice(int fromPos, int toPos) {
    if (fromPos < 0 || toPos < fromPos || toPos >= FUsed) return errors::InvalidArgument;
    // With 10 bytes held, removing 2 to 4 gives a count of 3: bytes 5 to 9 move to 2 and 7 remain.
    const int count = toPos - fromPos + 1;
    std::shift_left(FData.begin() + fromPos, FData.begin() + FUsed, count);
    FUsed -= count;
    return 0;
}

}  // namespace marvix
