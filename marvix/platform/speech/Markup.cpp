#include <marvix/platform/speech/Script.h>
#include <marvix/platform/speech/Xml.h>

#include <algorithm>
#include <cmath>

namespace marvix {
namespace {

constexpr int FastestRate = 10;
constexpr int LongestSilence = 65535;

std::optional<int> NumberOf(pugi::xml_node node, std::string_view name, int least, int most) {
    const pugi::xml_attribute attribute = AttributeOf(node, name);
    if (!attribute) return std::nullopt;
    return std::clamp(attribute.as_int(), least, most);
}

// pugixml walks the tree without recursion, so no depth of nesting is too much.
class MarkupReader : public pugi::xml_tree_walker {
public:
    explicit MarkupReader(const SpeakingStyle& base) : FBase(base), FStyles{base} {}

    Script script;

private:
    bool for_each(pugi::xml_node& node) override {
        FStyles.resize(depth() + 1);
        if (IsText(node)) {
            AddText(node.value());
            return true;
        }
        const SpeakingStyle style = ReadTag(node);
        // A tag with content styles that content; an empty one styles what follows it.
        if (node.first_child()) {
            FStyles.push_back(style);
        } else {
            FStyles.back() = style;
        }
        return true;
    }

    void AddText(std::string_view text) {
        auto* const last = script.empty() ? nullptr : std::get_if<Passage>(&script.back());
        if (last && last->style == FStyles.back()) {
            last->text.append(" ").append(text);
        } else {
            script.push_back(Passage{AnsiString(text), FStyles.back()});
        }
    }

    SpeakingStyle ReadTag(pugi::xml_node node) {
        SpeakingStyle style = FStyles.back();
        const AnsiString tag = TagOf(node);
        if (tag == "BOOKMARK") {
            script.push_back(Bookmark{AttributeOf(node, "MARK").value()});
        } else if (tag == "SILENCE") {
            const int length = NumberOf(node, "MSEC", 0, LongestSilence).value_or(0);
            script.push_back(Silence{Milliseconds(length)});
        } else if (tag == "RATE") {
            style.rate = RateOf(node, style.rate);
        } else if (tag == "VOLUME") {
            if (const auto level = NumberOf(node, "LEVEL", 0, 100)) {
                style.volume = FBase.volume * *level / 100;
            }
        } else if (tag == "SPELL" && node.first_child()) {
            style.spell = true;
        }
        return style;
    }

    [[nodiscard]] int RateOf(pugi::xml_node node, int rate) const {
        constexpr int Span = 2 * FastestRate;
        if (const auto absolute = NumberOf(node, "ABSSPEED", -Span, Span)) {
            rate = FBase.rate + *absolute;
        }
        rate += NumberOf(node, "SPEED", -Span, Span).value_or(0);
        return std::clamp(rate, -FastestRate, FastestRate);
    }

    SpeakingStyle FBase;
    std::vector<SpeakingStyle> FStyles;  // one for each level down to the current node
};

}  // namespace

Diction SpeakingStyle::ToDiction() const {
    return {std::pow(3.0, static_cast<double>(rate) / FastestRate), spell, punctuation};
}

std::optional<Script> ReadMarkup(std::string_view xml, const SpeakingStyle& style) {
    pugi::xml_document document;
    // With the terminator, because pugixml drops the last character of a fragment that has none.
    const AnsiString terminated(xml);
    if (!document.load_buffer(terminated.c_str(), terminated.size() + 1,
                              pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8)) {
        return std::nullopt;
    }
    MarkupReader reader(style);
    document.traverse(reader);
    return std::move(reader.script);
}

}  // namespace marvix
