// An endpoint on UHCI: a queue head, and enough descriptors for its longest transfer. Each descriptor is one packet
// and carries its own toggle, so the driver does the counting.
#include "drivers/usb/uhci/controller.h"

namespace drivers::usb::uhci {
namespace {

using polled::Piece;
using polled::Stage;
using polled::Target;
using polled::Token;

constexpr size_t SMALLEST_PACKET = 8;
constexpr size_t LARGEST_PACKET = 1023; // a longer one is illegal in a descriptor, and stops the whole controller

// The queue head has the place of one descriptor, before the others.
constexpr size_t FIRST_TD = sizeof(Td);

size_t packet_size_of(const Target& target) {
    return std::clamp<size_t>(target.endpoint.packet_size(), SMALLEST_PACKET, LARGEST_PACKET);
}

size_t descriptors_for(const Target& target) {
    constexpr size_t SETUP_AND_STATUS = 2;
    switch (target.endpoint.type()) {
    case TransferType::Control: return host::MAX_CONTROL_LENGTH / SMALLEST_PACKET + SETUP_AND_STATUS;
    case TransferType::Interrupt: return polled::QUEUED_REPORTS;
    default: return base::div_ceil(host::MAX_BULK_LENGTH, packet_size_of(target));
    }
}

size_t length_moved(uint32_t status) {
    return (status + 1) & LENGTH_MASK;
}

class Queue final : public polled::Queue, polled::Seat {
public:
    Queue(Controller& controller, const Target& target, Dma dma)
        : controller_(controller), dma_(std::move(dma)), head_(dma_.at<volatile Qh>()), target_(target) {
        head_.element = TERMINATE;
        if (!seated())
            enter_schedule();
    }

    ~Queue() override {
        if (seated())
            controller_.control_seats.forget(*this);
        else
            leave_schedule();
    }

    void retarget(const Target& target) override { target_ = target; }
    void reset_toggle() override { toggle_ = false; }

    void start(std::span<const Stage> stages) override {
        if (seated())
            controller_.control_seats.claim(*this);
        pieces_ = polled::split(stages, packet_size_of(target_));
        bool toggle = toggle_;
        for (size_t index = 0; index < pieces_.size(); ++index) {
            const Stage& stage = pieces_[index].stage;
            const bool last = index + 1 == pieces_.size();
            toggle = stage.toggle.value_or(toggle);
            describe(index, stage, toggle, last ? TERMINATE : address_of(index + 1) | DEPTH_FIRST);
            toggle = !toggle;
        }
        moved_ = 0;
        resume_at(0);
    }

    std::optional<Transfer> check() override {
        std::optional<Transfer> result = outcome();
        if (result)
            finish();
        return result;
    }

    void abort() override {
        leave_schedule();
        outcome(); // for the toggle of what has got through
        head_.element = TERMINATE;
        enter_schedule();
        finish();
    }

    // The descriptors form a circle. Their number is even, so each keeps its toggle from one lap to the next.
    void start_pipe(const Dma& buffer, size_t length) override {
        reports_ = polled::report_stages(buffer, length, target_.endpoint.packet_size());
        for (size_t index = 0; index < reports_.size(); ++index)
            describe(index, reports_[index], index % 2 == 1, address_of((index + 1) % reports_.size()));
        resume_at(0);
    }

    void collect(const Dma& buffer, base::FunctionRef<void(base::Bytes)> deliver) override {
        for (size_t seen = 0; seen < reports_.size(); ++seen) {
            const host::Buffer report = reports_[next_].buffer;
            const uint32_t status = descriptor(next_).status;
            if (status & ACTIVE)
                return;
            if (status & (STALLED | WIRE_ERRORS)) {
                head_.element = TERMINATE;
                return start_pipe(buffer, report.length);
            }

            std::atomic_thread_fence(std::memory_order_acquire);
            deliver(buffer.bytes().subspan(report.phys - buffer.phys(), std::min(length_moved(status), report.length)));
            descriptor(next_).status = fresh_status(Token::In);
            next_ = (next_ + 1) % reports_.size();
        }
    }

private:
    // The transfer's result once it has one; unlike `check`, it leaves the queue's seat alone.
    std::optional<Transfer> outcome() {
        while (next_ < pieces_.size()) {
            const uint32_t status = descriptor(next_).status;
            if (status & ACTIVE)
                return std::nullopt;
            if (status & (STALLED | WIRE_ERRORS)) {
                head_.element = TERMINATE;
                return std::unexpected((status & WIRE_ERRORS) ? TransferError::Failed : TransferError::Stalled);
            }
            account_for(status);
        }

        // The controller moves the element on after it has written the status, and must not undo the next start.
        if (!(head_.element & TERMINATE))
            return std::nullopt;
        std::atomic_thread_fence(std::memory_order_acquire);
        return moved_;
    }

    bool periodic() const { return target_.endpoint.type() == TransferType::Interrupt; }
    // A default control endpoint, which is in the schedule only while it is among those used last.
    bool seated() const { return target_.endpoint.type() == TransferType::Control; }

    void finish() {
        if (seated())
            controller_.control_seats.vacate(*this);
    }

    void enter_schedule() override { controller_.link(head_, dma_.phys(), periodic()); }
    void leave_schedule() override { controller_.unlink(head_, periodic()); }
    volatile Td& descriptor(size_t index) const { return dma_.at<volatile Td>(FIRST_TD + index * sizeof(Td)); }
    uint32_t address_of(size_t index) const { return dma_.phys() + FIRST_TD + index * sizeof(Td); }

    uint32_t fresh_status(Token token) const {
        return ACTIVE | THREE_TRIES | (target_.speed == Speed::Low ? LOW_SPEED : 0) |
               (token == Token::In && !periodic() ? STOP_ON_SHORT : 0);
    }

    void describe(size_t index, const Stage& stage, bool toggle, uint32_t link) {
        const uint32_t pid = stage.token == Token::Setup ? PID_SETUP : stage.token == Token::In ? PID_IN : PID_OUT;
        volatile Td& td = descriptor(index);
        td.link = link;
        td.buffer = stage.buffer.phys;
        td.token = pid | target_.address << ADDRESS_SHIFT | target_.endpoint.number() << ENDPOINT_SHIFT |
                   (toggle ? DATA1 : 0) | ((stage.buffer.length - 1) & LENGTH_MASK) << LENGTH_SHIFT;
        td.status = fresh_status(stage.token);
    }

    void resume_at(size_t index) {
        next_ = index;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        head_.element = periodic() || index < pieces_.size() ? address_of(index) : TERMINATE;
    }

    // Books the packet at `next_`, and moves on.
    void account_for(uint32_t status) {
        const Stage& stage = pieces_[next_].stage;
        const size_t moved = std::min(length_moved(status), stage.buffer.length);
        toggle_ = !(descriptor(next_).token & DATA1);
        if (stage.is_data)
            moved_ += moved;

        if (stage.token != Token::In || moved == stage.buffer.length) {
            ++next_;
            return;
        }

        // A short packet has stopped the controller here. It goes on with the next stage, if there is one.
        while (!pieces_[next_].ends_stage)
            ++next_;
        resume_at(next_ + 1);
    }

    Controller& controller_;
    const Dma dma_;
    volatile Qh& head_;
    Target target_;

    std::vector<Piece> pieces_;  // of the transfer
    std::vector<Stage> reports_; // or of the pipe
    size_t next_ = 0;            // the first descriptor that has not been seen to finish
    size_t moved_ = 0;
    bool toggle_ = false; // of the next packet
};

} // namespace

std::unique_ptr<polled::Queue> Controller::open_queue(const Target& target) {
    auto dma = Dma::alloc_bytes(FIRST_TD + descriptors_for(target) * sizeof(Td));
    return dma ? std::make_unique<Queue>(*this, target, std::move(*dma)) : nullptr;
}

} // namespace drivers::usb::uhci
