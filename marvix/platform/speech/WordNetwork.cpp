/*
 * Turns a word graph into one without silent steps or dead ends, and matches word sequences
 * against the result. Compile first replaces silent steps by direct arcs, then drops what lies on
 * no path from Start to End and renumbers the rest. SplitIntoPhrases relies on that form: it
 * follows one arc for each word and would not step over a silent one.
 */
#include <marvix/platform/speech/WordNetwork.h>

#include <algorithm>
#include <map>
#include <set>

namespace marvix {
namespace {

using Arc = WordNetwork::Arc;
using Neighbours = std::vector<std::vector<int>>;

constexpr int Start = WordNetwork::Start;
constexpr int End = WordNetwork::End;

// A long row of optional words joins each of them to all that follow.
constexpr std::size_t MostWork = 10 * WordNetwork::MostArcs;

// The origin is part of the result. A state is opened only when it is first found, so cycles do no
// harm.
std::set<int> Reachable(const Neighbours& neighbours, int origin) {
    std::set<int> found{origin};
    for (std::vector<int> open{origin}; !open.empty();) {
        const int state = open.back();
        open.pop_back();
        for (const int next : neighbours[state]) {
            if (found.insert(next).second) open.push_back(next);
        }
    }
    return found;
}

struct Neighbourhood {
    explicit Neighbourhood(int states) : after(states), before(states) {}

    void Join(const Arc& arc) {
        after[arc.from].push_back(arc.to);
        before[arc.to].push_back(arc.from);
    }

    Neighbours after;
    Neighbours before;
};

// Each state takes over the words of the states that it reaches in silence.
bool RemoveSilentSteps(WordNetwork& network) {
    Neighbourhood silent(network.states);
    std::vector<std::vector<const Arc*>> spoken(network.states);
    // Only Start and the targets of spoken arcs need arcs of their own; other states are passed in
    // silence. End is left out so that no arc leaves it.
    std::set<int> entered{Start};
    for (const Arc& arc : network.arcs) {
        if (arc.word.empty()) {
            silent.Join(arc);
        } else {
            // These pointers look into network.arcs, which must not change until the new arcs are
            // complete.
            spoken[arc.from].push_back(&arc);
            if (arc.to != End) entered.insert(arc.to);
        }
    }
    const std::set<int> finishing = Reachable(silent.before, End);

    std::set<Arc> arcs;
    std::size_t work = 0;
    for (const int state : entered) {
        for (const int reached : Reachable(silent.after, state)) {
            work += 1 + silent.after[reached].size() + spoken[reached].size();
            if (work > MostWork) return false;
            for (const Arc* const arc : spoken[reached]) {
                arcs.insert({state, arc->to, arc->word});
                // For "stop ?now", the state after "stop" reaches End in silence, so "stop" also
                // gets an arc straight to End. The set drops duplicates.
                if (finishing.contains(arc->to)) arcs.insert({state, End, arc->word});
            }
        }
    }
    network.arcs.assign(arcs.begin(), arcs.end());
    return true;
}

void RemoveUselessStates(WordNetwork& network) {
    Neighbourhood all(network.states);
    for (const Arc& arc : network.arcs) all.Join(arc);
    const std::set<int> begun = Reachable(all.after, Start);
    const std::set<int> finishing = Reachable(all.before, End);
    std::erase_if(network.arcs, [&](const Arc& arc) {
        return !begun.contains(arc.from) || !finishing.contains(arc.to);
    });

    // Start and End keep their numbers, and other states are numbered from 2 in the order in which
    // the arcs mention them.
    std::map<int, int> numbers{{Start, Start}, {End, End}};
    for (Arc& arc : network.arcs) {
        for (int* const state : {&arc.from, &arc.to}) {
            *state = numbers.try_emplace(*state, static_cast<int>(numbers.size())).first->second;
        }
    }
    network.states = static_cast<int>(numbers.size());
}

std::set<int> StatesAfter(const WordNetwork& network, const std::set<int>& states,
                          const AnsiString& word) {
    std::set<int> next;
    for (const Arc& arc : network.arcs) {
        if (arc.word == word && states.contains(arc.from)) next.insert(arc.to);
    }
    return next;
}

}  // namespace

void WordNetwork::AddWords(int from, int to, std::span<const std::string_view> words) {
    if (words.empty()) arcs.push_back({from, to, {}});
    for (const std::string_view& word : words) {
        // The last word is known by its address, not its text, so repeated words are no problem.
        const int next = &word == &words.back() ? to : AddState();
        arcs.push_back({from, next, AnsiString(word)});
        from = next;
    }
}

HRESULT Compile(WordNetwork& network) {
    if (!RemoveSilentSteps(network)) return SPERR_GRAMMAR_TOO_LARGE;
    RemoveUselessStates(network);
    // Counted only now, so that arcs on dead ends do not use up the limit.
    if (network.arcs.size() > WordNetwork::MostArcs) return SPERR_GRAMMAR_TOO_LARGE;
    return network.arcs.empty() ? SPERR_EMPTY_RULE : S_OK;
}

std::vector<AnsiString> SplitIntoPhrases(const WordNetwork& network,
                                         std::span<const AnsiString> words) {
    // The best division of the first N words, for each N that has one.
    std::map<std::size_t, std::vector<AnsiString>> best{{0, {}}};
    // The map grows during the loop, but only at keys beyond `begin`. Its references stay valid,
    // and a division is final by the time the loop reaches it.
    for (const auto& [begin, before] : best) {
        std::set<int> states{Start};
        AnsiString phrase;
        for (std::size_t next = begin; next < words.size() && !states.empty(); ++next) {
            states = StatesAfter(network, states, words[next]);
            phrase += (phrase.empty() ? "" : " ") + words[next];
            if (!states.contains(End)) continue;
            auto& division = best[next + 1];
            // With the phrases "a", "b" and "a b", the words "a b" first get a division of one
            // phrase, and the later one of two does not replace it.
            if (!division.empty() && division.size() <= before.size() + 1) continue;
            division = before;
            division.push_back(phrase);
        }
    }
    return best[words.size()];
}

}  // namespace marvix
