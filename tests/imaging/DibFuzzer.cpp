#include <marvix/imaging/UnitQXGraphic.h>
#include <marvix/platform/drawing/BmpFormat.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace marvix;
    static_cast<void>(ReadBmpFile({data, size}));
    TQXGraphic picture;
    picture.AssignFromDIBHandle(std::make_shared<Bytes>(data, data + size));
    if (picture.Empty != (picture.LastError != 0)) std::abort();
    static_cast<void>(picture.PictureResize(9, 7, true));
    return 0;
}
