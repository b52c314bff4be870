#pragma once

// From what providers tell to the records that programs read.

#include <marvix/platform/tapi/Records.h>

namespace marvix {

// Each answers false when the record has no room for its fixed part.

bool PackDevCaps(const LineCaps& caps, Record<LINEDEVCAPS>& record);
bool PackAddressCaps(const LineCaps& caps, int addressID, Record<LINEADDRESSCAPS>& record);
bool PackCallInfo(const CallInfo& info, bool wide, Record<LINECALLINFO>& record);
bool PackPhoneCaps(const PhoneCaps& caps, Record<PHONECAPS>& record);
bool PackPhoneStatus(const PhoneStatus& status, Record<PHONESTATUS>& record);
bool PackBlock(ByteView block, Record<VARSTRING>& record);
bool PackText(const AnsiString& text, bool wide, Record<VARSTRING>& record);
bool PackTranslation(const AnsiString& dialable, const AnsiString& displayable, DWORD country,
                     Record<LINETRANSLATEOUTPUT>& record);

[[nodiscard]] constexpr TapiResult LinePacked(bool fits) {
    return fits ? 0 : LINEERR_STRUCTURETOOSMALL;
}

}  // namespace marvix
