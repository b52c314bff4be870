#pragma once

#include <marvix/drivers/modem/Dialogue.h>

namespace marvix::modem {

/// Notices the end of a data connection: by the carrier-detect line where that works, and else by
/// a NO CARRIER after which nothing more comes, since the data itself may hold those words.
///
/// A modem that has lost its carrier takes data for commands. So none is written while that is in
/// doubt, and the modem's replies to what it already had do not count as more data.
class CarrierWatch {
public:
    /// `onLost` comes late enough for the last data to be read, and may destroy the watch.
    CarrierWatch(Dialogue& dialogue, std::function<void()> onLost);
    CarrierWatch(const CarrierWatch&) = delete;
    CarrierWatch& operator=(const CarrierWatch&) = delete;
    ~CarrierWatch();

private:
    void CheckLine();
    void Overhear(ByteView bytes);
    void Follow(char next);
    void Doubt(bool doubt);
    void Conclude();

    Dialogue& FDialogue;
    std::function<void()> FOnLost;
    bool FLineWorks = false;
    bool FHeardFarewell = false;  // and only replies since
    std::string FTail;
    Alarm FPoll{[this] { CheckLine(); }};
    Alarm FVerdict{[this] { Conclude(); }};
};

}  // namespace marvix::modem
