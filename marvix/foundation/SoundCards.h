#pragma once

// The names of wave devices, and the choice of the one that device number -1 stands for.
// `numDevs` is the number of devices of the kind, `isUnicode` the caller's cfIsUni.

#include <marvix/platform/base/Strings.h>

namespace marvix {

/// When the device cannot be asked, `name` is "ERROR: " and the text of the returned code, so that
/// a list of devices can be shown all the same.
[[nodiscard]] int gfPlayGetDevName(int deviceID, int numDevs, WideString& name, bool isUnicode);

/// The same for input, except that `name` is not cleared when there is no device to ask.
[[nodiscard]] int gfRecGetDevName(int deviceID, int numDevs, WideString& name, bool isUnicode);

inline constexpr int SoundCardForPlayback = 1;
inline constexpr int SoundCardForRecording = 2;

/// The user's preferred device, or without a preference the first that is not a modem; failing
/// that, device 0. errors::NoSoundDevice when there are none.
[[nodiscard]] int gfGetDefaultSoundCard(int kind, int numDevs, bool isUnicode, int& deviceID);

}  // namespace marvix
