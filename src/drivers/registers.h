// Device registers with names and widths. A driver reaches them through a window, behind which lies memory, I/O ports
// or, in a test, a model of the chip.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/try.h"

namespace drivers {

template <std::unsigned_integral T>
struct Register {
    uint64_t offset;

    // One of a row of like registers that lie `stride` bytes apart.
    constexpr Register at(uint64_t index, uint64_t stride = sizeof(T)) const { return {offset + index * stride}; }
};

// Carries accesses of 1, 2, 4 or 8 bytes.
class Bus {
public:
    virtual uint64_t read(uint64_t address, size_t width) = 0;
    virtual void write(uint64_t address, size_t width, uint64_t value) = 0;

protected:
    ~Bus() = default;
};

// Accesses are ordered against ordinary memory, so a doorbell never overtakes the descriptor it announces.
class Window {
public:
    constexpr Window() = default;
    constexpr explicit Window(Bus& bus, uint64_t base = 0) : bus_(&bus), base_(base) {}

    // Maps the range uncached.
    static base::Result<Window> map(uint64_t physical, uint64_t length);
    static Window ports(uint16_t first);

    // The registers from `offset` on, such as those of one port or queue.
    constexpr Window from(uint64_t offset) const { return Window{*bus_, base_ + offset}; }

    template <class T>
    T read(Register<T> which) const {
        return static_cast<T>(bus_->read(base_ + which.offset, sizeof(T)));
    }

    template <class T>
    void write(Register<T> which, std::type_identity_t<T> value) const {
        bus_->write(base_ + which.offset, sizeof(T), value);
    }

    template <class T>
    void set(Register<T> which, std::type_identity_t<T> bits) const {
        write(which, read(which) | bits);
    }

    template <class T>
    void clear(Register<T> which, std::type_identity_t<T> bits) const {
        write(which, read(which) & ~bits);
    }

private:
    Bus* bus_ = nullptr;
    uint64_t base_ = 0;
};

} // namespace drivers
