// Realtek's RTL8169, RTL8111/8168 and RTL8101 Ethernet controllers. One of them is driven at a time.
#pragma once

#include "drivers/nic/buffers.h"
#include "drivers/rtl8169/chip.h"

namespace drivers::rtl8169 {

class Rtl8169 final : public nic::Nic {
public:
    static constexpr size_t RX_RING_SIZE = 128;
    static constexpr size_t TX_RING_SIZE = 64;

    // Resets and starts the chip, with its interrupts still masked. Null when memory or the reset fails.
    static std::unique_ptr<Rtl8169> create(Window regs, std::string_view model, uint8_t irq, net::Random random);
    ~Rtl8169() override;

    // For when `on_irq` is installed.
    void unmask_interrupts();

    net::wire::Mac mac() const override { return mac_; }
    std::string_view model() const override { return model_; }
    uint8_t irq() const override { return irq_; }
    bool send(base::Bytes frame) override;
    std::optional<nic::Frame> receive() override;
    nic::Link link() override;
    nic::Cause take_cause() override;
    nic::HardwareErrors hardware_errors() override;
    uint64_t rx_errors() const override { return rx_errors_; }
    std::optional<std::string> diagnostics() override;

private:
    using RxRing = nic::Ring<Descriptor, RX_RING_SIZE>;
    using TxRing = nic::Ring<Descriptor, TX_RING_SIZE>;

    Rtl8169(Window regs, std::string_view model, uint8_t irq, RxRing rx, TxRing tx, Dma tally);

    void start(net::Random random);
    void configure(const Chip& chip);
    void arm_rx(size_t index);
    void count_received_frame();
    std::optional<Tally> tally();
    std::string tally_text();

    Window regs_;
    std::string_view model_;
    uint8_t irq_;
    RxRing rx_;
    TxRing tx_;
    Dma tally_;
    net::wire::Mac mac_;
    uint64_t rx_errors_ = 0;
    uint64_t frames_received_ = 0;
    uint32_t diagnostics_given_ = 0;
};

void on_irq();

// Null when there is no such card, or it does not start.
std::unique_ptr<nic::Nic> probe();

} // namespace drivers::rtl8169
