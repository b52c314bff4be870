#pragma once

// The enumerations, events and window messages of QXPhone.

#include <marvix/platform/base/Set.h>
#include <marvix/platform/classes/Object.h>
#include <marvix/platform/loop/Windows.h>

namespace marvix {

enum class TMediaMode { mmVoice, mmData, mmFax };
enum class TLinePrivilege { lpOwner, lpMonitor };
enum class TLineInitializationStage { lsIdle, lsInitialized, lsLineOpened };

enum class TLineState {
    lsActivated,    ///< Param1 is -1
    lsDeactivated,  ///< Param1 is 1 when the program closed the line, 0 when it was lost
    lsError,        ///< Param1 is the error code of a failure that belongs to no call
};

enum class TCallState {
    csDisconnected,  ///< the call is over, and its handle is released after the event
    csConnected,     ///< Param1 is 0 for voice, 1 for data, 2 once QXFax has reached a fax machine
    csProceeding,
    csDialing,
    csRemotePartyDisconnected,
    csBusy,
    csOffering,
    csRing,                ///< Param1 is the number of the ring
    csError,               ///< Param1 is the error code of a request that failed
    csOfferedCallDropped,  ///< in place of csDisconnected, for a call that nobody answered
    csWaitingDisconnection,
    csNoDialTone,
    csDialTone,
    csRingBack,
    csOnHold,
    csUnhold,
    csInConference,
    csRemovedFromConference,
    csWaitingForFaxCommand,  ///< in place of csConnected in mmFax: the modem is QXFax's to use
};

enum class TConsultCallState {
    ccsStarted,
    ccsProceeding,
    ccsDialing,
    ccsConnected,
    ccsRemotePartyDisconnected,
    ccsBusy,
    ccsError,  ///< Param1 is the error code
    ccsWaitingDisconnection,
    ccsDisconnected,  ///< ended, or taken into the conference
    ccsNoDialTone,
    ccsDialTone,
    ccsRingBack,
};

enum class TConsultCallMode { ccmConference, ccmTransfer };
enum class TIdentifierType { itCallHandle, itAddressID };
enum class TTypeOfInfo { tiDisplayInfo, tiUserInfo, tiOrigin, tiReason };
enum class TExtPhoneState { tpsDisplay, tpsLamp, tpsRingMode, tpsRingVolume };
enum class TModemSpeakerVolume { svLow, svMedium, svHigh, svDefault };
enum class TModemSpeakerMode { smOff, smDial, smOn, smCallSetup, smDefault };

enum class TMicSpeakerState {
    msMicOffSpeakerOff,
    msMicOnSpeakerOff,
    msMicOffSpeakerOn,
    msMicOnSpeakerOn,
};

enum class TLineCap {
    lcWavePlayRec,
    lcDataDevice,
    lcCallerID,
    lcCalledID,
    lcDigitPulseDetect,
    lcDigitToneDetect,
    lcExtDevAux,
    lcExtDevAuxMicOffSpeakerOff,
    lcExtDevAuxMicOnSpeakerOff,
    lcExtDevAuxMicOffSpeakerOn,
    lcExtDevAuxMicOnSpeakerOn,
    lcExtDevAuxMicGain,
    lcExtDevAuxSpeakerVolume,
    lcExtDevHandset,
    lcExtDevHandsetMicOffSpeakerOff,
    lcExtDevHandsetMicOnSpeakerOff,
    lcExtDevHandsetMicOffSpeakerOn,
    lcExtDevHandsetMicOnSpeakerOn,
    lcExtDevHandsetMicGain,
    lcExtDevHandsetSpeakerVolume,
};
using TLineCaps = Set<TLineCap>;

using TLineStateEvent = std::function<void(TObject* sender, TLineState lineState, int param1)>;

/// `param2` is the call's reference number while it is being set up, when it connects and when the
/// far end leaves it; otherwise 0.
using TCallStateEvent = std::function<void(TObject* sender, TCallState callState, int param1,
                                           int param2, int callHandle)>;

using TConsultCallStateEvent =
    std::function<void(TObject* sender, TConsultCallState callState, int param1,
                       int consultCallHandle, int primaryCallHandle)>;

/// With errors::NoCallerID, `number` is empty or says why: "BLO" (blocked), "OOA" (out of area),
/// "UNK" (unknown) or "UNA" (unavailable).
using TCallerIDEvent = std::function<void(TObject* sender, int error, const WideString& number,
                                          const WideString& name, int callHandle)>;

using TCallInfoEvent = std::function<void(TObject* sender, TTypeOfInfo typeOfInfo,
                                          const WideString& strInfo, int numInfo, int callHandle)>;
using TCallEvent = std::function<void(TObject* sender, int callHandle)>;
using TDigitDetectedEvent = std::function<void(TObject* sender, char digit, int callHandle)>;
using TOnToneDetectedEvent = std::function<void(TObject* sender, int refNum, int callHandle)>;
using TTAPIEvent = std::function<void(TObject* sender, int tapiEvent, int device, int param1,
                                      int param2, int param3)>;
using THookStateEvent = std::function<void(TObject* sender, bool onHook)>;
using TExtPhoneEvent = std::function<void(TObject* sender, TExtPhoneState extPhoneState)>;

// What other components send to QXPhone::WindowHandle.

/// WParam says what has happened to the current call.
inline constexpr UINT WM_QXPHONE_LINEEVENT = WM_USER + 400;
inline constexpr WPARAM LineEventCallback = 0;  ///< the phone's own
inline constexpr WPARAM LineEventBusy = 1;
inline constexpr WPARAM LineEventNoDialTone = 2;
inline constexpr WPARAM LineEventFaxConnected = 3;

inline constexpr UINT WM_QXPHONE_PHONEEVENT = WM_USER + 401;  ///< the phone's own

/// With WParam 0: makes the call in LParam current and hangs it up.
inline constexpr UINT WM_QXPHONE_HANGUP = WM_USER + 402;

/// Switches the current call to pass-through; WParam is 1 for a fax's fixed 19200 bit/s. The result
/// is an error code. Once the modem may be used, the window in LParam gets this message back.
inline constexpr UINT WM_QXPHONE_PASSTHROUGH = WM_USER + 404;

/// Answers 1 when the call in WParam was made by PickUp.
inline constexpr UINT WM_QXPHONE_ISPICKUPCALL = WM_USER + 406;

}  // namespace marvix
