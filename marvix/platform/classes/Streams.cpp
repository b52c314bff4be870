#include <marvix/platform/classes/Streams.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace marvix {
namespace {

bool IsPosition(std::int64_t position) {
    return position >= 0 && std::in_range<StreamOffset>(position);
}

std::size_t AtLeastZero(std::int64_t count) {
    return static_cast<std::size_t>(std::max<std::int64_t>(count, 0));
}

}  // namespace

bool TStream::SeekTo(std::int64_t offset) {
    // Some devices accept any offset, and stay where they are.
    return IsPosition(offset) &&
           Seek(static_cast<StreamOffset>(offset), TSeekOrigin::soBeginning) == offset;
}

bool TStream::ReadExactly(std::span<Byte> bytes) {
    const int count = static_cast<int>(bytes.size());
    return std::cmp_equal(Read(bytes.data(), count), bytes.size());
}

bool TStream::WriteAll(ByteView bytes) {
    const int count = static_cast<int>(bytes.size());
    return std::cmp_equal(Write(bytes.data(), count), bytes.size());
}

StreamOffset TStream::GetSize() {
    const StreamOffset position = GetPosition();
    const StreamOffset size = Seek(0, TSeekOrigin::soEnd);
    SetPosition(position);
    return size;
}

int THandleStream::Read(void* buffer, int count) {
    return static_cast<int>(FileHandle.Read({static_cast<Byte*>(buffer), AtLeastZero(count)}));
}

int THandleStream::Write(const void* buffer, int count) {
    return static_cast<int>(
        FileHandle.Write({static_cast<const Byte*>(buffer), AtLeastZero(count)}));
}

StreamOffset THandleStream::Seek(StreamOffset offset, TSeekOrigin origin) {
    const std::int64_t from = FileHandle.Seek(0, TSeekOrigin::soCurrent);
    const std::int64_t to = FileHandle.Seek(offset, origin);
    if (IsPosition(to)) return static_cast<StreamOffset>(to);
    if (to >= 0) FileHandle.Seek(from, TSeekOrigin::soBeginning);
    return -1;
}

bool THandleStream::SetSize(StreamOffset size) {
    return Seek(size, TSeekOrigin::soBeginning) >= 0 && FileHandle.SetEndOfFile();
}

int TMemoryStream::Read(void* buffer, int count) {
    const std::size_t moved =
        std::min(AtLeastZero(count), AtLeastZero(std::ssize(FMemory) - FPosition));
    if (moved > 0) std::copy_n(FMemory.begin() + FPosition, moved, static_cast<Byte*>(buffer));
    FPosition += static_cast<StreamOffset>(moved);
    return static_cast<int>(moved);
}

int TMemoryStream::Write(const void* buffer, int count) {
    if (count <= 0 || count > std::numeric_limits<StreamOffset>::max() - FPosition) return 0;
    if (!Resize(std::max<std::int64_t>(std::ssize(FMemory), FPosition + count))) return 0;
    std::copy_n(static_cast<const Byte*>(buffer), count, FOwned.begin() + FPosition);
    FPosition += count;
    return count;
}

StreamOffset TMemoryStream::Seek(StreamOffset offset, TSeekOrigin origin) {
    const std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                              : origin == TSeekOrigin::soCurrent ? FPosition
                                                                 : std::ssize(FMemory);
    std::int64_t to = 0;
    if (__builtin_add_overflow(base, offset, &to) || !IsPosition(to)) return -1;
    return FPosition = static_cast<StreamOffset>(to);
}

bool TMemoryStream::SetSize(StreamOffset size) {
    if (size < 0 || !Resize(size)) return false;
    FPosition = size;
    return true;
}

void TMemoryStream::SetPointer(ByteView block) {
    FOwned = Bytes();
    FMemory = block;
    FPosition = 0;
}

bool TMemoryStream::Resize(std::int64_t size) try {
    if (FMemory.data() != FOwned.data()) FOwned.assign(FMemory.begin(), FMemory.end());
    FOwned.resize(AtLeastZero(size));
    FMemory = FOwned;
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

}  // namespace marvix
