#include "drivers/virtio_net/virtio_net.h"

#include <atomic>

#include "base/scope.h"
#include "drivers/nic/buffers.h"
#include "drivers/virtio.h"
#include "drivers/wait.h"
#include "net/attach.h"

namespace drivers::virtio_net {
namespace {

constexpr uint16_t MODERN_DEVICE = 0x1041;
constexpr uint16_t TRANSITIONAL_DEVICE = 0x1000;

constexpr uint64_t HAS_MAC = 1 << 5;
constexpr uint64_t HAS_STATUS = 1 << 16;

// The device's configuration.
constexpr Register<uint8_t> MAC{0};
constexpr Register<uint16_t> STATUS{6};
constexpr uint16_t LINK_UP = 1 << 0;

constexpr uint16_t RECEIVE_QUEUE = 0;
constexpr uint16_t TRANSMIT_QUEUE = 1;

// It precedes every frame and tells about offloading, which is not used: ours stay zero, and theirs are skipped.
constexpr size_t HEADER_SIZE = 12;

constexpr net::wire::Mac FALLBACK_MAC{{0x52, 0x54, 0x00, 0xBA, 0x00, 0x01}};
constexpr uint32_t NOMINAL_MBPS = 1000;

// A doorbell costs a trip into the hypervisor. While the stack is reading frames, one serves this many buffers. Not
// more: the rings hold 64, and with 32 a pass that took a window's acknowledgments sent nothing until it had worked
// through 32 of them, and the device had half its receive ring to fill. Sending 64 MiB to the emulator's TCP then
// stopped for over 1 ms up to 180 times, and with 8 at most 4.
constexpr size_t DOORBELL_BATCH = 8;

// All that the interrupt handler touches.
constinit sync::SpinLock<std::optional<Window>> ISR;
constinit std::atomic<bool> LINK_EVENT;

void on_irq() {
    const auto isr = *ISR.lock();
    const uint8_t causes = isr ? isr->read(virtio::ISR_STATUS) : 0;
    if (causes == 0)
        return;

    if (causes & virtio::CONFIGURATION_CHANGED)
        LINK_EVENT = true;
    net::wake();
}

struct Channel {
    static base::Result<Channel> create(virtio::Transport& transport, uint16_t index) {
        virtio::Queue queue = TRY(transport.setup_queue(index));
        nic::Buffers buffers = TRY_OR(nic::Buffers::alloc(queue.size()), "out of memory");
        return Channel{std::move(queue), std::move(buffers)};
    }

    void post(uint16_t id, uint32_t length, bool device_writable) {
        queue.post(id, buffers.phys(id), length, device_writable);
        if (++unannounced >= DOORBELL_BATCH)
            announce();
    }

    void announce() {
        if (std::exchange(unannounced, 0) > 0)
            queue.notify();
    }

    virtio::Queue queue;
    nic::Buffers buffers;
    size_t unannounced = 0;
};

class VirtioNet final : public nic::Nic {
public:
    VirtioNet(virtio::Transport transport, uint64_t features, uint8_t irq, Channel rx, Channel tx)
        : transport_(transport), features_(features), irq_(irq), rx_(std::move(rx)), tx_(std::move(tx)) {
        for (size_t index = 0; has(HAS_MAC) && index < mac_.bytes.size(); ++index)
            mac_.bytes[index] = transport_.device_config->read(MAC.at(index));

        for (uint16_t id = 0; id < rx_.queue.size(); ++id) // no doorbell may ring before the start
            rx_.queue.post(id, rx_.buffers.phys(id), nic::Buffers::SIZE, true);
        for (uint16_t id = 0; id < tx_.queue.size(); ++id)
            free_tx_.push_back(id);
        tx_.queue.want_interrupts(false); // `send` collects the used buffers itself

        *ISR.lock() = transport_.isr;
        transport_.start();
        rx_.queue.notify();
    }

    ~VirtioNet() override {
        (void)transport_.reset();
        ISR.lock()->reset();
    }

    net::wire::Mac mac() const override { return mac_; }
    std::string_view model() const override { return "virtio-net"; }
    uint8_t irq() const override { return irq_; }

    bool send(base::Bytes frame) override {
        const auto has_room = [&] { return reclaim_tx(); };
        if (frame.size() > nic::Buffers::SIZE - HEADER_SIZE ||
            !(has_room() || wait_until(nic::SEND_PATIENCE_MS, has_room)))
            return false;

        const uint16_t id = free_tx_.back();
        free_tx_.pop_back();
        base::copy(tx_.buffers.bytes(id).subspan(HEADER_SIZE), frame);
        tx_.post(id, HEADER_SIZE + frame.size(), false);
        if (!held_ || free_tx_.empty())
            tx_.announce();
        return true;
    }

    void hold_doorbell(bool held) override {
        held_ = held;
        if (!held)
            tx_.announce();
    }

    // The stack calls this until it gives nothing, and only then is the last doorbell rung.
    std::optional<nic::Frame> receive() override {
        auto frame = next_frame();
        if (!frame)
            rx_.announce();
        return frame;
    }

    nic::Link link() override {
        const bool up = !has(HAS_STATUS) || transport_.device_config->read(STATUS) & LINK_UP;
        return {.mbps = NOMINAL_MBPS, .up = up, .full_duplex = true};
    }

    nic::Cause take_cause() override { return {.link_changed = LINK_EVENT.exchange(false), .frames_waiting = true}; }

private:
    bool has(uint64_t feature) const { return features_ & feature && transport_.device_config; }

    std::optional<nic::Frame> next_frame() {
        std::optional<nic::Frame> frame;
        for (size_t examined = 0; !frame && examined < rx_.queue.size(); ++examined) {
            const virtio::Used used = TRY(next_rx());
            if (used.length > HEADER_SIZE)
                frame = rx_.buffers.take(used.id, used.length - HEADER_SIZE, HEADER_SIZE);
            rx_.post(used.id, nic::Buffers::SIZE, true);
        }
        return frame;
    }

    // Interrupts are wanted only once the queue is empty.
    std::optional<virtio::Used> next_rx() {
        auto used = rx_.queue.pop_used();
        rx_.queue.want_interrupts(!used);
        return used ? used : rx_.queue.pop_used(); // one that came just before interrupts were wanted again
    }

    // Says whether a buffer is free.
    bool reclaim_tx() {
        while (free_tx_.size() < tx_.queue.size()) {
            const auto used = tx_.queue.pop_used();
            if (!used)
                break;
            free_tx_.push_back(used->id);
        }
        return !free_tx_.empty();
    }

    virtio::Transport transport_;
    uint64_t features_;
    uint8_t irq_;
    Channel rx_;
    Channel tx_;
    std::vector<uint16_t> free_tx_;
    bool held_ = false;
    net::wire::Mac mac_ = FALLBACK_MAC;
};

base::Result<std::unique_ptr<nic::Nic>> start(const pci::Device& device) {
    auto transport = TRY_OR(virtio::Transport::create(device), "not a virtio 1.0 device");
    base::OnExit forget_queues{[&] { (void)transport.reset(); }};

    const uint64_t features = TRY(transport.negotiate(HAS_MAC | HAS_STATUS));
    Channel rx = TRY(Channel::create(transport, RECEIVE_QUEUE));
    Channel tx = TRY(Channel::create(transport, TRANSMIT_QUEUE));
    forget_queues.cancel();

    auto card = std::make_unique<VirtioNet>(transport, features, device.irq_line, std::move(rx), std::move(tx));

    // The pin, as the firmware routes it: the line in the header names a pin of the old interrupt controller, which a
    // newer board does not wire the slot to, and messages would need vectors of the device's own. The card has been
    // running since it was made, and a frame that came before the handler holds the pin up, which then never rises
    // again: the cause is taken once by hand. Without an interrupt the stack's polling keeps the card working, a
    // millisecond behind, which cost each connection a few.
    if (transport.isr && device.enable_pin_interrupt(on_irq))
        on_irq();
    else
        device.command(pci::INTX_DISABLE);
    return card;
}

} // namespace

std::unique_ptr<nic::Nic> probe() {
    for (const uint16_t kind : {MODERN_DEVICE, TRANSITIONAL_DEVICE}) {
        if (const auto device = pci::find(virtio::VENDOR, kind))
            return start(*device).value_or(nullptr);
    }
    return nullptr;
}

} // namespace drivers::virtio_net
