// Running the initcall records, which the linker gathers into one section.
#include "kernel/initcall.h"

#include <array>
#include <span>
#include <utility>

#include "arch/x86_64/cpu.h"
#include "gfx/splash.h"
#include "log/log.h"

namespace kernel::initcall {

extern "C" const Record initcalls_start[], initcalls_end[];

namespace {

constexpr std::array<std::string_view, 5> LEVEL_NAMES{"Early", "Arch", "Core", "Driver", "Late"};

void run(const Record& record) {
    Detail detail;
    const Result result = record.function(detail);
    if (result)
        return log::announce("[ OK ] {}{}{}\n", record.name, detail.empty() ? "" : ": ", detail.view());

    log::announce("[FAIL] {}: {}\n", record.name, result.error());
    if (record.level <= Level::Core) {
        log::emergency("boot halted: {}-level initcall '{}' failed\n", LEVEL_NAMES[std::to_underlying(record.level)],
                       record.name);
        arch::x86_64::cpu::halt_forever();
    }
}

} // namespace

Result self_test(std::string_view name, bool passed) {
    if (!passed) {
        log::serial("{}: self-test FAIL\n", name);
        return std::unexpected("self-test failed");
    }
    log::serial("{}: self-test PASS\n", name);
    return {};
}

void run_all() {
    const std::span records{initcalls_start, initcalls_end};
    for (size_t index = 0; index < records.size(); ++index) {
        gfx::splash::progress(index, records.size());
        gfx::splash::set_step(records[index].name);
        run(records[index]);
    }
}

} // namespace kernel::initcall
