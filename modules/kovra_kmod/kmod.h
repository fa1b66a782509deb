// The kernel's services as a module uses them. A module defines `NAME` and `module_entry`, which calls `set_api` first.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "abi/module.h"

extern "C" int32_t module_entry(const abi::module::Api* table);

namespace kovra_kmod {

// The module's own name, for the report of a panic.
extern const std::string_view NAME;

inline constinit const abi::module::Api* API = nullptr;

// False for a table that this module was not built for.
inline bool set_api(const abi::module::Api* table) {
    if (!table || table->version != abi::module::VERSION)
        return false;
    API = table;
    return true;
}

inline const abi::module::Api& api() {
    return *API;
}

inline void log(std::string_view line) {
    api().log(line.data(), line.size());
}

inline uint64_t now_ns() {
    return api().now_ns();
}

// Polls without sleeping, and says whether the condition came to hold in time.
template <class Condition>
bool spin_until(uint64_t timeout_ns, Condition condition) {
    for (const uint64_t start = now_ns(); !condition(); __builtin_ia32_pause()) {
        if (now_ns() - start > timeout_ns)
            return condition();
    }
    return true;
}

struct KernelAllocator {
    // Null when there is no memory.
    static void* allocate(size_t size, size_t alignment) { return api().alloc(size, alignment); }
    static void release(void* block, size_t size, size_t alignment) { api().free(block, size, alignment); }
};

struct DmaMemory {
    std::span<uint8_t> bytes;
    uint64_t physical;
};

inline std::optional<DmaMemory> dma_alloc(size_t pages) {
    constexpr size_t PAGE_SIZE = 4096;

    uint64_t physical = 0;
    auto* start = static_cast<uint8_t*>(api().dma_alloc(pages, &physical));
    return start ? std::optional(DmaMemory{{start, pages * PAGE_SIZE}, physical}) : std::nullopt;
}

class Pci {
public:
    // The first function with these ids.
    static std::optional<Pci> find(uint16_t vendor, uint16_t device) {
        const int64_t handle = api().pci_find(vendor, device, 0);
        return handle < 0 ? std::nullopt : std::optional(Pci(handle));
    }

    void enable() const { api().pci_enable(handle_); }

    // 0 when the BAR has no address.
    uint64_t bar(uint8_t index) const { return api().pci_bar(handle_, index); }

    // Without an interrupt the kernel polls the card, so a failure need not be told.
    void enable_interrupt(void (*handler)()) const { api().pci_enable_interrupt(handle_, handler); }

private:
    explicit Pci(uint32_t handle) : handle_(handle) {}

    uint32_t handle_;
};

} // namespace kovra_kmod
