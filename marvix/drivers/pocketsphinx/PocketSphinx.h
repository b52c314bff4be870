#pragma once

#include <marvix/platform/speech/Engines.h>

namespace marvix {

/// The ARPAbet phones, between blanks, of a word that is not in the model's dictionary.
/// Empty when there is no telling.
using Pronouncer = std::function<AnsiString(std::string_view word)>;

/// Where the system keeps the US English model.
[[nodiscard]] std::string PocketSphinxModelFolder();

/// The recogniser for the model in `folder`; none when a file of the model is missing.
/// Nothing is loaded until it starts to listen.
[[nodiscard]] SpObjectTokens<RecognizerEngine> PocketSphinxRecognizers(
    Pronouncer pronouncer, const std::string& folder = PocketSphinxModelFolder());

}  // namespace marvix
