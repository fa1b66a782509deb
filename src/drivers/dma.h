// Memory that a device reads and writes by itself.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "base/math.h"

namespace drivers {

// Zeroed, physically contiguous frames below 4 GiB. The owner keeps it for as long as the device may touch it.
class Dma {
public:
    static constexpr size_t PAGE_SIZE = 4096;

    constexpr Dma() = default;
    Dma(Dma&& other) noexcept : phys_(other.phys_), virt_(other.virt_), pages_(std::exchange(other.pages_, 0)) {}
    Dma& operator=(Dma&& other) noexcept {
        std::swap(phys_, other.phys_);
        std::swap(virt_, other.virt_);
        std::swap(pages_, other.pages_);
        return *this;
    }
    ~Dma();

    [[nodiscard]] static std::optional<Dma> alloc(size_t pages);
    [[nodiscard]] static std::optional<Dma> alloc_bytes(size_t bytes) {
        return alloc(base::div_ceil(bytes, PAGE_SIZE));
    }

    // A block that holds `bytes` from a multiple of `align` on, and that physical address.
    [[nodiscard]] static std::optional<std::pair<Dma, uint64_t>> alloc_aligned(size_t bytes, size_t align) {
        auto block = alloc_bytes(bytes + align);
        if (!block)
            return std::nullopt;
        const uint64_t aligned = base::align_up(block->phys(), align);
        return std::pair{std::move(*block), aligned};
    }

    uint64_t phys() const { return phys_; }
    uint8_t* virt() const { return virt_; }
    size_t pages() const { return pages_; }
    size_t size() const { return pages_ * PAGE_SIZE; }
    std::span<uint8_t> bytes() const { return {virt_, size()}; }

    // `count` descriptors at a byte offset. Make `T` volatile where the device writes while the driver looks.
    template <class T>
    std::span<T> array(size_t count, size_t offset = 0) const {
        return {reinterpret_cast<T*>(bytes().subspan(offset, count * sizeof(T)).data()), count};
    }

    template <class T>
    T& at(size_t offset = 0) const {
        return *reinterpret_cast<T*>(bytes().subspan(offset, sizeof(T)).data());
    }

private:
    Dma(uint64_t phys, uint8_t* virt, size_t pages) : phys_(phys), virt_(virt), pages_(pages) {}

    uint64_t phys_ = 0;
    uint8_t* virt_ = nullptr;
    size_t pages_ = 0;
};

} // namespace drivers
