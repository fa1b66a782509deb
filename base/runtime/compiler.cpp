// What the compiler expects of a C++ runtime, for the kernel and for programs.
#include <cstdint>

#include "base/panic.h"

using Wide = unsigned __int128;

extern "C" {

void* __dso_handle = nullptr;

// Nothing ever returns to run the destructors of statics.
int __cxa_atexit(void (*)(void*), void*, void*) {
    return 0;
}

void __cxa_pure_virtual() {
    base::panic("pure virtual function called");
}

Wide __udivti3(Wide dividend, Wide divisor) {
    if (divisor >> 64 == 0) {
        const auto narrow = static_cast<uint64_t>(divisor);
        const auto high = static_cast<uint64_t>(dividend >> 64);
        auto low = static_cast<uint64_t>(dividend);
        uint64_t carried = high % narrow;
        asm("divq %2" : "+a"(low), "+d"(carried) : "r"(narrow));
        return Wide{high / narrow} << 64 | low;
    }

    // The quotient has at most 64 bits.
    uint64_t quotient = 0;
    for (int shift = __builtin_clzll(static_cast<uint64_t>(divisor >> 64)); shift >= 0; --shift) {
        if (dividend >= divisor << shift) {
            dividend -= divisor << shift;
            quotient |= uint64_t{1} << shift;
        }
    }
    return quotient;
}

Wide __umodti3(Wide dividend, Wide divisor) {
    return dividend - __udivti3(dividend, divisor) * divisor;
}

} // extern "C"
