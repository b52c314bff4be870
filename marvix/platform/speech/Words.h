#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

namespace marvix {

inline constexpr std::string_view WordSeparators = " \t\r\n";

[[nodiscard]] inline std::string_view WithoutLeadingBlanks(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(WordSeparators), text.size()));
}

/// Removes the first word from `text`, with the blanks before it. Empty when there is none.
inline std::string_view TakeWord(std::string_view& text) {
    text = WithoutLeadingBlanks(text);
    const std::string_view word = text.substr(0, text.find_first_of(WordSeparators));
    text.remove_prefix(word.size());
    return word;
}

[[nodiscard]] inline std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    for (auto word = TakeWord(text); !word.empty(); word = TakeWord(text)) words.push_back(word);
    return words;
}

}  // namespace marvix
