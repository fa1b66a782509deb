// The thread "watchdog" spins on the last processor. Whatever hangs may hold any lock, the heap's too, so nothing here
// sleeps or waits without a limit, and the heap is tried before it is used.
#include "kernel/watchdog.h"

#include "arch/x86_64/apic.h"
#include "arch/x86_64/cpu.h"
#include "arch/x86_64/cpuinfo.h"
#include "arch/x86_64/percpu.h"
#include "arch/x86_64/pit.h"
#include "arch/x86_64/tsc.h"
#include "base/math.h"
#include "boot/boot.h"
#include "kernel/crash/crash.h"
#include "log/log.h"
#include "memory/layout.h"
#include "sched/sched.h"

namespace kernel::watchdog {

constinit std::atomic<uint64_t> GUI_BEAT{0};

namespace {

using namespace arch::x86_64;

constexpr uint64_t PASS_US = 500'000;
constexpr uint64_t PATIENCE_NS = 3'000 * tsc::NS_PER_MS;
constexpr uint64_t SCHEDULER_WAIT_NS = 200 * tsc::NS_PER_MS;
constexpr uint64_t NMI_WAIT_NS = 100 * tsc::NS_PER_MS;

constexpr uint32_t SEND_NMI = 0x4400;

constexpr size_t SCANNED_WORDS = 256;
constexpr size_t SHOWN_ADDRESSES = 10;
constexpr uint64_t SHOWN_ADDRESS_BITS = 0xFF'FFFF;
constexpr uint64_t TEXT_WINDOW = 0xFFFF'FFFF'8000'0000;
constexpr uint64_t TEXT_WINDOW_SIZE = 64 << 20;

// One request at a time. `NMI_DONE` publishes the four below it.
constinit std::atomic<bool> NMI_WANTED{false};
constinit std::atomic<bool> NMI_DONE{false};
constinit uint64_t NMI_RIP = 0;
constinit bool NMI_IF = false;
constinit std::array<uint64_t, 24> NMI_STACK{};
constinit size_t NMI_COUNT = 0;

struct Hang {
    std::string_view title;
    std::string_view reason;
};

constexpr Hang BOOT_CPU_STUCK{"Sistem yanıt vermiyor: 0. çekirdek kesmeler kapalıyken takıldı",
                              "boot CPU timer stopped (CPU 0 stuck with interrupts off)"};
constexpr Hang DESKTOP_STUCK{"Masaüstü yanıt vermiyor", "desktop loop stuck"};

// Too large for a stack.
constinit std::array<crash::Line, percpu::MAX_CPUS + 3> DETAILS;

// Words that look like return addresses, from the stack pointer up to the top of the interrupted thread's stack.
size_t scan_stack(const Frame& frame) {
    if (frame.from_user() || frame.rsp % sizeof(uint64_t) != 0)
        return 0;

    const memory::StackBounds stack = sched::current_stack();
    const auto* word = reinterpret_cast<const uint64_t*>(frame.rsp);
    size_t count = 0;
    for (size_t scanned = 0; scanned < SCANNED_WORDS && count < NMI_STACK.size(); ++scanned, ++word) {
        if (!stack.contains(reinterpret_cast<uint64_t>(word)))
            break;
        if (*word - TEXT_WINDOW < TEXT_WINDOW_SIZE)
            NMI_STACK[count++] = *word;
    }
    return count;
}

// Asks a processor where it is. An NMI reaches it even with interrupts off.
void probe(const sched::CpuStat& row, crash::Line& line) {
    line.append("cpu{:<2} {:<14} ", row.cpu, row.running);

    NMI_DONE = false;
    NMI_WANTED = true;
    apic::write_icr(row.lapic_id, SEND_NMI);
    if (!tsc::spin_until(NMI_WAIT_NS, [] { return NMI_DONE.load(); })) {
        NMI_WANTED = false;
        return line.append("no NMI response");
    }

    line.append("rip {:#x} IF={:d} <-", NMI_RIP, NMI_IF);
    for (const uint64_t address : std::span{NMI_STACK}.first(std::min(NMI_COUNT, SHOWN_ADDRESSES)))
        line.append(" {:x}", address & SHOWN_ADDRESS_BITS);
}

[[noreturn]] void report(const Hang& hang) {
    size_t lines = 0;
    DETAILS[lines++].append("reason: {}", hang.reason);
    DETAILS[lines++].append("uptime {} ms, BSP ticks {}", pit::uptime_ms(), sched::BSP_TICKS.load());

    const bool heap_usable = crash::heap_is_usable();
    const auto rows = heap_usable ? sched::try_cpu_stats_for(SCHEDULER_WAIT_NS) : std::nullopt;
    if (!rows && heap_usable)
        DETAILS[lines++].append("scheduler lock is held (stuck holder)");
    else if (!rows)
        DETAILS[lines++].append("heap lock is held (stuck holder)");

    const sched::CpuStat boot_cpu{.cpu = 0, .lapic_id = percpu::of(0).lapic_id, .switches = 0, .running = "?"};
    for (const sched::CpuStat& row : rows ? std::span{*rows} : std::span{&boot_cpu, 1}) {
        if (row.lapic_id == apic::lapic_id())
            DETAILS[lines++].append("cpu{:<2} watchdog", row.cpu);
        else if (row.cpu == 0 || !row.running.starts_with("idle/"))
            probe(row, DETAILS[lines++]);
    }

    crash::raise({hang.title, std::span{DETAILS}.first(lines), "watchdog"});
}

[[noreturn]] void watch() {
    uint64_t seen_ticks = sched::BSP_TICKS;
    uint64_t ticked_at = tsc::now_ns();
    for (;;) {
        tsc::busy_wait_us(PASS_US);

        const uint64_t now = tsc::now_ns();
        if (const uint64_t ticks = sched::BSP_TICKS; std::exchange(seen_ticks, ticks) != ticks)
            ticked_at = now;

        if (now - ticked_at > PATIENCE_NS)
            report(BOOT_CPU_STUCK);
        if (const uint64_t beat = GUI_BEAT; beat != 0 && base::saturating_sub(now, beat) > PATIENCE_NS)
            report(DESKTOP_STUCK);
    }
}

} // namespace

void start() {
    // An emulator's processors can stand still for seconds through no fault of the system.
    const bool wanted = !boot::has_flag("nowatchdog") && (boot::has_flag("watchdog") || !cpuinfo::emulated());
    const size_t cpus = sched::online_cpus().value_or(1);
    if (wanted && cpus >= 2 && !sched::spawn_pinned("watchdog", cpus - 1, [] { watch(); }))
        log::serial("watchdog: cannot start the thread\n");
}

bool nmi(const Frame& frame) {
    if (!NMI_WANTED.exchange(false))
        return false;

    NMI_RIP = frame.rip;
    NMI_IF = frame.rflags & cpu::FLAG_INTERRUPTS;
    NMI_COUNT = scan_stack(frame);
    NMI_DONE = true;
    return true;
}

} // namespace kernel::watchdog
