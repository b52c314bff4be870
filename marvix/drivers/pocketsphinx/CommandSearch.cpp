#include <marvix/drivers/pocketsphinx/CommandSearch.h>
#include <marvix/platform/base/Scope.h>
#include <marvix/platform/speech/Words.h>

#include <pocketsphinx.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace marvix {
namespace {

constexpr const char* SearchName = "commands";

constexpr std::string_view Phones =
    "AA AE AH AO AW AY B CH D DH EH ER EY F G HH IH IY JH K L M N NG OW OY P R S SH T TH UH UW V W "
    "Y Z ZH";

// A search always finds its best path, however badly that fits. So a path of arbitrary phones
// competes with the phrases, and wins when something else was said.
constexpr double OtherSpeechOdds = 1e-6;
constexpr double OtherPhoneOdds = 0.3;

// Low enough for one phrase, or other speech, not to be heard as two short phrases.
constexpr double FurtherPhraseOdds = 1e-5;

// The model knows lone phones less well than those of a word, so that path often loses when it
// should win. The words must therefore also score nearly as well as the best sound of each frame.
// Those that were really said lose 30 to 65 points a frame. All are judged together, since people
// slur the small words of a phrase.
constexpr int MostLossPerFrame = 70;

/// By the word in capitals.
using Pronunciations = std::map<AnsiString, std::vector<AnsiString>>;

// One pass over the file for a few words is far quicker than letting the decoder load them all.
void LookUp(const std::string& dictionaryFile, Pronunciations& wanted) {
    std::ifstream file(dictionaryFile);
    for (std::string line; std::getline(file, line);) {
        std::string_view phones = line;
        const std::string_view entry = TakeWord(phones);
        const auto word = wanted.find(UpperCase(AnsiString(entry.substr(0, entry.find('(')))));
        if (word != wanted.end()) word->second.emplace_back(Trim(phones));
    }
}

bool AddWord(ps_decoder_t* decoder, const std::string& name, const AnsiString& phones) {
    return !phones.empty() && ps_add_word(decoder, name.c_str(), phones.c_str(), false) >= 0;
}

bool WordsFit(ps_decoder_t* decoder) {
    int margin = 0;
    // To the end, which frees the iterator.
    for (ps_seg_t* segment = ps_seg_iter(decoder); segment; segment = ps_seg_next(segment)) {
        const char initial = ps_seg_word(segment)[0];
        if (initial < '0' || initial > '9') continue;  // silence or noise
        int first = 0;
        int last = 0;
        int score = 0;
        ps_seg_frames(segment, &first, &last);
        ps_seg_prob(segment, &score, nullptr, nullptr);
        margin += score + MostLossPerFrame * (last - first + 1);
    }
    return margin >= 0;
}

class FiniteGrammar {
public:
    FiniteGrammar(ps_decoder_t* decoder, int states)
        : FModel(fsg_model_init(SearchName, ps_get_logmath(decoder),
                                cmd_ln_float32_r(ps_get_config(decoder), "-lw"), states)) {}

    void AddWord(int from, int to, double odds, const std::string& name) {
        fsg_model_trans_add(FModel.get(), from, to, Score(odds),
                            fsg_model_word_add(FModel.get(), name.c_str()));
    }

    void AddSilentStep(int from, int to, double odds) {
        fsg_model_null_trans_add(FModel.get(), from, to, Score(odds));
    }

    bool Install(ps_decoder_t* decoder, int start, int end) {
        FModel->start_state = start;
        FModel->final_state = end;
        return ps_set_fsg(decoder, SearchName, FModel.get()) >= 0 &&
               ps_set_search(decoder, SearchName) >= 0;
    }

private:
    [[nodiscard]] int Score(double odds) const {
        return static_cast<int>(static_cast<float>(logmath_log(FModel->lmath, odds)) * FModel->lw);
    }

    CHandle<fsg_model_t, fsg_model_free> FModel;
};

}  // namespace

CommandSearch::CommandSearch(WordNetwork network) : FNetwork(std::move(network)) {
    for (const WordNetwork::Arc& arc : FNetwork.arcs) FWords.push_back(arc.word);
    std::ranges::sort(FWords);
    FWords.erase(std::unique(FWords.begin(), FWords.end()), FWords.end());
}

int CommandSearch::NumberOf(const AnsiString& word) const {
    return static_cast<int>(std::ranges::lower_bound(FWords, word) - FWords.begin());
}

HRESULT CommandSearch::AddWords(ps_decoder_t* decoder, const std::string& dictionaryFile,
                                const Pronouncer& pronouncer) const {
    Pronunciations known;
    for (const AnsiString& word : FWords) known[UpperCase(word)];
    LookUp(dictionaryFile, known);

    for (const AnsiString& word : FWords) {
        std::vector<AnsiString> ways = known[UpperCase(word)];
        if (ways.empty()) ways.push_back(pronouncer(word));
        for (std::size_t way = 0; way < ways.size(); ++way) {
            std::string name = std::to_string(NumberOf(word));
            if (way > 0) name += "(" + std::to_string(way + 1) + ")";
            if (!AddWord(decoder, name, ways[way])) return SPERR_NOT_IN_LEX;
        }
    }
    return S_OK;
}

HRESULT CommandSearch::Install(ps_decoder_t* decoder, const std::string& dictionaryFile,
                               const Pronouncer& pronouncer) const {
    if (const HRESULT result = AddWords(decoder, dictionaryFile, pronouncer)) return result;

    const int begin = FNetwork.states;
    const int otherSpeech = begin + 1;
    const int end = begin + 2;
    FiniteGrammar grammar(decoder, end + 1);
    for (const auto& [from, to, word] : FNetwork.arcs) {
        grammar.AddWord(from, to, 1, std::to_string(NumberOf(word)));
    }
    grammar.AddSilentStep(begin, WordNetwork::Start, 1);
    grammar.AddSilentStep(WordNetwork::End, WordNetwork::Start, FurtherPhraseOdds);
    grammar.AddSilentStep(WordNetwork::End, end, 1);

    for (const std::string_view each : SplitWords(Phones)) {
        const std::string phone(each);
        if (!AddWord(decoder, phone, phone)) return E_FAIL;
        grammar.AddWord(otherSpeech, otherSpeech, OtherPhoneOdds, phone);
    }
    grammar.AddSilentStep(begin, otherSpeech, OtherSpeechOdds);
    grammar.AddSilentStep(otherSpeech, end, 1);
    grammar.AddSilentStep(begin, end, OtherSpeechOdds);  // it takes no two silent steps in a row
    return grammar.Install(decoder, begin, end) ? S_OK : E_FAIL;
}

std::vector<AnsiString> CommandSearch::Phrases(ps_decoder_t* decoder) const {
    const char* const hypothesis = ps_get_hyp(decoder, nullptr);
    if (!hypothesis || !WordsFit(decoder)) return {};
    std::vector<AnsiString> words;
    for (const std::string_view name : SplitWords(hypothesis)) {
        const std::optional<int> number = ParseInteger(name);
        if (!number) return {};
        words.push_back(FWords[*number]);
    }
    return SplitIntoPhrases(FNetwork, words);
}

}  // namespace marvix
