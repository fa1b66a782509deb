// The xHCI driver against a model of what the emulator's controller never does: stubborn firmware, a scratchpad,
// large contexts, and strictness about the state of an endpoint.
#include <gtest/gtest.h>

#include "drivers/usb/xhci/controller.h"
#include "tests/host/usb/kernel_model.h"
#include "tests/support/dma.h"
#include "tests/support/log.h"

namespace drivers::usb::xhci {
namespace {

using support::dma_at;

constexpr uint64_t OPERATIONAL = 0x40, RUNTIME = 0x1000, DOORBELLS = 0x2000, EXTENDED = 0x3000;
constexpr size_t CONTEXT_SIZE = 64;
constexpr size_t SCRATCHPAD_PAGES = 1023;
constexpr uint8_t SLOT = 1;

class Chip final : public Bus {
public:
    using Context = std::array<uint32_t, 5>;

    uint64_t read(uint64_t address, size_t) override {
        if (address == OPERATIONAL + USBSTS.offset)
            return (registers[OPERATIONAL + USBCMD.offset] & RUN) ? 0 : HALTED;
        return registers[address];
    }

    void write(uint64_t address, size_t, uint64_t value) override {
        registers[address] = address == OPERATIONAL + USBCMD.offset ? value & ~RESET : value;
        if (address == OPERATIONAL + CRCR.offset)
            commands_ = value;
        if (address == DOORBELLS)
            run_commands();
        if (address == DOORBELLS + 4 * SLOT)
            run_transfers(value);
    }

    uint64_t table_entry(size_t slot) { return dma_at<uint64_t>(registers[OPERATIONAL + DCBAAP.offset] + 8 * slot); }
    Context& context(size_t dci) { return dma_at<Context>(table_entry(SLOT) + dci * CONTEXT_SIZE); }

    void post(Trb event) {
        const uint64_t ring = dma_at<uint64_t>(registers[RUNTIME + ERSTBA.offset]);
        event.control |= events_ / RING_TRBS % 2 == 0 ? CYCLE : 0;
        dma_at<Trb>(ring + events_++ % RING_TRBS * sizeof(Trb)) = event;
    }

    void complete(TrbType type, uint64_t trb, Completion code, uint8_t dci = 0, uint32_t residual = 0) {
        Trb event = Trb::command(type, SLOT, dci, trb);
        event.status = uint32_t(code) << 24 | residual;
        post(event);
    }

    std::map<uint64_t, uint64_t> registers{
        {CAPLENGTH.offset, OPERATIONAL},
        {HCSPARAMS1.offset, 4 << 24 | 8},
        {HCSPARAMS2.offset, 31u << 27 | 31 << 21},
        {HCCPARAMS1.offset, EXTENDED / 4 << 16 | LARGE_CONTEXTS},
        {DBOFF.offset, DOORBELLS},
        {RTSOFF.offset, RUNTIME},
        {EXTENDED, BIOS_OWNED | 4 << 8 | LEGACY_SUPPORT},
        {EXTENDED + 0x10, 3 << 24 | SUPPORTED_PROTOCOL},
        {EXTENDED + 0x18, 2 << 8 | 3},
    };

    // How the device behaves.
    bool stalls = false;
    std::optional<Completion> fails_with;
    bool silent = false;
    uint32_t longest_reply = UINT32_MAX;

    std::vector<Trb> executed;

private:
    enum State : uint32_t { Running = 1, Halted = 2, Stopped = 3 };

    // Follows links. The position holds the cycle state in bit 0.
    static std::optional<Trb> peek(uint64_t& position) {
        const Trb trb = dma_at<Trb>(position & ~1);
        if ((trb.control & CYCLE) != (position & 1))
            return std::nullopt;
        if (trb.type() != TrbType::Link)
            return trb;
        position = trb.parameter | (~position & 1);
        return peek(position);
    }

    State state(uint8_t dci) { return State(context(dci)[0] & 7); }

    bool change_state(uint8_t dci, State from, State to) {
        if (state(dci) != from)
            return false;
        context(dci)[0] ^= from ^ to;
        return true;
    }

    void take_contexts(uint64_t input) {
        for (size_t dci = 0; dci < 32; ++dci) {
            if (!(dma_at<uint32_t>(input + 4) >> dci & 1))
                continue;
            context(dci) = dma_at<Context>(input + (dci + 1) * CONTEXT_SIZE);
            dequeue_[dci] = context(dci)[2];
            context(dci)[0] |= dci > 0 ? Running : 0;
        }
    }

    bool obey(const Trb& command) {
        switch (command.type()) {
        case TrbType::AddressDevice:
        case TrbType::ConfigureEndpoint: take_contexts(command.parameter); return true;
        case TrbType::StopEndpoint: return change_state(command.dci(), Running, Stopped);
        case TrbType::ResetEndpoint: return change_state(command.dci(), Halted, Stopped);
        case TrbType::SetDequeuePointer:
            if (state(command.dci()) == Stopped)
                dequeue_[command.dci()] = command.parameter;
            return state(command.dci()) == Stopped;
        default: return true;
        }
    }

    void run_commands() {
        constexpr Completion CONTEXT_STATE_ERROR{19};
        for (; const auto command = peek(commands_); commands_ += sizeof(Trb))
            complete(TrbType::CommandCompletionEvent, commands_ & ~1,
                     obey(*command) ? Completion::Success : CONTEXT_STATE_ERROR);
    }

    void run_transfers(uint8_t dci) {
        change_state(dci, Stopped, Running);
        for (uint64_t& position = dequeue_[dci]; !silent && state(dci) == Running; position += sizeof(Trb)) {
            const auto trb = peek(position);
            if (!trb)
                return;
            if (stalls || fails_with) {
                change_state(dci, Running, Halted);
                return complete(TrbType::TransferEvent, position & ~1, fails_with.value_or(Completion::Stall), dci);
            }

            executed.push_back(*trb);
            const uint32_t residual = base::saturating_sub(trb->status, longest_reply);
            if (trb->control & INTERRUPT_ON_COMPLETION)
                complete(TrbType::TransferEvent, position & ~1,
                         residual > 0 ? Completion::ShortPacket : Completion::Success, dci, residual);
        }
    }

    uint64_t commands_ = 0;
    size_t events_ = 0;
    std::map<uint8_t, uint64_t> dequeue_;
};

class Xhci : public testing::Test {
protected:
    Xhci() {
        model::reset();
        controller = Controller::create(Window{chip}, 11).value();
        chip.registers[OPERATIONAL + portsc(2).offset] = CONNECTED;
        slot = controller
                   ->address_device({.route_string = 3, .root_port = 2, .depth = 1, .tt_slot = 7, .tt_port = 3},
                                    Speed::Low)
                   .value();
    }

    static constexpr EndpointInfo BULK_IN{0x81, 2, 64};

    Chip chip;
    std::unique_ptr<Controller> controller;
    host::SlotHandle slot;
};

TEST_F(Xhci, OverrulesTheFirmwareAndSuppliesTheWholeScratchpad) {
    EXPECT_EQ(support::take_log(), "xhci: BIOS did not release the controller, taking over\n");
    EXPECT_EQ(chip.registers[EXTENDED] & (BIOS_OWNED | OS_OWNED), OS_OWNED);
    EXPECT_EQ(controller->describe(), "8 slots, 4 ports (USB3 [(3, 2)]), irq 11, 64-byte contexts");

    for (size_t page = 0; page < SCRATCHPAD_PAGES; ++page)
        support::dma_bytes(dma_at<uint64_t>(chip.table_entry(0) + 8 * page), Dma::PAGE_SIZE);
}

TEST_F(Xhci, DescribesASlowHubBehindAFastOne) {
    EXPECT_EQ(chip.context(0), (Chip::Context{0x08200003, 0x00020000, 0x0307}));
    EXPECT_EQ(chip.context(1)[1], 0x00080026u);

    slot->mark_hub(4, 1);
    ASSERT_TRUE(slot->configure_endpoints(std::array<EndpointInfo, 2>{{{0x8F, 3, 8, 10}, {0x02, 1, 192, 1}}}));
    EXPECT_EQ(chip.context(0), (Chip::Context{0xFC200003, 0x04020000, 0x00010307}));
    EXPECT_EQ(chip.context(31)[0] >> 16, 6u);
    EXPECT_EQ(chip.context(31)[1], 0x0008003Eu);
    EXPECT_EQ(chip.context(4)[0] >> 16, 3u);
    EXPECT_EQ(chip.context(4)[1], 0x00C00008u);
}

TEST_F(Xhci, EndpointZeroWorksAgainAfterAStall) {
    std::array<uint8_t, 18> reply{};
    chip.longest_reply = 8;
    for (int lap = 0; lap < 100; ++lap) {
        chip.stalls = true;
        EXPECT_EQ(slot->control({DIRECTION_IN, 1}, reply), std::unexpected(TransferError::Stalled));
        chip.stalls = false;
        EXPECT_EQ(slot->control({DIRECTION_IN, 1}, reply), 8u);
    }
}

TEST_F(Xhci, ATransferThatTimedOutNeitherRunsLaterNorAnswersForAnother) {
    ASSERT_TRUE(slot->configure_endpoint(BULK_IN));
    const uint64_t first_trb = chip.context(3)[2] & ~1;

    for (int lap = 0; lap < 2; ++lap) {
        chip.silent = true;
        EXPECT_EQ(slot->bulk(0x81, {0xBAD000, 512}, 10), std::unexpected(TransferError::NoAnswer));
        chip.complete(TrbType::TransferEvent, first_trb, Completion::Success, 3);

        chip.silent = false;
        for (size_t filled = 1; filled < RING_TRBS - 1; ++filled)
            ASSERT_EQ(slot->bulk(0x81, {0x1000, 13}, 10), 13u);
    }
    EXPECT_FALSE(std::ranges::contains(chip.executed, 0xBAD000u, &Trb::parameter));
}

TEST_F(Xhci, ATransferEndsWithItsCompletionCode) {
    ASSERT_TRUE(slot->configure_endpoint(BULK_IN));
    chip.longest_reply = 12;
    EXPECT_EQ(slot->bulk(0x81, {0x1000, 512}, 10), 12u); // a short packet, with 500 bytes left

    constexpr Completion DATA_BUFFER_ERROR{2}, TRANSACTION_ERROR{4}, BABBLE{3};
    for (const Completion code : {DATA_BUFFER_ERROR, BABBLE, TRANSACTION_ERROR, Completion::Stall}) {
        chip.fails_with = code;
        EXPECT_EQ(slot->bulk(0x81, {0x1000, 512}, 10), std::unexpected(TransferError(code)));
        chip.fails_with.reset();
        EXPECT_EQ(slot->bulk(0x81, {0x1000, 12}, 10), 12u);
    }
}

TEST_F(Xhci, APulledDeviceEndsItsTransfersAtOnce) {
    ASSERT_TRUE(slot->configure_endpoint(BULK_IN));
    chip.silent = true;
    const uint64_t pulled_at = model::KERNEL.now_ms + 20;
    model::KERNEL.each_millisecond = [&] {
        if (model::KERNEL.now_ms == pulled_at)
            chip.registers[OPERATIONAL + portsc(2).offset] = 0;
    };
    EXPECT_EQ(slot->bulk(0x81, {0x1000, 512}, 10'000), std::unexpected(TransferError::NoAnswer));
    EXPECT_LT(model::KERNEL.now_ms, pulled_at + 10);

    chip.silent = false;
    EXPECT_EQ(slot->bulk(0x81, {0x1000, 13}, 10), std::unexpected(TransferError::NoAnswer));
    EXPECT_FALSE(std::ranges::contains(chip.executed, 13u, &Trb::status));
}

TEST_F(Xhci, EventsAboutNothingAreIgnored) {
    for (const uint64_t port : {0, 2, 5, 2, 255})
        chip.post(Trb::of(TrbType::PortStatusChangeEvent, port << 24));
    chip.post(Trb::command(TrbType::TransferEvent, 200, 1, 0x1000));
    chip.complete(TrbType::TransferEvent, 0x1000, Completion::Success, 9);
    chip.complete(TrbType::TransferEvent, UINT64_MAX, Completion::Success, 1);
    chip.complete(TrbType::CommandCompletionEvent, 0, Completion::Success);

    controller->poll();
    EXPECT_EQ(controller->take_port_changes(), std::vector<uint8_t>{2});
    EXPECT_TRUE(slot->control_out({0, 1}));
}

} // namespace
} // namespace drivers::usb::xhci
