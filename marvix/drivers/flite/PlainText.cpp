/*
 * Text is cut down to ASCII that a speech engine can read as it stands. `ToPlainText` first has
 * `ToAscii` swap or mark whatever lies outside the printable range, then hands `Spoken` one
 * position at a time. That order lets the second pass match its marks against plain characters, so
 * a curly apostrophe counts as a straight one.
 */
#include <marvix/drivers/flite/PlainText.h>

#include <algorithm>

namespace marvix {
namespace {

struct Likeness {
    std::u16string_view characters;
    std::string_view ascii;
};

// clang-format off
constexpr Likeness Likenesses[] = {
    {u"àáâãäåā", "a"}, {u"ÀÁÂÃÄÅ", "A"}, {u"èéêëěę", "e"}, {u"ÈÉÊË", "E"}, {u"ìíîï", "i"},
    {u"ÌÍÎÏ", "I"}, {u"òóôõöøō", "o"}, {u"ÒÓÔÕÖØ", "O"}, {u"ùúûüů", "u"}, {u"ÙÚÛÜ", "U"},
    {u"çčć", "c"}, {u"ÇČ", "C"}, {u"ñń", "n"}, {u"Ñ", "N"}, {u"ýÿ", "y"}, {u"šś", "s"}, {u"Š", "S"},
    {u"žźż", "z"}, {u"Ž", "Z"}, {u"ł", "l"}, {u"Ł", "L"}, {u"ß", "ss"}, {u"æÆ", "ae"}, {u"œŒ", "oe"},
    {u"‘’", "'"}, {u"“”«»", "\""}, {u"‐–", "-"}, {u"—", ", "}, {u"…", "..."}, {u"\t\r\n\u00A0", " "},
};

struct Mark {
    char mark;
    std::string_view name;
};

constexpr Mark Marks[] = {
    {'.', "period"}, {',', "comma"}, {';', "semicolon"}, {':', "colon"}, {'?', "question mark"},
    {'!', "exclamation point"}, {'"', "quote"}, {'\'', "apostrophe"}, {'`', "back quote"},
    {'(', "left parenthesis"}, {')', "right parenthesis"}, {'[', "left bracket"},
    {']', "right bracket"}, {'{', "left brace"}, {'}', "right brace"}, {'<', "less than"},
    {'>', "greater than"}, {'-', "dash"}, {'_', "underscore"}, {'/', "slash"}, {'\\', "backslash"},
    {'|', "bar"}, {'@', "at"}, {'#', "number sign"}, {'$', "dollar"}, {'%', "percent"},
    {'^', "caret"}, {'&', "ampersand"}, {'*', "star"}, {'+', "plus"}, {'=', "equals"},
    {'~', "tilde"},
};
// clang-format on

constexpr bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A mark at either end of the text lacks a neighbour on one side, so the last one of "dogs'" is
// not inside.
bool IsInsideWord(std::string_view text, std::size_t at) {
    return at > 0 && at + 1 < text.size() && IsLetter(text[at - 1]) && IsLetter(text[at + 1]);
}

AnsiString Spoken(std::string_view text, std::size_t at, const Diction& diction) {
    const char c = text[at];
    // `ToAscii` leaves this where nothing fitted; a blank keeps the words on both sides apart.
    if (c == Unreadable) return " ";

    const auto* const mark = std::ranges::find(Marks, c, &Mark::mark);
    if (mark != std::end(Marks)) {
        // An apostrophe between letters belongs to the word: "don't" stays whole when punctuation
        // is read out, but spelling names even that one.
        const bool contraction = c == '\'' && IsInsideWord(text, at);
        const bool named = diction.spell || (diction.punctuation && !contraction);
        return named ? " " + AnsiString(mark->name) + " " : AnsiString{c};
    }
    // The blank after each character keeps it a word of its own: "Hi" becomes "H I ".
    return diction.spell ? UpperCase({c, ' '}) : AnsiString{c};
}

}  // namespace

AnsiString ToAscii(std::string_view text) {
    AnsiString ascii;
    for (const char16_t c : WideString(text)) {
        if (c >= ' ' && c <= '~') {
            ascii += static_cast<char>(c);
            continue;
        }
        const auto* const like = std::ranges::find_if(Likenesses, [&](const Likeness& each) {
            return each.characters.find(c) != std::u16string_view::npos;
        });
        // One character may grow into several, as "ß" does into "ss", so positions in the result
        // need not match those in `text`.
        ascii += like == std::end(Likenesses) ? std::string_view(&Unreadable, 1) : like->ascii;
    }
    return ascii;
}

AnsiString ToPlainText(std::string_view text, const Diction& diction) {
    const AnsiString ascii = ToAscii(text);
    AnsiString plain;
    for (std::size_t at = 0; at < ascii.size(); ++at) plain += Spoken(ascii, at, diction);
    return plain;
}

}  // namespace marvix
