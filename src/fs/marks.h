// One bit for each block, inode or cluster, as the checkers keep them. The volume decides the size, so making one can
// fail.
#pragma once

#include <cstdint>

#include "base/buffer.h"
#include "base/math.h"

namespace fs {

class Marks {
public:
    [[nodiscard]] bool reset(uint64_t count) {
        bits_ = {};
        return bits_.resize(base::div_ceil(count, 8));
    }
    bool has(uint64_t number) const { return number / 8 < bits_.size() && (bits_.span()[number / 8] >> number % 8 & 1); }

    // Answers whether the mark is new.
    bool add(uint64_t number) {
        if (has(number) || number / 8 >= bits_.size())
            return false;
        bits_.span()[number / 8] |= 1 << number % 8;
        return true;
    }

    void remove(uint64_t number) {
        if (has(number))
            bits_.span()[number / 8] &= ~(1 << number % 8);
    }

private:
    base::Buffer<uint8_t> bits_;
};

} // namespace fs
