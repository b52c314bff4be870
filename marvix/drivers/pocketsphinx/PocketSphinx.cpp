#include <marvix/drivers/pocketsphinx/CommandSearch.h>
#include <marvix/drivers/pocketsphinx/FrontEnd.h>
#include <marvix/drivers/pocketsphinx/PocketSphinx.h>
#include <marvix/platform/base/Scope.h>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#include <unistd.h>

#include <algorithm>

namespace marvix {
namespace {

using Decoder = CHandle<ps_decoder_t, ps_free>;

struct Model {
    explicit Model(const std::string& folder)
        : acoustics(folder + "/en-us"),
          language(folder + "/en-us.lm.bin"),
          dictionary(folder + "/cmudict-en-us.dict") {}

    // The library ends the process over some of the files that it cannot read.
    [[nodiscard]] bool IsComplete() const {
        std::vector<std::string> files{language, dictionary};
        for (const char* const name : {"feat.params", "mdef", "means", "noisedict", "sendump",
                                       "transition_matrices", "variances"}) {
            files.push_back(acoustics + "/" + name);
        }
        return std::ranges::all_of(files,
                                   [](auto& file) { return access(file.c_str(), R_OK) == 0; });
    }

    std::string acoustics;
    std::string language;
    std::string dictionary;
};

Decoder LoadDecoder(const Model& model, bool dictation) {
    if (!model.IsComplete()) return nullptr;
    err_set_logfp(nullptr);
    // The layer has already found where each utterance starts and ends.
    const CHandle<cmd_ln_t, cmd_ln_free_r> config(cmd_ln_init(nullptr, ps_args(), true, "-hmm",
                                                              model.acoustics.c_str(),
                                                              "-remove_silence", "no", nullptr));
    if (dictation) {
        cmd_ln_set_str_r(config.get(), "-lm", model.language.c_str());
        cmd_ln_set_str_r(config.get(), "-dict", model.dictionary.c_str());
        cmd_ln_set_int32_r(config.get(), "-maxhmmpf", 3000);  // a third less work, for few errors
    } else {
        // The second pass may end a path in the middle of a phrase.
        cmd_ln_set_boolean_r(config.get(), "-bestpath", false);
        // Wide enough for the path of other speech to outlast a phrase that starts well.
        cmd_ln_set_float_r(config.get(), "-beam", 1e-80);
        cmd_ln_set_float_r(config.get(), "-pbeam", 1e-80);
        cmd_ln_set_float_r(config.get(), "-wbeam", 1e-60);
        // Cheap silence and dear words, or a breath before a phrase is taken for a short word.
        cmd_ln_set_float_r(config.get(), "-silprob", 0.5);
        cmd_ln_set_float_r(config.get(), "-wip", 0.1);
        // A score is relative to the best sound that was tried, which must not depend on the words.
        cmd_ln_set_boolean_r(config.get(), "-compallsen", true);
    }
    return Decoder(ps_init(config.get()));
}

std::vector<mfcc_t> MeanCepstrum(fe_t* analyser, MonoView samples) {
    fe_start_stream(analyser);
    fe_start_utt(analyser);
    mfcc_t** frames = nullptr;
    int count = 0;
    fe_process_utt(analyser, samples.data(), samples.size(), &frames, &count);
    const CHandle<mfcc_t*, fe_free_2d> owner(frames);

    std::vector<mfcc_t> mean(fe_get_output_size(analyser));
    for (const mfcc_t* const frame : std::span(frames, count)) {
        for (std::size_t i = 0; i < mean.size(); ++i)
            mean[i] += frame[i] / static_cast<mfcc_t>(count);
    }
    return mean;
}

class SphinxDecoder : public SpeechDecoder {
public:
    SphinxDecoder(Decoder decoder, std::optional<CommandSearch> commands, int sampleRate)
        : FDecoder(std::move(decoder)), FCommands(std::move(commands)), FFrontEnd(sampleRate) {}

    void Hear(MonoView samples) override {
        const std::size_t before = FHeld.size();
        FFrontEnd.Convert(samples, FHeld);
        if (!FStarted && FHeld.size() >= SamplesForMean) Start();
        // Catching up a little at a time keeps the loop responsive.
        if (FStarted) Decode(std::min(FHeld.size(), CatchUpSpeed * (FHeld.size() - before)));
    }

    std::vector<AnsiString> Finish() override {
        if (!FStarted) Start();
        Decode(FHeld.size());
        ps_end_utt(FDecoder.get());
        FStarted = false;
        FFrontEnd.Reset();
        if (FCommands) return FCommands->Phrases(FDecoder.get());
        const char* const hypothesis = ps_get_hyp(FDecoder.get(), nullptr);
        if (!hypothesis || !*hypothesis) return {};
        return {hypothesis};
    }

private:
    static constexpr std::size_t SamplesForMean = 2 * FrontEnd::ModelRate;
    static constexpr std::size_t CatchUpSpeed = 4;

    // The decoder subtracts the mean spectrum of the voice and the line. Left to itself it learns
    // that from earlier utterances, and gets the first thing that a caller says wrong.
    void Start() {
        const std::vector<mfcc_t> mean = MeanCepstrum(ps_get_fe(FDecoder.get()), FHeld);
        cmn_live_set(ps_get_feat(FDecoder.get())->cmn_struct, mean.data());
        ps_start_stream(FDecoder.get());
        ps_start_utt(FDecoder.get());
        FStarted = true;
    }

    void Decode(std::size_t count) {
        ps_process_raw(FDecoder.get(), FHeld.data(), count, false, false);
        FHeld.erase(FHeld.begin(), FHeld.begin() + static_cast<std::ptrdiff_t>(count));
    }

    Decoder FDecoder;
    std::optional<CommandSearch> FCommands;
    FrontEnd FFrontEnd;
    MonoSamples FHeld;
    bool FStarted = false;
};

class SphinxRecognizer : public RecognizerEngine {
public:
    SphinxRecognizer(Model model, Pronouncer pronouncer)
        : FModel(std::move(model)), FPronouncer(std::move(pronouncer)) {}

    WideString Name() const override { return "PocketSphinx (US English)"; }

    HRESULT CreateDecoder(const WordNetwork* commands, int sampleRate,
                          std::unique_ptr<SpeechDecoder>& decoder) override {
        Decoder loaded = LoadDecoder(FModel, commands == nullptr);
        if (!loaded) return SPERR_NOT_FOUND;
        std::optional<CommandSearch> search;
        if (commands) {
            search.emplace(*commands);
            const HRESULT result = search->Install(loaded.get(), FModel.dictionary, FPronouncer);
            if (Failed(result)) return result;
        }
        decoder = std::make_unique<SphinxDecoder>(std::move(loaded), std::move(search), sampleRate);
        return S_OK;
    }

private:
    Model FModel;
    Pronouncer FPronouncer;
};

}  // namespace

std::string PocketSphinxModelFolder() {
    return MARVIX_SPHINX_MODELS "/en-us";
}

SpObjectTokens<RecognizerEngine> PocketSphinxRecognizers(Pronouncer pronouncer,
                                                         const std::string& folder) {
    Model model(folder);
    if (!model.IsComplete()) return {};
    return {std::make_shared<SphinxRecognizer>(std::move(model), std::move(pronouncer))};
}

}  // namespace marvix
