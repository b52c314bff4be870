#include <marvix/platform/speech/Script.h>
#include <marvix/platform/speech/Words.h>

#include <algorithm>

namespace marvix {
namespace {

constexpr Milliseconds AfterSentence = 500ms;
constexpr Milliseconds AfterClause = 200ms;
constexpr Milliseconds AfterWord = 40ms;

// In letters of running text at the usual speed: about six seconds of sound, which the slowest
// voice makes in a tenth of a second.
constexpr double MostEffort = 100;

constexpr std::string_view Titles[] = {"Dr", "Mr", "Mrs", "Ms", "Mt", "Prof", "St", "e.g", "i.e"};

constexpr bool IsCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

// Digits, symbols and spelt letters each come out as a word.
double EffortOf(char c, const Diction& diction) {
    const bool running = IsCapital(c) || (c >= 'a' && c <= 'z') || c == ' ' || (c & 0x80) != 0;
    return (running && !diction.spell ? 1 : 5) / diction.speed;
}

std::string_view AffordablePart(std::string_view text, const Diction& diction) {
    std::size_t length = 0;
    for (double effort = 0; length < text.size() && effort < MostEffort; ++length) {
        effort += EffortOf(text[length], diction);
    }
    const auto continuesCharacter = [](char c) { return (c & 0xC0) == 0x80; };
    for (int i = 0; i < 3 && length < text.size() && continuesCharacter(text[length]); ++i)
        ++length;
    return text.substr(0, length);
}

bool IsAbbreviation(std::string_view stem) {
    const bool initial = stem.size() == 1 && IsCapital(stem[0]);
    return initial || std::ranges::count(Titles, stem) != 0;
}

Milliseconds PauseAfter(std::string_view word) {
    word = word.substr(0, word.find_last_not_of("\"')]") + 1);
    if (word.ends_with('.') && IsAbbreviation(word.substr(0, word.size() - 1))) return AfterWord;
    const auto endsInOneOf = [&](std::string_view marks) {
        return !word.empty() && marks.find(word.back()) != std::string_view::npos;
    };
    return endsInOneOf(".!?") ? AfterSentence : endsInOneOf(",;:") ? AfterClause : AfterWord;
}

}  // namespace

Sentence FirstSentence(std::string_view text, const Diction& diction) {
    const std::string_view part = AffordablePart(text, diction);
    const bool whole = part.size() == text.size();

    // Failing the end of a sentence, the last end of a clause; failing that, of a word.
    Sentence best{part, 0ms};
    std::string_view rest = part;
    for (auto word = TakeWord(rest); !word.empty(); word = TakeWord(rest)) {
        if (rest.empty() && !whole) break;  // this word may go on
        rest = WithoutLeadingBlanks(rest);
        const Sentence here{part.substr(0, part.size() - rest.size()), PauseAfter(word)};
        if (here.pause == AfterSentence) return here;
        if (whole || here.pause >= best.pause) best = here;
    }
    return best;
}

}  // namespace marvix
