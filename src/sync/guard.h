// Access to the value behind a lock, for as long as the lock is held.
#pragma once

#include <utility>

inline namespace kovra_os {
namespace sync {

// The value of a lock that guards something outside memory, such as a pair of ports.
struct Nothing {};

template <typename T, typename RawLock>
class [[nodiscard]] Guard {
public:
    Guard(T& value, RawLock& held) : value_(&value), lock_(&held) {}
    Guard(Guard&& other) : value_(std::exchange(other.value_, nullptr)), lock_(std::exchange(other.lock_, nullptr)) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() { unlock(); }

    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

    // Lets go before the end of the scope.
    void unlock() {
        value_ = nullptr;
        if (lock_)
            std::exchange(lock_, nullptr)->unlock();
    }

private:
    T* value_;
    RawLock* lock_;
};

} // namespace sync
} // namespace kovra_os
