#pragma once

// Telephony for components: lines, the calls on them, and their phone devices.
//
// Functions marked "later" answer with a positive request identifier, and a LINE_REPLY or
// PHONE_REPLY then brings it back with the outcome. Callbacks run only where somebody pumps, in the
// order in which things happened. Handles are never reused; 0 is none.

#include <marvix/platform/loop/Windows.h>
#include <marvix/platform/tapi/Records.h>

#include <memory>
#include <span>
#include <string_view>

namespace marvix {

using HLINEAPP = DWORD;
using HLINE = DWORD;
using HCALL = DWORD;
using HPHONEAPP = DWORD;
using HPHONE = DWORD;

/// Receives the handle of a call that a request makes, just before the reply is delivered. The
/// request shares it until then, so its maker may forget it at any time.
using CallCell = std::shared_ptr<HCALL>;

using TapiCallback = void (*)(DWORD hDevice, DWORD dwMsg, std::uintptr_t dwCallbackInstance,
                              DWORD dwParam1, DWORD dwParam2, DWORD dwParam3);

inline constexpr DWORD TAPI_CURRENT_VERSION = 0x00020002;

inline constexpr DWORD LINECALLPRIVILEGE_MONITOR = 2;
inline constexpr DWORD LINECALLPRIVILEGE_OWNER = 4;
inline constexpr DWORD PHONEPRIVILEGE_MONITOR = 1;
inline constexpr DWORD PHONEPRIVILEGE_OWNER = 2;

inline constexpr DWORD LINECALLSELECT_LINE = 1;
inline constexpr DWORD LINECALLSELECT_ADDRESS = 2;
inline constexpr DWORD LINECALLSELECT_CALL = 4;

inline constexpr DWORD LINETRANSFERMODE_TRANSFER = 1;
inline constexpr DWORD LINETRANSFERMODE_CONFERENCE = 2;

inline constexpr std::string_view WaveInClass = "wave/in";
inline constexpr std::string_view WaveOutClass = "wave/out";
inline constexpr std::string_view DataModemClass = "comm/datamodem";
inline constexpr std::string_view PhoneClass = "tapi/phone";

/// False for a number that would end a modem's dial command and go on with commands of its own: one
/// with anything but printable ASCII in it, or with anything after a ";".
[[nodiscard]] bool IsDialable(std::string_view number);

// Lines

TapiResult lineInitializeExW(HLINEAPP& app, TapiCallback callback, DWORD& numDevs);

/// Closes the program's lines; none of its callbacks runs afterwards.
TapiResult lineShutdown(HLINEAPP app);

TapiResult lineNegotiateAPIVersion(HLINEAPP app, int deviceID, DWORD low, DWORD high,
                                   DWORD& version, LINEEXTENSIONID& extension);
TapiResult lineNegotiateExtVersion(HLINEAPP app, int deviceID, DWORD& version);
TapiResult lineGetDevCaps(HLINEAPP app, int deviceID, Record<LINEDEVCAPS>& caps);
TapiResult lineGetAddressCaps(HLINEAPP app, int deviceID, int addressID,
                              Record<LINEADDRESSCAPS>& caps);

/// Any number of programs may open a line. An incoming call belongs to the first of them that has
/// the owner's privilege; monitors follow every call, but cannot act on those of others.
TapiResult lineOpen(HLINEAPP app, int deviceID, HLINE& line, std::uintptr_t callbackInstance,
                    DWORD privileges, DWORD mediaModes);

/// Drops the calls that the program owns, and forgets its requests and undelivered messages. Each
/// call that it knew is then reported idle, and is its to deallocate as usual.
TapiResult lineClose(HLINE line);

TapiResult lineSetStatusMessages(HLINE line, DWORD lineStates);

/// The string is a DWORD: the number of a wave or phone device, or for the data modem of a call a
/// new CommHandle, which the caller closes.
TapiResult lineGetID(HLINE line, DWORD addressID, HCALL call, DWORD select, Record<VARSTRING>& id,
                     std::string_view deviceClass);

/// Later. `call` may be 0.
TapiResult lineDevSpecific(HLINE line, HCALL call, ByteView block);

// A modem's configuration (UMDEVCFG), and the location from which numbers are dialled

TapiResult lineGetDevConfig(int deviceID, Record<VARSTRING>& config);
TapiResult lineSetDevConfig(int deviceID, ByteView config);
TapiResult lineConfigDialog(int deviceID, HWND parent);

/// Turns a canonical address, such as "+1 (212) 555-0100", into what is dialled from here. Any
/// other address is dialled as it stands.
TapiResult lineTranslateAddress(HLINEAPP app, int deviceID, std::string_view address,
                                Record<LINETRANSLATEOUTPUT>& output);
TapiResult lineTranslateDialog(HLINEAPP app, int deviceID, HWND parent, std::string_view address);

// Calls: all of these complete later

TapiResult lineMakeCall(HLINE line, const CallCell& call, const AnsiString& number,
                        const CallParams& params);
TapiResult lineDial(HCALL call, const AnsiString& number);
TapiResult lineAnswer(HCALL call);
TapiResult lineDrop(HCALL call);
TapiResult lineHold(HCALL call);
TapiResult lineUnhold(HCALL call);
TapiResult lineSetCallParams(HCALL call, DWORD bearerMode, RateRange rates);
TapiResult lineBlindTransfer(HCALL call, const AnsiString& number);
TapiResult lineSetupTransfer(HCALL call, const CallCell& consultCall);
TapiResult lineSetupConference(HCALL call, const CallCell& conferenceCall,
                               const CallCell& consultCall);
TapiResult lineCompleteTransfer(HCALL call, HCALL consultCall, const CallCell& conferenceCall,
                                DWORD transferMode);
TapiResult lineAddToConference(HCALL conferenceCall, HCALL consultCall);

// Calls: these complete at once

TapiResult lineDeallocateCall(HCALL call);
TapiResult lineGetCallInfo(HCALL call, Record<LINECALLINFO>& info);
TapiResult lineGenerateDigits(HCALL call, const AnsiString& digits);
TapiResult lineMonitorDigits(HCALL call, DWORD digitModes);
TapiResult lineMonitorMedia(HCALL call, DWORD mediaModes);
TapiResult lineMonitorTones(HCALL call, std::span<const LINEMONITORTONE> tones);

// Phone devices. A line's has the line's number; it has one owner at most.

TapiResult phoneInitializeExW(HPHONEAPP& app, TapiCallback callback);
TapiResult phoneShutdown(HPHONEAPP app);
TapiResult phoneNegotiateAPIVersion(HPHONEAPP app, int deviceID, DWORD low, DWORD high,
                                    DWORD& version);
TapiResult phoneGetDevCaps(HPHONEAPP app, int deviceID, Record<PHONECAPS>& caps);
TapiResult phoneOpen(HPHONEAPP app, int deviceID, HPHONE& phone, std::uintptr_t callbackInstance,
                     DWORD privilege);
TapiResult phoneClose(HPHONE phone);
TapiResult phoneSetStatusMessages(HPHONE phone, DWORD phoneStates);

TapiResult phoneGetStatus(HPHONE phone, Record<PHONESTATUS>& status);
TapiResult phoneGetRing(HPHONE phone, DWORD& mode, DWORD& volume);
TapiResult phoneGetLamp(HPHONE phone, DWORD lamp, DWORD& mode);
TapiResult phoneGetDisplay(HPHONE phone, Record<VARSTRING>& display);

// These complete later. The display's text is in the line's string format, and is copied.

TapiResult phoneSetHookSwitch(HPHONE phone, DWORD device, DWORD mode);
TapiResult phoneSetVolume(HPHONE phone, DWORD device, DWORD volume);
TapiResult phoneSetGain(HPHONE phone, DWORD device, DWORD gain);
TapiResult phoneSetRing(HPHONE phone, DWORD mode, DWORD volume);
TapiResult phoneSetLamp(HPHONE phone, DWORD lamp, DWORD mode);
TapiResult phoneSetDisplay(HPHONE phone, DWORD row, DWORD column, ByteView text);

/// The bytes of a text, without a terminator, in UTF-16 (`wide`) or in the system code page.
[[nodiscard]] Bytes EncodeText(const WideString& text, bool wide);

/// The other way, up to the first zero character.
[[nodiscard]] WideString DecodeText(ByteView bytes, bool wide);

}  // namespace marvix
