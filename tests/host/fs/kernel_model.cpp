#include "tests/host/fs/kernel_model.h"

#include "arch/x86_64/pit.h"
#include "base/format.h"
#include "boot/boot.h"
#include "drivers/audio/audio.h"
#include "fs/clock.h"
#include "fs/permissions.h"
#include "memory/pmm.h"
#include "sched/sched.h"
#include "tests/support/memory_disk.h"

using fs_test::KERNEL;

std::string_view boot::cmdline() {
    return KERNEL.cmdline;
}

uint64_t arch::x86_64::pit::uptime_ms() {
    return KERNEL.uptime_ms;
}

std::atomic<bool> drivers::audio::PRESENT{false};
std::atomic<bool> drivers::audio::USB_OUTPUT{false};

uint64_t drivers::audio::write(base::Bytes bytes) {
    return bytes.size();
}

// A machine of 512 MiB with memory to spare.
memory::pmm::Usage memory::pmm::usage() {
    return {.total_frames = 512 * memory::pmm::FRAMES_PER_MIB, .free_frames = 400 * memory::pmm::FRAMES_PER_MIB};
}

bool memory::pmm::can_spare(uint64_t) {
    return true;
}

sched::ThreadId sched::current_thread_id() {
    return KERNEL.thread_id;
}

void sched::sleep_ms(uint64_t milliseconds) {
    KERNEL.uptime_ms += milliseconds;
    KERNEL.while_asleep();
}

kernel::initcall::Result kernel::initcall::self_test(std::string_view, bool passed) {
    return passed ? Result{} : std::unexpected("self-test failed");
}

// Every user but root has a home of its number.
std::string fs::home_of(uint32_t uid) {
    return uid == 0 ? "" : base::format("/home/{}", uid);
}

uint32_t fs::unix_now() {
    return support::FIXED_CLOCKS.unix_seconds();
}

std::optional<base::CivilTime> fs::local_now() {
    return support::FIXED_CLOCKS.local_time();
}

// Only the kernel's own threads run here.
bool fs::may_take_reserved_blocks() {
    return true;
}
