#pragma once

#include <marvix/speech/UnitQXListen.h>
#include <marvix/speech/UnitQXSpeak.h>

#include <tests/support/SoundCard.h>
#include <tests/support/Testing.h>

namespace marvix::test {

using Texts = std::vector<std::string>;
using enum TVoiceCmdSource;

inline constexpr const char* DigitWords =
    "0;zero;oh|1;one|2;two|3;three|4;four|5;five|6;six|7;seven|8;eight|9;nine";

/// Notes its states: "start", "paused", "resumed", "end", and the names of bookmarks.
struct Speaker : QXSpeak {
    Speaker();

    /// Speaks to the end.
    void Say(const WideString& text, int device = 0);

    Texts events;
};

/// Notes its results, and its states: "start", "end", and the numbers of interferences.
struct Listener : QXListen {
    Listener();

    Texts results;
    Texts states;
};

/// A human's recording from PocketSphinx's test data.
Bytes Recording(const std::string& name, const SampleFormat& format);

struct CardPhrase {
    const char* recording;
    const char* text;  ///< spelt as the grammar has it
};

inline constexpr CardPhrase CardPhrases[] = {
    {"cards/001.wav", "ten of Clubs"},
    {"cards/002.wav", "four Queen of Clubs"},
    {"cards/003.wav", "seven of Clubs"},
    {"cards/004.wav", "five five"},
    {"cards/005.wav", "eight of Spades four of Clubs seven of Hearts"},
};

inline constexpr const char* CardGrammarFile = MARVIX_CORPUS_DIR "/grammar/cards.xml";

}  // namespace marvix::test
