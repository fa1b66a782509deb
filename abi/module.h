// What the kernel and a loadable module know of each other. docs/network.md tells how a module is built.
//
// A module is a position-independent ELF file that imports nothing and has only relative relocations. Its entry point
// is an `Entry`. Every function here uses the System V calling convention, without floating point or a red zone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace abi::module {

constexpr uint32_t VERSION = 1;

// Results of the entry function. Any other is a failure, and only a module that says `LOADED` is kept.
constexpr int32_t LOADED = 0;
constexpr int32_t NO_HARDWARE = 1;

// The word that `NicOps::link` gives.
constexpr uint32_t LINK_UP = 1 << 0;
constexpr uint32_t LINK_FULL_DUPLEX = 1 << 1;
constexpr unsigned LINK_MBPS_SHIFT = 16;

// The word that `NicOps::take_cause` gives.
constexpr uint32_t CAUSE_LINK_CHANGED = 1 << 0;
constexpr uint32_t CAUSE_FRAMES_RECEIVED = 1 << 1;

// A network card. The kernel calls one function at a time, with the context that the card was registered with.
struct NicOps {
    const char* model;
    uint64_t model_length;
    void (*mac)(void* card, uint8_t* six_bytes);
    uint8_t (*send)(void* card, const uint8_t* frame, uint64_t length); // 0 when it is refused
    int64_t (*receive)(void* card, uint8_t* buffer, uint64_t capacity); // the length; negative when no frame waits
    uint32_t (*link)(void* card);
    uint32_t (*take_cause)(void* card);
};
static_assert(sizeof(NicOps) == 7 * 8);

// The kernel's services. Those that give an address give null on failure. An interrupt handler may not sleep.
struct Api {
    uint32_t version;

    void (*log)(const char* text, uint64_t length); // one line, without its end
    void* (*alloc)(uint64_t size, uint64_t alignment);
    void (*free)(void* block, uint64_t size, uint64_t alignment);
    void* (*map_mmio)(uint64_t physical, uint64_t length);
    void* (*dma_alloc)(uint64_t pages, uint64_t* physical); // zeroed, contiguous, below 4 GiB; never given back

    // A function's handle is bus << 8 | device << 3 | function.
    int64_t (*pci_find)(uint16_t vendor, uint16_t device, uint32_t index); // -1 when there is none
    uint32_t (*pci_read)(uint32_t handle, uint32_t offset);
    void (*pci_write)(uint32_t handle, uint32_t offset, uint32_t value);
    void (*pci_enable)(uint32_t handle);                 // also claims it, so that no other module finds it
    uint64_t (*pci_bar)(uint32_t handle, uint8_t index); // 0 when it has no address
    uint8_t (*pci_enable_interrupt)(uint32_t handle, void (*handler)()); // 1 on success

    uint64_t (*now_ns)();
    void (*sleep_ms)(uint64_t milliseconds);
    void (*net_wake)();
    bool (*register_nic)(const NicOps* ops, void* card);
};
static_assert(offsetof(Api, log) == 8 && sizeof(Api) == 16 * 8);

using Entry = int32_t (*)(const Api* api);

} // namespace abi::module
