#pragma once

// The numbers of the telephony layer, shared by the programs above it and the providers below.

#include <marvix/platform/base/System.h>

namespace marvix {

/// 0, or one of the negative LINEERR and PHONEERR codes. A function that completes later answers
/// with the positive identifier of its request in place of 0.
using TapiResult = LONG;

inline constexpr auto LINEERR_ALLOCATED = TapiResult(0x80000001);
inline constexpr auto LINEERR_BADDEVICEID = TapiResult(0x80000002);
inline constexpr auto LINEERR_CALLUNAVAIL = TapiResult(0x80000005);
inline constexpr auto LINEERR_INCOMPATIBLEAPIVERSION = TapiResult(0x8000000C);
inline constexpr auto LINEERR_INUSE = TapiResult(0x8000000F);
inline constexpr auto LINEERR_INVALADDRESS = TapiResult(0x80000010);
inline constexpr auto LINEERR_INVALADDRESSID = TapiResult(0x80000011);
inline constexpr auto LINEERR_INVALAPPHANDLE = TapiResult(0x80000014);
inline constexpr auto LINEERR_INVALCALLHANDLE = TapiResult(0x80000018);
inline constexpr auto LINEERR_INVALCALLSTATE = TapiResult(0x8000001C);
inline constexpr auto LINEERR_INVALDEVICECLASS = TapiResult(0x80000023);
inline constexpr auto LINEERR_INVALDIGITS = TapiResult(0x80000028);
inline constexpr auto LINEERR_INVALLINEHANDLE = TapiResult(0x8000002B);
inline constexpr auto LINEERR_INVALMEDIAMODE = TapiResult(0x8000002F);
inline constexpr auto LINEERR_INVALPARAM = TapiResult(0x80000032);
inline constexpr auto LINEERR_NODEVICE = TapiResult(0x80000042);
inline constexpr auto LINEERR_NOMEM = TapiResult(0x80000044);
inline constexpr auto LINEERR_NOTOWNER = TapiResult(0x80000046);
inline constexpr auto LINEERR_OPERATIONFAILED = TapiResult(0x80000048);
inline constexpr auto LINEERR_OPERATIONUNAVAIL = TapiResult(0x80000049);
inline constexpr auto LINEERR_RESOURCEUNAVAIL = TapiResult(0x8000004B);
inline constexpr auto LINEERR_STRUCTURETOOSMALL = TapiResult(0x8000004D);

inline constexpr auto PHONEERR_ALLOCATED = TapiResult(0x90000001);
inline constexpr auto PHONEERR_BADDEVICEID = TapiResult(0x90000002);
inline constexpr auto PHONEERR_INCOMPATIBLEAPIVERSION = TapiResult(0x90000003);
inline constexpr auto PHONEERR_INUSE = TapiResult(0x90000006);
inline constexpr auto PHONEERR_INVALAPPHANDLE = TapiResult(0x90000007);
inline constexpr auto PHONEERR_INVALPARAM = TapiResult(0x90000012);
inline constexpr auto PHONEERR_INVALPHONEHANDLE = TapiResult(0x90000013);
inline constexpr auto PHONEERR_NODEVICE = TapiResult(0x90000018);
inline constexpr auto PHONEERR_NOMEM = TapiResult(0x9000001A);
inline constexpr auto PHONEERR_NOTOWNER = TapiResult(0x9000001B);
inline constexpr auto PHONEERR_OPERATIONFAILED = TapiResult(0x9000001C);
inline constexpr auto PHONEERR_OPERATIONUNAVAIL = TapiResult(0x9000001D);
inline constexpr auto PHONEERR_RESOURCEUNAVAIL = TapiResult(0x9000001F);
inline constexpr auto PHONEERR_STRUCTURETOOSMALL = TapiResult(0x90000021);

// Messages to a program's callback

inline constexpr DWORD LINE_CALLINFO = 1;
inline constexpr DWORD LINE_CALLSTATE = 2;
inline constexpr DWORD LINE_CLOSE = 3;
inline constexpr DWORD LINE_LINEDEVSTATE = 8;
inline constexpr DWORD LINE_MONITORDIGITS = 9;
inline constexpr DWORD LINE_MONITORMEDIA = 10;
inline constexpr DWORD LINE_MONITORTONE = 11;
inline constexpr DWORD LINE_REPLY = 12;
inline constexpr DWORD PHONE_CLOSE = 15;
inline constexpr DWORD PHONE_REPLY = 17;
inline constexpr DWORD PHONE_STATE = 18;
inline constexpr DWORD LINE_APPNEWCALL = 23;

// Lines and calls

inline constexpr DWORD LINEDEVSTATE_RINGING = 0x2;

inline constexpr DWORD LINECALLSTATE_IDLE = 0x1;
inline constexpr DWORD LINECALLSTATE_OFFERING = 0x2;
inline constexpr DWORD LINECALLSTATE_DIALTONE = 0x8;
inline constexpr DWORD LINECALLSTATE_DIALING = 0x10;
inline constexpr DWORD LINECALLSTATE_RINGBACK = 0x20;
inline constexpr DWORD LINECALLSTATE_BUSY = 0x40;
inline constexpr DWORD LINECALLSTATE_CONNECTED = 0x100;
inline constexpr DWORD LINECALLSTATE_PROCEEDING = 0x200;
inline constexpr DWORD LINECALLSTATE_ONHOLD = 0x400;
inline constexpr DWORD LINECALLSTATE_CONFERENCED = 0x800;
inline constexpr DWORD LINECALLSTATE_ONHOLDPENDCONF = 0x1000;
inline constexpr DWORD LINECALLSTATE_ONHOLDPENDTRANSFER = 0x2000;
inline constexpr DWORD LINECALLSTATE_DISCONNECTED = 0x4000;
inline constexpr DWORD LINECALLSTATE_UNKNOWN = 0x8000;

inline constexpr DWORD LINEDISCONNECTMODE_NORMAL = 0x1;
inline constexpr DWORD LINEDISCONNECTMODE_BUSY = 0x20;
inline constexpr DWORD LINEDISCONNECTMODE_NOANSWER = 0x40;
inline constexpr DWORD LINEDISCONNECTMODE_BADADDRESS = 0x80;
inline constexpr DWORD LINEDISCONNECTMODE_NODIALTONE = 0x1000;

inline constexpr DWORD LINEMEDIAMODE_UNKNOWN = 0x2;
inline constexpr DWORD LINEMEDIAMODE_INTERACTIVEVOICE = 0x4;
inline constexpr DWORD LINEMEDIAMODE_AUTOMATEDVOICE = 0x8;
inline constexpr DWORD LINEMEDIAMODE_DATAMODEM = 0x10;
inline constexpr DWORD LINEMEDIAMODE_G3FAX = 0x20;
inline constexpr DWORD LINEMEDIAMODE_G4FAX = 0x80;

inline constexpr DWORD LINEBEARERMODE_VOICE = 0x1;
inline constexpr DWORD LINEBEARERMODE_DATA = 0x8;
inline constexpr DWORD LINEBEARERMODE_PASSTHROUGH = 0x40;

inline constexpr DWORD LINEDIGITMODE_PULSE = 0x1;
inline constexpr DWORD LINEDIGITMODE_DTMF = 0x2;
inline constexpr DWORD LINEDIGITMODE_DTMFEND = 0x4;

inline constexpr DWORD LINECALLPARTYID_BLOCKED = 0x1;
inline constexpr DWORD LINECALLPARTYID_OUTOFAREA = 0x2;
inline constexpr DWORD LINECALLPARTYID_NAME = 0x4;
inline constexpr DWORD LINECALLPARTYID_ADDRESS = 0x8;
inline constexpr DWORD LINECALLPARTYID_UNKNOWN = 0x20;
inline constexpr DWORD LINECALLPARTYID_UNAVAIL = 0x40;

inline constexpr DWORD LINECALLINFOSTATE_ORIGIN = 0x100;
inline constexpr DWORD LINECALLINFOSTATE_REASON = 0x200;
inline constexpr DWORD LINECALLINFOSTATE_CALLERID = 0x8000;
inline constexpr DWORD LINECALLINFOSTATE_CALLEDID = 0x10000;
inline constexpr DWORD LINECALLINFOSTATE_CONNECTEDID = 0x20000;
inline constexpr DWORD LINECALLINFOSTATE_REDIRECTIONID = 0x40000;
inline constexpr DWORD LINECALLINFOSTATE_REDIRECTINGID = 0x80000;
inline constexpr DWORD LINECALLINFOSTATE_DISPLAY = 0x100000;
inline constexpr DWORD LINECALLINFOSTATE_USERUSERINFO = 0x200000;

inline constexpr DWORD LINECALLORIGIN_OUTBOUND = 0x1;
inline constexpr DWORD LINECALLORIGIN_INTERNAL = 0x2;
inline constexpr DWORD LINECALLORIGIN_EXTERNAL = 0x4;
inline constexpr DWORD LINECALLORIGIN_CONFERENCE = 0x40;

inline constexpr DWORD LINECALLREASON_DIRECT = 0x1;
inline constexpr DWORD LINECALLREASON_PICKUP = 0x10;
inline constexpr DWORD LINECALLREASON_TRANSFER = 0x100;

// Phone devices

inline constexpr DWORD PHONEHOOKSWITCHDEV_HANDSET = 0x1;
inline constexpr DWORD PHONEHOOKSWITCHDEV_SPEAKER = 0x2;

inline constexpr DWORD PHONEHOOKSWITCHMODE_ONHOOK = 0x1;
inline constexpr DWORD PHONEHOOKSWITCHMODE_MIC = 0x2;
inline constexpr DWORD PHONEHOOKSWITCHMODE_SPEAKER = 0x4;
inline constexpr DWORD PHONEHOOKSWITCHMODE_MICSPEAKER = 0x8;

inline constexpr DWORD PHONELAMPMODE_OFF = 0x2;
inline constexpr DWORD PHONELAMPMODE_STEADY = 0x4;

inline constexpr DWORD PHONESTATE_DISPLAY = 0x20;
inline constexpr DWORD PHONESTATE_LAMP = 0x40;
inline constexpr DWORD PHONESTATE_RINGMODE = 0x80;
inline constexpr DWORD PHONESTATE_RINGVOLUME = 0x100;
inline constexpr DWORD PHONESTATE_HANDSETHOOKSWITCH = 0x200;
inline constexpr DWORD PHONESTATE_SPEAKERHOOKSWITCH = 0x1000;

// Modems

inline constexpr DWORD MDMSPKR_OFF = 0;
inline constexpr DWORD MDMSPKR_DIAL = 1;  ///< until the carrier comes
inline constexpr DWORD MDMSPKR_ON = 2;
inline constexpr DWORD MDMSPKR_CALLSETUP = 3;  ///< from the end of dialling until the carrier comes

inline constexpr DWORD MDMVOL_LOW = 0;
inline constexpr DWORD MDMVOL_MEDIUM = 1;
inline constexpr DWORD MDMVOL_HIGH = 2;

}  // namespace marvix
