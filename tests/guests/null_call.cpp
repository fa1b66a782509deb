// Times the cheapest system call.
#include "user/src/io.h"
#include "user/src/process.h"

int kovra::main(Arguments) {
    constexpr uint64_t CALLS = 1'000'000;

    const uint64_t start = sys::now_ns();
    for (uint64_t count = 0; count < CALLS; ++count)
        sys::raw(sys::Call::GetUid, {});
    io::print("null call: {} ns\n", (sys::now_ns() - start) / CALLS);
    return 0;
}
