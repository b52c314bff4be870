#include <marvix/drivers/flite/Flite.h>
#include <marvix/drivers/flite/PlainText.h>
#include <marvix/platform/base/Scope.h>

#include <flite/flite.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// The voices' libraries come without headers.
extern "C" {
cst_voice* register_cmu_us_awb(const char*);
cst_voice* register_cmu_us_kal(const char*);
cst_voice* register_cmu_us_kal16(const char*);
cst_voice* register_cmu_us_rms(const char*);
cst_voice* register_cmu_us_slt(const char*);
void unregister_cmu_us_awb(cst_voice*);
void unregister_cmu_us_kal(cst_voice*);
void unregister_cmu_us_kal16(cst_voice*);
void unregister_cmu_us_rms(cst_voice*);
void unregister_cmu_us_slt(cst_voice*);
}

namespace marvix {
namespace {

struct VoiceLibrary {
    const char* name;
    int sampleRate;
    cst_voice* (*Register)(const char*);
    void (*Unregister)(cst_voice*);
};

constexpr VoiceLibrary Libraries[] = {
    {"Flite rms (US English, male)", 16000, register_cmu_us_rms, unregister_cmu_us_rms},
    {"Flite slt (US English, female)", 16000, register_cmu_us_slt, unregister_cmu_us_slt},
    {"Flite awb (Scottish English, male)", 16000, register_cmu_us_awb, unregister_cmu_us_awb},
    {"Flite kal16 (US English, male)", 16000, register_cmu_us_kal16, unregister_cmu_us_kal16},
    {"Flite kal (US English, male, 8 kHz)", 8000, register_cmu_us_kal, unregister_cmu_us_kal},
};

// The steps of synthesis that lead from a text to its phones.
constexpr cst_synth_module TextToPhones[] = {
    {"tokenizer_func", default_tokenization},
    {"textanalysis_func", default_textanalysis},
    {"pos_tagger_func", default_pos_tagger},
    {"phrasing_func", default_phrasing},
    {"lexical_insertion_func", default_lexical_insertion},
    {nullptr, nullptr},
};

constexpr std::size_t LongestWord = 128;

using Utterance = CHandle<cst_utterance, delete_utterance>;

/// Flite takes the noise of its consonants from rand(). With a generator of its own, a text always
/// sounds the same, and the application's random numbers stay the application's.
class PrivateRandomNumbers {
public:
    PrivateRandomNumbers() = default;
    PrivateRandomNumbers(const PrivateRandomNumbers&) = delete;
    PrivateRandomNumbers& operator=(const PrivateRandomNumbers&) = delete;
    ~PrivateRandomNumbers() { setstate(FPrevious); }

private:
    alignas(std::int32_t) char FState[128] = {};
    char* FPrevious = initstate(1, FState, sizeof FState);
};

/// The diphone voices complain on standard error of each rare pair of sounds that they lack, and
/// Flite has no way to turn that off.
[[nodiscard]] ScopedValue<FILE*> WithoutComplaints() {
    static const CHandle<FILE, fclose> nowhere(fopencookie(nullptr, "w", {}));
    return {stderr, nowhere ? nowhere.get() : stderr};
}

/// The wave without the pauses that Flite puts at both of its ends.
MonoSamples SpokenPart(cst_utterance* utterance) {
    cst_relation* const segments = utt_relation(utterance, "Segment");
    const cst_wave* const wave = utt_wave(utterance);
    const auto sampleAt = [&](const cst_item* segment, double offset) {
        const double seconds = item_feat_float(segment, "end") + offset;
        return std::clamp(static_cast<int>(seconds * wave->sample_rate), 0, wave->num_samples);
    };
    constexpr double Margin = 0.03;  // a sound does not keep exactly to its segment
    return {wave->samples + sampleAt(relation_head(segments), -Margin),
            wave->samples + sampleAt(item_prev(relation_tail(segments)), Margin)};
}

class FliteVoice : public VoiceEngine {
public:
    explicit FliteVoice(const VoiceLibrary& library)
        : FLibrary(library), FVoice(nullptr, library.Unregister) {}

    WideString Name() const override { return FLibrary.name; }
    int SampleRate() const override { return FLibrary.sampleRate; }

    MonoSamples Say(std::string_view text, const Diction& diction) override {
        const AnsiString plain = ToPlainText(text, diction);
        if (Phones(plain).empty()) return {};

        const Utterance utterance = Prepare(plain);
        const float stretch = get_param_float(FVoice->features, "duration_stretch", 1);
        feat_set_float(utterance->features, "duration_stretch",
                       static_cast<float>(stretch / diction.speed));
        const PrivateRandomNumbers repeatable;
        const auto quiet = WithoutComplaints();
        return utt_synth(utterance.get()) ? SpokenPart(utterance.get()) : MonoSamples();
    }

    std::vector<AnsiString> Phones(const AnsiString& plain) {
        const Utterance utterance = Prepare(plain);
        std::vector<AnsiString> phones;
        if (!apply_synth_method(utterance.get(), TextToPhones)) return phones;
        const cst_item* segment = relation_head(utt_relation(utterance.get(), "Segment"));
        for (; segment; segment = item_next(segment)) {
            phones.emplace_back(item_feat_string(segment, "name"));
        }
        return phones;
    }

private:
    Utterance Prepare(const AnsiString& plain) {
        if (!FVoice) {
            flite_init();
            FVoice.reset(FLibrary.Register(nullptr));
        }
        Utterance utterance(new_utterance());
        utt_set_input_text(utterance.get(), plain.c_str());
        utt_init(utterance.get(), FVoice.get());
        return utterance;
    }

    const VoiceLibrary& FLibrary;
    std::unique_ptr<cst_voice, void (*)(cst_voice*)> FVoice;
};

// A library has one voice for the whole process, so there must be one owner of each.
const SpObjectTokens<FliteVoice>& Voices() {
    static const auto voices = [] {
        SpObjectTokens<FliteVoice> all;
        for (const auto& library : Libraries) all.push_back(std::make_shared<FliteVoice>(library));
        return all;
    }();
    return voices;
}

}  // namespace

SpObjectTokens<VoiceEngine> FliteVoices() {
    return {Voices().begin(), Voices().end()};
}

AnsiString FlitePronunciation(std::string_view word) {
    const AnsiString ascii = ToAscii(word);
    if (ascii.size() > LongestWord || ascii.find(Unreadable) != AnsiString::npos) return {};

    AnsiString pronunciation;
    for (const AnsiString& phone : Voices().front()->Phones(ascii)) {
        if (phone == "pau") continue;
        if (!pronunciation.empty()) pronunciation += ' ';
        pronunciation += phone == "ax" ? "AH" : phone == "axr" ? "ER" : UpperCase(phone);
    }
    return pronunciation;
}

}  // namespace marvix
