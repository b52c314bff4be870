/*
 * Gives the package one set of error numbers and the functions that lead to them and from them to
 * texts. Numbers from Windows enter through the two translators; gfErrorText takes only package
 * codes. Failures lie on both sides of 0, with general ones negative and those of a subject area
 * positive, so callers must test for a value other than 0, not for a negative one. The positive
 * codes overlap the numbers of Windows errors, and nothing in the int type tells them apart.
 */
#pragma once

#include <marvix/platform/base/Strings.h>

namespace marvix {

/// The English text of a package error code; empty for 0 and for a code that has none.
[[nodiscard]] AnsiString gfErrorText(int errorCode);

/// The package error code for a failure of a wave function. Success too gives errors::Failed.
[[nodiscard]] int gfMMResultToQXResult(int mmResult);

/// Replaces a SystemError by its package error code. Success too gives errors::Failed.
void gfWindowsErrorTreat(int& code);

/// The package error codes. Methods return them and state events carry them; 0 is success.
namespace errors {

// Files, memory and arguments
inline constexpr int FileProtected = -100;
// The numbering has gaps, here at -99, and gfErrorText gives an empty text for them.
inline constexpr int NetworkNotResponding = -98;
inline constexpr int FileNotFound = -97;
// Sharing and lock errors of the system, 32, 33 and 36, become this code and not FileAllocated,
// which no translator gives.
inline constexpr int FileInUse = -96;
inline constexpr int TooManyOpenFiles = -95;
inline constexpr int BadFileName = -94;
// Not a result of gfWindowsErrorTreat, which turns a write fault, system error 29, into FileWrite.
inline constexpr int FileReadWrite = -93;
inline constexpr int FileWrite = -92;
inline constexpr int FileAllocated = -90;
inline constexpr int FileOpen = -89;
inline constexpr int FileEmpty = -88;
inline constexpr int DiskFull = -51;
// Apart from Failed, the only code that both translators can give.
inline constexpr int OutOfMemory = -50;
inline constexpr int InvalidArgument = -10;
inline constexpr int AlreadyInProgress = -2;
// Also the fallback of both translators, so it may stand for an error they have no code for.
inline constexpr int Failed = -1;

// Sound devices, wave files and the wave editor
inline constexpr int SoundNotEnabled = 8;
// What gfMMResultToQXResult gives for an invalid handle.
inline constexpr int SoundClosed = 9;
inline constexpr int SoundAllocated = 10;
inline constexpr int BadSoundDevice = 11;
inline constexpr int NoSoundDriver = 12;
inline constexpr int WaveFormatUnsupported = 14;
inline constexpr int SoundSynchronous = 15;
// The translators do not give this one; a bad device ID becomes BadSoundDevice and a missing
// driver NoSoundDriver.
inline constexpr int NoSoundDevice = 16;
inline constexpr int AlreadyRecording = 36;
inline constexpr int BadWaveFile = 37;
inline constexpr int NoTimer = 50;
inline constexpr int WaveFormatsDiffer = 51;
inline constexpr int EditorEmpty = 52;
inline constexpr int NoBlockSelected = 53;

// Telephony
inline constexpr int TapiInitialize = 99;
inline constexpr int LineOpen = 100;
inline constexpr int NoLineDevice = 101;
inline constexpr int BadLineDevice = 102;
inline constexpr int TapiVersion = 103;
inline constexpr int LineSetup = 105;
// Separate from SoundAllocated, 10, so the number shows which kind of device is taken.
inline constexpr int LineAllocated = 106;
inline constexpr int LineUnavailable = 107;
inline constexpr int CallFailed = 108;
inline constexpr int AnswerFailed = 109;
inline constexpr int CallNotOffered = 110;
inline constexpr int HangupFailed = 111;
inline constexpr int LineClose = 112;
inline constexpr int TelephonyTimeOut = 113;
inline constexpr int BadAddressID = 114;
inline constexpr int BadCallHandle = 115;
inline constexpr int NotCallOwner = 116;
inline constexpr int NoDeviceName = 150;
inline constexpr int NoAuxiliaryDevice = 151;
inline constexpr int NoHandset = 152;
inline constexpr int NoCallerID = 153;
inline constexpr int CallerIDUnsupported = 154;
inline constexpr int BadDialNumber = 155;
inline constexpr int MicSpeakerState = 156;
inline constexpr int LineNotActive = 157;
inline constexpr int CallInProgress = 158;
inline constexpr int OfferingInProgress = 159;
inline constexpr int RequestInProgress = 160;
inline constexpr int CallDisconnected = 161;
inline constexpr int MediaModeUnsupported = 162;
inline constexpr int ConfigKeyNotFound = 163;
inline constexpr int ExternalDeviceUnavailable = 164;
inline constexpr int NoConsultationCall = 170;

// Fax
inline constexpr int FaxTimeOut = 301;
inline constexpr int FaxInProgress = 302;
inline constexpr int BadInitString = 303;
inline constexpr int NoFaxClass = 304;
inline constexpr int FaxBadResponse = 305;
inline constexpr int FaxTrainingFailed = 306;
// For a page that was received; a TIFF file of the wrong width has TiffFaxWidth, 432.
inline constexpr int FaxBadWidth = 310;
inline constexpr int FaxAbortedByRemote = 311;
inline constexpr int FaxProtocol = 312;
inline constexpr int FaxNotLinked = 313;
inline constexpr int FaxBadPage = 314;
// By its text a warning: the pages were sent, and only the remote's confirmation is missing. A
// plain test for 0 still counts it as a failure.
inline constexpr int FaxNotAcknowledged = 315;

// Pictures, TIFF files, printing and scanning
inline constexpr int CompressionUnsupported = 400;
inline constexpr int TiffRequired = 401;
inline constexpr int BadFileExtension = 403;
inline constexpr int NoSelectionArea = 410;
inline constexpr int ClipboardFormatUnsupported = 411;
inline constexpr int NothingToUndo = 412;
inline constexpr int NoImage = 413;
inline constexpr int PictureEmpty = 416;
inline constexpr int UnknownImageFormat = 419;
inline constexpr int BadBmp = 420;
inline constexpr int BadJpeg = 422;
inline constexpr int TiffRead = 429;
inline constexpr int TiffWrite = 430;
inline constexpr int BadTiff = 431;
inline constexpr int TiffFaxWidth = 432;
inline constexpr int TiffFaxResolution = 433;
inline constexpr int TiffFaxBitsPerSample = 434;
inline constexpr int PrintInProgress = 440;
inline constexpr int NoScannerLibrary = 450;
inline constexpr int ScannerOpen = 451;
inline constexpr int TiffCompressionMismatch = 455;

// Serial port
inline constexpr int PortCallClosed = 500;
inline constexpr int PortSetup = 501;
inline constexpr int PortFlush = 502;
inline constexpr int BadPortNumber = 503;
inline constexpr int PortClosedAbruptly = 504;
inline constexpr int PortLineError = 505;
inline constexpr int PortSend = 506;
inline constexpr int PortRead = 507;
inline constexpr int PortNotOpen = 508;
inline constexpr int PortAlreadyOpen = 509;
inline constexpr int PortSizeWhileOpen = 510;
inline constexpr int NoResponseEnabled = 512;
inline constexpr int WaitInProgress = 513;
inline constexpr int WaitAborted = 514;

// File transfer
inline constexpr int TransferNoResponse = 600;
inline constexpr int TransferRetriesExceeded = 601;
// Has the same text as FaxNotLinked, 313, so only the number tells which control is meant.
inline constexpr int TransferNotLinked = 603;
inline constexpr int TransferPortSettings = 604;
inline constexpr int TransferInProgress = 605;
inline constexpr int NoFileToSend = 606;
inline constexpr int TransferAbortedByRemote = 607;

// File compression
inline constexpr int UnknownContainer = 650;
inline constexpr int ContainerCorrupted = 651;
inline constexpr int WrongPassword = 652;
inline constexpr int CompressionInProgress = 653;
inline constexpr int CompressionAborted = 654;

// Speech
inline constexpr int NoSpeechApi = 700;
// This code and the next two repeat the texts of 10, 8 and 11. Compare the numbers to tell speech
// from wave devices.
inline constexpr int SpeechSoundAllocated = 701;
inline constexpr int SpeechSoundNotEnabled = 702;
inline constexpr int SpeechBadSoundDevice = 703;
inline constexpr int BadVoiceID = 704;
inline constexpr int BadRecognizerID = 705;
inline constexpr int SpeechDialogUnsupported = 706;
inline constexpr int BadVoiceCommands = 707;
inline constexpr int SpeechEngineBusy = 708;
// A new code needs a number that no constant here has, and a row in ErrorTexts, or users see an
// empty message.
inline constexpr int XmlRequired = 709;

}  // namespace errors
}  // namespace marvix
