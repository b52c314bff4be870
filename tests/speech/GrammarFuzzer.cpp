/*
 * Reads arbitrary bytes as an XML grammar and aborts if an accepted network breaks a rule.
 */
#include <marvix/platform/base/Bytes.h>
#include <marvix/platform/speech/WordNetwork.h>

#include <algorithm>
#include <cstdlib>

using namespace marvix;

// An engine trusts a network that has been accepted, and indexes with its states.
extern "C" int LLVMFuzzerTestOneInput(const Byte* data, std::size_t size) {
    WordNetwork network;
    if (Failed(ReadXmlGrammar(AsText({data, size}), network))) return 0;

    // The larger of from and to is compared, so one test keeps both below states.
    const auto isSound = [&](const WordNetwork::Arc& arc) {
        return !arc.word.empty() && arc.from != WordNetwork::End &&
               std::max(arc.from, arc.to) < network.states;
    };
    if (!std::ranges::all_of(network.arcs, isSound)) std::abort();
    // Without an arc into End no phrase could ever finish.
    if (std::ranges::count(network.arcs, WordNetwork::End, &WordNetwork::Arc::to) == 0)
        std::abort();
    return 0;
}
