// Times the cheapest system call, and the whole life of a process: started, ended at once and waited for.
#include "user/src/io.h"
#include "user/src/process.h"

int kovra::main(Arguments arguments) {
    if (arguments.size() == 2 && arguments[1] == "exit")
        return 0;

    constexpr uint64_t CALLS = 1'000'000;
    uint64_t start = sys::now_ns();
    for (uint64_t count = 0; count < CALLS; ++count)
        sys::raw(sys::Call::GetUid, {});
    io::print("null call: {} ns\n", (sys::now_ns() - start) / CALLS);

    constexpr uint64_t LIVES = 200;
    constexpr std::string_view WORDS[] = {"null_call", "exit"};
    start = sys::now_ns();
    for (uint64_t count = 0; count < LIVES; ++count) {
        const auto child = process::spawn("/bin/null_call", WORDS);
        if (!child || process::wait(*child) != 0) {
            io::print("null call: spawn failed\n");
            return 1;
        }
    }
    io::print("spawn, exit and wait: {} ns\n", (sys::now_ns() - start) / LIVES);
    return 0;
}
