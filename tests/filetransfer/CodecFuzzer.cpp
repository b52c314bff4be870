// Expands the input as it is, and checks that it survives a round trip.

#include <marvix/filetransfer/lh5/Codec.h>

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace marvix;
    const ByteView input(data, size);
    TMemoryStream source;
    TMemoryStream packed;
    TMemoryStream unpacked;

    // A few bytes can rightly stand for gigabytes.
    source.SetPointer(input);
    static_cast<void>(lh5::Expand(source, unpacked, [](auto done, auto) { return done < 100000; }));

    const auto goOn = [](auto, auto) { return true; };
    source.SetPointer(input);
    unpacked.SetPointer({});
    if (lh5::Compress(source, packed, goOn) != 0) std::abort();
    packed.Position = 0;
    if (lh5::Expand(packed, unpacked, goOn) != 0) std::abort();
    if (!std::ranges::equal(unpacked.Memory(), input)) std::abort();
    return 0;
}
