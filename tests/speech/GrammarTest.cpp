/*
 * Turns small XML grammars into word networks and checks which texts these divide into phrases,
 * then tests the parsers for command lists and digit tables. Grammar wraps rule text in a whole
 * document, and PhrasesIn runs a text through SplitWords and SplitIntoPhrases. A text counts as
 * held when it comes back as a single phrase.
 */
#include <marvix/platform/speech/WordNetwork.h>
#include <marvix/platform/speech/Words.h>

#include <tests/speech/Speech.h>

namespace marvix::test {
namespace {

std::string Grammar(const std::string& mainRule, const std::string& otherRules = "") {
    return "<GRAMMAR><RULE NAME='main' TOPLEVEL='ACTIVE'>" + mainRule + "</RULE>" + otherRules +
           "</GRAMMAR>";
}

std::string Repeated(const std::string& text, int times) {
    std::string all;
    while (times-- > 0) all += text;
    return all;
}

Texts PhrasesIn(const WordNetwork& network, std::string_view text) {
    const auto words = SplitWords(text);
    return SplitIntoPhrases(network, Texts(words.begin(), words.end()));
}

TEST(XmlGrammar, PhrasesThatItHolds) {
    // The second grammar offers two or three a, one or more b, or a single c, so "b c" is two
    // phrases and not one. In the last, the entity is not expanded: its word stays &e; as written.
    const struct {
        std::string xml;
        Texts phrases;
        Texts others;
    } cases[] = {
        {Grammar("<p>a</p><o>b c</o> ?d +e"), {"a e", "a b c e", "a d e"}, {"a b e", "a", "A e"}},
        {Grammar("<L><P MIN='2' MAX='3'>a</P><P MAX='INF'>b</P>c</L>"),
         {"a a", "a a a", "b", "b b b b", "c"},
         {"a", "a a a a", "b c", "b a a"}},
        {Grammar("a<O>b<RULEREF NAME='main'/></O>"), {"a", "a b a b a"}, {"a b", "a a"}},
        {Grammar("<RULEREF REFID='X'/>b<RULEREF REFID='X'/>",
                 "<DEFINE><ID NAME='X' VAL='1'/></DEFINE><RULE ID='X'>a</RULE>"
                 "<RULE NAME='other' TOPLEVEL='INACTIVE'>c</RULE>"),
         {"a b a", "c"},
         {"a", "a b a b a"}},
        {"<!DOCTYPE GRAMMAR [<!ENTITY e SYSTEM '/etc/hostname'>]>" + Grammar("&e;"), {"&e;"}, {}},
    };
    for (const auto& [xml, phrases, others] : cases) {
        SCOPED_TRACE(xml);
        WordNetwork network;
        ASSERT_EQ(ReadXmlGrammar(xml, network), S_OK);
        for (const auto& text : phrases) EXPECT_THAT(PhrasesIn(network, text), ElementsAre(text));
        for (const auto& text : others) EXPECT_NE(PhrasesIn(network, text).size(), 1) << text;
    }
}

TEST(XmlGrammar, WordsInARowAreDividedSoThatNoneIsLeftOver) {
    WordNetwork network;
    // Taking the longest phrase each time would give "a b", "a b" and leave c over, so the second
    // a has to stand alone.
    ASSERT_EQ(ReadXmlGrammar(Grammar("<L><P>a</P><P>a b</P><P>b c</P></L>"), network), S_OK);
    EXPECT_THAT(PhrasesIn(network, "a b a b c"), ElementsAre("a b", "a", "b c"));
}

TEST(XmlGrammar, FaultyAndHostileOnesAreRefused) {
    std::string doubling = "<RULE NAME='40'>a</RULE>";
    for (int i = 0; i < 40; ++i) {
        // Each of the 40 rules names the next one twice, so expanding rule 0 would yield 2^40
        // words.
        doubling += "<RULE NAME='" + std::to_string(i) + "'>" +
                    Repeated("<RULEREF NAME='" + std::to_string(i + 1) + "'/>", 2) + "</RULE>";
    }
    const std::string cases[] = {
        "yes",
        "<GRAMMAR><RULE NAME='not on top'>a</RULE></GRAMMAR>",
        Grammar("<P>a"),
        Grammar("<L/>"),
        Grammar("<DICTATION/>"),
        Grammar("<P MIN='3' MAX='2'>a</P>"),
        Grammar("a", "<RULE NAME='main'>b</RULE>"),
        Grammar("<RULEREF NAME='missing'/>"),
        Grammar("<RULEREF NAME='x' URL='file:///etc/x.xml'/>", "<RULE NAME='x'>a</RULE>"),
        Grammar("<RULEREF NAME='main'/>"),
        Grammar("a<O><RULEREF NAME='main'/></O>b"),
        Grammar("<RULEREF NAME='0'/>", doubling),
        Grammar(Repeated("<P>", 100'000) + "a" + Repeated("</P>", 100'000)),
        Grammar(Repeated("?a ", 2000)),
    };
    for (const std::string& xml : cases) {
        WordNetwork network;
        // The nested case alone is over 700,000 characters, so only the start is shown.
        EXPECT_EQ(gfSpeechResult(ReadXmlGrammar(xml, network)), 707) << xml.substr(0, 120);
    }
}

TEST(WordLists, CommandsEndAtBarsAndReturns) {
    // A bar, a return or a return with line feed ends a command, but a lone line feed stays inside
    // it. The bar right after the \r\n therefore yields an empty one.
    WideString list = "one|two words\r\n|three\rfour\nfive\n";
    Texts tokens;
    for (WideString token; gfRemoveFirstStrToken(list, token);) tokens.push_back(token.ToAnsi());
    EXPECT_THAT(tokens, ElementsAre("one", "two words", "", "three", "four\nfive\n"));
}

TEST(WordLists, DigitTables) {
    using Entry = TRecoDigitsInfo;
    // An entry without words, like 7, is skipped, a further word repeats the digits, and one bar
    // may close the list. The faults below void the whole list instead.
    EXPECT_THAT(gfParseDigitsWords("1;one|7|20;twenty;score|"),
                ElementsAre(Entry{"1", "one"}, Entry{"20", "twenty"}, Entry{"20", "score"}));
    for (const char* const faulty : {"", "7", ";one", "|1;one", "1;one;", "1;one||2;two"}) {
        EXPECT_THAT(gfParseDigitsWords(faulty), IsEmpty()) << faulty;
    }
}

}  // namespace
}  // namespace marvix::test
