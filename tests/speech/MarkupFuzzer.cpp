#include <marvix/drivers/flite/Flite.h>
#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/speech/Script.h>

#include <cstdlib>

using namespace marvix;

namespace {

// The engine is given the start of some texts too, since it ends the process over what it dislikes.
void Say(std::string_view text, const Diction& diction, int& sentencesToSay) {
    static const auto quickestVoice = FliteVoices().back();
    while (!text.empty()) {
        const Sentence sentence = FirstSentence(text, diction);
        if (sentence.text.empty() || !text.starts_with(sentence.text)) std::abort();
        if (sentencesToSay-- > 0) static_cast<void>(quickestVoice->Say(sentence.text, diction));
        text.remove_prefix(sentence.text.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const Byte* data, std::size_t size) {
    const std::string_view text = AsText({data, size});
    int sentencesToSay = size % 16 == 3 ? 3 : 0;  // seldom, since it is slow
    const Script plain{Passage{AnsiString(text)}};
    for (const auto& item : ReadMarkup(text, {.punctuation = size % 3 == 0}).value_or(plain)) {
        const auto* const passage = std::get_if<Passage>(&item);
        if (passage) Say(passage->text, passage->style.ToDiction(), sentencesToSay);
    }
    return 0;
}
