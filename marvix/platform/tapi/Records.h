#pragma once

// The records in which programs are told about lines, calls and phones. Each is a fixed part,
// followed by the texts and blocks that its fields point to.

#include <marvix/platform/tapi/LineTypes.h>

#include <algorithm>
#include <optional>

namespace marvix {

inline constexpr DWORD STRINGFORMAT_ASCII = 1;
inline constexpr DWORD STRINGFORMAT_DBCS = 2;
inline constexpr DWORD STRINGFORMAT_UNICODE = 3;
inline constexpr DWORD STRINGFORMAT_BINARY = 4;

/// A record whose buffer holds its fixed part is filled in successfully. When dwNeededSize then
/// exceeds dwTotalSize, its fields are all empty, and a buffer of that size will hold them.
struct RecordHeader {
    DWORD dwTotalSize = 0;
    DWORD dwNeededSize = 0;
    DWORD dwUsedSize = 0;
};

/// A text or block, located from the start of its record.
struct RecordField {
    DWORD dwSize = 0;
    DWORD dwOffset = 0;

    [[nodiscard]] bool IsEmpty() const { return dwSize == 0 || dwOffset == 0; }
};

struct VARSTRING {
    RecordHeader Header;
    DWORD dwStringFormat = STRINGFORMAT_BINARY;
    RecordField String;
};

struct LINEDEVCAPS {
    RecordHeader Header;
    RecordField LineName;
    DWORD dwStringFormat = 0;  ///< of this line's name, its call information and its display
    DWORD dwNumAddresses = 0;
    DWORD dwMediaModes = 0;
    DWORD dwMonitorDigitModes = 0;
    LINEDIALPARAMS DefaultDialParams;
    RecordField DevSpecific;
};

struct LINEADDRESSCAPS {
    RecordHeader Header;
    RecordField Address;  ///< always UTF-16
    DWORD dwCallerIDFlags = 0;
    DWORD dwCalledIDFlags = 0;
};

struct LINECALLPARTY {
    DWORD dwFlags = 0;
    RecordField Number;
    RecordField Name;
};

struct LINECALLINFO {
    RecordHeader Header;
    DWORD dwAddressID = 0;
    DWORD dwBearerMode = 0;
    DWORD dwOrigin = 0;
    DWORD dwReason = 0;
    LINECALLPARTY CallerID;
    LINECALLPARTY CalledID;
    LINECALLPARTY ConnectedID;
    LINECALLPARTY RedirectionID;
    LINECALLPARTY RedirectingID;
    RecordField Display;
    RecordField UserUserInfo;
};

struct LINETRANSLATEOUTPUT {
    RecordHeader Header;
    RecordField DialableString;  ///< both always in 8-bit characters
    RecordField DisplayableString;
    DWORD dwCurrentCountry = 0;
};

struct PHONECAPS {
    RecordHeader Header;
    DWORD dwHookSwitchDevs = 0;
    DWORD dwHandsetHookSwitchModes = 0;
    DWORD dwSpeakerHookSwitchModes = 0;
    DWORD dwVolumeFlags = 0;  ///< PHONEHOOKSWITCHDEV
    DWORD dwGainFlags = 0;
    DWORD dwDisplayNumRows = 0;
    DWORD dwDisplayNumColumns = 0;
    DWORD dwNumRingModes = 0;
    DWORD dwNumButtonLamps = 0;
};

struct PHONESTATUS {
    RecordHeader Header;
    DWORD dwHandsetHookSwitchMode = 0;
    DWORD dwSpeakerHookSwitchMode = 0;
};

/// A caller's buffer for one of the records above. Reading never leaves it, whatever it holds.
template <class Fixed>
struct Record {
    explicit Record(std::size_t size = 0) : bytes(size) {}

    /// The fixed part; what lies beyond the buffer reads as zero.
    [[nodiscard]] Fixed Get() const {
        Fixed fixed;
        std::fill_n(reinterpret_cast<Byte*>(&fixed), sizeof fixed, 0);
        std::copy_n(bytes.begin(), std::min(sizeof fixed, bytes.size()),
                    reinterpret_cast<Byte*>(&fixed));
        return fixed;
    }

    [[nodiscard]] bool IsComplete() const { return Get().Header.dwNeededSize <= bytes.size(); }

    /// None when the field points outside the buffer.
    [[nodiscard]] std::optional<ByteView> Read(RecordField field) const {
        if (field.IsEmpty()) return ByteView();
        if (std::uint64_t{field.dwOffset} + field.dwSize > bytes.size()) return std::nullopt;
        return ByteView(bytes).subspan(field.dwOffset, field.dwSize);
    }

    Bytes bytes;
};

/// Where things are in a modem's configuration: the block of the device class "comm/datamodem".
/// All are little-endian DWORDs but fwOptions, which is a WORD.
namespace UMDEVCFG {

inline constexpr std::size_t dwSize = 0;
inline constexpr std::size_t fwOptions = 8;
inline constexpr std::size_t BaudRate = 24;
inline constexpr std::size_t dwProviderSubType = 48;
inline constexpr std::size_t dwCallSetupFailTimer = 76;
inline constexpr std::size_t dwSpeakerVolume = 84;
inline constexpr std::size_t dwSpeakerMode = 88;
inline constexpr std::size_t dwPreferredModemOptions = 92;
inline constexpr std::size_t Size = 108;

inline constexpr DWORD PST_MODEM = 6;          ///< in dwProviderSubType
inline constexpr WORD LAUNCH_LIGHTS = 8;       ///< in fwOptions: show the modem's status icon
inline constexpr DWORD MDM_TONE_DIAL = 0x100;  ///< in dwPreferredModemOptions

}  // namespace UMDEVCFG
}  // namespace marvix
