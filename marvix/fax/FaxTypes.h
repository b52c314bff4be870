#pragma once

// The enumerations of <marvix/fax/UnitQXFax.h>.

namespace marvix {

/// What OnFaxState reports. Parameters that are not named here are 0 and empty.
enum class TFaxState {
    fsInitializing,
    fsConnecting,        ///< the modem is about to answer or to dial
    fsNegotiating,       ///< the two stations exchange their capabilities
    fsRemoteFaxID,       ///< StrParam2: the other station's identification
    fsBPSRate,           ///< StrParam2: the signalling rate, "14400" to "2400"
    fsTraining,          ///< classes 1 and 1.0 only
    fsTrainingFailed,    ///< classes 1 and 1.0 only; a slower rate is tried next
    fsReceivePageBegin,  ///< Param1: the page's number, from 1; likewise for the next four
    fsReceivePageDone,   ///< the last moment to set this page's TIFFSaveOptions
    fsWritePageText,     ///< the handler may call FaxSendWriteText
    fsSendPageBegin,
    fsSendPageDone,
    fsFaxDone,  ///< Param1: 0 after a success, 1 after a failure
    fsError,    ///< Param1: the package error code; fsFaxDone follows
};

enum class TFaxOperation { foPageReceiving, foPageSending };

enum class TMaxSpeedLimit { lmtUnlimited, lmt9600, lmt4800 };

enum class TFaxClass { fcAutoDetect, fcClass1, fcClass10, fcClass2, fcClass20 };

/// The first six values of TQXITIFFCompression, in the same order.
enum class TFaxTIFFCompression { ftcNone, ftcMH, ftcMR, ftcMMR, ftcPackbits, ftcZLib };

namespace UnitQXFax {

enum class TIntFaxState { fxstReceiving, fxstSending };

/// The signalling rates: V.17, then V.29, then V.27 ter. A greater value counts as slower.
enum class TBaudRate {
    brV17_14400,
    brV17_12000,
    brV17_9600,
    brV17_7200,
    br9600,
    br7200,
    br4800,
    br2400,
};

/// What the phone is told when a fax ends.
enum class TPhoneNotification { nfDoNotNotify, nfBusy, nfNoDialTone };

/// The stages of a fax, each with what it waits for.
enum class TFaxStage {
    // Setting the modem up
    fst10,  ///< nothing: the first step runs at once
    fst15,  ///< the answer to AT, when sending
    fst17,  ///< the answer to ATX3 or ATX4; to AT when receiving
    fst20,  ///< the answer to the speaker command
    fst30,  ///< the answer to the set-up command or InitString
    fst40,  ///< the list of classes

    // Class 1, receiving
    fst100,            ///< the answer to the class command
    fst110,            ///< the list of modulations
    fst120,            ///< CONNECT, to send CSI
    fst130,            ///< CONNECT, to send DIS
    fst140,            ///< OK after DIS or FTT
    fst150,            ///< a frame: TSI or DCS
    fst170,            ///< the training check and NO CARRIER
    fst180,            ///< CONNECT, to send CFR or FTT
    fst190,            ///< OK after CFR
    fst200,            ///< CONNECT of the page carrier
    fstRecFile,        ///< page data
    fstEndModulation,  ///< NO CARRIER after the page
    fst210,            ///< the post-page frame
    fst220,            ///< CONNECT, to send MCF
    fst230,            ///< OK after MCF
    fst240,            ///< DCN or the time-out

    // Class 1, sending
    fst500,       ///< the answer to the class command
    fst505,       ///< the list of modulations
    fst510,       ///< the result of dialling, or a frame: CSI or DIS
    fst530,       ///< CONNECT, to send TSI
    fst540,       ///< CONNECT, to send DCS
    fst550,       ///< OK after DCS
    fst580,       ///< CONNECT, to send the training check
    fst590,       ///< OK after the training check
    fst600,       ///< a frame: CFR or FTT
    fst605,       ///< CONNECT of the page carrier
    fstSendPage,  ///< the page to be handed over
    fst610,       ///< OK after the page
    fst620TO,     ///< the end of the pause after the page
    fst630,       ///< CONNECT, to send the post-page frame
    fst640,       ///< OK after the post-page frame
    fst650,       ///< the answer to the post-page frame
    fst660TO,     ///< the end of the pause after that answer
    fst665,       ///< CONNECT, to send DCN
    fst670,       ///< OK after DCN, or the time-out

    // Class 2, receiving
    fst1000,       ///< the answer to the class command
    fst1005,       ///< the answer to our identification
    fst1010,       ///< the ranges of the parameters
    fst1020,       ///< the answer to the parameters (class 2.0)
    fst1030,       ///< OK, to set the bit order
    fst1040,       ///< OK after the bit order
    fst1050,       ///< the answer to AT+FCR=1
    fst2R_PhaseB,  ///< the reports of the negotiation
    fst2R_PhaseC,  ///< CONNECT after AT+FDR
    fst1060,       ///< page data
    fst2R_PhaseD,  ///< the post-page report
    fst2R_PhaseE,  ///< OK after the last page, or the time-out

    // Class 2, sending
    fst1500,         ///< the answer to the class command
    fst1505,         ///< the answer to our identification
    fst1510,         ///< the ranges of the parameters
    fst1520,         ///< OK after the parameters (class 2.0)
    fst1530,         ///< OK, to set the bit order
    fst1540,         ///< the answer to the bit order
    fst2T_IssueFTD,  ///< OK, to ask for a page: after dialling, a page or new parameters
    fst2T_PhaseC,    ///< CONNECT after AT+FDT
    fst2T_WaitXON,   ///< XON or the time-out (class 2)
    fst2T_SendPage,  ///< the page to be handed over
    fst1550,         ///< OK after the page
    fst1550TO,       ///< the end of the pause after the page
    fst1560,         ///< the page's status (class 2)
    fst2T_PhaseE,    ///< OK after the last page, or the time-out

    fstIdle,
};

}  // namespace UnitQXFax
}  // namespace marvix
