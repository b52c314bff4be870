/*
 * Builds the signed 32-bit result codes of speech calls and tells failures from successes by their
 * sign. The failure constants have the top bit set, so the cast makes them negative.
 */
#pragma once

#include <marvix/platform/base/System.h>

namespace marvix {

/// How a call of a speech object ended: negative for a failure.
using HRESULT = std::int32_t;

[[nodiscard]] constexpr bool Failed(HRESULT result) {
    return result < 0;
}

// The error is OR-ed into the low half, so only a value below 0x10000 leaves the upper half as it
// is. 14 gives 0x8007000E.
[[nodiscard]] constexpr HRESULT HResultFromSystemError(SystemError error) {
    return static_cast<HRESULT>(0x80070000U | static_cast<unsigned>(error));
}

[[nodiscard]] constexpr HRESULT SpeechError(unsigned number) {
    return static_cast<HRESULT>(0x80045000U | number);
}

inline constexpr HRESULT S_OK = 0;
// Positive, so Failed is false for it. Only a comparison with S_OK tells the two apart.
inline constexpr HRESULT S_FALSE = 1;

inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005U);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154U);
inline constexpr HRESULT E_OUTOFMEMORY = HResultFromSystemError(14);

inline constexpr HRESULT SPERR_UNINITIALIZED = SpeechError(0x01);
inline constexpr HRESULT SPERR_UNSUPPORTED_FORMAT = SpeechError(0x03);
inline constexpr HRESULT SPERR_DEVICE_BUSY = SpeechError(0x06);
inline constexpr HRESULT SPERR_GENERIC_MMSYS_ERROR = SpeechError(0x12);
inline constexpr HRESULT SPERR_NOT_IN_LEX = SpeechError(0x19);
inline constexpr HRESULT SPERR_UNDEFINED_FORWARD_RULE_REF = SpeechError(0x1C);
inline constexpr HRESULT SPERR_EMPTY_RULE = SpeechError(0x1D);
inline constexpr HRESULT SPERR_DUPLICATE_RULE_NAME = SpeechError(0x21);
inline constexpr HRESULT SPERR_CIRCULAR_REFERENCE = SpeechError(0x24);
inline constexpr HRESULT SPERR_GRAMMAR_TOO_LARGE = SpeechError(0x23);
inline constexpr HRESULT SPERR_NOT_FOUND = SpeechError(0x3A);
inline constexpr HRESULT SPERR_XML_BAD_SYNTAX = SpeechError(0x42);

}  // namespace marvix
