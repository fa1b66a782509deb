// What the standard library's headers leave to its binary, which neither the kernel nor programs link. Each of the two
// supplies operator new and delete itself.
#include <algorithm>
#include <charconv>
#include <memory>
#include <new>
#include <string>

#include "base/panic.h"

const std::nothrow_t std::nothrow{};

_LIBCPP_BEGIN_NAMESPACE_STD

template class basic_string<char>;
template string operator+ <char, char_traits<char>, allocator<char>>(const char*, const string&);

// Where the headers would throw. A length error is a size computation that overflowed, such as a vector reserving more
// elements than the address space holds.
void __libcpp_verbose_abort(const char* message, ...) {
    if (std::string_view(message).starts_with("length_error"))
        base::panic("capacity overflow");
    base::panic("standard library: {}", message);
}

__shared_count::~__shared_count() = default;
__shared_weak_count::~__shared_weak_count() = default;

// Both counts hold one less than the number of owners.
void __shared_weak_count::__release_weak() noexcept {
    if (__atomic_sub_fetch(&__shared_weak_owners_, 1, __ATOMIC_ACQ_REL) == -1)
        __on_zero_shared_weak();
}

__shared_weak_count* __shared_weak_count::lock() noexcept {
    long owners = __atomic_load_n(&__shared_owners_, __ATOMIC_ACQUIRE);
    while (owners != -1) {
        if (__atomic_compare_exchange_n(&__shared_owners_, &owners, owners + 1, true, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE))
            return this;
    }
    return nullptr;
}

const void* __shared_weak_count::__get_deleter(const type_info&) const noexcept {
    return nullptr;
}

// Sorting plain integers in their natural order is left to the binary; any other comparison is compiled inline.
template <class Compare, class Iterator>
void __sort(Iterator first, Iterator last, Compare) {
    std::sort(first, last, [](auto left, auto right) { return left < right; });
}

template void __sort<__less<int>&, int*>(int*, int*, __less<int>&);
template void __sort<__less<unsigned>&, unsigned*>(unsigned*, unsigned*, __less<unsigned>&);
template void __sort<__less<long>&, long*>(long*, long*, __less<long>&);
template void __sort<__less<unsigned long>&, unsigned long*>(unsigned long*, unsigned long*, __less<unsigned long>&);

// The formatter names these, but base::format refuses floating-point arguments, so none is ever reached.
#define NEVER_FORMATTED(Float)                                                                                         \
    to_chars_result to_chars(char*, char*, Float) {                                                                    \
        __builtin_trap();                                                                                              \
    }                                                                                                                  \
    to_chars_result to_chars(char*, char*, Float, chars_format) {                                                      \
        __builtin_trap();                                                                                              \
    }                                                                                                                  \
    to_chars_result to_chars(char*, char*, Float, chars_format, int) {                                                 \
        __builtin_trap();                                                                                              \
    }

NEVER_FORMATTED(float)
NEVER_FORMATTED(double)
NEVER_FORMATTED(long double)

_LIBCPP_END_NAMESPACE_STD

extern "C" int __unordsf2(float, float) {
    __builtin_trap();
}

extern "C" int __unorddf2(double, double) {
    __builtin_trap();
}
