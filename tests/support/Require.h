#pragma once

// Assertions for code without GoogleTest: peers, fixtures and benchmarks. They throw.

#include <marvix/foundation/Errors.h>

#include <stdexcept>
#include <string>

namespace marvix::test {

inline void Require(bool condition, const std::string& failure) {
    if (!condition) throw std::runtime_error(failure);
}

/// For the error code that a component's method returns.
inline void Check(int code) {
    if (code != 0) throw std::runtime_error(std::to_string(code) + ": " + gfErrorText(code));
}

}  // namespace marvix::test
