// An array on the heap whose allocation may fail. Use it wherever the size comes from a file, a packet or a program:
// a std::vector that cannot grow panics.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace base {

template <class T = uint8_t>
    requires std::is_trivially_copyable_v<T>
class Buffer {
public:
    constexpr Buffer() = default;

    // `count` zeroed items, or nothing when there is no memory for them.
    [[nodiscard]] static std::optional<Buffer> create(uint64_t count) {
        Buffer buffer;
        if (!buffer.resize(count))
            return std::nullopt;
        return buffer;
    }

    [[nodiscard]] static std::optional<Buffer> copy_of(std::span<const T> items) {
        Buffer buffer;
        if (!buffer.append(items))
            return std::nullopt;
        return buffer;
    }

    Buffer(Buffer&& other) noexcept { swap(other); }

    Buffer& operator=(Buffer&& other) noexcept {
        Buffer(std::move(other)).swap(*this);
        return *this;
    }

    ~Buffer() {
        if (items_)
            ::operator delete(items_, capacity_ * sizeof(T));
    }

    // Makes room for `count` items. Like resize and append, it leaves the buffer as it was when it fails.
    [[nodiscard]] bool reserve(uint64_t count) {
        if (count <= capacity_)
            return true;
        if (count > PTRDIFF_MAX / sizeof(T))
            return false;

        Buffer larger;
        larger.items_ = static_cast<T*>(::operator new(count * sizeof(T), std::nothrow));
        if (!larger.items_)
            return false;
        larger.capacity_ = count;
        larger.size_ = size_;
        std::copy_n(items_, size_, larger.items_);
        swap(larger);
        return true;
    }

    // New items are zero.
    [[nodiscard]] bool resize(uint64_t count) {
        if (!reserve(count))
            return false;
        if (count > size_)
            std::fill(items_ + size_, items_ + count, T{});
        size_ = count;
        return true;
    }

    // `items` must not lie in this buffer.
    [[nodiscard]] bool append(std::span<const T> items) {
        const size_t needed = size_ + items.size();
        if (needed > capacity_ && !reserve(std::max(needed, 2 * capacity_)) && !reserve(needed))
            return false;
        std::copy_n(items.data(), items.size(), items_ + size_);
        size_ = needed;
        return true;
    }

    void truncate(size_t count) { size_ = std::min(size_, count); }

    // Room for `count` more items beyond the size, growing by doubling as `append` does.
    [[nodiscard]] bool make_room(uint64_t count) {
        if (count <= capacity_ - size_)
            return true;
        if (count > PTRDIFF_MAX / sizeof(T) - size_)
            return false;
        return reserve(std::max(size_ + count, 2 * capacity_)) || reserve(size_ + count);
    }

    // The room beyond the items, for a reader to fill and then `extend` the size over: nothing is written twice.
    std::span<T> spare() { return {items_ + size_, capacity_ - size_}; }
    void extend(size_t count) { size_ = std::min(capacity_, size_ + count); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return items_; }
    const T* data() const { return items_; }
    T* begin() { return items_; }
    const T* begin() const { return items_; }
    T* end() { return items_ + size_; }
    const T* end() const { return items_ + size_; }
    std::span<T> span() { return {items_, size_}; }
    std::span<const T> span() const { return {items_, size_}; }
    T& operator[](size_t index) { return span()[index]; }
    const T& operator[](size_t index) const { return span()[index]; }

private:
    void swap(Buffer& other) {
        std::swap(items_, other.items_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    T* items_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// For where the result has to be a std::vector: makes room only after the heap has shown that it has it.
template <class T>
[[nodiscard]] bool try_reserve(std::vector<T>& items, uint64_t count) {
    if (count > items.capacity()) {
        void* trial = count <= items.max_size() ? ::operator new(count * sizeof(T), std::nothrow) : nullptr;
        if (!trial)
            return false;
        ::operator delete(trial, count * sizeof(T));
        items.reserve(count);
    }
    return true;
}

template <class T>
[[nodiscard]] bool try_resize(std::vector<T>& items, uint64_t count) {
    if (!try_reserve(items, count))
        return false;
    items.resize(count);
    return true;
}

} // namespace base
