// An endpoint on EHCI: a queue head and its transfer descriptors, together in one page.
#include "drivers/usb/ehci/controller.h"

namespace drivers::usb::ehci {
namespace {

using polled::Piece;
using polled::Stage;
using polled::Target;

// Fits a descriptor's five pages however the buffer is aligned.
constexpr size_t PIECE_LENGTH = 16 * base::KIB;
constexpr size_t LONGEST_CHAIN = host::MAX_BULK_LENGTH / PIECE_LENGTH;

struct Memory {
    struct alignas(64) Descriptor : Qtd {};

    Qh head;
    Descriptor stop; // never active: a short packet leads here, and not on to the rest of the chain

    // Transfers take turns, because the controller is still writing to a descriptor when its status says it is done.
    Descriptor chains[2][LONGEST_CHAIN];
};

uint32_t characteristics_of(const Target& target) {
    const EndpointInfo& endpoint = target.endpoint;
    uint32_t word = target.address | endpoint.number() << ENDPOINT_SHIFT | endpoint.packet_size() << MAX_PACKET_SHIFT;
    word |= target.speed == Speed::Low ? LOW_SPEED : target.speed == Speed::Full ? FULL_SPEED : HIGH_SPEED;

    if (endpoint.type() != TransferType::Interrupt)
        word |= FOUR_NAKS;
    if (endpoint.type() == TransferType::Control)
        word |= TOGGLE_FROM_QTD | (target.speed < Speed::High ? SLOW_CONTROL_ENDPOINT : 0);
    return word;
}

uint32_t capabilities_of(const Target& target) {
    const bool split = target.speed < Speed::High;
    uint32_t word = ONE_PER_MICROFRAME;
    if (split)
        word |= target.route.tt_slot << HUB_ADDRESS_SHIFT | target.route.tt_port << HUB_PORT_SHIFT;
    if (target.endpoint.type() == TransferType::Interrupt)
        word |= START_IN_MICROFRAME_0 | (split ? COMPLETE_IN_MICROFRAMES_2_TO_4 : 0);
    return word;
}

class Queue final : public polled::Queue {
public:
    Queue(Controller& controller, const Target& target, Dma dma)
        : controller_(controller), dma_(std::move(dma)), memory_(dma_.at<volatile Memory>()),
          periodic_(target.endpoint.type() == TransferType::Interrupt) {
        memory_.stop.next = TERMINATE;
        memory_.stop.alternate = TERMINATE;
        retarget(target);
        park();
        controller_.link(memory_.head, dma_.phys(), periodic_);
    }

    ~Queue() override { controller_.unlink(memory_.head, periodic_); }

    void retarget(const Target& target) override {
        memory_.head.characteristics = characteristics_of(target);
        memory_.head.capabilities = capabilities_of(target);
    }

    void start(std::span<const Stage> stages) override {
        pieces_ = polled::split(stages, PIECE_LENGTH);
        turn_ ^= 1;
        for (size_t index = 0; index < pieces_.size(); ++index)
            describe(index);

        std::atomic_thread_fence(std::memory_order_seq_cst);
        memory_.head.overlay.next = address_of(descriptor(0));
    }

    std::optional<Transfer> check() override {
        const auto result = scan();
        if (result)
            park();
        return result;
    }

    void abort() override {
        controller_.unlink(memory_.head, periodic_);
        park();
        controller_.link(memory_.head, dma_.phys(), periodic_);
    }

    void reset_toggle() override { memory_.head.overlay.token = 0; }

    void start_pipe(const Dma& buffer, size_t length) override {
        start(std::array{Stage{polled::Token::In, {buffer.phys(), length}}});
    }

    void collect(const Dma& buffer, base::FunctionRef<void(base::Bytes)> deliver) override {
        const auto received = check();
        if (!received)
            return;

        if (*received)
            deliver(buffer.bytes().first(**received));
        else
            reset_toggle();
        start_pipe(buffer, pieces_.front().stage.buffer.length);
    }

private:
    volatile Qtd& descriptor(size_t index) { return memory_.chains[turn_][index]; }

    uint32_t address_of(const volatile Qtd& place) const {
        return dma_.phys() + (reinterpret_cast<const volatile uint8_t*>(&place) - dma_.virt());
    }

    void describe(size_t index) {
        const auto& [stage, ends_stage] = pieces_[index];
        const bool last = index + 1 == pieces_.size();
        volatile Qtd& qtd = descriptor(index);

        qtd.next = last ? TERMINATE : address_of(descriptor(index + 1));
        qtd.alternate = ends_stage ? TERMINATE : address_of(memory_.stop);
        qtd.pages[0] = stage.buffer.phys;
        for (size_t page = 1; page < std::size(qtd.pages); ++page)
            qtd.pages[page] = base::align_down(stage.buffer.phys, Dma::PAGE_SIZE) + page * Dma::PAGE_SIZE;
        qtd.token = ACTIVE | THREE_TRIES | std::to_underlying(stage.token) << PID_SHIFT |
                    stage.buffer.length << LENGTH_SHIFT | (stage.toggle == true ? DATA1 : 0) |
                    (last ? INTERRUPT_ON_COMPLETION : 0);
    }

    std::optional<Transfer> scan() {
        size_t moved = 0;
        for (size_t index = 0; index < pieces_.size(); ++index) {
            const uint32_t token = descriptor(index).token;
            if (token & HALTED)
                return std::unexpected((token & WIRE_ERRORS) ? TransferError::Failed : TransferError::Stalled);
            if (token & ACTIVE)
                return std::nullopt;

            const auto& [stage, ends_stage] = pieces_[index];
            const size_t remaining = base::bits(token, LENGTH_SHIFT, LENGTH_BITS);
            if (stage.is_data)
                moved += base::saturating_sub(stage.buffer.length, remaining);
            if (remaining > 0 && !ends_stage)
                break;
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        return moved;
    }

    // Leaves the queue head with nothing to fetch, without its halt but with its toggle.
    void park() {
        for (size_t index = 0; index < pieces_.size(); ++index)
            descriptor(index).token = 0;

        volatile Qtd& overlay = memory_.head.overlay;
        overlay.next = TERMINATE;
        overlay.alternate = TERMINATE;
        overlay.token &= DATA1;
    }

    Controller& controller_;
    const Dma dma_;
    volatile Memory& memory_;
    const bool periodic_;
    std::vector<Piece> pieces_;
    unsigned turn_ = 0;
};

} // namespace

std::unique_ptr<polled::Queue> Controller::open_queue(const Target& target) {
    auto dma = Dma::alloc_bytes(sizeof(Memory));
    return dma ? std::make_unique<Queue>(*this, target, std::move(*dma)) : nullptr;
}

} // namespace drivers::usb::ehci
