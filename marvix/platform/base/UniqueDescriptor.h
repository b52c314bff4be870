#pragma once

#include <utility>

namespace marvix {

/// Owns a file descriptor of the host.
class UniqueDescriptor {
public:
    UniqueDescriptor() = default;
    explicit UniqueDescriptor(int descriptor) : FDescriptor(descriptor) {}
    UniqueDescriptor(UniqueDescriptor&& other) noexcept
        : FDescriptor(std::exchange(other.FDescriptor, -1)) {}
    UniqueDescriptor& operator=(UniqueDescriptor other) noexcept {
        std::swap(FDescriptor, other.FDescriptor);
        return *this;
    }
    ~UniqueDescriptor();

    [[nodiscard]] int Get() const { return FDescriptor; }
    explicit operator bool() const { return FDescriptor >= 0; }

private:
    int FDescriptor = -1;
};

}  // namespace marvix
