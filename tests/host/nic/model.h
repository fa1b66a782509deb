// What the models of network chips share.
#pragma once

#include "base/bytes.h"
#include "drivers/registers.h"
#include "net/attach.h"

inline int NET_WAKES = 0;

[[gnu::used]] inline void net::wake() {
    ++NET_WAKES;
}

// Registers that hold what was written, unless the chip's model reacts to it.
class RegisterFile : public drivers::Bus {
public:
    template <class T>
    T get(size_t offset) const {
        return base::load_le<T>(bytes_, offset);
    }

    template <class T>
    void put(size_t offset, std::type_identity_t<T> value) {
        base::store_le<T>(bytes_, offset, value);
    }

    uint64_t read(uint64_t address, size_t width) final {
        return get<uint64_t>(address) & UINT64_MAX >> (64 - 8 * width);
    }

    void write(uint64_t address, size_t width, uint64_t value) final {
        const uint64_t before = read(address, width);
        put<uint64_t>(address, get<uint64_t>(address) ^ before ^ value);
        written(address, before, value);
    }

private:
    virtual void written(uint64_t address, uint64_t before, uint64_t value) = 0;

    std::vector<uint8_t> bytes_ = std::vector<uint8_t>(0x6000);
};

inline std::vector<uint8_t> test_frame(size_t size, uint8_t first = 1) {
    std::vector<uint8_t> frame(size);
    std::ranges::generate(frame, [&] { return first++; });
    return frame;
}
