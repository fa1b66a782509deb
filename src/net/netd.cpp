#include "net/netd.h"

#include "arch/x86_64/cpu.h"
#include "arch/x86_64/pit.h"
#include "arch/x86_64/tsc.h"
#include "log/log.h"
#include "memory/pmm.h"
#include "net/attach.h"
#include "net/net.h"
#include "net/ntp/ntpd.h"

namespace net {
namespace {

using arch::x86_64::pit::uptime_ms;

// "netd" also polls, so that a card whose interrupts never arrive still works.
constexpr uint64_t BUSY_POLL_MS = 1;
constexpr uint64_t IDLE_POLL_MS = 20;
constexpr uint64_t BUSY_AFTER_TRAFFIC_MS = 250;
constexpr uint64_t SPIN_AFTER_TRAFFIC_MS = 10;

constexpr uint64_t LONGEST_SLEEP_MS = 1000;

// About what a pass over a full batch of frames takes in the emulator.
constexpr uint64_t STACK_SPIN_NS = 100 * arch::x86_64::tsc::NS_PER_US;

// What "netd" sleeps on.
constinit std::atomic<bool> PENDING_WORK;
constinit sched::wait::WaitQueue WAKE;

// What the callers of `wait_for` sleep on.
constinit std::atomic<uint64_t> REPLY_GENERATION;
constinit sched::wait::WaitQueue REPLIES;

// And those who wait for one socket: by its id, of which each queue serves every 256th.
struct SocketWaits {
    std::atomic<uint64_t> generation;
    sched::wait::WaitQueue queue;

    void wake() {
        ++generation;
        queue.wake_all();
    }
};
constexpr size_t SOCKET_QUEUES = 256;
constinit std::array<SocketWaits, SOCKET_QUEUES> SOCKET_WAITS;

SocketWaits& waits_for(tcp::Id socket) {
    return SOCKET_WAITS[socket % SOCKET_QUEUES];
}

[[noreturn]] void netd() {
    for (uint64_t busy_until = 0, last_traffic = 0;;) {
        PENDING_WORK = false;
        const Pass pass = with_stack([](Stack& stack) { return stack.run_pass(); }, {});

        if (pass.progress) {
            ++REPLY_GENERATION;
            REPLIES.wake_all();
        }
        if (pass.frames > 0) {
            last_traffic = uptime_ms();
            busy_until = last_traffic + BUSY_AFTER_TRAFFIC_MS;
        }

        // While TCP sends and acknowledgments keep coming, "netd" gives the processor up instead of sleeping, so
        // that the next one is taken as it comes and not a tick later: sending 64 MiB to the emulator's TCP, a sleep
        // of the polling period stopped the flow of segments for over 1 ms 650 times, and with this 220. A link
        // that only chatters keeps nobody busy.
        const bool awaits_more = pass.sending && uptime_ms() < last_traffic + SPIN_AFTER_TRAFFIC_MS;
        if (pass.frames == Stack::FRAMES_PER_PASS || awaits_more)
            sched::schedule(); // there may be more, but a flood must not starve other threads
        else
            WAKE.wait_timeout(uptime_ms() < busy_until ? BUSY_POLL_MS : IDLE_POLL_MS,
                              [] { return PENDING_WORK.load(); });
    }
}

bool start_threads() {
    if (!sched::spawn_detached("netd", netd))
        return false;
    sched::spawn_detached("ntpd", ntp::ntpd);
    return true;
}

} // namespace

constinit std::atomic<bool> PRESENT;
sched::mutex::Mutex<std::optional<Stack>> STACK;

bool attach(std::unique_ptr<drivers::nic::Nic> nic) {
    const std::string model{nic->model()};
    const wire::Mac mac = nic->mac();
    const uint8_t irq = nic->irq();

    const auto stack = STACK.lock();
    if (!*stack) {
        if (!start_threads())
            return false;
        const uint64_t ram = memory::pmm::usage().total_frames * memory::PAGE_SIZE;
        stack->emplace(std::move(nic), arch::x86_64::tsc::now_ns, random_u32, tcp::BufferLimits::for_memory(ram));
        PRESENT = true;
        log::serial("net: {} MAC {} irq {}\n", model, mac, irq);
        return true;
    }

    if (!(*stack)->card_is_unplugged()) {
        log::serial("net: {} ignored, a network card is already in use\n", model);
        return false;
    }

    (*stack)->replace_card(std::move(nic));
    log::serial("net: {} MAC {} replaces the unplugged card\n", model, mac);
    wake();
    return true;
}

StackGuard lock_stack() {
    const uint64_t until = arch::x86_64::tsc::now_ns() + STACK_SPIN_NS;
    do {
        if (auto stack = STACK.try_lock())
            return std::move(*stack);
        arch::x86_64::cpu::pause();
    } while (arch::x86_64::tsc::now_ns() < until);
    return STACK.lock();
}

void wake() {
    PENDING_WORK = true;
    WAKE.wake_all();
}

void wake_socket_waiters(const tcp::Changes& changes) {
    if (changes.all) {
        for (SocketWaits& waits : SOCKET_WAITS)
            waits.wake();
        return;
    }
    for (const tcp::Id socket : changes.ids)
        waits_for(socket).wake();
}

bool wait_for(base::FunctionRef<bool(Stack&)> condition, uint64_t timeout_ms, std::optional<tcp::Id> socket) {
    std::atomic<uint64_t>& progress = socket ? waits_for(*socket).generation : REPLY_GENERATION;
    sched::wait::WaitQueue& queue = socket ? waits_for(*socket).queue : REPLIES;

    const uint64_t deadline = base::saturating_add(uptime_ms(), timeout_ms);
    for (;;) {
        const uint64_t generation = progress;
        if (with_stack(condition, false))
            return true;

        const uint64_t remaining = base::saturating_sub(deadline, uptime_ms());
        if (remaining == 0 || sched::pending_signal())
            return false;
        queue.wait_timeout(std::min(remaining, LONGEST_SLEEP_MS),
                           [&] { return progress != generation || sched::pending_signal(); });
    }
}

} // namespace net
