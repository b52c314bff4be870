/*
 * Feeds the same bytes to the BMP file reader and to the packed DIB reader, skipping costly sizes,
 * and aborts if a picture's emptiness disagrees with its error code.
 */
#include <marvix/imaging/UnitQXGraphic.h>
#include <marvix/platform/drawing/BmpFormat.h>

namespace {

/// A few run-length codes make a valid picture of 500 MB, which only costs the fuzzer its time.
bool IsHuge(marvix::ByteView input, std::size_t header) {
    if (input.size() < header + 12) return false;
    const std::int64_t width = marvix::LoadLittleEndian<std::int32_t>(input, header + 4);
    const std::int64_t height = marvix::LoadLittleEndian<std::int32_t>(input, header + 8);
    const std::int64_t pixels = std::abs(width * height);
    // Sizes of 2^32 pixels and more do not count as huge, so they still reach the readers.
    return pixels > 1 << 22 && pixels < std::int64_t{1} << 32;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace marvix;
    // A BMP file has 14 bytes of its own before the DIB header.
    if (!IsHuge({data, size}, 14)) static_cast<void>(ReadBmpFile({data, size}));
    if (IsHuge({data, size}, 0)) return 0;
    TQXGraphic picture;
    picture.AssignFromDIBHandle(std::make_shared<Bytes>(data, data + size));
    if (picture.Empty != (picture.LastError != 0)) std::abort();
    static_cast<void>(picture.PictureResize(9, 7, true));
    return 0;
}
