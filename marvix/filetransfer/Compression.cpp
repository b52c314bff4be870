#include <marvix/filetransfer/Container.h>
#include <marvix/filetransfer/UnitQXFile.h>
#include <marvix/filetransfer/lh5/Codec.h>
#include <marvix/foundation/FileStream.h>
#include <marvix/platform/files/FileNames.h>

#include <algorithm>
#include <utility>

namespace marvix {
namespace {

using enum TFileCompOperation;

constexpr int ScramblingStep = 10240;
constexpr int TemporaryNames = 8;

/// The share of the progress that a pass over the data has.
struct Phase {
    int from;
    int to;
};
constexpr Phase WholeJob{0, 100};
constexpr Phase EncodingBeforeScrambling{0, 80};
constexpr Phase Scrambling{80, 100};
constexpr Phase Unscrambling{0, 50};
constexpr Phase DecodingAfterUnscrambling{50, 100};

WideString FolderOr(const WideString& folder, const WideString& neighbour) {
    return folder.empty() ? QXFile::UNICODEFileExtractPath(neighbour)
                          : WithTrailingSeparator(folder);
}

}  // namespace

/// One operation on a container. It keeps the component busy, and outlives it if a handler so
/// wills.
class CompressionJob {
public:
    CompressionJob(QXFile& owner, TFileCompOperation operation)
        : FOwner(owner), FOperation(operation), FScrambler(owner.Compress.Password) {
        FOwner.FCompBusy = true;
    }

    CompressionJob(const CompressionJob&) = delete;
    CompressionJob& operator=(const CompressionJob&) = delete;

    ~CompressionJob() {
        if (!FLife.expired()) FOwner.FCompBusy = false;
    }

    // Only the two that FileCompStop can end begin with a clean slate; FileCompGetInfo leaves the
    // flag alone.
    int Compress(const WideString& sourceFile, int userValue, const WideString& destFile) {
        FOwner.FCompStop = false;
        int code = 0;
        TQXFileStream source(sourceFile, fmOpenRead, code);
        if (code != 0) return code;
        const WideString name = QXFile::UNICODEFileExtractName(sourceFile);
        if (name.empty() || source.Size < 0 || !std::in_range<int>(source.Size.Get())) {
            return errors::InvalidArgument;
        }
        const std::optional<Bytes> header = container::WriteHeader(name, userValue);
        if (!header) return errors::BadFileName;

        // Creating it empties it, and not every file system has the locks to protect the source.
        if (IsSameFile(destFile, sourceFile)) return errors::FileInUse;
        TQXFileStream dest(destFile, fmCreate, code);
        if (code != 0) return code;
        if (!dest.WriteAll(*header)) return dest.WriteError();
        Report(0);
        code = cfCompress(source, dest);
        if (code == 0 && FScrambler.HasPassword()) code = ScrambleInPlace(dest);
        return Finished(code);
    }

    int Expand(const WideString& sourceFile, const WideString& destFolder, WideString destFile) {
        FOwner.FCompStop = false;
        int code = 0;
        TQXFileStream source(sourceFile, fmOpenRead, code);
        if (code != 0) return code;
        container::Header header;
        code = ReadHeader(source, header);
        if (code != 0) return code;
        if (header.originalSize < 0) return errors::UnknownContainer;

        if (destFile.empty()) {
            destFile = QXFile::UNICODEFileExtractName(header.name);
            if (destFile.empty() || destFile == "." || destFile == "..") {
                return errors::UnknownContainer;
            }
        }
        if (IsSameFile(destFolder + destFile, sourceFile)) return errors::FileInUse;
        TQXFileStream dest(destFolder + destFile, fmCreate, code);
        if (code != 0) return code;
        Report(0);
        source.Position = header.streamOffset;
        return Finished(FScrambler.HasPassword() ? ExpandScrambled(source, dest)
                                                 : cfExpand(source, dest, WholeJob));
    }

    int ReadHeader(TStream& source, container::Header& header) const {
        Bytes start(container::MaxHeaderSize);
        start.resize(source.Read(start.data(), container::MaxHeaderSize));
        FScrambler.Apply(start, 0);
        const int code = container::ReadHeader(start, header);
        return code == errors::ContainerCorrupted && FScrambler.HasPassword()
                   ? errors::UnknownContainer
                   : code;
    }

private:
    int cfCompress(TStream& source, TQXFileStream& dest) {
        const Phase phase = FScrambler.HasPassword() ? EncodingBeforeScrambling : WholeJob;
        const int code = lh5::Compress(source, dest, CodecCheckpoint(phase));
        return code == errors::FileWrite ? dest.WriteError() : code;
    }

    int cfExpand(TStream& source, TQXFileStream& dest, Phase phase) {
        const int code = lh5::Expand(source, dest, CodecCheckpoint(phase));
        return code == errors::FileWrite ? dest.WriteError() : code;
    }

    int ScrambleInPlace(TStream& file) {
        const int code = CopyScrambled(file, 0, file, Scrambling);
        return code == 0 || code == errors::CompressionAborted ? code : errors::Failed;
    }

    int ExpandScrambled(TStream& source, TQXFileStream& dest) {
        int code = 0;
        const auto clear = TQXFileStream::CreateTemporary(
            QXFile::UNICODEFileChangeExt(dest.FileName, "TMP"), "", code, TemporaryNames);
        if (code == 0) code = CopyScrambled(source, source.Position, *clear, Unscrambling);
        if (code != 0) return code;
        clear->Position = 0;
        return cfExpand(*clear, dest, DecodingAfterUnscrambling);
    }

    // From `start` on, to the beginning of `to`, which may be the same stream.
    int CopyScrambled(TStream& from, StreamOffset start, TStream& to, Phase phase) {
        const StreamOffset size = from.Size;
        Bytes chunk;
        for (StreamOffset offset = start; offset < size;) {
            chunk.resize(std::min<StreamOffset>(ScramblingStep, size - offset));
            from.Position = offset;
            if (!from.ReadExactly(chunk)) return errors::OutOfMemory;
            FScrambler.Apply(chunk, offset);
            to.Position = offset - start;
            if (!to.WriteAll(chunk)) return errors::FileWrite;
            offset += static_cast<StreamOffset>(chunk.size());
            if (offset < size && !Checkpoint(phase, offset, size))
                return errors::CompressionAborted;
        }
        return 0;
    }

    lh5::Checkpoint CodecCheckpoint(Phase phase) {
        return [this, phase](std::int64_t done, std::int64_t total) {
            return Checkpoint(phase, (done + 1) * 100 / total, 100);
        };
    }

    // False when the job is to stop.
    bool Checkpoint(Phase phase, std::int64_t done, std::int64_t total) {
        Application.ProcessMessages();
        if (FLife.expired() || FOwner.FCompStop) return false;
        const auto percent = static_cast<int>(phase.from + done * (phase.to - phase.from) / total);
        if (percent < phase.to && percent != FCompLastPercent) Report(percent);
        return true;
    }

    int Finished(int code) {
        if (code == 0) Report(100);
        return code;
    }

    void Report(int percent) {
        FCompLastPercent = percent;
        if (FLife.expired() || FOwner.IsDestroying()) return;
        Raise(FOwner.OnFileCompProgress, &FOwner, FOperation, percent);
    }

    QXFile& FOwner;
    const std::weak_ptr<const void> FLife = FOwner.WatchLifetime();
    const TFileCompOperation FOperation;
    const container::Scrambler FScrambler;
    int FCompLastPercent = 0;
};

int QXFile::FileCompCompress(const WideString& sourceFile, int userValue,
                             const WideString& destFolder, const WideString& destFile) {
    if (sourceFile.empty()) return errors::InvalidArgument;
    if (FCompBusy) return errors::CompressionInProgress;
    const WideString usualName =
        FolderOr(destFolder, sourceFile) +
        UNICODEFileChangeExt(UNICODEFileExtractName(sourceFile), Compress.FileExt);
    return CompressionJob(*this, coCompressing)
        .Compress(sourceFile, userValue, destFile.empty() ? usualName : destFile);
}

int QXFile::FileCompExpand(const WideString& sourceFile, const WideString& destFolder,
                           const WideString& destFile) {
    if (FCompBusy) return errors::CompressionInProgress;
    return CompressionJob(*this, coExpanding)
        .Expand(sourceFile, FolderOr(destFolder, sourceFile), destFile);
}

int QXFile::FileCompGetInfo(const WideString& sourceFile, WideString& originalName, int& userValue,
                            int& originalSize) {
    if (FCompBusy) return errors::CompressionInProgress;
    int code = 0;
    TQXFileStream source(sourceFile, fmOpenRead, code);
    container::Header header;
    if (code == 0) code = CompressionJob(*this, coExpanding).ReadHeader(source, header);
    if (code != 0) return code == errors::ContainerCorrupted ? errors::UnknownContainer : code;
    if (header.originalSize < 0) return errors::WrongPassword;

    originalName = header.name;
    userValue = header.userValue;
    originalSize = header.originalSize;
    return 0;
}

}  // namespace marvix
