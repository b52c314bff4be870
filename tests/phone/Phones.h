/*
 * Brings the call, line and media enumerators into scope and offers recorders that turn a phone's
 * events into plain vectors for a test to compare.
 */
#pragma once

#include <tests/support/Parties.h>

namespace marvix::test {

using enum TCallState;
using enum TConsultCallState;
using enum TLineState;
using enum TMediaMode;

template <class T>
std::vector<T> Take(std::vector<T>& heard) {
    return std::exchange(heard, {});
}

using LineEvent = std::pair<TLineState, int>;

// The handler refers to heard, so the vector must outlive the handler.
inline void RecordLine(QXPhone& phone, std::vector<LineEvent>& heard) {
    phone.OnLineState = [&](TObject*, TLineState state, int param1) {
        heard.emplace_back(state, param1);
    };
}

/// As "error number name".
inline TCallerIDEvent RecordIdentity(std::vector<std::string>& heard) {
    return [&](TObject*, int error, const WideString& number, const WideString& name, int) {
        heard.push_back(std::to_string(error) + " " + number.ToAnsi() + " " + name.ToAnsi());
    };
}

}  // namespace marvix::test
