#include <marvix/foundation/Rounding.h>
#include <marvix/foundation/UnitQXCommon.h>
#include <marvix/platform/classes/Palette.h>
#include <marvix/voice/Player.h>
#include <marvix/voice/Recorder.h>

#include <algorithm>
#include <utility>

namespace marvix {

using namespace voice;
using enum TMultiFileType;

class voice::TQXMemoryStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
};

namespace {

int GetInfo(const TWaveItem& item, int& dataSize, int& samplesPerSec, int& bitsPerSample,
            int& channels) {
    dataSize = samplesPerSec = bitsPerSample = channels = 0;
    TWaveSource source;
    if (const int error = source.Open(item)) return error;
    dataSize = source.DataSize();
    samplesPerSec = source.Format().rate;
    bitsPerSample = source.Format().bits;
    channels = source.Format().channels;
    return 0;
}

void AddUnlessEmpty(TWaveItems& list, TWaveItem item) {
    if (!item.Memory.empty()) list.push_back(std::move(item));
}

}  // namespace

void UnitQXVoice::Register() {
    RegisterComponents(PalettePage, {TComponentClass::Of<QXVoice>()});
}

QXVoice::QXVoice(TComponent* owner)
    : TCMP_ComponentVCL(owner),
      TimerPlay(HiddenWindow, PlayTimer),
      TimerRec(HiddenWindow, RecTimer),
      FPlayer(std::make_unique<TPlayer>(*this, HiddenWindow)),
      FRecorder(std::make_unique<TRecorder>(*this, HiddenWindow)) {
    TimerPlay.Milliseconds = 1000;
    TimerRec.Milliseconds = 1000;
    SilenceDetection.Level = 6500;
    SilenceDetection.Seconds = 3;
}

QXVoice::~QXVoice() {
    BeforeDestruction();
    PlayStop();
    RecStop();
    ListenStop();
}

void QXVoice::cfWndProc(TMessage& message) {
    TCMP_ComponentVCL::cfWndProc(message);
    const auto life = WatchLifetime();
    try {
        if (!Dispatch(message)) {
            message.Result =
                DefWindowProcA(HiddenWindow, message.Msg, message.WParam, message.LParam);
        }
    } catch (...) {
        Application.HandleException(life.expired() ? nullptr : this);
    }
}

bool QXVoice::Dispatch(const TMessage& message) {
    switch (message.Msg) {
        case MM_WOM_DONE: FPlayer->MMWomDone(message); break;
        case MM_WOM_CLOSE: FPlayer->MMWomClose(message); break;
        case MM_WIM_DATA: FRecorder->MMWimData(message); break;
        case MM_WIM_CLOSE: break;  // the buffers that came before it have told the reason
        case WM_TIMER:
            switch (message.WParam) {
                case PlayTimer: FPlayer->Tick(); break;
                case RecTimer: FRecorder->Tick(); break;
                case LevelTimer: FRecorder->LevelTick(); break;
                case StopWaitTimer: FPlayer->StopWaitExpired(); break;
                default: break;
            }
            break;
        default: return false;
    }
    return true;
}

// Properties

int QXVoice::cfGetPlayNumberOfDevs() const {
    return waveGetNumDevs(WaveDirection::Output);
}

int QXVoice::cfGetRecNumberOfDevs() const {
    return waveGetNumDevs(WaveDirection::Input);
}

TPlayingState QXVoice::cfGetPlayingState() const {
    return FPlayer->State();
}

TRecordingState QXVoice::cfGetRecordingState() const {
    return FRecorder->State();
}

TListeningAudioState QXVoice::cfGetListeningState() const {
    using enum TListeningAudioState;
    return FRecorder->IsListening() ? lasListening : lasIdle;
}

SampleFormat QXVoice::PlayFormat() const {
    return FPlayer->FPlayFormat;
}

void QXVoice::cfSetPlayBufferSize(float seconds) {
    if (seconds > 0.1F && seconds < 15) FPlayBufferSize = seconds;
}

void QXVoice::cfSetFmtRecSamplesPerSec(int rate) {
    if (rate < 0) return ShowMessage("Invalid value for FmtRecSamplesPerSec property specified.");
    FRecSamplesPerSec = rate;
}

void QXVoice::cfSetFmtRecChannels(int channels) {
    if (channels <= 0) return ShowMessage("Invalid value for FmtRecChannels property specified.");
    FRecChannels = channels;
}

void QXVoice::cfSetFmtRecBitsPerSample(int bits) {
    if (bits != 8 && bits != 16) {
        return ShowMessage("The valid values for the FmtRecBitsPerSample are 8 or 16.");
    }
    FRecBitsPerSample = bits;
}

void QXVoice::cfSetBackgroundVolume(int percent) {
    if (percent >= 0 && percent <= 100) FBackgroundVolume = percent;
}

// Playing. A handler of the stop that comes first may have destroyed the component.

int QXVoice::Play(int deviceID, const WideString& fileName, int from, int to) {
    const TWaveItem item{fileName, cfIsUni()};
    if (!FPlayer->Stop()) return errors::Failed;
    return FPlayer->cfPlay(deviceID, mftSingleFile, {item}, from, to);
}

int QXVoice::MemoryPlay(const void* memory, int memorySize, int deviceID, int from, int to) {
    const TWaveItem item = ItemInMemory(memory, memorySize);
    if (!FPlayer->Stop()) return errors::Failed;
    if (item.Memory.empty()) return errors::FileEmpty;
    return FPlayer->cfPlay(deviceID, mftSingleFile, {item}, from, to);
}

int QXVoice::PlayMultipleFiles(int deviceID, const WideString& fileNames, int& totalDataSize) {
    if (fileNames.empty()) return errors::InvalidArgument;
    totalDataSize = 0;
    if (!FPlayer->Stop()) return errors::Failed;
    TWaveItems files;
    if (const int error = ListFiles(fileNames, cfIsUni(), files)) return error;
    if (const int error = CheckItems(files, {}, totalDataSize)) return error;
    return FPlayer->cfPlay(deviceID, mftMultiFiles, std::move(files), 0, -1);
}

int QXVoice::MemoryListPlay(int deviceID, int& totalDataSize) {
    totalDataSize = 0;
    if (!FPlayer->Stop()) return errors::Failed;
    if (FPlayer->FMemoryList.empty()) return errors::FileEmpty;
    if (const int error = CheckItems(FPlayer->FMemoryList, {}, totalDataSize)) return error;
    return FPlayer->cfPlay(deviceID, mftMultiMemBuffers, {}, 0, -1);
}

void QXVoice::MemoryListAdd(const void* memory, int memorySize) {
    AddUnlessEmpty(FPlayer->FMemoryList, ItemInMemory(memory, memorySize));
}

void QXVoice::MemoryListClear() {
    FPlayer->FMemoryList.clear();
}

void QXVoice::MemoryBackListAdd(const void* memory, int memorySize) {
    AddUnlessEmpty(FPlayer->FBackMemoryList, ItemInMemory(memory, memorySize));
}

void QXVoice::MemoryBackListClear() {
    FPlayer->FBackMemoryList.clear();
}

void QXVoice::PlayStop() {
    FPlayer->Stop();
}

int QXVoice::PlayPause() {
    return FPlayer->Pause();
}

int QXVoice::PlayContinue() {
    return FPlayer->Continue();
}

int QXVoice::PlayGetDevName(int deviceID, WideString& name) const {
    return gfPlayGetDevName(deviceID, PlayNumberOfDevs, name, cfIsUni());
}

int QXVoice::PlaySetVolume(int deviceID, int percent) const {
    if (percent < 0 || percent > 100) return errors::InvalidArgument;
    if (const int error = ResolveDevice(WaveDirection::Output, cfIsUni(), deviceID)) return error;
    const auto level = static_cast<DWORD>(Round(percent * 65535 / 100.0));
    return CodeOf(waveOutSetVolume(deviceID, level << 16 | level));
}

// Recording and listening

int QXVoice::Rec(int deviceID, const WideString& fileName) {
    return FRecorder->Rec(deviceID, fileName);
}

void QXVoice::RecStop() {
    FRecorder->RecStop();
}

int QXVoice::RecPause() {
    FRecorder->RecPause();
    return 0;
}

int QXVoice::RecContinue() {
    FRecorder->RecContinue();
    return 0;
}

int QXVoice::RecGetDevName(int deviceID, WideString& name) const {
    return gfRecGetDevName(deviceID, RecNumberOfDevs, name, cfIsUni());
}

int QXVoice::ListenStart(int deviceID) {
    return FRecorder->ListenStart(deviceID);
}

void QXVoice::ListenStop() {
    FRecorder->ListenStop();
}

// Files and their images

int QXVoice::ValidateFile(const WideString& fileName, int& dataSize, int& samplesPerSec,
                          int& bitsPerSample, int& channels) const {
    return GetInfo({fileName, cfIsUni()}, dataSize, samplesPerSec, bitsPerSample, channels);
}

int QXVoice::MemoryGetInfo(const void* memory, int memorySize, int& dataSize, int& samplesPerSec,
                           int& bitsPerSample, int& channels) const {
    return GetInfo(ItemInMemory(memory, memorySize), dataSize, samplesPerSec, bitsPerSample,
                   channels);
}

int QXVoice::MemoryLoadFile(const WideString& fileName, void*& memory, int& memorySize) try {
    memory = nullptr;
    memorySize = 0;
    int error = 0;
    TQXFileStream file(fileName, fmOpenRead | fmShareDenyNone, error);
    if (error) return error;
    const StreamOffset size = file.Size;
    if (size == 0) return 0;
    if (size < 0 || !std::in_range<int>(size)) return errors::OutOfMemory;

    Bytes content(static_cast<std::size_t>(size));
    if (!file.ReadExactly(content)) return errors::OutOfMemory;
    Byte* const block = content.data();
    FLoadedBlocks.push_back(std::make_shared<voice::TQXMemoryStream>(std::move(content)));
    memory = block;
    memorySize = static_cast<int>(size);
    return 0;
} catch (const std::bad_alloc&) {
    return errors::OutOfMemory;
}

void QXVoice::MemoryRelease(const void* memory) {
    std::erase_if(FLoadedBlocks,
                  [&](const auto& block) { return block->Memory().data() == memory; });
}

TWaveItem QXVoice::ItemInMemory(const void* memory, int memorySize) const {
    TWaveItem item;
    if (!memory || memorySize <= 0) return item;
    item.Memory = {static_cast<const Byte*>(memory), static_cast<std::size_t>(memorySize)};
    for (const auto& block : FLoadedBlocks) {
        if (block->Memory().data() == memory) item.Owner = block;
    }
    return item;
}

AnsiString QXVoice::FmtByteToTime(int samplesPerSec, int bitsPerSample, int channels,
                                  int bytePosition, int timeFormat) {
    if (bitsPerSample == 16) bytePosition &= ~1;
    return gfByteToTime({samplesPerSec, channels, bitsPerSample}, bytePosition, timeFormat);
}

}  // namespace marvix
