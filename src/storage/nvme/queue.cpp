#include "storage/nvme/queue.h"

#include <atomic>

#include "drivers/wait.h"

namespace storage::nvme {
namespace {

constexpr uint64_t COMMAND_TIMEOUT_MS = 10'000;

} // namespace

std::optional<Queue> Queue::create(drivers::Window registers, uint16_t id, uint16_t size, uint64_t stride) {
    Queue queue;
    queue.registers_ = registers;
    queue.submission_doorbell_ = DOORBELLS.at(2 * id, stride);
    queue.completion_doorbell_ = DOORBELLS.at(2 * id + 1, stride);
    queue.submissions_ = TRY(drivers::Dma::alloc(1));
    queue.completions_ = TRY(drivers::Dma::alloc(1));
    queue.size_ = size;
    return queue;
}

void Queue::reset() {
    std::ranges::fill(completions_.bytes(), 0);
    tail_ = head_ = 0;
    phase_ = true;
}

std::expected<uint32_t, Status> Queue::submit(Submission command) {
    command.id = ++last_id_;
    submissions_.array<Submission>(size_)[tail_] = command;
    tail_ = (tail_ + 1) % size_;
    registers_.write(submission_doorbell_, tail_);

    uint32_t outcome;
    uint32_t result;
    const auto completed = [&] {
        const volatile Completion& entry = completions_.array<Completion>(size_)[head_];
        outcome = entry.outcome;
        if (base::bits(outcome, 16, 1) != phase_)
            return false;

        std::atomic_thread_fence(std::memory_order_acquire);
        result = entry.result;
        head_ = (head_ + 1) % size_;
        phase_ ^= head_ == 0;
        registers_.write(completion_doorbell_, head_);
        return base::bits(outcome, 0, 16) == command.id;
    };
    if (!drivers::wait_until(COMMAND_TIMEOUT_MS, completed))
        return std::unexpected(TIMED_OUT);

    if (const Status status = base::bits(outcome, 17, 15))
        return std::unexpected(status);
    return result;
}

} // namespace storage::nvme
