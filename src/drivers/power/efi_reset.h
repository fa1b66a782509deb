// The UEFI runtime service ResetSystem. The firmware was never told of the kernel's addresses, so it runs on a page
// table of its own in which its regions lie at their physical addresses.
#pragma once

#include <cstdint>
#include <optional>

namespace drivers::power {

struct EfiReset {
    enum class Type : uint32_t { Cold = 0, Shutdown = 2 };

    // Nothing without UEFI, or when its tables make no sense. The page table is never freed: the machine is going
    // down.
    static std::optional<EfiReset> prepare();

    // With interrupts off. It returns only when the firmware could not do it.
    void call(Type type) const;

    uint64_t root;
    uint64_t reset_system;
};

} // namespace drivers::power
