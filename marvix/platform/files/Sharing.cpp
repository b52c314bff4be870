#include <marvix/platform/files/Sharing.h>

#include <fcntl.h>

#include <cerrno>
#include <limits>

namespace marvix {
namespace {

enum class Marker { Reads, Writes, ForbidsReading, ForbidsWriting };

struct flock LockOn(Marker marker, short type) {
    constexpr off_t FirstMarker = std::numeric_limits<off_t>::max() - 16;
    return {.l_type = type,
            .l_whence = SEEK_SET,
            .l_start = FirstMarker + static_cast<off_t>(marker),
            .l_len = 1};
}

// On a file system without locks both succeed: sharing is not enforced there, but files open.
bool Announce(int descriptor, Marker marker) {
    const bool readable = (fcntl(descriptor, F_GETFL) & O_ACCMODE) != O_WRONLY;
    struct flock lock = LockOn(marker, readable ? F_RDLCK : F_WRLCK);
    return fcntl(descriptor, F_OFD_SETLK, &lock) == 0 || (errno != EAGAIN && errno != EACCES);
}

bool NobodyElse(int descriptor, Marker marker) {
    struct flock lock = LockOn(marker, F_WRLCK);
    if (fcntl(descriptor, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return true;
    return lock.l_type == F_RDLCK && lock.l_start == 0;  // a reader's lock on the whole file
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
