// The transfers of EHCI, OHCI and UHCI against models that do care about data toggles, which the emulator does not,
// and that have low-speed devices and errors on the wire.
#include <deque>
#include <gtest/gtest.h>

#include "drivers/usb/ehci/controller.h"
#include "drivers/usb/ohci/controller.h"
#include "drivers/usb/uhci/controller.h"
#include "tests/host/usb/kernel_model.h"
#include "tests/support/dma.h"

namespace drivers::usb {
namespace {

using polled::Token;
using support::dma_at;

constexpr uint8_t BULK_IN = 0x81, BULK_OUT = 0x02, INTERRUPT_IN = 0x83;
constexpr size_t PACKET = 64;

enum class Handshake { Ack, Nak, Stall, Garbled };

struct Reply {
    Handshake handshake = Handshake::Ack;
    size_t length = 0;
};

// A device, packet by packet.
struct Wire {
    Reply transact(Token token, unsigned endpoint, bool toggle, size_t length) {
        if (token == Token::Setup)
            toggles[0] = false;
        else if (endpoint == 0 && length == 0)
            toggles[0] = true; // the status stage

        Reply reply{.length = length};
        if (auto& next = script[endpoint]; !next.empty()) {
            reply = next.front();
            next.pop_front();
        } else if (token == Token::In && endpoint != 0) {
            reply = {Handshake::Nak};
        }

        if (reply.handshake == Handshake::Ack)
            EXPECT_EQ(toggle, std::exchange(toggles[endpoint], !toggle)) << "endpoint " << endpoint;
        return reply;
    }

    void will_send(uint8_t address, size_t length) {
        for (; length >= PACKET; length -= PACKET)
            script[address & 0x0F].push_back({.length = PACKET});
        script[address & 0x0F].push_back({.length = length});
    }

    std::map<unsigned, std::deque<Reply>> script; // by endpoint number
    std::map<unsigned, bool> toggles;
    bool reached_at_low_speed = false;
};

// Registers that keep what is written, but for a reset that is over at once.
class Chip : public Bus {
public:
    Chip(uint64_t command, uint64_t reset) : command_(command), reset_(reset) {}
    virtual ~Chip() = default;

    uint64_t read(uint64_t address, size_t) override { return registers[address]; }
    void write(uint64_t address, size_t, uint64_t value) override {
        registers[address] = address == command_ ? value & ~reset_ : value;
    }

    virtual std::unique_ptr<host::Controller> start() = 0;
    virtual void run_frame() = 0;

    std::map<uint64_t, uint64_t> registers;
    Wire wire;
    size_t frame = 0;
    size_t longest_walk = 0; // the most queues that one frame went past, on OHCI and UHCI

private:
    uint64_t command_;
    uint64_t reset_;
};

} // namespace

namespace ehci {
namespace {

struct Model : Chip {
    static constexpr uint64_t OPERATIONAL = 0x20, LEGACY = 0xA0; // its configuration space is folded into its registers
    static constexpr uint64_t PORT_1 = OPERATIONAL + portsc(1).offset;

    Model() : Chip(OPERATIONAL + USBCMD.offset, RESET) {
        registers = {{CAPLENGTH.offset, OPERATIONAL},
                     {HCCPARAMS.offset, LEGACY << 8},
                     {LEGACY, BIOS_OWNED | LEGACY_SUPPORT},
                     {LEGACY + USBLEGCTLSTS.offset, 0x3F}};
    }

    std::unique_ptr<host::Controller> start() override {
        auto controller = Controller::create(Window{*this}, Window{*this}).value();
        EXPECT_TRUE((registers[LEGACY] & OS_OWNED) && registers[LEGACY + USBLEGCTLSTS.offset] == 0);
        return controller;
    }

    void run_frame() override {
        const uint32_t periodic = dma_at<uint32_t>(registers[OPERATIONAL + PERIODICLISTBASE.offset]);
        for (uint32_t link = periodic; !(link & TERMINATE); link = dma_at<Qh>(link & ~0x1F).link)
            serve(dma_at<Qh>(link & ~0x1F));

        Qh* const head = &dma_at<Qh>(registers[OPERATIONAL + ASYNCLISTADDR.offset]);
        for (Qh* queue = head; (queue = &dma_at<Qh>(queue->link & ~0x1F)) != head;)
            serve(*queue);
    }

    static size_t remaining(const Qtd& qtd) { return base::bits(qtd.token, LENGTH_SHIFT, LENGTH_BITS); }

    static bool advance(Qh& queue) {
        Qtd& overlay = queue.overlay;
        const uint32_t next =
            remaining(overlay) > 0 && !(overlay.alternate & TERMINATE) ? overlay.alternate : overlay.next;
        if ((overlay.token & HALTED) || (next & TERMINATE) || !(dma_at<Qtd>(next).token & ACTIVE))
            return false;

        const uint32_t toggle = overlay.token & DATA1;
        queue.current = next;
        overlay = dma_at<Qtd>(next);
        if (!(queue.characteristics & TOGGLE_FROM_QTD))
            overlay.token = (overlay.token & ~DATA1) | toggle;
        return true;
    }

    void serve(Qh& queue) {
        uint32_t& token = queue.overlay.token;
        while ((token & ACTIVE) || advance(queue)) {
            wire.reached_at_low_speed = (queue.characteristics & LOW_SPEED) && queue.capabilities >> 16 == 0x4187;
            const size_t length = std::min<size_t>(remaining(queue.overlay), queue.characteristics >> 16 & 0x7FF);
            const Reply reply =
                wire.transact(Token(token >> PID_SHIFT & 3), queue.characteristics >> 8 & 0xF, token & DATA1, length);
            if (reply.handshake == Handshake::Nak)
                return;

            if (reply.handshake == Handshake::Ack)
                token = (token ^ DATA1) - (reply.length << LENGTH_SHIFT);
            else
                token |= HALTED | (reply.handshake == Handshake::Garbled ? 1 << 3 : 0);
            if ((token & HALTED) || reply.length < length || remaining(queue.overlay) == 0)
                dma_at<Qtd>(queue.current).token = token &= ~ACTIVE;
        }
    }
};

} // namespace
} // namespace ehci

namespace ohci {
namespace {

struct Model : Chip {
    static constexpr uint64_t PORT_1 = port_status(1).offset;

    Model() : Chip(COMMAND_STATUS.offset, RESET) { registers[CONTROL.offset] = FIRMWARE_OWNED; }

    std::unique_ptr<host::Controller> start() override {
        auto controller = Controller::create(Window{*this}).value();
        EXPECT_EQ(registers[FM_INTERVAL.offset], 0xA7782EDF);
        EXPECT_EQ(registers[CONTROL.offset], 0xB7u);
        return controller;
    }

    void run_frame() override {
        constexpr size_t INTERRUPT_TABLE = 32;
        const uint64_t interrupt_head = dma_at<uint32_t>(registers[HCCA.offset] + 4 * (frame++ % INTERRUPT_TABLE));
        size_t walked = 0;
        for (const uint64_t head :
             {interrupt_head, registers[CONTROL_HEAD_ED.offset], registers[BULK_HEAD_ED.offset]}) {
            for (uint32_t link = head; link != 0; link = dma_at<Ed>(link).next, ++walked)
                serve(dma_at<Ed>(link));
        }
        longest_walk = std::max(longest_walk, walked);
    }

    void serve(Ed& ed) {
        constexpr std::array TOKENS{Token::Setup, Token::Out, Token::In};
        while (!(ed.control & SKIP) && !(ed.head & HALTED) && (ed.head & POINTER_MASK) != ed.tail) {
            wire.reached_at_low_speed = ed.control & LOW_SPEED;
            Td& td = dma_at<Td>(ed.head & POINTER_MASK);
            const size_t remaining = td.position == 0 ? 0 : td.last_byte - td.position + 1;
            const size_t length = std::min<size_t>(remaining, ed.control >> MAX_PACKET_SHIFT);
            bool toggle = (td.control & DATA0) ? (td.control & DATA1) == DATA1 : (ed.head & TOGGLE_CARRY) != 0;

            const Reply reply = wire.transact(TOKENS[td.control >> 19 & 3], ed.control >> 7 & 0xF, toggle, length);
            if (reply.handshake == Handshake::Nak)
                return;

            uint32_t condition = reply.handshake == Handshake::Stall ? STALL : 1;
            if (reply.handshake == Handshake::Ack) {
                toggle = !toggle;
                td.control = (td.control & ~DATA1) | (toggle ? DATA1 : DATA0);
                td.position = reply.length == remaining ? 0 : td.position + reply.length;
                if (td.position != 0 && reply.length == length)
                    continue;
                condition = td.position == 0 || (td.control & ALLOW_SHORT) ? NO_ERROR : DATA_UNDERRUN;
            }
            td.control = base::bits(td.control, 0, CONDITION_SHIFT) | condition << CONDITION_SHIFT;
            ed.head = std::exchange(td.next, 0) | (toggle ? TOGGLE_CARRY : 0) | (condition == NO_ERROR ? 0 : HALTED);
        }
    }
};

} // namespace
} // namespace ohci

namespace uhci {
namespace {

struct Model : Chip {
    static constexpr uint64_t PORT_1 = portsc(1).offset;

    Model() : Chip(USBCMD.offset, RESET) {}

    std::unique_ptr<host::Controller> start() override {
        return Controller::create(Window{*this}, Window{*this}, 0).value();
    }

    void run_frame() override {
        const uint32_t first = dma_at<uint32_t>(registers[FRBASEADD.offset] + 4 * (frame++ % FRAME_LIST_ENTRIES));
        size_t walked = 0;
        for (uint32_t link = first; !(link & TERMINATE); link = dma_at<Qh>(link & ~0xF).link, ++walked)
            serve(dma_at<Qh>(link & ~0xF));
        longest_walk = std::max(longest_walk, walked);
    }

    void serve(Qh& queue) {
        while (!(queue.element & TERMINATE)) {
            Td& td = dma_at<Td>(queue.element & ~0xF);
            if (!(td.status & ACTIVE))
                return;

            wire.reached_at_low_speed = td.status & LOW_SPEED;
            const uint8_t pid = td.token;
            const Token token = pid == PID_SETUP ? Token::Setup : pid == PID_IN ? Token::In : Token::Out;
            const size_t length = ((td.token >> LENGTH_SHIFT) + 1) & LENGTH_MASK;
            const Reply reply = wire.transact(token, td.token >> ENDPOINT_SHIFT & 0xF, td.token & DATA1, length);
            if (reply.handshake == Handshake::Nak)
                return;

            td.status = (td.status & ~ACTIVE) | ((reply.length - 1) & LENGTH_MASK);
            if (reply.handshake != Handshake::Ack)
                td.status |= STALLED | (reply.handshake == Handshake::Garbled ? 1 << 18 : 0);
            if ((td.status & STALLED) || (reply.length < length && (td.status & STOP_ON_SHORT)))
                return;
            queue.element = td.link;
        }
    }
};

} // namespace
} // namespace uhci

namespace {

template <class Model>
class Polled : public testing::Test {
protected:
    Polled() {
        model::reset();
        model::KERNEL.each_millisecond = [this] { chip.run_frame(); };

        chip.registers[Model::PORT_1] = 1; // something is plugged in
        const Route behind_fast_hub{.route_string = 3, .root_port = 1, .depth = 1, .tt_slot = 7, .tt_port = 3};
        slot = controller->address_device(behind_fast_hub, Speed::Low).value();
        const EndpointInfo endpoints[] = {{BULK_IN, 2, PACKET}, {BULK_OUT, 2, PACKET}, {INTERRUPT_IN, 3, 8}};
        EXPECT_TRUE(slot->configure_endpoints(endpoints));
    }

    ~Polled() override {
        controller->disable_slot(*slot);
        chip.run_frame(); // a link into freed memory would be a panic
        model::reset();
    }

    Transfer bulk(uint8_t endpoint, size_t length) { return slot->bulk(endpoint, {0x20000, length}, 10); }

    Model chip;
    Wire& wire = chip.wire;
    std::unique_ptr<host::Controller> controller = chip.start();
    host::SlotHandle slot;
};

using Models = testing::Types<ehci::Model, ohci::Model, uhci::Model>;
TYPED_TEST_SUITE(Polled, Models);

TYPED_TEST(Polled, AControlTransferGoesOnToItsStatusAfterAShortPacket) {
    std::vector<uint8_t> data(5000);
    this->wire.script[0] = {{.length = 8}, {.length = 8}, {.length = 4}, {}, {.length = 8}, {Handshake::Stall}};
    EXPECT_EQ(this->slot->control({DIRECTION_IN, 1}, data), 12u);
    EXPECT_EQ(this->slot->control({DIRECTION_IN, 1}, data), std::unexpected(TransferError::Stalled));
    EXPECT_EQ(this->slot->control({0, 1}, data), 4096u);
    EXPECT_TRUE(this->wire.reached_at_low_speed);
}

TYPED_TEST(Polled, AShortPacketEndsABulkTransferAndLeavesTheNextOnesData) {
    for (const size_t length : {0, 100, 20'000, 32'768, 65'535}) {
        this->wire.will_send(BULK_IN, length);
        this->wire.will_send(BULK_IN, 13);
        EXPECT_EQ(this->bulk(BULK_IN, 65'536), length);
        this->chip.run_frame();
        EXPECT_EQ(this->bulk(BULK_IN, 13), 13u);
    }
}

TYPED_TEST(Polled, TheToggleSurvivesErrorsAndTimeOutsButNotAReset) {
    EXPECT_EQ(this->bulk(BULK_OUT, 0), 0u);

    this->wire.script[BULK_OUT] = {{.length = PACKET}, {Handshake::Garbled}};
    EXPECT_EQ(this->bulk(BULK_OUT, 512), std::unexpected(TransferError::Failed));
    EXPECT_EQ(this->bulk(BULK_OUT, 130), 130u);

    this->wire.script[BULK_OUT] = {{Handshake::Stall}};
    EXPECT_EQ(this->bulk(BULK_OUT, 512), std::unexpected(TransferError::Stalled));
    EXPECT_TRUE(this->slot->reset_endpoint(BULK_OUT));
    this->wire.toggles[BULK_OUT] = false;
    EXPECT_EQ(this->bulk(BULK_OUT, 31), 31u);

    this->wire.script[1] = {{.length = PACKET}};
    EXPECT_EQ(this->bulk(BULK_IN, 512), std::unexpected(TransferError::NoAnswer));
    this->wire.will_send(BULK_IN, 13);
    this->chip.run_frame();
    EXPECT_EQ(this->bulk(BULK_IN, 13), 13u);
}

TYPED_TEST(Polled, APipeDeliversInOrderAndOutlivesAnError) {
    std::vector<size_t> delivered, expected;
    this->slot->start_interrupt_pipe(INTERRUPT_IN, 8, [&](base::Bytes report) { delivered.push_back(report.size()); });

    // The error comes after an even number of reports, when the device is at DATA0 too.
    for (size_t report = 0; report < 100; ++report) {
        this->wire.script[3].push_back(report == 40 ? Reply{Handshake::Garbled} : Reply{.length = report % 9});
        if (report != 40 && report % 9 != 0)
            expected.push_back(report % 9);
    }
    while (!this->wire.script[3].empty()) {
        this->chip.run_frame();
        this->controller->poll();
    }
    EXPECT_EQ(delivered, expected);
}

// A controller walks only so much of its schedule in a frame. With a tree's worth of devices, each with a pipe, a frame
// must meet a bounded share of them, and every device must still be reached.
TYPED_TEST(Polled, ATreeOfDevicesFitsAFrame) {
    if constexpr (std::is_same_v<TypeParam, ehci::Model>)
        GTEST_SKIP() << "a high-speed schedule is another matter";
    std::vector<host::SlotHandle> devices;
    for (uint32_t tree = 0; tree < 110; ++tree) {
        // Behind hubs that are not there, which are then not asked whether their ports still hold the devices.
        const Route route{.route_string = (tree / 15 + 5) | (tree % 15 + 1) << 4, .root_port = 1, .depth = 2};
        auto device = this->controller->address_device(route, Speed::Full);
        ASSERT_TRUE(device) << tree << ": " << device.error();
        devices.push_back(*device);
        ASSERT_TRUE(devices.back()->configure_endpoint({INTERRUPT_IN, 3, 8, 10}));
        ASSERT_TRUE(devices.back()->start_interrupt_pipe(INTERRUPT_IN, 8, [](base::Bytes) {}));
    }

    this->chip.longest_walk = 0;
    std::array<uint8_t, 8> reply{};
    for (int round = 0; round < 2; ++round) {
        for (const host::SlotHandle& device : devices)
            EXPECT_EQ(device->control({DIRECTION_IN, 1}, reply), reply.size());
    }
    EXPECT_LE(this->chip.longest_walk, 48u);
    for (const host::SlotHandle& device : devices)
        this->controller->disable_slot(*device);
}

TYPED_TEST(Polled, AnAddressIsNotHandedOutAgainWhileItsDeviceIsPluggedIn) {
    for (const uint8_t expected : {2, 3}) {
        const host::SlotHandle refused = this->controller->address_device({.root_port = 1}, Speed::Full).value();
        EXPECT_EQ(refused->number, expected);
        this->controller->disable_slot(*refused); // as after a refused configuration
    }

    // A reset of the port takes the device back to address 0, so the port's parked addresses are free again.
    this->controller->reset_port(1);
    this->chip.registers[TypeParam::PORT_1] = 1; // whatever the model made of the reset
    const host::SlotHandle again = this->controller->address_device({.root_port = 1}, Speed::Full).value();
    EXPECT_EQ(again->number, 2);
    this->controller->disable_slot(*again);
}

TYPED_TEST(Polled, WhileABulkTransferWaitsPipesGoOnAndAPullEndsIt) {
    host::CONTROLLERS[std::to_underlying(this->controller->kind)].lock()->push_back(this->controller.get());
    std::vector<size_t> delivered;
    this->slot->start_interrupt_pipe(INTERRUPT_IN, 8, [&](base::Bytes report) { delivered.push_back(report.size()); });
    this->wire.script[3] = {{.length = 3}, {.length = 5}};
    EXPECT_EQ(this->slot->bulk(BULK_IN, {0x20000, 512}, 50), std::unexpected(TransferError::NoAnswer));
    EXPECT_EQ(delivered, (std::vector<size_t>{3, 5}));

    const uint64_t pulled_at = model::KERNEL.now_ms + 20;
    model::KERNEL.each_millisecond = [&] {
        this->chip.run_frame();
        if (model::KERNEL.now_ms == pulled_at)
            this->chip.registers[TypeParam::PORT_1] = 0;
    };
    EXPECT_EQ(this->slot->bulk(BULK_IN, {0x20000, 512}, 10'000), std::unexpected(TransferError::NoAnswer));
    EXPECT_LT(model::KERNEL.now_ms, pulled_at + 10);
    EXPECT_TRUE(this->slot->gone());

    // What a driver tries next fails without waiting.
    const uint64_t ended = model::KERNEL.now_ms;
    std::array<uint8_t, 18> descriptor{};
    EXPECT_EQ(this->slot->control({DIRECTION_IN, GET_DESCRIPTOR}, descriptor),
              std::unexpected(TransferError::NoAnswer));
    EXPECT_EQ(model::KERNEL.now_ms, ended);
    host::forget_controllers();
}

} // namespace
} // namespace drivers::usb
