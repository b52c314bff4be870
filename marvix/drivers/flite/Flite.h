#pragma once

#include <marvix/platform/speech/Engines.h>

namespace marvix {

/// Flite's English voices. Each is loaded when it first speaks.
[[nodiscard]] SpObjectTokens<VoiceEngine> FliteVoices();

/// How Flite would say a word, as ARPAbet phones between blanks: "M AA R V IH K S".
/// Empty when it cannot say all of the word.
[[nodiscard]] AnsiString FlitePronunciation(std::string_view word);

}  // namespace marvix
