// Kernel stacks. Each has unmapped pages below it, so that an overflow faults instead of corrupting a neighbour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace memory {

struct StackBounds {
    uint64_t bottom;
    uint64_t top; // one past the highest byte

    bool contains(uint64_t address) const { return address >= bottom && address < top; }
};

class KernelStack {
public:
    static constexpr size_t SIZE = 128 * 1024;
    static constexpr size_t GUARD_SIZE = 16 * 1024;
    static constexpr size_t MAX_COUNT = 1024;

    static std::optional<KernelStack> create();

    KernelStack(KernelStack&& other) : slot_(std::exchange(other.slot_, std::nullopt)) {}
    KernelStack& operator=(KernelStack&&) = delete;
    ~KernelStack();

    StackBounds bounds() const;

    // Keeps the stack for as long as the machine runs.
    StackBounds leak() &&;

    // Sets up the window that stacks live in.
    static bool prepare_window();

private:
    explicit KernelStack(size_t slot) : slot_(slot) {}

    std::optional<size_t> slot_;
};

// The stack of the boot thread, which is part of the kernel image.
StackBounds boot_stack();

} // namespace memory
