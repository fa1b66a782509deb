// Threads that hammer the locks, wait queues, time-outs, stacks and the heap.
#include <algorithm>
#include <deque>
#include <random>

#include "arch/x86_64/cpu.h"
#include "arch/x86_64/percpu.h"
#include "arch/x86_64/pit.h"
#include "arch/x86_64/smp.h"
#include "memory/heap.h"
#include "memory/paging.h"
#include "memory/pmm.h"
#include "sched/mutex.h"
#include "tests/kernel/scenario.h"

using namespace arch::x86_64;
using scenario::check_no_leak;
using scenario::in_parallel;

constexpr size_t WORKERS = 8;

// The pause between reading and writing is where a lock that does not exclude loses counts.
template <typename Lock>
static void count_under(uint64_t rounds, void (*pause)(uint64_t round)) {
    Lock counter;
    in_parallel(WORKERS, [&](size_t) {
        for (uint64_t round = 0; round < rounds; ++round) {
            const auto value = counter.lock();
            const uint64_t seen = *value;
            pause(round);
            *value = seen + 1;
        }
    });
    CHECK(*counter.lock() == WORKERS * rounds);
}

SCENARIO(locks) {
    check_no_leak([] {
        count_under<sync::SpinLock<uint64_t>>(5000, [](uint64_t) { cpu::pause(); });
        count_under<sched::mutex::Mutex<uint64_t>>(500, [](uint64_t round) {
            if (round % 100 == 0)
                sched::sleep_ms(1);
            else
                sched::schedule();
        });
    });
}

// Nobody has a time-out here, so one lost wake-up hangs the scenario.
SCENARIO(wait_queues) {
    constexpr uint64_t ITEMS = 500;
    constexpr size_t CAPACITY = 2;

    sched::mutex::Mutex<std::deque<uint64_t>> items;
    sched::wait::WaitQueue changed;
    std::atomic<uint64_t> sum{0};

    const auto put = [&](uint64_t item) {
        const auto queue = items.lock();
        return queue->size() < CAPACITY && (queue->push_back(item), true);
    };
    const auto take = [&] {
        const auto queue = items.lock();
        return !queue->empty() && (sum += queue->front(), queue->pop_front(), true);
    };

    in_parallel(WORKERS, [&](size_t worker) {
        for (uint64_t item = 1; item <= ITEMS; ++item) {
            changed.wait_until([&] { return worker % 2 == 0 ? put(item) : take(); });
            changed.wake_all();
        }
    });
    CHECK(sum == WORKERS / 2 * ITEMS * (ITEMS + 1) / 2);
}

SCENARIO(timeouts) {
    sched::wait::WaitQueue queue;
    in_parallel(WORKERS, [&](size_t worker) {
        for (uint64_t round = 0; round < 20; ++round) {
            const uint64_t milliseconds = (worker + round) % 7;
            const uint64_t start = pit::uptime_ms();
            if (round % 2 == 0)
                sched::sleep_ms(milliseconds);
            else
                CHECK(!queue.wait_timeout(milliseconds, [] { return false; }));

            // Wake-ups without a reason must not cut the others' waits short.
            CHECK(pit::uptime_ms() - start >= milliseconds);
            queue.wake_all();
        }
    });

    const auto late = sched::create_thread("late", memory::paging::KERNEL_ROOT, [] { return sched::sleep_ms(20), 7; });
    CHECK(late->completion->wait_timeout(UINT64_MAX) == 7);
}

SCENARIO(heap) {
    check_no_leak([] {
        in_parallel(WORKERS, [](size_t worker) {
            std::minstd_rand random{uint32_t(worker + 1)};
            std::array<std::vector<uint8_t>, 32> blocks;
            for (int round = 0; round < 2000; ++round) {
                const size_t index = random() % blocks.size();
                const uint8_t mark = worker * blocks.size() + index;
                CHECK(std::ranges::count(blocks[index], mark) == std::ssize(blocks[index]));
                // Now and then one long enough that its pages go back to the page allocator and come again.
                const size_t size =
                    random() % 16 == 0 ? 64 * 1024 + random() % (192 * 1024) : random() % (4 << random() % 13);
                blocks[index] = std::vector<uint8_t>(size, mark);
            }
        });
    });

    const uint64_t machine_size = memory::pmm::usage().total_frames * memory::PAGE_SIZE;
    CHECK(!memory::heap::try_allocate(machine_size));
    CHECK(!memory::heap::try_allocate(SIZE_MAX));
}

// More threads than there are stack slots, so slots are recycled.
SCENARIO(thread_churn) {
    check_no_leak([] {
        in_parallel(4, [](size_t) {
            for (int64_t round = 0; round < 150; ++round) {
                const auto thread = sched::create_thread("brief", memory::paging::KERNEL_ROOT, [=] { return round; });
                CHECK(thread && thread->completion->wait() == round);
            }
        });
    });
}

SCENARIO(processors) {
    const size_t count = *sched::online_cpus();

    static std::atomic<uint64_t> visited;
    smp::run_on_all([] { visited |= 1 << percpu::index(); });
    CHECK(visited == (1u << count) - 1);
    CHECK(smp::flush_tlb_others());

    for (size_t cpu = 0; cpu < count; ++cpu) {
        const auto where = [] { return sched::sleep_ms(1), percpu::index(); };
        CHECK(sched::create_thread("pinned", memory::paging::KERNEL_ROOT, where, cpu)->completion->wait() == int(cpu));
    }

    // More spinners than processors: they all arrive only if each is preempted.
    std::atomic<size_t> arrived{0};
    in_parallel(count + 2, [&](size_t) {
        for (++arrived; arrived < count + 2;)
            cpu::pause();
    });
}
