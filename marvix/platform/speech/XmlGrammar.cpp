/*
 * Reads an XML grammar and writes its rules into a word network, which is then compiled. The
 * reader first records all rules under their names and identifiers, so a reference may come before
 * its rule, and then expands each top-level rule between Start and End. The Add functions call one
 * another down the tree, and a rule is written out anew at each reference, except where it
 * continues itself. A Refusal thrown at any depth carries the result code up to ReadXmlGrammar.
 */
#include <marvix/platform/base/Scope.h>
#include <marvix/platform/speech/WordNetwork.h>
#include <marvix/platform/speech/Words.h>
#include <marvix/platform/speech/Xml.h>

#include <algorithm>
#include <map>

namespace marvix {
namespace {

using Node = pugi::xml_node;

constexpr int DeepestNesting = 200;
constexpr int MostRepeats = 255;
constexpr std::size_t LongestWord = 128;
// Negative, so it cannot be confused with a count that was read, which is from 0 to 255.
constexpr int Unlimited = -1;

struct Refusal {
    HRESULT result;
};

struct Repeats {
    int least;
    int most;
};

int CountOf(Node node, std::string_view name, int otherwise) {
    const pugi::xml_attribute attribute = AttributeOf(node, name);
    if (!attribute) return otherwise;
    if (name == "MAX" && UpperCase(attribute.value()) == "INF") return Unlimited;
    const std::optional<int> count = ParseInteger(Trim(attribute.value()));
    if (!count || *count < 0 || *count > MostRepeats) throw Refusal{SPERR_XML_BAD_SYNTAX};
    return *count;
}

Repeats RepeatsOf(Node node, bool optional) {
    const int least = CountOf(node, "MIN", optional ? 0 : 1);
    // Without MAX, the most is MIN but at least one: MIN of 0 gives none or one, and MIN of 3
    // gives exactly three.
    const int most = CountOf(node, "MAX", std::max(least, 1));
    if (most != Unlimited && most < std::max(least, 1)) throw Refusal{SPERR_XML_BAD_SYNTAX};
    return {optional ? 0 : least, most};
}

/// Writes the rules out in full. Each Add function joins `from` to `to`, and adds no arc that
/// enters `from` or leaves `to`, so alternatives can share both.
class GrammarReader {
public:
    explicit GrammarReader(WordNetwork& network) : FNetwork(network) {}

    void Read(Node grammar) {
        if (TagOf(grammar) != "GRAMMAR") throw Refusal{SPERR_XML_BAD_SYNTAX};
        std::vector<Node> topLevel;
        for (const Node child : grammar.children()) {
            if (TagOf(child) == "DEFINE") continue;  // identifiers are matched by their names
            if (TagOf(child) != "RULE") throw Refusal{SPERR_XML_BAD_SYNTAX};
            Declare(FRulesByName, AttributeOf(child, "NAME"), child);
            Declare(FRulesById, AttributeOf(child, "ID"), child);
            // The presence of the attribute is what counts, whatever its value.
            if (AttributeOf(child, "TOPLEVEL")) topLevel.push_back(child);
        }
        for (const Node rule : topLevel) AddRule(rule, WordNetwork::Start, WordNetwork::End);
    }

private:
    using Rules = std::map<std::string_view, Node>;

    // The two states between which a rule is being written, kept while its expansion is under way.
    struct Expansion {
        int entry;
        int exit;
    };

    static void Declare(Rules& rules, pugi::xml_attribute key, Node rule) {
        // A rule without this attribute is not an error; it just cannot be found by it.
        if (key && !rules.emplace(key.value(), rule).second) {
            throw Refusal{SPERR_DUPLICATE_RULE_NAME};
        }
    }

    [[nodiscard]] Node RuleNamedBy(Node reference) const {
        if (AttributeOf(reference, "URL") || AttributeOf(reference, "OBJECT")) {
            throw Refusal{SPERR_UNDEFINED_FORWARD_RULE_REF};
        }
        const pugi::xml_attribute name = AttributeOf(reference, "NAME");
        // NAME takes precedence, and REFID is looked at only without it.
        const Rules& rules = name ? FRulesByName : FRulesById;
        const auto rule = rules.find((name ? name : AttributeOf(reference, "REFID")).value());
        if (rule == rules.end()) throw Refusal{SPERR_UNDEFINED_FORWARD_RULE_REF};
        return rule->second;
    }

    void AddRule(Node rule, int from, int to) {
        if (const auto open = FExpanding.find(rule); open != FExpanding.end()) {
            // With nothing left to say afterwards, starting the rule again is a mere loop.
            if (open->second.exit != to) throw Refusal{SPERR_CIRCULAR_REFERENCE};
            // In a rule of "very" and an optional reference to itself, the reference ends where
            // the rule does, so an arc back to the entry allows any number of "very". A word after
            // the reference would give it another exit, and it would be refused.
            return AddArc(from, open->second.entry);
        }
        // The rule gets an entry of its own because a loop back to `from` would also lead into the
        // alternatives that start there.
        const int entry = FNetwork.AddState();
        AddArc(from, entry);
        FExpanding.emplace(rule, Expansion{entry, to});
        AddSequence(rule, entry, to);
        // Only rules still being written count as open, so the same rule can be used again later
        // in a phrase.
        FExpanding.erase(rule);
    }

    void AddSequence(Node parent, int from, int to) {
        if (!parent.first_child()) throw Refusal{SPERR_EMPTY_RULE};
        for (const Node child : parent.children()) {
            // The last child must end at `to` itself. This is also how a reference at the end of a
            // rule is recognised, by its exit.
            const int next = child.next_sibling() ? FNetwork.AddState() : to;
            AddNode(child, from, next);
            from = next;
        }
    }

    void AddAlternatives(Node list, int from, int to) {
        if (!list.first_child()) throw Refusal{SPERR_EMPTY_RULE};
        for (const Node child : list.children()) AddNode(child, from, to);
    }

    void AddNode(Node node, int from, int to) {
        const ScopedValue deeper(FDepth, FDepth + 1);
        // The depth goes on counting through rule references, which bounds the recursion even when
        // the elements themselves are nested only a little.
        if (FDepth > DeepestNesting) throw Refusal{SPERR_GRAMMAR_TOO_LARGE};
        if (IsText(node)) return AddText(node.value(), from, to);

        const AnsiString tag = TagOf(node);
        if (tag == "RULEREF") return AddRule(RuleNamedBy(node), from, to);
        if (tag == "LIST" || tag == "L") return AddAlternatives(node, from, to);
        if (tag == "PHRASE" || tag == "P")
            return AddRepeated(node, RepeatsOf(node, false), from, to);
        if (tag == "OPT" || tag == "O") return AddRepeated(node, RepeatsOf(node, true), from, to);
        throw Refusal{SPERR_XML_BAD_SYNTAX};
    }

    void AddRepeated(Node phrase, Repeats repeats, int from, int to) {
        const bool endless = repeats.most == Unlimited;
        // With MIN of 2 and no upper limit there are two copies: a plain one, and a last one that
        // loops and so stands for one or more.
        const int copies = endless ? std::max(repeats.least, 1) : repeats.most;
        for (int done = 0; done < copies; ++done) {
            // Once enough copies are written, the rest can be skipped. For 1 to 3 repeats, the
            // second and third copies each start with a silent step to `to`.
            if (done >= repeats.least) AddArc(from, to);
            const bool last = done == copies - 1;
            const int next = last ? to : FNetwork.AddState();
            if (last && endless) return AddLoop(phrase, from, to);
            AddSequence(phrase, from, next);
            from = next;
        }
    }

    void AddLoop(Node phrase, int from, int to) {
        // The loop runs between two states of its own, so that the arc back neither enters `from`
        // nor leaves `to`.
        const int head = FNetwork.AddState();
        const int tail = FNetwork.AddState();
        AddArc(from, head);
        AddSequence(phrase, head, tail);
        AddArc(tail, head);
        AddArc(tail, to);
    }

    // "?word" is optional. "+word" and "-word" ask for more or less confidence, which engines
    // here do not weigh.
    void AddText(std::string_view text, int from, int to) {
        const std::vector<std::string_view> words = SplitWords(text);
        // Blank text still has to join the two states, or the path would break here.
        if (words.empty()) AddArc(from, to);
        for (const std::string_view& written : words) {
            const int next = &written == &words.back() ? to : FNetwork.AddState();
            if (written.starts_with('?')) AddArc(from, next);
            // The marks are cut off in any number and order, and a word made of nothing else is
            // refused.
            const std::size_t start = written.find_first_not_of("?+-");
            if (start == std::string_view::npos) throw Refusal{SPERR_XML_BAD_SYNTAX};
            AddArc(from, next, written.substr(start));
            from = next;
        }
    }

    // Every node ends in an arc, so this also stops rules that double each other.
    void AddArc(int from, int to, std::string_view word = {}) {
        // Silent arcs count as well, and the length of a word is in bytes. Compile checks the
        // number again, because removing silent steps can add arcs.
        if (FNetwork.arcs.size() >= WordNetwork::MostArcs || word.size() > LongestWord) {
            throw Refusal{SPERR_GRAMMAR_TOO_LARGE};
        }
        FNetwork.arcs.push_back({from, to, AnsiString(word)});
    }

    WordNetwork& FNetwork;
    // The keys of both maps point into the parsed document, which must outlive the reader.
    Rules FRulesByName;
    Rules FRulesById;
    std::map<Node, Expansion> FExpanding;
    int FDepth = 0;
};

}  // namespace

HRESULT ReadXmlGrammar(std::string_view file, WordNetwork& network) {
    pugi::xml_document document;
    if (!document.load_buffer(file.data(), file.size())) return SPERR_XML_BAD_SYNTAX;
    // A file that cannot be parsed leaves the caller's network as it was. After this line the old
    // content is gone, and a refusal leaves a partly written network behind.
    network = {};
    try {
        GrammarReader(network).Read(document.document_element());
    } catch (const Refusal& refusal) {
        return refusal.result;
    }
    return Compile(network);
}

}  // namespace marvix
