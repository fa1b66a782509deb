// measure PROGRAM ARGUMENT...: runs a program, and prints how long it took and how far it brought the machine's free
// memory down, with all that the kernel took on its behalf.
#include "user/src/fs.h"
#include "user/src/io.h"
#include "user/src/process.h"

namespace {

namespace fs = kovra::fs;
namespace io = kovra::io;
namespace sys = kovra::sys;

constexpr std::string_view FINISHED = "/tmp/measure-finished";
constexpr uint64_t SAMPLE_MS = 10;

// A program's heap only grows, so even rare samples come close to the peak.
int watch_memory(uint64_t free_before) {
    uint64_t least_free = free_before;
    while (!fs::exists(FINISHED)) {
        least_free = std::min(least_free, sys::sysinfo().free_memory);
        sys::sleep_ms(SAMPLE_MS);
    }
    io::print("measure: {} bytes\n", free_before - least_free);
    return fs::remove(FINISHED) ? 0 : 1;
}

} // namespace

int kovra::main(Arguments arguments) {
    const uint64_t free_before = sys::sysinfo().free_memory;
    const process::Id watcher = *process::fork();
    if (watcher == 0)
        return watch_memory(free_before);

    const uint64_t started = sys::uptime_ms();
    const auto program = process::spawn(arguments[1], arguments.subspan(1));
    const int64_t status = program ? process::wait(*program) : std::to_underlying(program.error());
    io::print("measure: status {} after {} ms\n", status, sys::uptime_ms() - started);

    return fs::write(FINISHED, "") ? static_cast<int>(process::wait(watcher)) : 1;
}
