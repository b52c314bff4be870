#pragma once

// A small telephone system inside the process. Its calls carry real sound, and on the virtual clock
// it does the same on every run.

#include <marvix/platform/tapi/LineProvider.h>

#include <memory>
#include <optional>

namespace marvix {

namespace exchange {
class Switchboard;
}

/// What is wrong with everything that reaches one line. The same seed gives the same faults.
struct LineFaults {
    unsigned seed = 1;
    double damagedBytes = 0;   ///< on a data call: the share of bytes with a bit flipped
    double lostBytes = 0;      ///< on a data call: the share of bytes that never arrive
    double insertedBytes = 0;  ///< on a data call: the share of bytes that a stray one precedes
    std::optional<double> noiseDbm0;  ///< white noise in the sound; a fax is sent at about -14
    bool silent = false;              ///< neither sound nor data arrives
    bool muteModem = false;           ///< the line's own fax modem has stopped answering
};

/// Line 0 has the number 101, line 1 has 102, and so on. "*67" before a number withholds the
/// caller's identity. Picking up on an idle line takes over a call that rings on another.
///
/// A line takes one call at a time, and can make more while it holds that one. Each has a desk
/// phone, a pair of wave devices, and a modem for data calls and for fax classes 1 and 1.0.
class Exchange final : public LineProvider {
public:
    static constexpr int DefaultLines = 4;

    explicit Exchange(int lines = DefaultLines);
    ~Exchange() override;

    [[nodiscard]] std::vector<LineDevice*> Lines() override;

    [[nodiscard]] static AnsiString NumberOf(int line);

    // The rest is what people and the weather do to a line. A line that does not exist throws
    // std::out_of_range.

    /// The name that caller ID shows, in place of "Extension 101".
    void SetName(int line, const AnsiString& name);

    /// Lifts the handset of the line's desk phone, or puts it back.
    void LiftHandset(int line, bool lifted);

    /// Holds from now on; {} mends the line.
    void SetFaults(int line, const LineFaults& faults);

private:
    std::unique_ptr<exchange::Switchboard> FSwitchboard;
};

}  // namespace marvix
