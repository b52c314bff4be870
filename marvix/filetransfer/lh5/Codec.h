#pragma once

// The -lh5- method of the LHA archive format, from one stream to another. A compressed stream is
// the original length (32 bits, signed, little-endian) followed by the method's bits.
//
// Both calls start at the streams' current positions, keep no state between calls, and return a
// package error code: errors::FileWrite when `dest` takes less than it is given.

#include <marvix/platform/classes/Streams.h>

#include <cstdint>
#include <functional>

namespace marvix::lh5 {

/// Hears every few kilobytes how much of the uncompressed data is done. Answering false ends the
/// call with errors::CompressionAborted.
using Checkpoint = std::function<bool(std::int64_t done, std::int64_t total)>;

/// Compresses the rest of `source`. errors::InvalidArgument when that is 2 GB or more,
/// errors::FileReadWrite when it cannot be read to its end.
[[nodiscard]] int Compress(TStream& source, TStream& dest, const Checkpoint& checkpoint);

/// errors::UnknownContainer for a missing or negative length, errors::ContainerCorrupted for an
/// impossible table and for a stream that ends before its data does. The method has no checksum,
/// so other damage goes unnoticed.
[[nodiscard]] int Expand(TStream& source, TStream& dest, const Checkpoint& checkpoint);

}  // namespace marvix::lh5
