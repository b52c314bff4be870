#pragma once

// A text to be spoken, as the steps that a voice takes through it.

#include <marvix/platform/loop/Clock.h>
#include <marvix/platform/speech/Engines.h>

#include <deque>
#include <optional>
#include <variant>

namespace marvix {

struct SpeakingStyle {
    int rate = 0;      ///< -10 is a third of the voice's own speed, 10 three times that speed
    int volume = 100;  ///< in percent
    bool spell = false;
    bool punctuation = false;

    [[nodiscard]] Diction ToDiction() const;
    bool operator==(const SpeakingStyle&) const = default;
};

struct Passage {
    AnsiString text;
    SpeakingStyle style;
};

struct Silence {
    Milliseconds length;
};

struct Bookmark {
    AnsiString name;
};

using Script = std::deque<std::variant<Passage, Silence, Bookmark>>;

/// Reads the tags BOOKMARK, SILENCE, RATE, VOLUME and SPELL, whose rates and volumes are relative
/// to `style`, and passes over all others. None when the text is not well-formed.
[[nodiscard]] std::optional<Script> ReadMarkup(std::string_view xml, const SpeakingStyle& style);

struct Sentence {
    std::string_view text;  ///< from the very start of the passage, so its size is what was used
    Milliseconds pause;     ///< what a speaker leaves after it
};

/// The first sentence of `text`, or as much of a long one as is synthesised in a moment.
/// It is empty only when `text` is.
[[nodiscard]] Sentence FirstSentence(std::string_view text, const Diction& diction);

}  // namespace marvix
