#include "drivers/usb/xhci/context.h"

#include "drivers/usb/host.h"

namespace drivers::usb::xhci {
namespace {

constexpr size_t WORDS_USED = 5;
constexpr uint8_t SLOT_DCI = 0;

// Words of the input control context.
constexpr size_t DROP_FLAGS = 0;
constexpr size_t ADD_FLAGS = 1;

// The slot context, word by word.
constexpr unsigned ROUTE_STRING_BITS = 20;
constexpr unsigned SPEED_SHIFT = 20;
constexpr uint32_t IS_HUB = 1 << 26;
constexpr unsigned ENTRIES_SHIFT = 27;
constexpr unsigned ROOT_PORT_SHIFT = 16;
constexpr unsigned HUB_PORTS_SHIFT = 24;
constexpr unsigned TT_PORT_SHIFT = 8;
constexpr unsigned THINK_TIME_SHIFT = 16;

// An endpoint context, word by word.
constexpr uint32_t STATE_MASK = 7;
constexpr uint32_t STATE_HALTED = 2;
constexpr unsigned INTERVAL_SHIFT = 16;
constexpr uint32_t THREE_TRIES = 3 << 1;
constexpr unsigned TYPE_SHIFT = 3;
constexpr uint32_t TYPE_CONTROL = 4;
constexpr uint32_t TYPE_IN = 4; // added to the transfer type
constexpr unsigned BURST_SHIFT = 8;
constexpr unsigned MAX_PACKET_SHIFT = 16;
constexpr unsigned PAYLOAD_SHIFT = 16;

// What the controller should expect of a TRB when it plans its bandwidth.
constexpr uint32_t AVERAGE_CONTROL_LENGTH = 8;
constexpr uint32_t AVERAGE_BULK_LENGTH = 3072;

// By their ids, which start at 1.
constexpr std::array SPEEDS{Speed::Full, Speed::Low, Speed::High, Speed::Super, Speed::SuperPlus};

uint32_t id_of(Speed speed) {
    return std::ranges::find(SPEEDS, speed) - SPEEDS.begin() + 1;
}

// The service interval is 125 µs times two to this power.
uint32_t interval_exponent(const EndpointInfo& endpoint, Speed speed) {
    constexpr uint32_t ONE_FRAME = 3;
    const uint32_t exponent = std::clamp<uint32_t>(endpoint.interval, 1, 16) - 1;

    if (endpoint.type() == TransferType::Bulk)
        return 0;
    if (speed >= Speed::High)
        return exponent;
    if (endpoint.type() == TransferType::Isochronous)
        return exponent + ONE_FRAME;
    return std::bit_width(std::max<uint32_t>(endpoint.interval, 1)) - 1 + ONE_FRAME; // given in frames
}

void describe_endpoint(std::span<volatile uint32_t> context, const Contexts::NewEndpoint& endpoint, Speed speed) {
    const EndpointInfo& info = endpoint.info;
    const uint32_t type = std::to_underlying(info.type()) + (info.is_in() ? TYPE_IN : 0);
    const uint32_t tries = info.type() == TransferType::Isochronous ? 0 : THREE_TRIES;
    const uint32_t size = info.packet_size();
    const uint32_t packets = info.packets_per_interval();

    context[0] = interval_exponent(info, speed) << INTERVAL_SHIFT;
    context[1] = tries | type << TYPE_SHIFT | (packets - 1) << BURST_SHIFT | size << MAX_PACKET_SHIFT;
    context[2] = endpoint.ring_position;
    context[4] = (info.type() == TransferType::Bulk ? AVERAGE_BULK_LENGTH : size) | packets * size << PAYLOAD_SHIFT;
}

} // namespace

std::optional<Speed> speed_of(uint32_t id) {
    return id >= 1 && id <= SPEEDS.size() ? std::optional{SPEEDS[id - 1]} : std::nullopt;
}

std::optional<Contexts> Contexts::create(size_t size) {
    Dma input = TRY(Dma::alloc(1));
    Dma output = TRY(Dma::alloc(1));
    return Contexts{std::move(input), std::move(output), size};
}

Contexts::Words Contexts::input_control() const {
    return input_.array<volatile uint32_t>(WORDS_USED);
}

Contexts::Words Contexts::input(uint8_t dci) const {
    return input_.array<volatile uint32_t>(WORDS_USED, (dci + 1) * size_);
}

Contexts::Words Contexts::output(uint8_t dci) const {
    return output_.array<volatile uint32_t>(WORDS_USED, dci * size_);
}

bool Contexts::is_halted(uint8_t dci) const {
    return (output(dci)[0] & STATE_MASK) == STATE_HALTED;
}

void Contexts::begin(uint32_t add_flags) {
    std::ranges::fill(input_.bytes(), 0);
    input_control()[ADD_FLAGS] = add_flags;
}

uint64_t Contexts::prepare_address(Route route, Speed speed, uint64_t control_ring_position) {
    begin(1 << SLOT_DCI | 1 << CONTROL_DCI);

    const Words slot = input(SLOT_DCI);
    slot[0] = base::bits(route.route_string, 0, ROUTE_STRING_BITS) | id_of(speed) << SPEED_SHIFT |
              CONTROL_DCI << ENTRIES_SHIFT;
    slot[1] = route.root_port << ROOT_PORT_SHIFT;
    slot[2] = route.tt_slot | route.tt_port << TT_PORT_SHIFT;

    const Words control = input(CONTROL_DCI);
    control[1] = THREE_TRIES | TYPE_CONTROL << TYPE_SHIFT | default_max_packet(speed) << MAX_PACKET_SHIFT;
    control[2] = control_ring_position;
    control[4] = AVERAGE_CONTROL_LENGTH;
    return input_.phys();
}

uint64_t Contexts::prepare_ep0_max_packet(uint16_t max_packet) {
    begin(1 << CONTROL_DCI);

    const Words control = input(CONTROL_DCI);
    std::ranges::copy(output(CONTROL_DCI), control.begin());
    control[1] = base::bits<uint32_t>(control[1], 0, MAX_PACKET_SHIFT) | uint32_t{max_packet} << MAX_PACKET_SHIFT;
    return input_.phys();
}

uint64_t Contexts::prepare_add(std::span<const NewEndpoint> endpoints, Speed speed) {
    begin(1 << SLOT_DCI);

    const Words current = output(SLOT_DCI);
    uint32_t last_dci = current[0] >> ENTRIES_SHIFT;
    for (const NewEndpoint& endpoint : endpoints) {
        const uint32_t dci = host::endpoint_index(endpoint.info.address);
        describe_endpoint(input(dci), endpoint, speed);
        input_control()[ADD_FLAGS] |= 1u << dci;
        last_dci = std::max(last_dci, dci);
    }

    const Words slot = input(SLOT_DCI);
    slot[0] = base::bits<uint32_t>(current[0], 0, ENTRIES_SHIFT) | last_dci << ENTRIES_SHIFT;
    slot[1] = current[1];
    slot[2] = current[2];
    if (hub) {
        slot[0] |= IS_HUB;
        slot[1] |= hub->ports << HUB_PORTS_SHIFT;
        slot[2] |= hub->tt_think_time << THINK_TIME_SHIFT;
    }
    return input_.phys();
}

uint64_t Contexts::prepare_restart(const NewEndpoint& endpoint, Speed speed) {
    const uint64_t address = prepare_add({&endpoint, 1}, speed);
    input_control()[DROP_FLAGS] = 1u << host::endpoint_index(endpoint.info.address);
    return address;
}

} // namespace drivers::usb::xhci
