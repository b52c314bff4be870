#include <marvix/platform/base/System.h>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace marvix {

SystemError SystemErrorFromErrno(int number) {
    switch (number) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case EBADF: return ERROR_INVALID_HANDLE;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EROFS: return ERROR_WRITE_PROTECT;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM: return ERROR_NOT_READY;
        case EIO: return ERROR_READ_FAULT;
        case EBUSY:
        case ETXTBSY: return ERROR_SHARING_VIOLATION;
        case ESTALE:
        case ETIMEDOUT:
        case EHOSTDOWN:
        case ENETDOWN: return ERROR_UNEXP_NET_ERR;
        case EEXIST: return ERROR_FILE_EXISTS;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return ERROR_DISK_FULL;
        case ENOSYS: return ERROR_CALL_NOT_IMPLEMENTED;
        case EILSEQ: return ERROR_INVALID_NAME;
        case ELOOP: return ERROR_BAD_PATHNAME;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        default: return ERROR_GEN_FAILURE;
    }
}

SystemError GetUserNameW(WideString& name) {
    passwd entry{};
    passwd* found = nullptr;
    char texts[4096];
    const int error = getpwuid_r(geteuid(), &entry, texts, sizeof texts, &found);
    if (!found) return SystemErrorFromErrno(error);
    name = found->pw_name;
    return ERROR_SUCCESS;
}

AnsiString GetEnvironmentVariable(const AnsiString& name) {
    const char* const value = std::getenv(name.c_str());
    return value ? value : "";
}

}  // namespace marvix
