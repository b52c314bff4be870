#include <marvix/platform/base/UniqueDescriptor.h>

#include <unistd.h>

namespace marvix {

UniqueDescriptor::~UniqueDescriptor() {
    if (FDescriptor >= 0) close(FDescriptor);
}

}  // namespace marvix
