#pragma once

#include <marvix/fax/Pages.h>
#include <marvix/fax/UnitQXFax.h>
#include <marvix/phone/UnitQXPhone.h>

namespace marvix::UnitQXFax {

class Engine;

/// The phone of the port's call; null once it is gone or the fax is linked to another.
inline QXPhone* PhoneOf(const QXFax& fax, const QXI& port) {
    return fax.LinkedTo.Get() == port.LinkedTo.Get() ? fax.LinkedTo.Get() : nullptr;
}

inline bool InFaxMode(const QXPhone* phone) {
    return phone && phone->CurrentMediaMode == TMediaMode::mmFax;
}

/// One fax, from the call that starts it to its end.
///
/// An event handler may stop the fax, start the next one or destroy the component. Whoever raises
/// an event therefore holds on to the session, and leaves the component and its port alone when
/// FFinishing is set afterwards.
struct Session {
    Session(QXFax& owner, QXI& port, TIntFaxState direction)
        : FOwner(owner), FPort(port), FDirection(direction) {}

    [[nodiscard]] QXPhone* Phone() const { return PhoneOf(FOwner, FPort); }
    [[nodiscard]] bool IsSending() const { return FDirection == TIntFaxState::fxstSending; }

    QXFax& FOwner;
    QXI& FPort;
    const TIntFaxState FDirection;
    int FFaxCall = 0;

    PagesToSend FOutgoing;
    PagesReceived FIncoming;
    std::shared_ptr<Engine> FEngine;  ///< null until the port has opened

    bool FInPageText = false;
    bool FActive = false;       ///< the start has been accepted, so fsFaxDone is owed
    bool FModemOnline = false;  ///< the modem was told to answer or to dial
    bool FFeeding = false;      ///< the modem takes whatever is written for data to transmit
    bool FSucceeded = false;
    bool FFinishing = false;
    bool FHangingUp = false;  ///< finishing, and waiting for the answer to ATH0
    int FFinishCode = 0;
    TPhoneNotification FNotifyPhone = TPhoneNotification::nfDoNotNotify;
};

}  // namespace marvix::UnitQXFax
