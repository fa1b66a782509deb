// An endpoint on OHCI: its descriptor and a ring of transfer descriptors, together in one page. Work is added by
// filling in the descriptor at the tail and moving the tail on, which needs no pause in the schedule.
#include <deque>

#include "drivers/usb/ohci/controller.h"

namespace drivers::usb::ohci {
namespace {

using polled::Piece;
using polled::Stage;
using polled::Target;
using polled::Token;

// Crosses at most one page boundary, as a descriptor's buffer must.
constexpr size_t PIECE_LENGTH = Dma::PAGE_SIZE;
constexpr size_t RING_LENGTH = 64;

struct Memory {
    Ed ed;
    Td ring[RING_LENGTH];
};

List list_for(TransferType type) {
    return type == TransferType::Control     ? List::Control
           : type == TransferType::Interrupt ? List::Interrupt
                                             : List::Bulk;
}

uint32_t control_word_of(const Piece& piece) {
    const Stage& stage = piece.stage;
    uint32_t word = NOT_ACCESSED << CONDITION_SHIFT | NO_INTERRUPT;
    word |= stage.token == Token::Setup ? PID_SETUP : stage.token == Token::In ? PID_IN : PID_OUT;
    if (stage.toggle)
        word |= *stage.toggle ? DATA1 : DATA0;

    // Anywhere else a short packet must halt the endpoint, or the next piece would take what follows the transfer.
    if (piece.ends_stage && stage.is_data)
        word |= ALLOW_SHORT;
    return word;
}

class Queue final : public polled::Queue, polled::Seat {
public:
    Queue(Controller& controller, const Target& target, Dma dma)
        : controller_(controller), dma_(std::move(dma)), memory_(dma_.at<volatile Memory>()),
          list_(list_for(target.endpoint.type())) {
        retarget(target);
        memory_.ed.head = address_of(0);
        memory_.ed.tail = address_of(0);
        if (list_ != List::Control)
            enter_schedule();
    }

    ~Queue() override {
        if (list_ == List::Control)
            controller_.control_seats.forget(*this);
        else
            leave_schedule();
    }

    void retarget(const Target& target) override {
        packet_size_ = target.endpoint.packet_size();
        memory_.ed.control = target.address | target.endpoint.number() << ENDPOINT_SHIFT |
                             (target.speed == Speed::Low ? LOW_SPEED : 0) | packet_size_ << MAX_PACKET_SHIFT;
    }

    void start(std::span<const Stage> stages) override {
        if (list_ == List::Control)
            controller_.control_seats.claim(*this);
        moved_ = 0;
        for (const Piece& piece : polled::split(stages, PIECE_LENGTH))
            append(piece);
        publish();
    }

    std::optional<Transfer> check() override {
        while (const auto finished = take_finished()) {
            const auto [stage, condition, moved] = *finished;
            if (stage.is_data)
                moved_ += moved;
            if (condition == NO_ERROR)
                continue;

            drop_all(memory_.ed.head & TOGGLE_CARRY); // the endpoint is halted, so the controller keeps away
            finish();
            if (condition == DATA_UNDERRUN)
                return moved_;
            return std::unexpected(condition == STALL ? TransferError::Stalled : TransferError::Failed);
        }
        if (!queued_.empty())
            return std::nullopt;
        finish();
        return moved_;
    }

    void abort() override {
        controller_.skip(list_, memory_.ed);
        drop_all(next_toggle());
        memory_.ed.control &= ~SKIP;
        finish();
    }

    void reset_toggle() override {
        controller_.skip(list_, memory_.ed);
        drop_all(false);
        memory_.ed.control &= ~SKIP;
    }

    void start_pipe(const Dma& buffer, size_t length) override {
        for (const Stage& report : polled::report_stages(buffer, length, packet_size_))
            append({report, true});
        publish();
    }

    void collect(const Dma& buffer, base::FunctionRef<void(base::Bytes)> deliver) override {
        while (const auto finished = take_finished()) {
            const auto [stage, condition, moved] = *finished;
            if (condition != NO_ERROR) {
                drop_all(false);
                return start_pipe(buffer, stage.buffer.length);
            }
            deliver(buffer.bytes().subspan(stage.buffer.phys - buffer.phys(), moved));
            append({stage, true});
            publish();
        }
    }

private:
    struct Finished {
        Stage stage;
        uint32_t condition;
        size_t moved;
    };

    // The default control endpoint may leave the control list once it is idle.
    void finish() {
        if (list_ == List::Control)
            controller_.control_seats.vacate(*this);
    }

    void enter_schedule() override {
        memory_.ed.control &= ~SKIP; // as taking it out left it
        controller_.link(list_, memory_.ed, dma_.phys());
    }

    void leave_schedule() override { controller_.unlink(list_, memory_.ed, dma_.phys()); }

    uint32_t address_of(size_t index) const { return dma_.phys() + offsetof(Memory, ring) + index * sizeof(Td); }
    size_t tail() const { return (oldest_ + queued_.size()) % RING_LENGTH; }

    void append(const Piece& piece) {
        const auto [address, length] = piece.stage.buffer;
        volatile Td& td = memory_.ring[tail()];
        queued_.push_back(piece.stage);

        td.control = control_word_of(piece);
        td.position = length == 0 ? 0 : address;
        td.last_byte = length == 0 ? 0 : address + length - 1;
        td.next = address_of(tail());
    }

    void publish() {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        memory_.ed.tail = address_of(tail());
        controller_.announce(list_);
    }

    // The oldest descriptor, once the controller has moved past it.
    std::optional<Finished> take_finished() {
        if (queued_.empty() || (memory_.ed.head & POINTER_MASK) == address_of(oldest_))
            return std::nullopt;
        std::atomic_thread_fence(std::memory_order_acquire);

        const volatile Td& td = memory_.ring[oldest_];
        const Stage stage = queued_.front();
        queued_.pop_front();
        oldest_ = (oldest_ + 1) % RING_LENGTH;

        const size_t remaining = td.position == 0 ? 0 : td.last_byte - td.position + 1;
        return Finished{stage, td.control >> CONDITION_SHIFT, base::saturating_sub(stage.buffer.length, remaining)};
    }

    // The toggle lives in a descriptor that has been begun, and is carried back only when that one is finished.
    bool next_toggle() {
        while (take_finished()) {
        }
        const uint32_t own = queued_.empty() ? 0 : memory_.ring[oldest_].control & DATA1;
        return (own & DATA0) ? own == DATA1 : (memory_.ed.head & TOGGLE_CARRY) != 0;
    }

    // Empties the queue and clears its halt.
    void drop_all(bool toggle) {
        oldest_ = tail();
        queued_.clear();
        memory_.ed.head = address_of(oldest_) | (toggle ? TOGGLE_CARRY : 0);
    }

    Controller& controller_;
    const Dma dma_;
    volatile Memory& memory_;
    const List list_;
    uint32_t packet_size_ = 0;

    std::deque<Stage> queued_; // what the descriptors from `oldest_` on are for
    size_t oldest_ = 0;
    size_t moved_ = 0;
};

} // namespace

std::unique_ptr<polled::Queue> Controller::open_queue(const Target& target) {
    auto dma = Dma::alloc_bytes(sizeof(Memory));
    return dma ? std::make_unique<Queue>(*this, target, std::move(*dma)) : nullptr;
}

} // namespace drivers::usb::ohci
