#include "drivers/e1000/e1000.h"

#include <atomic>

#include "drivers/wait.h"
#include "net/attach.h"
#include "sync/spin_lock.h"

namespace drivers::e1000 {
namespace {

constexpr uint64_t RESET_TIMEOUT_MS = 100;
constexpr uint64_t EEPROM_TIMEOUT_MS = 10;
constexpr uint32_t MAC_WORDS = 3;

// A frame whose segments the chip cuts takes this many buffers at most, after a context descriptor.
constexpr size_t SEGMENTED_BUFFERS = 32;
constexpr size_t SEGMENT_HEADERS =
    net::wire::ETHERNET_HEADER_SIZE + net::wire::IPV4_HEADER_SIZE + net::wire::TCP_HEADER_SIZE;

// All that the interrupt handler touches.
constinit sync::SpinLock<std::optional<Window>> DEVICE_REGS;
constinit std::atomic<uint32_t> PENDING_CAUSE;

void describe_ring(Window ring, const Dma& descriptors, uint32_t tail) {
    ring.write(RING_BASE, descriptors.phys());
    ring.write(RING_LENGTH, descriptors.size());
    ring.write(RING_HEAD, 0);
    ring.write(RING_TAIL, tail);
}

} // namespace

std::unique_ptr<E1000> E1000::create(Window regs, std::string_view model, uint8_t irq) {
    auto rx = RxRing::alloc();
    auto tx = TxRing::alloc();
    if (!rx || !tx)
        return nullptr;
    return std::unique_ptr<E1000>{new E1000{regs, model, irq, std::move(*rx), std::move(*tx)}};
}

E1000::E1000(Window regs, std::string_view model, uint8_t irq, RxRing rx, TxRing tx)
    : regs_(regs), model_(model), irq_(irq), rx_(std::move(rx)), tx_(std::move(tx)) {
    reset();
    regs_.set(CTRL, AUTO_SPEED | SET_LINK_UP);
    read_mac();
    for (size_t entry = 0; entry < MULTICAST_ENTRIES; ++entry)
        regs_.write(MULTICAST_TABLE.at(entry), 0);

    start_receiver();
    start_transmitter();
    *DEVICE_REGS.lock() = regs_;
}

E1000::~E1000() {
    regs_.write(RCTL, 0);
    regs_.write(TCTL, 0);
    reset();
    DEVICE_REGS.lock()->reset();
}

void E1000::unmask_interrupts() {
    regs_.write(IMS, LINK_CHANGED | RECEIVE_CAUSES);
}

void E1000::reset() {
    regs_.write(IMC, ALL_CAUSES);
    regs_.set(CTRL, RESET);
    (void)wait_until(RESET_TIMEOUT_MS, [&] { return !(regs_.read(CTRL) & RESET); }); // a slow chip may still work
    delay_ms(1);
    regs_.write(IMC, ALL_CAUSES);
    regs_.read(ICR);
}

void E1000::read_mac() {
    uint64_t address = regs_.read(RECEIVE_ADDRESS);
    if (!(address & ADDRESS_VALID)) {
        // The chip filters by this register, so it must learn the address too.
        const auto in_new_form = [&] { return read_eeprom_mac(EEPROM_FORMS[1]); };
        address = read_eeprom_mac(EEPROM_FORMS[0]).or_else(in_new_form).value_or(0);
        regs_.write(RECEIVE_ADDRESS, address | ADDRESS_VALID);
    }
    mac_ = net::wire::Mac::from_register(address);
}

std::optional<uint64_t> E1000::read_eeprom_mac(EepromForm form) {
    uint64_t address = 0;
    for (uint32_t word = 0; word < MAC_WORDS; ++word)
        address |= uint64_t{TRY(read_eeprom(word, form))} << 16 * word;
    return address;
}

std::optional<uint16_t> E1000::read_eeprom(uint32_t word, EepromForm form) {
    regs_.write(EERD, word << form.address_shift | START_READ);
    if (!wait_until(EEPROM_TIMEOUT_MS, [&] { return regs_.read(EERD) & form.done; }))
        return std::nullopt;
    return regs_.read(EERD) >> EEPROM_DATA_SHIFT;
}

void E1000::start_receiver() {
    for (size_t index = 0; index < RING_SIZE; ++index)
        rx_[index].address = rx_.buffers.phys(index);
    describe_ring(regs_.from(RECEIVE_RING), rx_.descriptors, RING_SIZE - 1);
    regs_.write(RCTL, RECEIVE_SETUP);
}

void E1000::start_transmitter() {
    for (size_t index = 0; index < RING_SIZE; ++index)
        tx_[index].status = DONE;
    describe_ring(regs_.from(TRANSMIT_RING), tx_.descriptors, 0);
    regs_.write(TCTL, TRANSMIT_SETUP);
    regs_.write(TIPG, STANDARD_GAP);
}

bool E1000::send(base::Bytes frame) {
    if (frame.size() > nic::Buffers::SIZE || !has_room(1))
        return false;

    volatile TxDescriptor& descriptor = tx_[tx_.next];
    descriptor.address = tx_.buffers.phys(tx_.next);
    descriptor.length = tx_.buffers.fill(tx_.next, frame);
    descriptor.checksum_offset = 0;
    descriptor.command = SEND_COMMAND;
    descriptor.status = 0;
    descriptor.checksum_start = 0;
    tx_.advance();
    hand_over(1);
    return true;
}

// Only the 8254x chips that have been seen to cut segments right on a wire that loses some: the 82543 came before
// the family learnt it, and the emulated 82574 takes many times as long to send over such a wire when it cuts them.
size_t E1000::segmentation_limit() const {
    constexpr std::string_view CUTTING[] = {"Intel 82540EM", "Intel 82545EM"};
    return std::ranges::contains(CUTTING, model_) ? SEGMENTED_BUFFERS * nic::Buffers::SIZE - SEGMENT_HEADERS : 0;
}

// A context descriptor, then the frame in as many buffers as it fills. The chip sends the headers and `mss` bytes of
// payload at a time, and puts each segment's lengths, sequence number, identification and checksums in.
bool E1000::send_segments(base::Bytes frame, uint16_t mss) {
    using namespace net::wire;

    const size_t pieces = (frame.size() + nic::Buffers::SIZE - 1) / nic::Buffers::SIZE;
    if (frame.size() <= SEGMENT_HEADERS || frame.size() - SEGMENT_HEADERS > segmentation_limit() || mss == 0 ||
        !has_room(1 + pieces))
        return false;

    volatile auto& context = reinterpret_cast<volatile ContextDescriptor&>(tx_[tx_.next]);
    context.ip_start = ETHERNET_HEADER_SIZE;
    context.ip_checksum = ETHERNET_HEADER_SIZE + IPV4_CHECKSUM;
    context.ip_end = ETHERNET_HEADER_SIZE + IPV4_HEADER_SIZE - 1;
    context.tcp_start = ETHERNET_HEADER_SIZE + IPV4_HEADER_SIZE;
    context.tcp_checksum = ETHERNET_HEADER_SIZE + IPV4_HEADER_SIZE + TCP_CHECKSUM;
    context.tcp_end = 0;
    context.payload_and_command =
        (frame.size() - SEGMENT_HEADERS) | uint32_t{CUT_COMMAND | CONTEXT_TCP | CONTEXT_IPV4} << CONTEXT_COMMAND_SHIFT;
    context.status = 0;
    context.header_size = SEGMENT_HEADERS;
    context.mss = mss;
    tx_.advance();

    for (size_t piece = 0; piece < pieces; ++piece) {
        const base::Bytes part = frame.subspan(piece * nic::Buffers::SIZE).first(
            std::min(nic::Buffers::SIZE, frame.size() - piece * nic::Buffers::SIZE));
        base::copy(tx_.buffers.bytes(tx_.next), part);

        volatile TxDescriptor& descriptor = tx_[tx_.next];
        descriptor.address = tx_.buffers.phys(tx_.next);
        descriptor.length = part.size();
        descriptor.checksum_offset = DATA_KIND;
        descriptor.command = CUT_DATA_COMMAND | (piece + 1 == pieces ? END_OF_FRAME : 0);
        descriptor.status = 0;
        descriptor.checksum_start = INSERT_IP_CHECKSUM | INSERT_TCP_CHECKSUM;
        tx_.advance();
    }
    hand_over(1 + pieces);
    return true;
}

// One descriptor stays free, because the chip takes a tail that has caught up with the head for an empty ring. The
// chip finishes descriptors in the order of the ring, so when the one after those wanted is done, they are too.
bool E1000::has_room(size_t count) {
    if (tx_[(tx_.next + count) % RING_SIZE].status & DONE)
        return true;
    announce_tx();
    return false;
}

void E1000::hand_over(size_t count) {
    tx_unannounced_ += count;
    if (tx_unannounced_ >= TAIL_BATCH || !held_)
        announce_tx();
}

void E1000::hold_doorbell(bool held) {
    held_ = held;
    if (!held)
        announce_tx();
}

// The stack calls this until it gives nothing, and only then do the last descriptors go back to the chip.
std::optional<nic::Frame> E1000::receive() {
    auto frame = next_frame();
    if (!frame)
        return_rx();
    return frame;
}

std::optional<nic::Frame> E1000::next_frame() {
    std::optional<nic::Frame> frame;
    for (size_t examined = 0; !frame && examined < RING_SIZE && rx_[rx_.next].status & DONE; ++examined) {
        std::atomic_thread_fence(std::memory_order_acquire);
        volatile RxDescriptor& descriptor = rx_[rx_.next];
        if (descriptor.errors == 0 && descriptor.status & END_OF_PACKET && descriptor.length <= nic::Buffers::SIZE)
            frame = rx_.buffers.take(rx_.next, descriptor.length);
        else
            ++rx_errors_;

        descriptor.status = 0;
        rx_.advance();
        if (++rx_unreturned_ >= TAIL_BATCH)
            return_rx();
    }
    return frame;
}

// The tail stays on the last descriptor read, which the chip leaves alone until the next move.
void E1000::return_rx() {
    if (std::exchange(rx_unreturned_, 0) > 0)
        regs_.from(RECEIVE_RING).write(RING_TAIL, (rx_.next + RING_SIZE - 1) % RING_SIZE);
}

void E1000::announce_tx() {
    if (std::exchange(tx_unannounced_, 0) > 0)
        regs_.from(TRANSMIT_RING).write(RING_TAIL, tx_.next);
}

nic::Link E1000::link() {
    const uint32_t status = regs_.read(STATUS);
    return {.mbps = SPEEDS_MBPS[base::bits(status, SPEED_SHIFT, 2)],
            .up = (status & LINK_UP) != 0,
            .full_duplex = (status & FULL_DUPLEX) != 0};
}

nic::Cause E1000::take_cause() {
    const uint32_t causes = PENDING_CAUSE.exchange(0);
    return {.link_changed = (causes & LINK_CHANGED) != 0, .frames_waiting = (causes & RECEIVE_CAUSES) != 0};
}

void on_irq() {
    if (const auto regs = *DEVICE_REGS.lock())
        PENDING_CAUSE |= regs->read(ICR);
    net::wake();
}

} // namespace drivers::e1000
