#pragma once

#include <marvix/drivers/pocketsphinx/PocketSphinx.h>
#include <marvix/platform/speech/WordNetwork.h>

struct ps_decoder_s;

namespace marvix {

/// Restricts a decoder to the phrases of a network, said once or several in a row.
class CommandSearch {
public:
    explicit CommandSearch(WordNetwork network);

    /// Teaches the words to a decoder that knows none, and makes this its search.
    [[nodiscard]] HRESULT Install(ps_decoder_s* decoder, const std::string& dictionaryFile,
                                  const Pronouncer& pronouncer) const;

    /// The phrases in that decoder's latest utterance. None unless it consists of them alone.
    [[nodiscard]] std::vector<AnsiString> Phrases(ps_decoder_s* decoder) const;

private:
    [[nodiscard]] HRESULT AddWords(ps_decoder_s* decoder, const std::string& dictionaryFile,
                                   const Pronouncer& pronouncer) const;
    [[nodiscard]] int NumberOf(const AnsiString& word) const;

    WordNetwork FNetwork;

    // Sorted. The decoder knows each by its position, so no spelling means anything to it.
    std::vector<AnsiString> FWords;
};

}  // namespace marvix
