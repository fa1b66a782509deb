// Intel's gigabit Ethernet controllers, from the 82540 to the I219. One of them is driven at a time.
#pragma once

#include "drivers/e1000/registers.h"
#include "drivers/nic/buffers.h"

namespace drivers::e1000 {

class E1000 final : public nic::Nic {
public:
    static constexpr size_t RING_SIZE = 256;

    // Resets and starts the chip, with its interrupts still masked. Null without the memory for its rings.
    static std::unique_ptr<E1000> create(Window regs, std::string_view model, uint8_t irq);
    ~E1000() override;

    // For when `on_irq` is installed.
    void unmask_interrupts();

    net::wire::Mac mac() const override { return mac_; }
    std::string_view model() const override { return model_; }
    uint8_t irq() const override { return irq_; }
    bool send(base::Bytes frame) override;
    size_t segmentation_limit() const override;
    bool send_segments(base::Bytes frame, uint16_t mss) override;
    void hold_doorbell(bool held) override;
    std::optional<nic::Frame> receive() override;
    nic::Link link() override;
    nic::Cause take_cause() override;
    nic::HardwareErrors hardware_errors() override { return {regs_.read(CRCERRS), regs_.read(MPC)}; }
    uint64_t rx_errors() const override { return rx_errors_; }

private:
    using RxRing = nic::Ring<RxDescriptor, RING_SIZE>;
    using TxRing = nic::Ring<TxDescriptor, RING_SIZE>;

    E1000(Window regs, std::string_view model, uint8_t irq, RxRing rx, TxRing tx);

    void reset();
    void read_mac();
    std::optional<uint64_t> read_eeprom_mac(EepromForm form);
    std::optional<uint16_t> read_eeprom(uint32_t word, EepromForm form);
    void start_receiver();
    void start_transmitter();
    // Takes the next descriptors, of which `count` and one more must be free.
    bool has_room(size_t count);
    void hand_over(size_t count);
    std::optional<nic::Frame> next_frame();
    void return_rx();
    void announce_tx();

    Window regs_;
    std::string_view model_;
    uint8_t irq_;
    RxRing rx_;
    TxRing tx_;
    net::wire::Mac mac_;
    uint64_t rx_errors_ = 0;

    // A register write costs a trip into the hypervisor. While the stack reads frames or holds the doorbell, the
    // tails move once for this many descriptors, and at the end.
    static constexpr size_t TAIL_BATCH = 32;
    size_t rx_unreturned_ = 0; // read, but not yet given back to the chip
    size_t tx_unannounced_ = 0;
    bool held_ = false;
};

void on_irq();

// Null when there is no such card, or it does not start.
std::unique_ptr<nic::Nic> probe();

} // namespace drivers::e1000
