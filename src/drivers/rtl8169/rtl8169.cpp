#include "drivers/rtl8169/rtl8169.h"

#include <atomic>

#include "drivers/wait.h"
#include "log/log.h"
#include "net/attach.h"
#include "sync/spin_lock.h"

namespace drivers::rtl8169 {
namespace {

constexpr uint64_t RESET_TIMEOUT_MS = 100;
constexpr uint64_t TALLY_TIMEOUT_MS = 10;
constexpr size_t CRC_SIZE = 4;
constexpr uint64_t FRAMES_TO_EXPECT_AN_INTERRUPT = 200;
constexpr uint32_t MAX_DIAGNOSTICS = 8;

// All that the interrupt handler touches.
constinit sync::SpinLock<std::optional<Window>> REGS;
constinit std::atomic<uint64_t> IRQS;
constinit std::atomic<uint16_t> PENDING;

// Afterwards the chip neither interrupts nor touches memory.
bool reset(Window regs) {
    regs.write(IMR, 0);
    regs.write(CR, RESET);
    if (wait_until(RESET_TIMEOUT_MS, [&] { return !(regs.read(CR) & RESET); }))
        return true;

    log::serial("rtl8169: reset timed out\n");
    return false;
}

// Gives a descriptor to the chip, which may use it as soon as the last word is written.
template <size_t COUNT>
void hand_over(nic::Ring<Descriptor, COUNT>& ring, size_t index, uint32_t flags_and_length) {
    ring[index].opts2 = 0;
    ring[index].address = ring.buffers.phys(index);
    std::atomic_thread_fence(std::memory_order_release);
    ring[index].opts1 = OWNED_BY_CHIP | flags_and_length | (index == COUNT - 1 ? END_OF_RING : 0);
}

} // namespace

std::unique_ptr<Rtl8169> Rtl8169::create(Window regs, std::string_view model, uint8_t irq, net::Random random) {
    auto rx = RxRing::alloc();
    auto tx = TxRing::alloc();
    auto tally = Dma::alloc(1);
    if (!rx || !tx || !tally || !reset(regs))
        return nullptr;

    std::unique_ptr<Rtl8169> card{new Rtl8169{regs, model, irq, std::move(*rx), std::move(*tx), std::move(*tally)}};
    card->start(random);
    return card;
}

Rtl8169::Rtl8169(Window regs, std::string_view model, uint8_t irq, RxRing rx, TxRing tx, Dma tally)
    : regs_(regs), model_(model), irq_(irq), rx_(std::move(rx)), tx_(std::move(tx)), tally_(std::move(tally)) {}

Rtl8169::~Rtl8169() {
    reset(regs_);
    REGS.lock()->reset();
}

void Rtl8169::start(net::Random random) {
    const Chip chip{regs_};
    mac_ = chip.read_mac(random);
    chip.power_up();

    for (size_t index = 0; index < RX_RING_SIZE; ++index)
        arm_rx(index);
    tx_[TX_RING_SIZE - 1].opts1 = END_OF_RING;
    configure(chip);

    IRQS = 0;
    *REGS.lock() = regs_;

    const nic::Link state = link();
    log::serial("rtl8169: {} XID {:#05x}{} MAC {}, link {}\n", model_, chip.xid(), chip.modern() ? " (8168G+)" : "",
                mac_, state.up ? base::format("up {} Mb/s", state.mbps) : "down (autoneg)");
}

void Rtl8169::configure(const Chip& chip) {
    regs_.write(CR9346, CONFIG_UNLOCKED);
    if (chip.modern())
        chip.start_8168g();

    regs_.write(CPLUS_CMD, 0);
    regs_.write(RX_MAX_SIZE, nic::Buffers::SIZE - 1);
    regs_.write(MAX_TX_PACKET_SIZE, LARGEST_TX_PACKET);
    regs_.write(TNPDS, tx_.descriptors.phys());
    regs_.write(RDSAR, rx_.descriptors.phys());

    regs_.write(CR, RECEIVER_ON | TRANSMITTER_ON);
    regs_.write(RX_CONFIG, chip.modern() ? RX_SETUP_MODERN : RX_SETUP);
    regs_.write(TX_CONFIG, TX_SETUP | (chip.evl_up() ? AUTO_FIFO : 0));
    regs_.write(MAR, UINT64_MAX);
    regs_.write(CR9346, CONFIG_LOCKED);
}

void Rtl8169::unmask_interrupts() {
    regs_.write(ISR, UINT16_MAX);
    regs_.write(IMR, WANTED_CAUSES);
}

void Rtl8169::arm_rx(size_t index) {
    hand_over(rx_, index, nic::Buffers::SIZE);
}

bool Rtl8169::send(base::Bytes frame) {
    const auto has_room = [&] { return !(tx_[tx_.next].opts1 & OWNED_BY_CHIP); };
    if (frame.size() > nic::Buffers::SIZE || !(has_room() || wait_until(nic::SEND_PATIENCE_MS, has_room)))
        return false;

    hand_over(tx_, tx_.next, WHOLE_FRAME | tx_.buffers.fill(tx_.next, frame));
    tx_.advance();
    regs_.write(TPPOLL, POLL_NORMAL_QUEUE);
    return true;
}

std::optional<nic::Frame> Rtl8169::receive() {
    std::optional<nic::Frame> frame;
    for (size_t examined = 0; !frame && examined < RX_RING_SIZE; ++examined) {
        const uint32_t status = rx_[rx_.next].opts1;
        if (status & OWNED_BY_CHIP)
            break;

        std::atomic_thread_fence(std::memory_order_acquire);
        if ((status & (WHOLE_FRAME | RECEIVE_ERROR)) == WHOLE_FRAME && (status & LENGTH) > CRC_SIZE) {
            frame = rx_.buffers.take(rx_.next, (status & LENGTH) - CRC_SIZE);
            count_received_frame();
        } else {
            ++rx_errors_;
        }

        arm_rx(rx_.next);
        rx_.advance();
    }
    return frame;
}

void Rtl8169::count_received_frame() {
    if (++frames_received_ == FRAMES_TO_EXPECT_AN_INTERRUPT && IRQS == 0)
        log::serial("rtl8169: no interrupts after {} frames, running on polling\n", frames_received_);
}

nic::Link Rtl8169::link() {
    const uint8_t status = regs_.read(PHY_STATUS);
    return {.mbps = status & SPEED_1000  ? 1000u
                    : status & SPEED_100 ? 100u
                                         : 10u,
            .up = (status & LINK_UP) != 0,
            .full_duplex = (status & FULL_DUPLEX) != 0};
}

nic::Cause Rtl8169::take_cause() {
    const uint16_t causes = PENDING.exchange(0);
    if (causes & RECEIVE_TROUBLE)
        ++rx_errors_;
    return {.link_changed = (causes & LINK_CHANGED) != 0, .frames_waiting = (causes & RECEIVED) != 0};
}

std::optional<Tally> Rtl8169::tally() {
    regs_.write(DTCCR_HIGH, tally_.phys() >> 32);
    regs_.write(DTCCR_LOW, tally_.phys() | DUMP_COUNTERS);
    if (!wait_until(TALLY_TIMEOUT_MS, [&] { return !(regs_.read(DTCCR_LOW) & DUMP_COUNTERS); }))
        return std::nullopt;
    return tally_.at<Tally>();
}

std::string Rtl8169::tally_text() {
    const auto counts = tally();
    if (!counts)
        return "tally timed out";
    return base::format("tx {} rx {} (bcast {}) tx_err {} rx_err {} missed {}", counts->transmitted, counts->received,
                        counts->received_broadcast, counts->transmit_errors, counts->receive_errors, counts->missed);
}

nic::HardwareErrors Rtl8169::hardware_errors() {
    const Tally counts = tally().value_or(Tally{});
    return {counts.receive_errors, counts.missed};
}

std::optional<std::string> Rtl8169::diagnostics() {
    if (diagnostics_given_ == MAX_DIAGNOSTICS)
        return std::nullopt;
    ++diagnostics_given_;

    size_t unsent = 0;
    for (size_t index = 0; index < TX_RING_SIZE; ++index)
        unsent += (tx_[index].opts1 & OWNED_BY_CHIP) != 0;

    return base::format("rtl8169: {} | irqs {} | tx desc pending {} rx_next {} | "
                        "CR {:#x} RCR {:#x} TCR {:#x} MISC {:#x} PHY {:#x} IMR {:#x}",
                        tally_text(), IRQS.load(), unsent, rx_.next, regs_.read(CR), regs_.read(RX_CONFIG),
                        regs_.read(TX_CONFIG), regs_.read(MISC), regs_.read(PHY_STATUS), regs_.read(IMR));
}

void on_irq() {
    const auto regs = *REGS.lock();
    const uint16_t causes = regs ? regs->read(ISR) : 0;
    if (causes == 0 || causes == UINT16_MAX) // another device's interrupt, or a chip that is gone
        return;

    ++IRQS;
    regs->write(ISR, causes);
    PENDING |= causes;
    net::wake();
}

} // namespace drivers::rtl8169
