// A first-in, first-out queue of fixed capacity, for code that may not allocate.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace base {

template <class T, size_t CAPACITY>
class Ring {
public:
    // False when it is full and the item is dropped.
    bool push(T item) {
        if (size_ == CAPACITY)
            return false;
        items_[(oldest_ + size_++) % CAPACITY] = std::move(item);
        return true;
    }

    std::optional<T> pop() {
        if (size_ == 0)
            return std::nullopt;
        --size_;
        return std::move(items_[std::exchange(oldest_, (oldest_ + 1) % CAPACITY)]);
    }

    void clear() { size_ = 0; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    std::array<T, CAPACITY> items_{};
    size_t oldest_ = 0;
    size_t size_ = 0;
};

} // namespace base
