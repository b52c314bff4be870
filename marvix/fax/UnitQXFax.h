#pragma once

#include <marvix/fax/FaxTypes.h>
#include <marvix/foundation/ComponentBase.h>
#include <marvix/platform/drawing/Font.h>
#include <marvix/serial/UnitQXSerialPort.h>

#include <memory>

namespace marvix {

class TStream;

namespace UnitQXFax {
class Engine;
struct Session;
void Register();
}  // namespace UnitQXFax

using TFaxStateEvent = std::function<void(TObject* sender, TFaxState faxState, int param1,
                                          const AnsiString& strParam2)>;

/// `numOfBytes` counts the page's data so far. `sentPercent` is 0 while receiving.
using TPageProgressEvent = std::function<void(TObject* sender, TFaxOperation faxOperation,
                                              int pageNum, int numOfBytes, int sentPercent)>;

/// How received pages are written. Each page takes the values that follow its fsReceivePageDone.
class TTIFFSaveOptions : public TPersistent {
public:
    void Assign(TPersistent* source) override;

    TFaxTIFFCompression Compression = TFaxTIFFCompression::ftcMR;
    WideString TagArtist;
    WideString TagDocName;
    WideString TagPageName;
    WideString TagSoftware;
    WideString TagImageDesc;
};

/// The fax's port. A port of this class asks the phone for the fixed rate of a fax modem.
class QXI : public QXSerialPort {
public:
    using QXSerialPort::QXSerialPort;

    [[nodiscard]] static bool cfGetDM() { return false; }
};

/// Sends and receives faxes through the modem of a linked phone's call.
///
/// Start a fax once the call is connected: in the media mode mmFax, on csWaitingForFaxCommand.
/// A start that returns an error code raises nothing more. One that returns 0 ends in exactly one
/// fsFaxDone; in mmFax, and if OnFaxState is assigned, the call is then hung up.
///
/// File names must end in .tif or .tiff (401). Pages are numbered from 1, and a `lastPage` of -1
/// means the last of the file. A page to send is 1728 pixels wide, one bit deep, and has 200 by
/// 200 or 200 by 100 dots per inch.
class QXFax : public TCMP_ComponentVCL {
    using Self = QXFax;

public:
    explicit QXFax(TComponent* owner = nullptr);
    /// Stops a running fax without any event. The pages that were received are saved.
    ~QXFax() override;

    /// Cleared when the phone is destroyed.
    Property<QXPhone*> LinkedTo = Accessors<&Self::FLinkedTo, &Self::cfSetLinkedTo>(this);

    /// Our identification, usually the number. More than 20 bytes are refused with a message box.
    Property<AnsiString> FaxID = Accessors<&Self::FFaxID, &Self::cfSetFaxID>(this);

    /// Sent in place of the standard set-up command. It must leave the result codes in words.
    AnsiString InitString;
    TFaxClass FaxClass = TFaxClass::fcAutoDetect;
    TMaxSpeedLimit MaxSpeedLimit = TMaxSpeedLimit::lmtUnlimited;

    /// All pages of this file precede the document while CoverPageEnabled is set.
    WideString CoverPageFile;
    bool CoverPageEnabled = false;

    /// For FaxSendWriteText; black and of size 18 at first.
    TFont Font;
    bool RightToLeftMode = false;

    TTIFFSaveOptions TIFFSaveOptions;

    TFaxStateEvent OnFaxState;
    TPageProgressEvent OnPageProgress;

    /// Receives into a new file, which replaces any of that name. The pages are written when the
    /// fax ends, however it ends; without any, no file is left. 302 while another fax is under
    /// way, 313 without a phone, 161 without a connected call.
    [[nodiscard]] int FaxReceive(const WideString& fileName);

    /// Loads the pages, raising fsWritePageText for each, and starts sending them. Fails as
    /// FaxReceive and TIFFValidateFile do, and with -1 when that event stops the fax or throws.
    [[nodiscard]] int FaxSend(const WideString& fileName, int firstPage, int lastPage);

    /// The same for a TIFF file in memory, which is neither changed nor freed.
    [[nodiscard]] int FaxSendFromMemory(const void* data, int size, int firstPage, int lastPage);

    /// Ends the fax as a failure, without fsError. Does nothing when there is none.
    void FaxStop();

    /// Draws on the page that fsWritePageText announces, in pixels from its top left corner.
    /// -1 outside that event.
    [[nodiscard]] int FaxSendWriteText(int x, int y, const WideString& text);

    // These three look at a file, and can be called at any time.

    /// Whether the pages could be sent. -10 for a range that is not in the file, 429 to 434 for a
    /// page that breaks a rule.
    [[nodiscard]] int TIFFValidateFile(const WideString& fileName, int firstPage, int lastPage);
    [[nodiscard]] int TIFFCountFromFile(const WideString& fileName, int& count);
    /// `selector`: 1 Software, 2 Artist, 3 DocumentName, 4 PageName, 5 ImageDescription.
    [[nodiscard]] int TIFFReadTag(const WideString& fileName, int page, int selector,
                                  WideString& text);

protected:
    void cfWndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    using Session = UnitQXFax::Session;

    // Fax.cpp
    void cfSetLinkedTo(QXPhone* phone);
    void cfSetFaxID(AnsiString faxID);
    int cfStart(UnitQXFax::TIntFaxState direction, const std::function<int(Session&)>& prepare);
    int cfFaxSend(Session& session, TStream& document, int firstPage, int lastPage);
    int cfOpenPort(Session& session);
    void cfPortStateEvent(TPortState state, int param1);
    void cfReceiveData(ByteView block);
    void cfTimeOut();
    void cfRunStep(const std::function<void(UnitQXFax::Engine&)>& step);

    // Ending.cpp
    void cfFaxFinStart(int code);
    void cfCancelAndHangUp(Session& session);
    void cfFaxingTimerClassEnd(bool timedOut);
    void cfFaxFinEnd();
    void cfFaxDone(int result, int call);

    static constexpr UINT WM_QXFAX_DONE = WM_USER + 400;

    QXPhone* FLinkedTo = nullptr;
    AnsiString FFaxID;
    QXI FPort{this};
    std::shared_ptr<Session> FSession;  // from the start of a fax to its end
};

}  // namespace marvix
