#pragma once

// The host has no sharing modes, so users of a file announce themselves with locks on four bytes
// far beyond any data: "I read", "I write", "I forbid reading" and "I forbid writing". The locks
// belong to the open file, so they bind within a process too, and end with it however it ends.

#include <marvix/platform/files/File.h>

namespace marvix {

/// Announces a user of the file. False when that conflicts with one who is there already.
[[nodiscard]] bool ClaimShare(int descriptor, FileAccess access, FileAccess share);

[[nodiscard]] bool HasOtherUsers(int descriptor);

}  // namespace marvix
