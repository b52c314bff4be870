#pragma once

#include <marvix/platform/speech/Results.h>

#include <span>
#include <vector>

namespace marvix {

/// The phrases of a grammar: each path from Start to End spells one.
struct WordNetwork {
    static constexpr int Start = 0;
    static constexpr int End = 1;

    /// What is larger cannot be searched as fast as people speak.
    static constexpr std::size_t MostArcs = 50'000;

    struct Arc {
        int from;
        int to;
        AnsiString
            word;  ///< as the application wrote it; empty for a step in which nothing is said

        auto operator<=>(const Arc&) const = default;
    };

    int AddState() { return states++; }

    /// A path for a sequence of words; a silent step when there are none.
    void AddWords(int from, int to, std::span<const std::string_view> words);

    int states = 2;
    std::vector<Arc> arcs;
};

/// Brings a network into the form that engines take, with the same phrases except the empty one:
/// every arc has a word and lies on a path from Start to End, and none leaves End.
/// Fails when no phrase is left, or when the network is too large.
[[nodiscard]] HRESULT Compile(WordNetwork& network);

/// Divides `words` into as few phrases of a compiled network as possible. None when they are not
/// a series of its phrases.
[[nodiscard]] std::vector<AnsiString> SplitIntoPhrases(const WordNetwork& network,
                                                       std::span<const AnsiString> words);

/// Reads and compiles an XML grammar in UTF-8, UTF-16 or Latin-1, with all of its top-level rules
/// as alternatives. It knows GRAMMAR, RULE, RULEREF, LIST (L), PHRASE (P) and OPT (O), and the
/// repeat counts MIN and MAX. A rule may refer to itself only as the last thing that it does.
[[nodiscard]] HRESULT ReadXmlGrammar(std::string_view file, WordNetwork& network);

}  // namespace marvix
