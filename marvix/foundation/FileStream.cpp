#include <marvix/foundation/Errors.h>
#include <marvix/foundation/FileStream.h>
#include <marvix/platform/files/FileNames.h>

namespace marvix {
namespace {

using enum FileAccess;

constexpr FileAccess AccessOfMode[] = {Read, Write, ReadWrite};
constexpr FileAccess SharingOfMode[] = {None, None, Read, Write, ReadWrite};

int PackageCode(SystemError error) {
    if (error != ERROR_SUCCESS) gfWindowsErrorTreat(error);
    return error;
}

}  // namespace

TQXFileStream::TQXFileStream(const WideString& fileName, WORD mode, int& errorCode) {
    const std::size_t access = mode & 3;
    const std::size_t sharing = (mode & 0xF0) >> 4;
    if (mode == fmCreate) {
        errorCode = PackageCode(Open(fileName, ReadWrite, None, FileCreation::CreateAlways));
    } else if (access < std::size(AccessOfMode) && sharing < std::size(SharingOfMode)) {
        errorCode = PackageCode(Open(fileName, AccessOfMode[access], SharingOfMode[sharing],
                                     FileCreation::OpenExisting));
    } else {
        errorCode = errors::InvalidArgument;
    }
}

TQXFileStream::~TQXFileStream() {
    if (!FileHandle.IsOpen()) return;
    // The file's own size: a 32-bit stream cannot tell a very large file from a failure.
    if (DeleteIfEmpty && FileHandle.Seek(0, TSeekOrigin::soEnd) <= 0) DeleteOnDestroy = true;
    FileHandle.Close();
    if (DeleteOnDestroy) DeleteFile(NameForCall(FFileName, WideApi));
}

std::unique_ptr<TQXFileStream> TQXFileStream::CreateTemporary(const WideString& stem,
                                                              const WideString& extension,
                                                              int& errorCode, int numbers) {
    std::unique_ptr<TQXFileStream> stream(new TQXFileStream);
    SystemError error = ERROR_FILE_EXISTS;
    for (int number = 0; error == ERROR_FILE_EXISTS && number < numbers; ++number) {
        error = stream->Open(stem + std::to_string(number) + extension, ReadWrite, FileAccess::Read,
                             FileCreation::CreatePrivate);
    }
    errorCode = PackageCode(error);
    if (errorCode != 0) return nullptr;
    stream->DeleteOnDestroy = true;
    return stream;
}

int TQXFileStream::WriteError() const {
    return LastError() == ERROR_DISK_FULL ? errors::DiskFull : errors::FileWrite;
}

SystemError TQXFileStream::Open(const WideString& fileName, FileAccess access, FileAccess share,
                                FileCreation creation) {
    SystemError error = FileHandle.Open(fileName, access, share, creation);
    if (error == ERROR_CALL_NOT_IMPLEMENTED) {
        WideApi = false;
        error = FileHandle.Open(NameForCall(fileName, WideApi), access, share, creation);
    }
    if (error == ERROR_SUCCESS) FFileName = fileName;
    return error;
}

}  // namespace marvix
