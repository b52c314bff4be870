#include <marvix/platform/files/Sharing.h>

#include <fcntl.h>

#include <cerrno>
#include <limits>

namespace marvix {
namespace {

enum class Marker { Reads, Writes, ForbidsReading, ForbidsWriting };

// A descriptor that may read shares a marker with a read lock on its own byte. One that may only
// write can take nothing but a write lock, which would keep out everyone else who announces the
// same; so it takes a byte of its own in the marker's block instead, the first that is free.
constexpr off_t Users = 1024;
constexpr off_t FirstMarker = std::numeric_limits<off_t>::max() - 16;
constexpr off_t FirstBlock = FirstMarker - 4 * Users;

struct flock LockOn(off_t start, off_t length, short type) {
    return {.l_type = type, .l_whence = SEEK_SET, .l_start = start, .l_len = length};
}

struct flock ByteOf(Marker marker, short type) {
    return LockOn(FirstMarker + static_cast<off_t>(marker), 1, type);
}

struct flock BlockOf(Marker marker, short type) {
    return LockOn(FirstBlock + static_cast<off_t>(marker) * Users, Users, type);
}

// On a file system without locks both succeed: sharing is not enforced there, but files open.
bool Locked(int descriptor, struct flock lock) {
    return fcntl(descriptor, F_OFD_SETLK, &lock) == 0 || (errno != EAGAIN && errno != EACCES);
}

bool Announce(int descriptor, Marker marker) {
    if ((fcntl(descriptor, F_GETFL) & O_ACCMODE) != O_WRONLY) {
        return Locked(descriptor, ByteOf(marker, F_RDLCK));
    }
    const struct flock block = BlockOf(marker, F_WRLCK);
    for (off_t user = block.l_start; user < block.l_start + block.l_len; ++user) {
        if (Locked(descriptor, LockOn(user, 1, F_WRLCK))) return true;
    }
    return false;  // more users than the block has room for
}

bool NobodyIn(int descriptor, struct flock lock) {
    if (fcntl(descriptor, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return true;
    return lock.l_type == F_RDLCK && lock.l_start == 0;  // a reader's lock on the whole file
}

bool NobodyElse(int descriptor, Marker marker) {
    return NobodyIn(descriptor, ByteOf(marker, F_WRLCK)) &&
           NobodyIn(descriptor, BlockOf(marker, F_WRLCK));
}

bool Includes(FileAccess set, FileAccess part) {
    return (static_cast<int>(set) & static_cast<int>(part)) != 0;
}

}  // namespace

bool ClaimShare(int descriptor, FileAccess access, FileAccess share) {
    const struct {
        bool applies;
        Marker mine, conflicting;
    } rules[] = {
        {Includes(access, FileAccess::Read), Marker::Reads, Marker::ForbidsReading},
        {Includes(access, FileAccess::Write), Marker::Writes, Marker::ForbidsWriting},
        {!Includes(share, FileAccess::Read), Marker::ForbidsReading, Marker::Reads},
        {!Includes(share, FileAccess::Write), Marker::ForbidsWriting, Marker::Writes},
    };
    // Announce first and look second: of two who race, at least one sees the other.
    for (const auto& [applies, mine, conflicting] : rules) {
        if (applies && !(Announce(descriptor, mine) && NobodyElse(descriptor, conflicting))) {
            return false;
        }
    }
    return true;
}

bool HasOtherUsers(int descriptor) {
    return !NobodyElse(descriptor, Marker::Reads) || !NobodyElse(descriptor, Marker::Writes);
}

}  // namespace marvix
