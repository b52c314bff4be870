#include <marvix/foundation/FileStream.h>
#include <marvix/platform/files/FileNames.h>
#include <marvix/waveeditor/FilePatch.h>
#include <marvix/waveeditor/UnitQXWaveEditor.h>
#include <marvix/waveeditor/WaveEdits.h>

#include <algorithm>

namespace marvix {
namespace {

constexpr int AtTheEnd = -1;

// To a load, a negative mark would mean the last sample.
int NotNegative(int mark) {
    return std::max(mark, 0);
}

}  // namespace

int QXWaveEditor::CheckBlock() const {
    if (!FLoaded) return errors::EditorEmpty;
    return NotNegative(FSelStart) == NotNegative(FSelEnd) ? errors::NoBlockSelected : 0;
}

int QXWaveEditor::CheckInsertion(int pos) const {
    if (pos < AtTheEnd) return errors::InvalidArgument;
    return FLoaded ? 0 : errors::EditorEmpty;
}

// Without room for a view, the file would be changed and then fail to load.
int QXWaveEditor::OpenToChange(OpenWave& wave) {
    if (ViewWidth() <= 0 || ViewHeight() <= 0) return errors::Failed;
    return cfOpenFile(FWaveFileName, MMIO_READWRITE, false, wave);
}

int QXWaveEditor::Reload(OpenWave& wave, int position, int positionMin, int positionMax,
                         int selStart, int selEnd) {
    wave.FMMIOHandle.reset();
    return cfWaveLoad(FWaveFileName, FWaveZoom, position, positionMin, positionMax, selStart,
                      selEnd, HorzScrollBar.Position);
}

// Copying

int QXWaveEditor::cfWriteStream(OpenWave& wave, TStream& stream, bool withFact) {
    const Block block = wave.FramesBetween(FSelStart, FSelEnd);
    if (!wave.FMMIOHandle->SeekTo(wave.OffsetOf(block.first))) return errors::FileReadWrite;
    TWaveHeader header{.Format = wave.header.Format};
    if (!gfWriteWaveHeader(stream, header, block.size, withFact)) return errors::OutOfMemory;
    return CopyBytes(*wave.FMMIOHandle, stream, block.size, FCopyBuffer, errors::OutOfMemory);
}

int QXWaveEditor::CopyToFile(const WideString& fileName) {
    if (const int error = CheckBlock()) return error;
    // Creating the target empties it, and not every file system has the locks to prevent that.
    if (IsSameFile(fileName, FWaveFileName)) return errors::FileInUse;
    OpenWave wave;
    if (const int error = cfOpenFile(FWaveFileName, MMIO_READ, false, wave)) return error;
    int error = 0;
    TQXFileStream target(fileName, fmCreate, error);
    return error != 0 ? error : cfWriteStream(wave, target, false);
}

int QXWaveEditor::EditCopy() {
    if (const int error = CheckBlock()) return error;
    HGLOBAL image;
    try {
        OpenWave wave;
        TMemoryStream stream;
        if (const int error = cfOpenFile(FWaveFileName, MMIO_READ, false, wave)) return error;
        if (const int error = cfWriteStream(wave, stream, true)) return error;
        image = std::make_shared<Bytes>(stream.Memory().begin(), stream.Memory().end());
    } catch (const std::bad_alloc&) {
        return errors::OutOfMemory;
    }
    Clipboard().SetAsHandle(CF_WAVE, std::move(image));
    return 0;
}

// Deleting

int QXWaveEditor::EditCut() {
    const auto life = WatchLifetime();
    const auto block = [&] { return std::tuple(FWaveFileName, FSelStart, FSelEnd); };
    const auto copied = block();
    if (const int error = EditCopy()) return error;
    // OnEditChange has been raised. Only what is on the clipboard may go.
    if (life.expired() || (CheckBlock() == 0 && block() != copied)) return errors::Failed;
    return EditDelete();
}

int QXWaveEditor::EditDelete() {
    if (const int error = CheckBlock()) return error;
    OpenWave wave;
    if (const int error = OpenToChange(wave)) return error;
    const Block block = wave.FramesBetween(FSelStart, FSelEnd);
    if (const int error = SpliceWave(wave, block, {}, FCopyBuffer)) return error;

    const auto moved = [&](int mark) {
        return mark >= block.End() ? mark - block.size : std::clamp(mark, 0, block.first);
    };
    return Reload(wave, moved(FPosition), moved(FPositionMin), moved(FPositionMax), 0, 0);
}

// Inserting

int QXWaveEditor::EditPasteAt(int pos) {
    if (const int error = CheckInsertion(pos)) return error;
    if (!CanPaste()) return errors::BadWaveFile;
    // While another program is asked for its wave, OnEditChange may be raised.
    const auto life = WatchLifetime();
    const auto image = HandleAs<HGLOBAL>(Clipboard().GetAsHandle(CF_WAVE));
    if (!image || life.expired()) return errors::Failed;
    return FLoaded ? cfInsertStream(*mmioOpen(*image), pos) : errors::EditorEmpty;
}

int QXWaveEditor::InsertFromFile(const WideString& fileName, int pos) {
    int error = CheckInsertion(pos);
    if (error != 0) return error;
    TQXFileStream stream(fileName, fmOpenRead | fmShareDenyNone, error);
    return error != 0 ? error : cfInsertStream(stream, pos);
}

int QXWaveEditor::cfInsertStream(TStream& stream, int pos) {
    OpenWave wave;
    WaveSource source;
    if (const int error = OpenToChange(wave)) return error;
    if (const int error = OpenSource(stream, wave, errors::Failed, source)) return error;

    const int lastSample = LastSampleOffset(wave.Size(), SampleSize());
    const bool appends = pos == AtTheEnd || pos >= lastSample;
    pos = wave.FrameOf(appends ? wave.Size() : pos);
    if (const int error = SpliceWave(wave, {pos, 0}, source, FCopyBuffer)) return error;

    const auto shifted = [&](int mark) { return std::clamp(mark, 0, wave.Size()) + source.size; };
    const auto moved = [&](int mark) { return mark > pos ? shifted(mark) : NotNegative(mark); };
    const bool limitFollows = appends && FPositionMax == lastSample;
    return Reload(wave, moved(FPosition), moved(FPositionMin),
                  limitFollows ? AtTheEnd : shifted(FPositionMax), pos,
                  pos + LastSampleOffset(source.size, SampleSize()));
}

// Mixing

int QXWaveEditor::MixWithFile(const WideString& fileName, int percent, bool loop) {
    if (FLoaded && (percent < 0 || percent > 100)) return errors::InvalidArgument;
    int error = CheckBlock();
    if (error != 0) return error;
    TQXFileStream stream(fileName, fmOpenRead | fmShareDenyNone, error);
    return error != 0 ? error : cfMixWithStream(stream, percent, loop);
}

int QXWaveEditor::cfMixWithStream(TStream& stream, int percent, bool loop) {
    OpenWave wave;
    WaveSource source;
    if (const int error = OpenToChange(wave)) return error;
    if (const int error = OpenSource(stream, wave, errors::BadWaveFile, source)) return error;
    const Block block = wave.FramesBetween(FSelStart, FSelEnd);
    if (const int error = MixWave(wave, block, source, percent, loop, FCopyBuffer)) {
        return error == errors::FileReadWrite ? errors::Failed : error;
    }
    return Reload(wave, NotNegative(FPosition), NotNegative(FPositionMin),
                  NotNegative(FPositionMax), NotNegative(FSelStart), NotNegative(FSelEnd));
}

}  // namespace marvix
