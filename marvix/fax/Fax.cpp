// The component's properties, the start of a fax, and the way from the port to the engines.

#include <marvix/fax/Engine.h>
#include <marvix/fax/Frames.h>
#include <marvix/platform/classes/Palette.h>

namespace marvix {
namespace {

using namespace UnitQXFax;

bool IsTiffName(const WideString& fileName) {
    const AnsiString name = UpperCase(fileName.ToAnsi());
    return name.ends_with(".TIF") || name.ends_with(".TIFF");
}

// A last page of -1 leaves the range open at its end. Pages 3 to 3 pass; 3 to 2 and 0 to 5 do not.
bool IsPageRange(int firstPage, int lastPage) {
    return firstPage >= 1 && (lastPage == -1 || lastPage >= firstPage);
}

// The name is judged by its extension before the file is opened, and an opening error is returned
// without calling `use`. The file closes on return, so `use` must not keep the stream.
int WithTiffFile(const WideString& fileName, const std::function<int(TStream&)>& use) {
    if (!IsTiffName(fileName)) return errors::TiffRequired;
    int code = 0;
    TQXFileStream file(fileName, fmOpenRead, code);
    return code != 0 ? code : use(file);
}

}  // namespace

void UnitQXFax::Register() {
    RegisterComponents(PalettePage, {TComponentClass::Of<QXFax>()});
}

void TTIFFSaveOptions::Assign(TPersistent* source) {
    const auto* other = dynamic_cast<TTIFFSaveOptions*>(source);
    if (!other) return TPersistent::Assign(source);
    Compression = other->Compression;
    TagArtist = other->TagArtist;
    TagDocName = other->TagDocName;
    TagPageName = other->TagPageName;
    TagSoftware = other->TagSoftware;
    TagImageDesc = other->TagImageDesc;
}

QXFax::QXFax(TComponent* owner) : TCMP_ComponentVCL(owner) {
    Font.Color = clBlack;
    Font.Size = 18;
    FPort.MonitorReceiveData = false;
    // The check is 1.5 s of zeros: 14400 bit/s for 1.5 s is 21600 bits, or 2700 bytes, which
    // leaves room for the noise around it.
    FPort.BufferIn.Size = 3072;  // a training check at the fastest rate
    FPort.OnPortState = [this](TObject*, TPortState state, int param1) {
        cfPortStateEvent(state, param1);
    };
    FPort.OnReceiveData = [this](TObject*, void* data, int size, HWND&) {
        cfReceiveData({static_cast<const Byte*>(data), static_cast<std::size_t>(size)});
    };
    FPort.OnTimer = [this](TObject*) { cfTimeOut(); };
}

QXFax::~QXFax() {
    BeforeDestruction();
    // While IsDestroying() holds, cfFaxFinStart skips the hang-up, whose answer would come too
    // late for this object, and goes straight on to cfFaxFinEnd.
    FaxStop();
}

void QXFax::cfSetLinkedTo(QXPhone* phone) {
    FLinkedTo = phone;
    // Asks to be told when the phone is destroyed; Notification then clears FLinkedTo, which would
    // otherwise dangle.
    if (phone) phone->FreeNotification(this);
}

void QXFax::Notification(TComponent* component, TOperation operation) {
    TCMP_ComponentVCL::Notification(component, operation);
    // The removal of a phone that was linked earlier must not touch the current link.
    if (operation != TOperation::opRemove || component != FLinkedTo) return;
    FLinkedTo = nullptr;
    // A running fax hears from its port that the call is gone; one that is starting never would.
    if (FSession && FSession->FActive && !FSession->FEngine) FaxStop();
}

void QXFax::cfSetFaxID(AnsiString faxID) {
    if (faxID.size() > IdentificationLength) {
        return ShowMessage("Value must not be greater than 20 characters.");
    }
    FFaxID = std::move(faxID);
}

int QXFax::FaxReceive(const WideString& fileName) {
    return cfStart(TIntFaxState::fxstReceiving, [&](Session& session) {
        if (!IsTiffName(fileName)) return errors::TiffRequired;
        // Both checks come before CreateFile, so a refused call leaves no file behind.
        if (!FLinkedTo) return errors::FaxNotLinked;
        return session.FIncoming.CreateFile(fileName);
    });
}

int QXFax::FaxSend(const WideString& fileName, int firstPage, int lastPage) {
    return cfStart(TIntFaxState::fxstSending, [&](Session& session) {
        return WithTiffFile(
            fileName, [&](TStream& file) { return cfFaxSend(session, file, firstPage, lastPage); });
    });
}

int QXFax::FaxSendFromMemory(const void* data, int size, int firstPage, int lastPage) {
    return cfStart(TIntFaxState::fxstSending, [&](Session& session) {
        if (size == 0) return errors::FileEmpty;
        if (size < 0 || !data) return errors::OutOfMemory;
        const std::string_view block(static_cast<const char*>(data), size);
        // A TIFF file opens with its byte order, II for little-endian or MM for big-endian. A
        // block has no file name to judge, so this takes the place of the extension check.
        if (!block.starts_with("II") && !block.starts_with("MM")) return errors::TiffRequired;
        TMemoryStream file;
        file.SetPointer(AsBytes(block));
        return cfFaxSend(session, file, firstPage, lastPage);
    });
}

// Runs `prepare` and opens the port under a new session. FSession is set first because handlers
// called by `prepare` reach the session through it, and because a second start from such a handler
// must get FaxInProgress. The local pointer keeps the session alive if a handler ends the fax
// meanwhile. An exception becomes errors::Failed and does not reach the caller.
int QXFax::cfStart(TIntFaxState direction, const std::function<int(Session&)>& prepare) {
    if (FSession) return errors::FaxInProgress;
    const auto session = FSession = std::make_shared<Session>(*this, FPort, direction);
    int code = 0;
    try {
        code = prepare(*session);
        if (code == 0) code = cfOpenPort(*session);
    } catch (...) {
        code = errors::Failed;
    }
    // A finishing session is left to cfFaxFinEnd, which may still be waiting for the modem to hang
    // up; dropping it here would cut that short.
    if (code != 0 && !session->FFinishing) FSession.reset();
    return code;
}

// Lists the pages of the cover and the document, then loads each one before the port is opened.
// The streams belong to the callers and close when the call returns, so nothing may be left to
// read from them during transmission.
int QXFax::cfFaxSend(Session& session, TStream& document, int firstPage, int lastPage) {
    if (!IsPageRange(firstPage, lastPage)) return errors::InvalidArgument;
    if (!FLinkedTo) return errors::FaxNotLinked;

    PagesToSend& pages = session.FOutgoing;
    std::unique_ptr<TQXFileStream> cover;
    int code = 0;
    if (CoverPageEnabled && !CoverPageFile.empty()) {
        cover = std::make_unique<TQXFileStream>(CoverPageFile, fmOpenRead, code);
        // The cover is listed before the document and in full; firstPage and lastPage apply to the
        // document alone.
        if (code == 0) code = pages.List(*cover, 1, -1, true);
    }
    if (code == 0) code = pages.List(document, firstPage, lastPage, false);

    // The number given to the handler runs on across both files: a cover of one page and document
    // pages 3 to 5 give 1 to 4.
    for (int number = 1; code == 0 && number <= pages.Count(); ++number) {
        code = pages.LoadNext(cover.get(), document);
        if (code != 0) break;
        // FaxSendWriteText works just while this flag is set, which is when LastLoaded() is the
        // page the handler was told about.
        const ScopedValue inPageText(session.FInPageText, true);
        Raise(OnFaxState, this, TFaxState::fsWritePageText, number, AnsiString());
        // The handler may have called FaxStop. The code must not be 0 here, or cfStart would go on
        // to open the port.
        if (session.FFinishing) return errors::Failed;
    }
    return code;
}

int QXFax::FaxSendWriteText(int x, int y, const WideString& text) {
    if (!FSession || !FSession->FInPageText) return errors::Failed;
    if (text.empty()) return 0;
    TTIFFGraphic& page = FSession->FOutgoing.LastLoaded();
    page.Canvas->Font.Assign(&Font);
    page.cfWideTextOut(x, y, text, RightToLeftMode);
    return 0;
}

int QXFax::cfOpenPort(Session& session) {
    // FaxReceive and cfFaxSend have checked this too, but fsWritePageText handlers have run since
    // and may have unlinked the phone.
    if (!FLinkedTo) return errors::FaxNotLinked;  // the port would open COM1
    session.FFaxCall = FLinkedTo->cfGetCallHandle();
    // From here on the end of the fax is reported through OnFaxState; cfFaxFinEnd stays silent for
    // a session that is not active, whose caller learns the result from the return code. It is set
    // before Open so that an error during opening counts as well.
    session.FActive = true;
    FPort.LinkedTo = FLinkedTo;
    return FPort.Open(session.IsSending() ? 1 : 0);
}

// An opened port gets its engine and a first step with an empty block, since the modem says
// nothing unasked. An error during the hang-up counts as the awaited answer, because no OK can be
// relied on any more. Any other error ends the fax, and FModemOnline decides whether cfFaxFinStart
// still sends the cancel.
void QXFax::cfPortStateEvent(TPortState state, int param1) {
    if (!FSession) return;
    if (state == TPortState::psOpened) {
        FSession->FEngine = MakeModemSetup(*FSession);
        cfRunStep([](Engine& engine) { engine.Step({}); });
    } else if (state == TPortState::psError) {
        if (FSession->FHangingUp) return cfFaxingTimerClassEnd(true);
        FSession->FModemOnline = FPort.IsOpened;
        cfFaxFinStart(param1);
    }
}

void QXFax::cfReceiveData(ByteView block) {
    if (!FSession) return;
    if (FSession->FHangingUp) return cfFaxingTimerClassEnd(false);
    cfRunStep([block](Engine& engine) { engine.Hear(block); });
}

void QXFax::cfTimeOut() {
    if (!FSession) return;
    if (FSession->FHangingUp) return cfFaxingTimerClassEnd(true);
    cfRunStep([](Engine& engine) { engine.TimeOut(); });
}

// Calls one step and turns whatever it throws into the end of the fax. Both local pointers are
// needed: a step may replace FEngine or, through a handler, finish the session, and the engine
// must outlive its own running method. Ending with code 0 is also how a success arrives, with
// FSucceeded set beforehand.
void QXFax::cfRunStep(const std::function<void(Engine&)>& step) {
    const std::shared_ptr<Session> session = FSession;
    const std::shared_ptr<Engine> engine = session->FEngine;  // it may hand over to another
    int code = 0;
    try {
        return step(*engine);
    } catch (const Ending& ending) {
        code = ending.code;
    } catch (const std::bad_alloc&) {
        code = errors::OutOfMemory;
    } catch (...) {
        code = errors::Failed;  // from a handler, whose exception must not leave the fax hanging
    }
    // A handler that called FaxStop has started the end already, and FSession may by now be empty
    // or belong to another fax.
    if (!session->FFinishing) cfFaxFinStart(code);
}

int QXFax::TIFFValidateFile(const WideString& fileName, int firstPage, int lastPage) {
    // The range is judged here just for a TIFF name, so that a wrong name with a wrong range still
    // gives TiffRequired, from WithTiffFile.
    if (IsTiffName(fileName) && !IsPageRange(firstPage, lastPage)) return errors::InvalidArgument;
    return WithTiffFile(fileName, [&](TStream& file) {
        return PagesToSend().List(file, firstPage, lastPage, false);
    });
}

int QXFax::TIFFCountFromFile(const WideString& fileName, int& count) {
    return WithTiffFile(fileName,
                        [&](TStream& file) { return TTIFFGraphic().GetImageCount(&file, count); });
}

int QXFax::TIFFReadTag(const WideString& fileName, int page, int selector, WideString& text) {
    if (selector < 1 || selector > 5) return errors::InvalidArgument;
    return WithTiffFile(fileName, [&](TStream& file) {
        int length = 0;
        Bytes data;
        // The length and raw data are dropped; the caller receives the tag as text.
        return TTIFFGraphic().ReadTiffTAG(&file, page, selector, text, length, data);
    });
}

}  // namespace marvix
