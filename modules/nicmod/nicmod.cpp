// The driver of the Realtek 8139 Fast Ethernet controller. The kernel calls one of the card's functions at a time; the
// interrupt handler shares only `REGS` and `PENDING` with them.
#include <new>

#include "base/bytes.h"
#include "base/math.h"
#include "base/panic.h"
#include "modules/kovra_kmod/kmod.h"
#include "modules/nicmod/registers.h"

constinit const std::string_view kovra_kmod::NAME = "nicmod";

namespace nicmod {
namespace {

using namespace abi::module;
using namespace kovra_kmod;

enum Failure : int32_t { UNUSABLE_API = -1, NO_REGISTERS = 2, NO_MEMORY = 3, RESET_TIMED_OUT = 4, REFUSED = 5 };

constexpr uint16_t REALTEK = 0x10EC;
constexpr uint16_t RTL8139 = 0x8139;
constexpr std::string_view MODEL = "Realtek NICMOD (module)";

constexpr uint64_t RESET_TIMEOUT_NS = 100'000'000;
constexpr uint64_t SEND_TIMEOUT_NS = 5'000'000;

constexpr size_t RING_SIZE = 8192;
constexpr size_t RING_PAGES = 3; // the third takes the tail of a frame that runs past the end

// An entry of the ring: a status, a length that counts the CRC, and the frame.
constexpr size_t ENTRY_STATUS = 0, ENTRY_LENGTH = 2, ENTRY_FRAME = 4;
constexpr size_t ENTRY_ALIGNMENT = 4;
constexpr size_t CRC_SIZE = 4;
constexpr size_t MIN_FRAME_SIZE = 60;
constexpr size_t MAX_FRAME_SIZE = 1518;

constexpr size_t TRANSMIT_BUFFERS = 4;
constexpr size_t TRANSMIT_BUFFER_SIZE = 2048;
constexpr size_t TRANSMIT_PAGES = 2;

constinit std::atomic<uint8_t*> REGS;
constinit std::atomic<uint16_t> PENDING;

struct Card {
    static Card& from(void* context) { return *static_cast<Card*>(context); }

    bool reset() const {
        regs.write(CONFIG1, POWER_ON);
        regs.write(CR, RST);
        return spin_until(RESET_TIMEOUT_NS, [&] { return !(regs.read(CR) & RST); });
    }

    void start() {
        for (size_t index = 0; index < mac.size(); ++index)
            mac[index] = regs.read(IDR[index]);

        regs.write(RBSTART, ring.physical);
        regs.write(IMR, ROK | TOK | RXOVW | LINK_CHANGE | FOVW);
        regs.write(RCR, RECEIVE_SETUP);
        regs.write(TCR, TRANSMIT_SETUP);
        regs.write(CR, RE | TE);
        read_on_from(0);
    }

    void stop() const {
        regs.write(IMR, 0);
        regs.write(CR, 0);
    }

    // For a ring that is out of step. Only writing RCR makes the chip, too, start again at the ring's beginning.
    void restart_receiver() {
        regs.write(CR, TE);
        regs.write(CR, RE | TE);
        regs.write(RCR, RECEIVE_SETUP);
        regs.write(RBSTART, ring.physical);
        read_on_from(0);
    }

    void read_on_from(size_t offset) {
        receive_offset = offset;
        regs.write(CAPR, offset - CAPR_LAG);
    }

    Mmio regs;
    DmaMemory ring;
    DmaMemory transmit_buffers;
    size_t receive_offset = 0;
    size_t next_descriptor = 0;
    std::array<uint8_t, 6> mac{};
};

void op_mac(void* context, uint8_t* out) {
    std::ranges::copy(Card::from(context).mac, out);
}

uint8_t op_send(void* context, const uint8_t* frame, uint64_t length) {
    Card& card = Card::from(context);
    const size_t index = card.next_descriptor;
    const auto is_free = [&] {
        const uint32_t status = card.regs.read(TSD[index]);
        return status == 0 || status & OWN;
    };
    if (length > TRANSMIT_BUFFER_SIZE || !spin_until(SEND_TIMEOUT_NS, is_free))
        return false;

    const size_t offset = index * TRANSMIT_BUFFER_SIZE;
    const base::MutableBytes buffer = card.transmit_buffers.bytes.subspan(offset, TRANSMIT_BUFFER_SIZE);
    std::ranges::fill(buffer.first(MIN_FRAME_SIZE), 0);
    base::copy(buffer, {frame, length});

    card.regs.write(TSAD[index], card.transmit_buffers.physical + offset);
    card.regs.write(TSD[index], std::max(length, MIN_FRAME_SIZE));
    card.next_descriptor = (index + 1) % TRANSMIT_BUFFERS;
    return true;
}

int64_t op_receive(void* context, uint8_t* buffer, uint64_t capacity) {
    constexpr int64_t NO_FRAME = -1;

    Card& card = Card::from(context);
    if (card.regs.read(CR) & BUFE)
        return NO_FRAME;

    base::ensure(card.receive_offset < RING_SIZE, "the read offset has left the ring");
    const base::Bytes entry = card.ring.bytes.subspan(card.receive_offset);
    const size_t length = base::load_le<uint16_t>(entry, ENTRY_LENGTH);
    if (!(base::load_le<uint16_t>(entry, ENTRY_STATUS) & ROK) || length < MIN_FRAME_SIZE + CRC_SIZE ||
        length > MAX_FRAME_SIZE + CRC_SIZE) {
        card.restart_receiver();
        return NO_FRAME;
    }

    const base::Bytes frame = entry.subspan(ENTRY_FRAME, std::min(length - CRC_SIZE, capacity));
    base::copy({buffer, capacity}, frame);
    card.read_on_from(base::align_up(card.receive_offset + ENTRY_FRAME + length, ENTRY_ALIGNMENT) % RING_SIZE);
    return frame.size();
}

uint32_t op_link(void* context) {
    const uint8_t media = Card::from(context).regs.read(MSR);
    const uint32_t mbps = media & SPEED_10 ? 10 : 100;
    return mbps << LINK_MBPS_SHIFT | LINK_FULL_DUPLEX | (media & LINKB ? 0 : LINK_UP);
}

uint32_t op_take_cause(void*) {
    const uint16_t seen = PENDING.exchange(0);
    return (seen & ROK ? CAUSE_FRAMES_RECEIVED : 0) | (seen & LINK_CHANGE ? CAUSE_LINK_CHANGED : 0);
}

constexpr NicOps OPS{MODEL.data(), MODEL.size(), op_mac, op_send, op_receive, op_link, op_take_cause};

void on_irq() {
    const Mmio regs{REGS};
    const uint16_t causes = regs.base ? regs.read(ISR) : 0;
    if (causes == 0 || causes == UINT16_MAX) // another device's interrupt, or a card that is gone
        return;

    regs.write(ISR, causes);
    PENDING |= causes;
    api().net_wake();
}

int32_t bring_up(Pci function, Card& card) {
    if (!card.reset())
        return RESET_TIMED_OUT;

    card.start();
    REGS = card.regs.base;
    function.enable_interrupt(on_irq);
    if (api().register_nic(&OPS, &card))
        return LOADED;

    card.stop();
    return REFUSED;
}

int32_t drive(Pci function) {
    function.enable();
    const uint64_t address = function.bar(REGISTER_BAR);
    const Mmio regs{address ? static_cast<uint8_t*>(api().map_mmio(address, REGISTER_BYTES)) : nullptr};
    if (!regs.base)
        return NO_REGISTERS;

    const auto ring = dma_alloc(RING_PAGES);
    const auto transmit_buffers = dma_alloc(TRANSMIT_PAGES);
    void* record = ring && transmit_buffers ? KernelAllocator::allocate(sizeof(Card), alignof(Card)) : nullptr;
    if (!record)
        return NO_MEMORY;

    const int32_t result = bring_up(function, *new (record) Card{regs, *ring, *transmit_buffers});
    if (result != LOADED)
        KernelAllocator::release(record, sizeof(Card), alignof(Card));
    return result;
}

} // namespace
} // namespace nicmod

int32_t module_entry(const abi::module::Api* table) {
    using namespace nicmod;

    if (!set_api(table))
        return UNUSABLE_API;

    const auto function = Pci::find(REALTEK, RTL8139);
    return function ? drive(*function) : NO_HARDWARE;
}
