#include <marvix/filetransfer/Container.h>
#include <marvix/foundation/Errors.h>
#include <marvix/platform/base/Utf16.h>

#include <algorithm>
#include <bit>

namespace marvix::container {
namespace {

constexpr Byte NarrowFormat = 0x0E;
constexpr Byte WideFormat = 0x0F;
constexpr std::uint32_t Signature = 0x4358564D;  // "MVXC"
constexpr Byte NameEnd = 0x0E;
constexpr Byte StreamStart = 0x10;

constexpr std::size_t SignatureOffset = 1;
constexpr std::size_t UserValueOffset = 5;
constexpr std::size_t NameOffset = 9;
constexpr std::size_t MaxNameLength = 258;
constexpr std::size_t MaxGapAfterName = 300;

// A Thai letter begins with the byte that ends a name, so both marks together are looked for first.
// They make the one code unit that a name cannot have.
constexpr char16_t BothMarks = StreamStart << 8 | NameEnd;

std::optional<std::size_t> NameSize(ByteView bytes, std::size_t width) {
    std::optional<std::size_t> loneEnd;
    for (std::size_t at = 0; at < bytes.size() && at <= MaxNameLength * width; at += width) {
        if (bytes[at] != NameEnd) continue;
        if (width == 1 || (at + 1 < bytes.size() && bytes[at + 1] == StreamStart)) return at;
        loneEnd = loneEnd.value_or(at);
    }
    return loneEnd;
}

WideString DecodeName(ByteView bytes, std::size_t width) {
    if (width == 1) return AsText(bytes);
    WideString name;
    for (std::size_t at = 0; at < bytes.size(); at += width) {
        name += LoadLittleEndian<char16_t>(bytes, at);
    }
    return name;
}

}  // namespace

Scrambler::Scrambler(const WideString& password) {
    if (password.empty()) return;
    Byte even = 0;
    Byte odd = 0;
    for (const char16_t character : password) {
        even = static_cast<Byte>(std::rotl(even, 3) ^ character);
        odd = static_cast<Byte>(odd * 31 + character);
    }
    FKeys = {even != 0 ? even : Byte{0xA7}, odd != 0 ? odd : Byte{0x5C}};
}

void Scrambler::Apply(std::span<Byte> bytes, std::int64_t offset) const {
    if (!FKeys) return;
    for (Byte& byte : bytes) {
        if (offset > 0) byte ^= static_cast<Byte>((*FKeys)[offset & 1] ^ offset);
        ++offset;
    }
}

std::optional<Bytes> WriteHeader(const WideString& name, int userValue) {
    if (name.size() > MaxNameLength || name.find(BothMarks) != name.npos) return std::nullopt;
    Bytes header{WideFormat};
    AppendLittleEndian<std::uint32_t>(header, Signature);
    AppendLittleEndian<std::int32_t>(header, userValue);
    Append(header, ToUtf16LE(name));
    AppendLittleEndian<char16_t>(header, BothMarks);
    return header;
}

int ReadHeader(ByteView start, Header& header) {
    if (start.size() < UserValueOffset || (start[0] != WideFormat && start[0] != NarrowFormat)) {
        return errors::UnknownContainer;
    }
    if (LoadLittleEndian<std::uint32_t>(start, SignatureOffset) != Signature) {
        return errors::WrongPassword;
    }
    if (start.size() < NameOffset) return errors::UnknownContainer;
    header.userValue = LoadLittleEndian<std::int32_t>(start, UserValueOffset);

    const std::size_t width = start[0] == WideFormat ? sizeof(char16_t) : 1;
    const std::optional<std::size_t> nameSize = NameSize(start.subspan(NameOffset), width);
    if (!nameSize) return errors::UnknownContainer;
    header.name = DecodeName(start.subspan(NameOffset, *nameSize), width);

    const std::size_t afterName = NameOffset + *nameSize + 1;
    const std::size_t gap = AsText(start).substr(afterName, MaxGapAfterName).find(StreamStart);
    if (gap == std::string_view::npos) return errors::ContainerCorrupted;

    const std::size_t stream = afterName + gap + 1;
    if (start.size() < stream + sizeof(std::int32_t)) return errors::UnknownContainer;
    header.streamOffset = static_cast<int>(stream);
    header.originalSize = LoadLittleEndian<std::int32_t>(start, stream);
    return 0;
}

}  // namespace marvix::container
