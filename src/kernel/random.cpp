// A SHA-256 pool fed by RDRAND, where there is one, and by the timing of every interrupt. Each request stirs in what is
// new and takes a key of its own, from which neither the pool nor another request's bytes can be worked out.
#include "kernel/random.h"

#include <atomic>

#include "arch/x86_64/cpu.h"
#include "arch/x86_64/tsc.h"
#include "crypto/sha256.h"
#include "sync/spin_lock.h"

namespace kernel::random {
namespace {

using namespace arch::x86_64;
using Digest = crypto::Sha256::Digest;

constexpr int HARDWARE_WORDS = 4;

constinit sync::SpinLock<Digest> POOL;

// Two processors may overwrite each other here, which only loses one reading.
constinit std::array<std::atomic<uint64_t>, 16> TIMINGS{};
constinit std::atomic<uint32_t> NEXT_TIMING{0};

auto bytes_of(uint64_t word) {
    return std::bit_cast<std::array<uint8_t, sizeof word>>(word);
}

Digest gather() {
    crypto::Sha256 fresh;
    for (const auto& timing : TIMINGS)
        fresh.update(bytes_of(timing));
    for (int word = 0; word < HARDWARE_WORDS; ++word)
        fresh.update(bytes_of(cpu::hardware_random().value_or(0)));
    fresh.update(bytes_of(tsc::read()));
    return fresh.finish();
}

Digest take_key() {
    const Digest fresh = gather();
    const auto pool = POOL.lock();
    const crypto::Hmac stirred{*pool};
    *pool = stirred.mac({base::as_bytes("pool"), fresh});
    return stirred.mac({base::as_bytes("key"), fresh});
}

} // namespace

void fill(std::span<uint8_t> bytes) {
    const crypto::Hmac stream{take_key()};
    for (uint64_t counter = 0; !bytes.empty(); ++counter) {
        const Digest block = stream.mac({bytes_of(counter)});
        const size_t used = std::min(bytes.size(), block.size());
        base::copy(bytes, std::span{block}.first(used));
        bytes = bytes.subspan(used);
    }
}

void note_interrupt() {
    // The rotation moves earlier readings' unpredictable low bits out of the way of the new one's.
    auto& timing = TIMINGS[NEXT_TIMING.fetch_add(1, std::memory_order_relaxed) % TIMINGS.size()];
    timing.store(std::rotl(timing.load(std::memory_order_relaxed), 7) ^ tsc::read(), std::memory_order_relaxed);
}

} // namespace kernel::random
