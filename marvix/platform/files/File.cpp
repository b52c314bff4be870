/*
 * Opens, reads, writes, resizes and deletes files of the host. Open turns the name into a host
 * path, gets a descriptor, claims the share and only then empties the file and keeps the
 * descriptor. Read and Write both run through Transfer, which copes with partial results. Calls on
 * an open file leave their error in FLastError by way of Succeeded, while Open and DeleteFile
 * return theirs.
 */
#include <marvix/platform/files/File.h>
#include <marvix/platform/files/FileNames.h>
#include <marvix/platform/files/Sharing.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace marvix {
namespace {

UniqueDescriptor OpenOnHost(const std::string& path, FileAccess access, FileCreation creation) {
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // a pipe without a writer must not hang us
    if (creation != FileCreation::OpenExisting) flags |= O_CREAT;
    if (creation == FileCreation::CreatePrivate) flags |= O_EXCL;
    const mode_t mode = creation == FileCreation::CreatePrivate ? 0600 : 0666;

    // A writer reads too where it may, since shared locks need that.
    int descriptor =
        open(path.c_str(), flags | (access == FileAccess::Read ? O_RDONLY : O_RDWR), mode);
    // A file that may be written but not read refuses O_RDWR, so a plain writer tries again
    // without reading.
    if (descriptor < 0 && errno == EACCES && access == FileAccess::Write) {
        descriptor = open(path.c_str(), flags | O_WRONLY, mode);
    }
    // Clears O_NONBLOCK again, so that later reads and writes wait for their data. O_CLOEXEC is a
    // descriptor flag and stays.
    if (descriptor >= 0) fcntl(descriptor, F_SETFL, 0);
    return UniqueDescriptor(descriptor);
}

}  // namespace

SystemError File::Open(const WideString& name, FileAccess access, FileAccess share,
                       FileCreation creation) {
    *this = {};
    const auto path = HostPath(name);
    if (!path) return ERROR_INVALID_NAME;

    UniqueDescriptor descriptor = OpenOnHost(*path, access, creation);
    struct stat status {};
    if (!descriptor || fstat(descriptor.Get(), &status) != 0) return SystemErrorFromErrno(errno);
    if (S_ISDIR(status.st_mode)) return ERROR_ACCESS_DENIED;
    // Pipes and devices skip both steps: they have no length to cut and claim no share.
    if (S_ISREG(status.st_mode)) {
        if (!ClaimShare(descriptor.Get(), access, share)) return ERROR_SHARING_VIOLATION;
        // Emptied here and not by O_TRUNC at opening, which would destroy the content before a
        // sharing violation is noticed.
        if (creation == FileCreation::CreateAlways && ftruncate(descriptor.Get(), 0) != 0) {
            return SystemErrorFromErrno(errno);
        }
    }
    FDescriptor = std::move(descriptor);
    return ERROR_SUCCESS;
}

// Must directly follow the system call, while errno is still its own. Success does not clear an
// earlier FLastError.
bool File::Succeeded(std::int64_t result) {
    if (result < 0) FLastError = SystemErrorFromErrno(errno);
    return result >= 0;
}

// Repeats the call for what is left: if 6 of 10 bytes are moved, the next call gets offset 6 and
// count 4. An interrupted call is repeated; an error or a result of 0, such as the end of the
// file, stops the loop, and the bytes moved so far are returned.
std::size_t File::Transfer(std::size_t count, auto call) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t moved = call(done, count - done);
        if (moved < 0 && errno == EINTR) continue;
        if (!Succeeded(moved) || moved == 0) break;
        done += static_cast<std::size_t>(moved);
    }
    return done;
}

std::size_t File::Read(std::span<Byte> bytes) {
    return Transfer(bytes.size(), [&](std::size_t offset, std::size_t count) {
        return read(FDescriptor.Get(), &bytes[offset], count);
    });
}

std::size_t File::Write(ByteView bytes) {
    return Transfer(bytes.size(), [&](std::size_t offset, std::size_t count) {
        return write(FDescriptor.Get(), &bytes[offset], count);
    });
}

std::int64_t File::Seek(std::int64_t offset, TSeekOrigin origin) {
    // Indexed by TSeekOrigin, whose values must keep this order.
    constexpr int Whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const off_t position = lseek(FDescriptor.Get(), offset, Whence[static_cast<int>(origin)]);
    return Succeeded(position) ? position : -1;
}

bool File::SetEndOfFile() {
    const std::int64_t position = Seek(0, TSeekOrigin::soCurrent);
    // The position becomes the length; beyond the old end, the file grows with zeros.
    return position >= 0 && Succeeded(ftruncate(FDescriptor.Get(), position));
}

bool File::SetFileTime(std::time_t time) {
    // The access time and the modification time, in this order.
    const timespec times[] = {{time, 0}, {time, 0}};
    return Succeeded(futimens(FDescriptor.Get(), times));
}

SystemError DeleteFile(const WideString& name) {
    const auto path = HostPath(name);
    if (!path) return ERROR_INVALID_NAME;
    struct stat status {};
    // Looks at a link itself and not at its target, so deleting a link removes only the link.
    if (lstat(path->c_str(), &status) != 0) return SystemErrorFromErrno(errno);
    if (S_ISREG(status.st_mode)) {
        // Its users are seen through any descriptor, even one that may only write.
        UniqueDescriptor file = OpenOnHost(*path, FileAccess::Read, FileCreation::OpenExisting);
        if (!file) file = OpenOnHost(*path, FileAccess::Write, FileCreation::OpenExisting);
        if (file && HasOtherUsers(file.Get())) return ERROR_SHARING_VIOLATION;
    } else if (!S_ISLNK(status.st_mode)) {
        return ERROR_ACCESS_DENIED;  // output sent to a device must not cost the device its name
    }
    return unlink(path->c_str()) == 0 ? ERROR_SUCCESS : SystemErrorFromErrno(errno);
}

}  // namespace marvix
