#include "tests/support/dma.h"

#include <map>

#include "base/panic.h"
#include "drivers/dma.h"
#include "drivers/wait.h"

namespace {

constexpr uint64_t FIRST_ADDRESS = 0x100000;
constexpr int POLLS = 1000;

// By physical address. Never destroyed, because a driver's static state may give its blocks back at exit.
auto& BLOCKS = *new std::map<uint64_t, std::vector<uint8_t>>;

} // namespace

base::MutableBytes support::dma_bytes(uint64_t physical, size_t length) {
    const auto after = BLOCKS.upper_bound(physical);
    base::ensure(after != BLOCKS.begin(), "DMA outside the driver's memory");

    auto& [start, bytes] = *std::prev(after);
    const auto range = base::slice(std::span{bytes}, physical - start, length);
    base::ensure(range.has_value(), "DMA outside the driver's memory");
    return *range;
}

namespace drivers {

std::optional<Dma> Dma::alloc(size_t pages) {
    // A page is left out after each block, so that running over its end is noticed.
    const uint64_t end = BLOCKS.empty() ? FIRST_ADDRESS : BLOCKS.rbegin()->first + BLOCKS.rbegin()->second.size();
    std::vector<uint8_t>& bytes = BLOCKS[end + PAGE_SIZE];
    bytes.resize(pages * PAGE_SIZE);
    return Dma{end + PAGE_SIZE, bytes.data(), pages};
}

Dma::~Dma() {
    if (pages_ != 0)
        BLOCKS.erase(phys_);
}

bool wait_until(uint64_t, base::FunctionRef<bool()> done) {
    for (int poll = 0; poll < POLLS; ++poll) {
        if (done())
            return true;
    }
    return false;
}

void delay_us(uint64_t) {}

void Signal::raise(uint32_t bits) {
    bits_.fetch_or(bits);
    raised_.fetch_add(1);
}

bool Signal::wait_until(uint64_t timeout_ms, base::FunctionRef<bool()> done, base::FunctionRef<bool()>) {
    return drivers::wait_until(timeout_ms, done);
}

} // namespace drivers
