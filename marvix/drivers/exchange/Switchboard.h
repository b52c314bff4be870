#pragma once

#include "Line.h"

namespace marvix::exchange {

/// The keys of a dial string, without its pauses, punctuation and hints to a modem.
[[nodiscard]] AnsiString KeysOf(AnsiString dialString);

/// All of the lines, and the beat of their frames. It beats only while something needs it, so an
/// idle exchange costs nothing and lets the virtual clock run out.
class Switchboard {
public:
    explicit Switchboard(int lines);

    [[nodiscard]] const std::vector<std::unique_ptr<Line>>& Lines() const { return FLines; }

    /// Null when there is none.
    [[nodiscard]] Line* Find(const AnsiString& number) const;
    [[nodiscard]] Call* RingingCall() const;

    void Wake();

private:
    void Beat();

    Alarm FNextBeat{[this] { Beat(); }};
    TimePoint FDue;
    int FIdleFrames = 0;
    std::vector<std::unique_ptr<Line>> FLines;
};

}  // namespace marvix::exchange
