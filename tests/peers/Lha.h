#pragma once

// The LHA archivers as far ends for the -lh5- codec.

#include <tests/support/Files.h>

#include <optional>

namespace marvix::test {

/// An archive whose one file, "data", is this stream of the codec. `original` gives the checksum.
Bytes LhaArchive(ByteView stream, ByteView original);

/// The first file of an archive as a stream of the codec; none when it is stored uncompressed.
/// `archive` is moved on to the next file.
std::optional<Bytes> TakeLhaStream(ByteView& archive);

}  // namespace marvix::test
