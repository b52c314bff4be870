#pragma once

#include <marvix/platform/classes/Streams.h>

#include <climits>
#include <memory>

namespace marvix {

// A file mode is fmCreate, or one access mode combined with one sharing mode.
inline constexpr WORD fmCreate = 0xFFFF;  ///< read and write an emptied file, without sharing
inline constexpr WORD fmOpenRead = 0x00;
inline constexpr WORD fmOpenWrite = 0x01;
inline constexpr WORD fmOpenReadWrite = 0x02;
inline constexpr WORD fmShareCompat = 0x00;
inline constexpr WORD fmShareExclusive = 0x10;
inline constexpr WORD fmShareDenyWrite = 0x20;
inline constexpr WORD fmShareDenyRead = 0x30;
inline constexpr WORD fmShareDenyNone = 0x40;

/// The stream through which the components reach files.
class TQXFileStream : public THandleStream {
public:
    /// `errorCode` is 0 when the file is open. Otherwise the stream has no file and deletes none.
    TQXFileStream(const WideString& fileName, WORD mode, int& errorCode);
    ~TQXFileStream() override;

    /// Creates `stem` + N + `extension` for the lowest N that is free. Only its owner can open it,
    /// and it has DeleteOnDestroy set. Others may read it while it is open. Null on failure,
    /// which is errors::Failed when the first `numbers` names are all taken.
    [[nodiscard]] static std::unique_ptr<TQXFileStream> CreateTemporary(const WideString& stem,
                                                                        const WideString& extension,
                                                                        int& errorCode,
                                                                        int numbers = INT_MAX);

    /// The package error code for a write that fell short: errors::DiskFull or errors::FileWrite.
    [[nodiscard]] int WriteError() const;

    /// Empty when the opening failed.
    ReadOnly<WideString> FileName = Getter<&TQXFileStream::FFileName>(this);

    bool DeleteIfEmpty = false;
    bool DeleteOnDestroy = false;

private:
    TQXFileStream() = default;
    SystemError Open(const WideString& fileName, FileAccess access, FileAccess share,
                     FileCreation creation);

    WideString FFileName;
    bool WideApi = true;
};

}  // namespace marvix
