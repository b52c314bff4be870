#pragma once

#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/base/System.h>
#include <marvix/platform/base/UniqueDescriptor.h>

#include <cstdint>
#include <ctime>

namespace marvix {

/// What an opener does with a file, or lets others do.
enum class FileAccess { None = 0, Read = 1, Write = 2, ReadWrite = 3 };

enum class FileCreation {
    OpenExisting,
    CreateAlways,   ///< an existing file is emptied, once its other users are known to allow it
    CreatePrivate,  ///< for its owner only; ERROR_FILE_EXISTS when anything, even a link, is there
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

/// An open file. Its sharing mode binds every other File, in this process or another.
class File {
public:
    /// ERROR_SHARING_VIOLATION when a user of the file does not share `access`, or does something
    /// that `share` leaves out.
    [[nodiscard]] SystemError Open(const WideString& name, FileAccess access, FileAccess share,
                                   FileCreation creation);
    void Close() { FDescriptor = {}; }
    [[nodiscard]] bool IsOpen() const { return static_cast<bool>(FDescriptor); }

    /// Both move fewer bytes than asked only at the end of the file or on an error.
    std::size_t Read(std::span<Byte> bytes);
    std::size_t Write(ByteView bytes);

    /// The new position, or -1.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);

    /// Cuts or extends the file at the current position.
    [[nodiscard]] bool SetEndOfFile();

    /// Sets the times of the last access and the last write.
    [[nodiscard]] bool SetFileTime(std::time_t time);

    /// Why the latest of the calls above that failed did so; 0 while none has.
    [[nodiscard]] SystemError LastError() const { return FLastError; }

private:
    bool Succeeded(std::int64_t result);
    std::size_t Transfer(std::size_t count, auto call);

    UniqueDescriptor FDescriptor;
    SystemError FLastError = ERROR_SUCCESS;
};

/// ERROR_SHARING_VIOLATION while a File has it open.
SystemError DeleteFile(const WideString& name);

}  // namespace marvix
