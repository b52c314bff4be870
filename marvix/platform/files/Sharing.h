#pragma once

// The host has no sharing modes, so users of a file announce themselves with locks far beyond any
// data: "I read", "I write", "I forbid reading" and "I forbid writing". A user that may read takes
// a shared lock on the announcement's byte; one that may only write can take no shared lock, so it
// takes a byte of its own in the announcement's block of 1,024, and a 1,025th such user is refused.
// The locks belong to the open file, so they bind within a process too, and end with it however it
// ends.

#include <marvix/platform/files/File.h>

namespace marvix {

/// Announces a user of the file. False when that conflicts with one who is there already.
[[nodiscard]] bool ClaimShare(int descriptor, FileAccess access, FileAccess share);

[[nodiscard]] bool HasOtherUsers(int descriptor);

}  // namespace marvix
