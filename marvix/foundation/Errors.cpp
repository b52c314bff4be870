/*
 * Turns failure numbers from two Windows sources into the package's own codes, and those codes
 * into English text. A raw number first goes through the translator for its source,
 * gfMMResultToQXResult for wave functions or gfWindowsErrorTreat for system errors, and the result
 * can then go to gfErrorText. The order matters because the number ranges overlap: system error 8
 * means too little memory, but package code 8 is SoundNotEnabled, so an untranslated 8 would get
 * the text about a sound device. The tables are constants, and the functions share no other state.
 */
#include <marvix/foundation/Errors.h>
#include <marvix/platform/wave/WaveDevices.h>

#include <algorithm>
#include <initializer_list>

namespace marvix {
namespace {

using namespace errors;

// One row of the table behind gfErrorText. Each constant in Errors.h has exactly one row, in the
// same order as there, which makes the two lists easy to compare. The search does not depend on
// that order, but a code without a row would silently get an empty text.
struct ErrorText {
    // The key of the search. It has to be unique, since the search stops at the first match and a
    // second row with the same code would never be reached.
    int code;
    // Points to a string literal, so it stays valid for the whole run and nobody frees it. Texts
    // need not be unique: FaxNotLinked and TransferNotLinked have the same one, so a text cannot
    // be turned back into its code.
    const char* text;
};

// Applications show and compare these texts, so even their slips of the pen are kept.
// clang-format off
constexpr ErrorText ErrorTexts[] = {
    {FileProtected, "The file is protected and cannot be opened."},
    {NetworkNotResponding, "The network is not responding to the request to open a remote file."},
    {FileNotFound, "The filename, directory name or volume label was not found."},
    {FileInUse, "The file is being used by another application and is unavailable."},
    {TooManyOpenFiles, "Too many files already open."},
    {BadFileName, "The filename, directory name or volume label syntax is incorrect."},
    {FileReadWrite, "Read/write operations on the file failed."},
    {FileWrite, "Cannot write into the file."},
    {FileAllocated, "File is exclusively allocated by another application."},
    {FileOpen, "File cannot be opened."},
    {FileEmpty, "The file contains no data."},
    {DiskFull, "The disk is full."},
    {OutOfMemory, "Unable to allocate memory."},
    {InvalidArgument, "One or more of the arguments is invalid."},
    {AlreadyInProgress, "The operation requested is already in progress."},
    {Failed, "Operation failed to complete successfully."},
    {SoundNotEnabled, "Sound device is not enabled."},
    {SoundClosed, "Sound device was abruptly closed."},
    {SoundAllocated, "Sound device is exclusively allocated by another application."},
    {BadSoundDevice, "Invalid sound device ID was passed as an argument."},
    {NoSoundDriver, "Device driver is not present or not accessible."},
    {WaveFormatUnsupported, "The sound device does not support the format of the wave file."},
    {SoundSynchronous, "The device is synchronous and it's not allowed."},
    {NoSoundDevice, "There is no sound device installed."},
    {AlreadyRecording, "QXVoice control cannot open simultaneously two different recording devices. Wait until the current recording is finished or use another QXVoice control."},
    {BadWaveFile, "Not a PCM wave file or the file has been corrupted."},
    {NoTimer, "Unable to allocate system resources to create a timer."},
    {WaveFormatsDiffer, "Operation failed because the wave files involved have different formats."},
    {EditorEmpty, "Operation failed because QXWaveEditor control is empty."},
    {NoBlockSelected, "There is no block selected in QXWaveEditor."},
    {TapiInitialize, "Could not initialize the application under the TAPI."},
    {LineOpen, "Could not open the line device."},
    {NoLineDevice, "No TAPI-capable line device installed."},
    {BadLineDevice, "Bad line device ID."},
    {TapiVersion, "Could not negotiate the version of TAPI."},
    {LineSetup, "Could not setup the line device."},
    {LineAllocated, "Line device is exclusively allocated by another application."},
    {LineUnavailable, "Line device is unavailable."},
    {CallFailed, "Error has occurred during call operation."},
    {AnswerFailed, "Error has occurred during answer operation."},
    {CallNotOffered, "Cannot answer the call because it's not being offered."},
    {HangupFailed, "Error has occurred during hang up operation."},
    {LineClose, "Error has occurred during line device close operation."},
    {TelephonyTimeOut, "Telephony Device Time out: telephony device response to the application request was not received in the expected time."},
    {BadAddressID, "The property AddressID is out of range."},
    {BadCallHandle, "The call handle specified is invalid."},
    {NotCallOwner, "Application does not have owner privilege to this call."},
    {NoDeviceName, "Device name is unavailable."},
    {NoAuxiliaryDevice, "External Auxiliary Device is not supported by this line device."},
    {NoHandset, "External Handset Device is not supported by this line device."},
    {NoCallerID, "Caller ID is unavailable for this call."},
    {CallerIDUnsupported, "This device does not support Caller ID."},
    {BadDialNumber, "Invalid dial number."},
    {MicSpeakerState, "Set/Read mic and speaker state failed."},
    {LineNotActive, "Line device is not active. Use the LineActive method to activate it."},
    {CallInProgress, "The requested action can not be done while the call is in progress. Wait until it is disconnected."},
    {OfferingInProgress, "The requested action can not be done while the offering call is in progress. Wait until it is dropped."},
    {RequestInProgress, "Another application request is in progress. Wait until it is complete."},
    {CallDisconnected, "The call is already disconnected."},
    {MediaModeUnsupported, "The telephony device is not compatible with the value specified by the MediaMode property."},
    {ConfigKeyNotFound, "The LineConfigLoad method failed because the key specified could not be found."},
    {ExternalDeviceUnavailable, "The required operation on the external device is unavailable."},
    {NoConsultationCall, "Operation failed because there is no consultation call."},
    {FaxTimeOut, "Fax Time out: no response was received in the expected time."},
    {FaxInProgress, "Another fax operation is in progress. Wait until it is complete."},
    {BadInitString, "The property InitString has an invalid value."},
    {NoFaxClass, "The modem does not support Class 1, Class 1.0, Class 2 or Class 2.0 fax commands."},
    {FaxBadResponse, "An invalid response occurred during the fax negotiation protocol."},
    {FaxTrainingFailed, "All attempts to train failed."},
    {FaxBadWidth, "The width of the fax page received is not valid. The valid width is 1728 pixels."},
    {FaxAbortedByRemote, "Fax communication was aborted by the remote fax device."},
    {FaxProtocol, "Fax protocol failed."},
    {FaxNotLinked, "The property LinkedTo is unassigned."},
    {FaxBadPage, "Fax page received with error."},
    {FaxNotAcknowledged, "Warning: All fax pages were sent but the remote did not acknowledge the successful receipt of the fax."},
    {CompressionUnsupported, "Unsupported file compression."},
    {TiffRequired, "This operation requires a TIFF file."},
    {BadFileExtension, "Invalid file name extension."},
    {NoSelectionArea, "There is no selection area."},
    {ClipboardFormatUnsupported, "Unsupported clipboard format."},
    {NothingToUndo, "There is no 'undo' or 'redo' operation available."},
    {NoImage, "There is no image loaded."},
    {PictureEmpty, "The picture to be inserted is empty."},
    {UnknownImageFormat, "Unknown image format."},
    {BadBmp, "Invalid BMP format."},
    {BadJpeg, "Invalid JPEG format."},
    {TiffRead, "Error has occurred while reading the TIFF file."},
    {TiffWrite, "Error has occurred while writing the TIFF file."},
    {BadTiff, "Invalid TIFF format."},
    {TiffFaxWidth, "TIFF file width is invalid for FAX transmission. The valid width value is 1728 pixels."},
    {TiffFaxResolution, "TIFF file resolution is invalid for FAX transmission. The valid resolution value in dpi is 200x200 or 200x100."},
    {TiffFaxBitsPerSample, "TIFF file bits per sample (BPS) is invalid for FAX transmission.The valid BPS value is 1."},
    {PrintInProgress, "Cannot print while another printing is in being prepared. Wait until it is finished."},
    {NoScannerLibrary, "Could not load the TWAIN_32.DLL."},
    {ScannerOpen, "Unable to open scanner."},
    {TiffCompressionMismatch, "The value specified for the TIFF compression option is invalid for the color mode of the current picture."},
    {PortCallClosed, "Could not access the Serial Port because the call connected by QXPhone control was closed. The port will be closed."},
    {PortSetup, "Could not setup the serial port device."},
    {PortFlush, "Could not flush the serial port buffer."},
    {BadPortNumber, "The serial port number is invalid. Check if the serial port is already opened."},
    {PortClosedAbruptly, "Serial port device was abruptly closed."},
    {PortLineError, "A Communication error (frame, overrun or parity error) occurred."},
    {PortSend, "Unable to send data completely to the serial port device."},
    {PortRead, "Unable to read data from the serial port device."},
    {PortNotOpen, "Serial Port is not opened."},
    {PortAlreadyOpen, "Serial Port is already opened."},
    {PortSizeWhileOpen, "The buffer size can not be changed while the Serial Port is opened."},
    {NoResponseEnabled, "The method WaitResponse cannot be used because no response is set or enabled."},
    {WaitInProgress, "Another WaitResponse method is in progress. Wait until it is finished."},
    {WaitAborted, "The WaitResponse operation was aborted due to a call to AbortWaitResponse method."},
    {TransferNoResponse, "No response from the remote."},
    {TransferRetriesExceeded, "The maximum number of retries is exceeded."},
    {TransferNotLinked, "The property LinkedTo is unassigned."},
    {TransferPortSettings, "The QXSerialPort control which is linked to this control has invalid settings for file transmission."},
    {TransferInProgress, "Another sending or receiving operation is in progress. Wait until it is complete."},
    {NoFileToSend, "There is no file for transmission."},
    {TransferAbortedByRemote, "The remote aborted the transmission while the file was being sent or received."},
    {UnknownContainer, "Unknown compression file format."},
    {ContainerCorrupted, "Compressed file is corrupted."},
    {WrongPassword, "The password to decompress the file is invalid."},
    {CompressionInProgress, "Another file compression or decompression operation is in progress. Wait until it is complete."},
    {CompressionAborted, "The file compression or decompression operation was aborted by the user."},
    {NoSpeechApi, "SAPI or one of its dependencies cannot be found."},
    {SpeechSoundAllocated, "Sound device is exclusively allocated by another application."},
    {SpeechSoundNotEnabled, "Sound device is not enabled."},
    {SpeechBadSoundDevice, "Invalid sound device ID was passed as an argument."},
    {BadVoiceID, "The VoiceID property of QXSpeak control has an invalid value."},
    {BadRecognizerID, "The RecognizerID property of QXListen control has an invalid value."},
    {SpeechDialogUnsupported, "The requested dialog box because is not supported by the current SAPI engine."},
    {BadVoiceCommands, "Failed to compile the inputed voice commands due to bad syntax."},
    {SpeechEngineBusy, "Could not start SAPI engine because it is currently processing audio. Please retry later."},
    {XmlRequired, "This operation requires an XML file."},
};
// clang-format on

struct Translation {
    // The package code that stands for all numbers in the row's list. The list is only a view of
    // an array that the compiler makes. That array lives as long as the table because the table is
    // at namespace scope; a list assigned later from a temporary would dangle.
    int code;
    std::initializer_list<int> systemErrors;
};

// Many system errors fall together into one package code, so the translation cannot be undone. No
// system error is in two rows, and therefore the order of the rows has no effect; a number added
// to a second row would count only in the first. Errors 53 and 67 concern the network but belong
// to FileNotFound, not to NetworkNotResponding. Each package code here is negative, while the
// system errors are positive, so a result can never match a list again.
constexpr Translation SystemErrorTranslations[] = {
    {FileNotFound, {2, 3, 53, 67}},  // file, path, network path, network name
    {TooManyOpenFiles, {4}},
    {FileProtected, {5}},
    {OutOfMemory, {8, 14}},
    {FileOpen, {15, 21, 26, 27, 30, 34}},  // the drive or its medium
    {FileWrite, {19, 29, 82}},             // write protection, write fault, cannot make
    {FileInUse, {32, 33, 36}},             // sharing and locks
    {NetworkNotResponding, {51, 54, 55, 57, 58, 59, 64, 65, 66, 69, 70, 71, 86, 88}},
    {DiskFull, {62, 112}},
    {InvalidArgument, {87}},
    {BadFileName, {123, 161, 206}},
};

}  // namespace

// Looks the code up from the top of the table. For example, -51 finds the DiskFull row and gives
// "The disk is full.", while -99, which no constant uses, runs to the end and gives an empty text.
// An empty result therefore does not prove success: test the code itself for 0.
AnsiString gfErrorText(int errorCode) {
    // The projection makes find compare only the code of each row, so no whole ErrorText has to be
    // built for the search.
    const auto* const row = std::ranges::find(ErrorTexts, errorCode, &ErrorText::code);
    // A search without a match returns the end of the table, which is not a row, so this test has
    // to come before text is read.
    return row == std::end(ErrorTexts) ? "" : row->text;
}

// Takes the result of a wave function, not a system error, although both are plain ints. The same
// number means different things in the two: 2 is MMSYSERR_BADDEVICEID here and gives
// BadSoundDevice, while gfWindowsErrorTreat takes 2 for a missing file and gives FileNotFound. The
// results have mixed signs, since most sound codes are positive but OutOfMemory and Failed are
// negative, so their sign says nothing about how bad the failure is.
int gfMMResultToQXResult(int mmResult) {
    // MMRESULT is unsigned, so the cast gives the value the type of the constants. A negative
    // input becomes a very large number, matches no case and ends as Failed.
    switch (static_cast<MMRESULT>(mmResult)) {
        case MMSYSERR_BADDEVICEID: return BadSoundDevice;
        case MMSYSERR_NOTENABLED: return SoundNotEnabled;
        case MMSYSERR_ALLOCATED: return SoundAllocated;
        // A handle that is no longer valid is reported as a device that was closed abruptly, not
        // as a wrong argument.
        case MMSYSERR_INVALHANDLE: return SoundClosed;
        case MMSYSERR_NODRIVER: return NoSoundDriver;
        // The same code that gfWindowsErrorTreat gives for system errors 8 and 14, so callers can
        // treat a lack of memory alike from both sources.
        case MMSYSERR_NOMEM: return OutOfMemory;
        case WAVERR_BADFORMAT: return WaveFormatUnsupported;
        case WAVERR_SYNC: return SoundSynchronous;
        // Also takes wave errors without a case of their own, such as WAVERR_STILLPLAYING and
        // WAVERR_UNPREPARED. A caller that needs to tell these apart must look at the result
        // before it is translated.
        default: return Failed;
    }
}

// Works in place, so the system error is lost unless the caller keeps a copy. Call it exactly once
// for each failure: 112 becomes DiskFull, -51, but a second call finds -51 in no list and turns it
// into Failed, -1. For the same reason a package code from elsewhere must not be passed in, as its
// meaning would be lost or, for a positive one, mistaken for a system error.
void gfWindowsErrorTreat(int& code) {
    const auto* const row = std::ranges::find_if(SystemErrorTranslations, [&](const auto& each) {
        // The lambda reads the caller's variable by reference, which is sound because code is not
        // written until the search is over. Any count but 0 means that the row applies.
        return std::ranges::count(each.systemErrors, code) != 0;
    });
    // An error in no list, such as 6 for an invalid handle, ends as Failed. The end of the table
    // is not a row, so it is tested before row->code is read.
    code = row == std::end(SystemErrorTranslations) ? Failed : row->code;
}

}  // namespace marvix
