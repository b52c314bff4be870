#include <marvix/platform/files/File.h>
#include <marvix/platform/speech/Capture.h>
#include <marvix/platform/speech/Recognizer.h>
#include <marvix/platform/speech/Words.h>

namespace marvix {
namespace {

constexpr std::size_t LargestGrammarFile = 16 << 20;

HRESULT ReadGrammarFile(const WideString& fileName, Bytes& content) {
    File file;
    if (const SystemError error = file.Open(fileName, FileAccess::Read, FileAccess::ReadWrite,
                                            FileCreation::OpenExisting)) {
        return HResultFromSystemError(error);
    }
    Bytes piece(64 << 10);
    while (const std::size_t count = file.Read(piece)) {
        Append(content, ByteView(piece).first(count));
        if (content.size() > LargestGrammarFile) return SPERR_GRAMMAR_TOO_LARGE;
    }
    return file.LastError() ? HResultFromSystemError(file.LastError()) : S_OK;
}

}  // namespace

SpRecoGrammar::SpRecoGrammar(SpRecoContext& context) : FContext(context) {}

SpRecoGrammar::~SpRecoGrammar() {
    FContext.DropEvents();
}

void SpRecoGrammar::AddWordTransition(const WideString& phrase) {
    FList.AddWords(WordNetwork::Start, WordNetwork::End, SplitWords(phrase.ToAnsi()));
}

HRESULT SpRecoGrammar::Commit() {
    if (const HRESULT result = Compile(FList)) return result;
    return Load(&FList);
}

HRESULT SpRecoGrammar::LoadCmdFromFile(const WideString& fileName) {
    Bytes content;
    if (const HRESULT result = ReadGrammarFile(fileName, content)) return result;
    WordNetwork network;
    if (const HRESULT result = ReadXmlGrammar(AsText(content), network)) return result;
    return Load(&network);
}

HRESULT SpRecoGrammar::LoadDictation() {
    return Load(nullptr);
}

HRESULT SpRecoGrammar::Load(const WordNetwork* commands) {
    const auto& [input, engine] = FContext.FRecognizer;
    const std::optional<SampleFormat> format = input.Format.Pcm();
    if (!format) return SPERR_UNSUPPORTED_FORMAT;
    FCapture.reset();
    return engine->CreateDecoder(commands, format->rate, FDecoder);
}

HRESULT SpRecoGrammar::Activate() {
    if (!FDecoder || FCapture) return SPERR_UNINITIALIZED;
    const SpMMAudio& input = FContext.FRecognizer.Input;
    auto capture = std::make_unique<Capture>(*input.Format.Pcm(), *FDecoder, [this](SPEVENT event) {
        FContext.AddEvent(std::move(event));
    });
    const MMRESULT result = capture->Start(input.DeviceId);
    if (result == MMSYSERR_NOERROR) FCapture = std::move(capture);
    return result == MMSYSERR_NOTENABLED ? E_OUTOFMEMORY : ResultOfOpening(result);
}

}  // namespace marvix
