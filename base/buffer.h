// Arrays on the heap whose allocation may fail. Use one wherever the size comes from a file, a packet or a program:
// a std::vector that cannot grow panics. `Buffer` holds plain items; `Vector` is a std::vector for where the result
// has to be one, which grows through `try_reserve`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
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

// The allocator of a `Vector`: as std::allocator, except that it can be handed a block made beforehand, which its
// next allocation of that size returns. So `try_reserve` makes the new storage with an allocation that may fail,
// and the vector's growth into it cannot.
template <class T>
class FallibleAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::true_type;

    constexpr FallibleAllocator() = default;
    template <class U>
    constexpr FallibleAllocator(const FallibleAllocator<U>&) {}

    // A copy of a vector allocates its own.
    FallibleAllocator select_on_container_copy_construction() const { return {}; }

    T* allocate(size_t count) {
        if (handed_ && count == handed_count_)
            return std::exchange(handed_, nullptr);
        return std::allocator<T>{}.allocate(count);
    }
    void deallocate(T* items, size_t count) { std::allocator<T>{}.deallocate(items, count); }

    template <class U>
    friend constexpr bool operator==(const FallibleAllocator&, const FallibleAllocator<U>&) {
        return true;
    }

private:
    template <class U>
    friend bool try_reserve(std::vector<U, FallibleAllocator<U>>& items, uint64_t count);

    FallibleAllocator(T* handed, size_t count) : handed_(handed), handed_count_(count) {}

    T* handed_ = nullptr;
    size_t handed_count_ = 0;
};

// A std::vector whose size may come from outside: it grows through `try_reserve` and `try_resize`, which fail
// instead of panicking when there is no memory.
template <class T>
using Vector = std::vector<T, FallibleAllocator<T>>;

// Room for `count` items, or false and the items as they were. The new storage is the one allocation, and it may
// fail; the items are then moved into it.
template <class T>
[[nodiscard]] bool try_reserve(Vector<T>& items, uint64_t count) {
    if (count <= items.capacity())
        return true;
    if (count > items.max_size())
        return false;
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "freed as std::allocator frees");
    T* storage = static_cast<T*>(::operator new(count * sizeof(T), std::nothrow));
    if (!storage)
        return false;
    Vector<T> larger(FallibleAllocator<T>{storage, count});
    larger.reserve(count); // into the storage handed in: nothing is allocated that could fail
    std::ranges::move(items, std::back_inserter(larger));
    items = std::move(larger);
    return true;
}

template <class T>
[[nodiscard]] bool try_resize(Vector<T>& items, uint64_t count) {
    if (!try_reserve(items, count))
        return false;
    items.resize(count);
    return true;
}

} // namespace base
