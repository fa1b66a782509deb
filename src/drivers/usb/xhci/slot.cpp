#include "drivers/usb/xhci/slot.h"

namespace drivers::usb::xhci {
namespace {

constexpr uint64_t CONTROL_TIMEOUT_MS = 1000;
constexpr size_t MOST_STAGES = 3;
constexpr size_t FEWEST_ISO_PACKETS = 2;
constexpr size_t MOST_ISO_PACKETS = RING_TRBS / 2;

constexpr uint32_t REPORT_ANY_END = INTERRUPT_ON_COMPLETION | INTERRUPT_ON_SHORT;

// Failures are given as the completion code, which agrees with the other kinds on a stall.
static_assert(std::to_underlying(TransferError::Stalled) == std::to_underlying(Completion::Stall));

Trb normal(host::Buffer buffer) {
    return Trb::of(TrbType::Normal, buffer.phys, buffer.length, REPORT_ANY_END);
}

// The bytes that a transfer's TRBs did not move, or its error; nothing while it is still going on.
std::optional<Transfer> outcome_of(const Ring& ring, std::span<const uint64_t> trbs) {
    size_t residual = 0;
    for (const uint64_t trb : trbs) {
        const auto done = ring.completion(trb);
        if (done && !done->succeeded())
            return std::unexpected(TransferError(done->code));
        if (done)
            residual = std::max<size_t>(residual, done->residual);
    }
    return ring.completion(trbs.back()) ? std::optional<Transfer>{residual} : std::nullopt;
}

} // namespace

std::optional<std::shared_ptr<Slot>> Slot::create(Controller& controller, uint8_t id, Route route, Speed speed,
                                                  size_t context_size) {
    Dma control_buffer = TRY(Dma::alloc(CONTROL_PAGES));
    Contexts contexts = TRY(Contexts::create(context_size));
    std::shared_ptr<Slot> slot{new Slot{controller, id, route, speed, std::move(control_buffer), std::move(contexts)}};
    TRY(slot->add_ring(CONTROL_DCI, {}));
    return slot;
}

bool Slot::with_endpoint(uint8_t dci, base::FunctionRef<void(Endpoint&)> action) {
    const auto endpoints = endpoints_.lock();
    const auto found = endpoints->find(dci);
    if (gone() || found == endpoints->end())
        return false;
    action(found->second);
    return true;
}

std::optional<uint64_t> Slot::add_ring(uint8_t dci, const EndpointInfo& info) {
    Ring ring = TRY(Ring::create());
    const uint64_t position = ring.position();
    endpoints_.lock()->emplace(dci, Endpoint{info, std::move(ring)});
    return position;
}

std::optional<Contexts::NewEndpoint> Slot::current_state(uint8_t dci) {
    std::optional<Contexts::NewEndpoint> state;
    with_endpoint(dci, [&](Endpoint& endpoint) { state = {endpoint.info, endpoint.ring.position()}; });
    return state;
}

// Commands

bool Slot::command(TrbType type, uint8_t dci, uint64_t parameter) {
    const auto done = gone() ? std::nullopt : controller_.command(Trb::command(type, number, dci, parameter));
    return done && done->succeeded();
}

std::optional<Done> Slot::address() {
    const auto contexts = contexts_.lock();
    const uint64_t input = contexts->prepare_address(route, speed, TRY(current_state(CONTROL_DCI)).ring_position);
    return controller_.command(Trb::command(TrbType::AddressDevice, number, 0, input));
}

bool Slot::set_ep0_max_packet(uint16_t max_packet) {
    const auto contexts = contexts_.lock();
    return command(TrbType::EvaluateContext, 0, contexts->prepare_ep0_max_packet(max_packet));
}

void Slot::mark_hub(uint8_t ports, uint8_t tt_think_time) {
    contexts_.lock()->hub = {ports, tt_think_time};
}

bool Slot::add_endpoints(std::span<const EndpointInfo> endpoints) {
    std::vector<Contexts::NewEndpoint> added;
    for (const EndpointInfo& info : endpoints) {
        const auto position = add_ring(host::endpoint_index(info.address), info);
        if (!position)
            return false;
        added.push_back({info, *position});
    }

    const auto contexts = contexts_.lock();
    return command(TrbType::ConfigureEndpoint, 0, contexts->prepare_add(added, speed));
}

void Slot::abort_transfers(const Contexts& contexts, uint8_t dci) {
    // It can halt just before it is stopped, so its state is looked at twice.
    if (!contexts.is_halted(dci))
        command(TrbType::StopEndpoint, dci);
    if (contexts.is_halted(dci))
        command(TrbType::ResetEndpoint, dci);

    if (const auto state = current_state(dci))
        command(TrbType::SetDequeuePointer, dci, state->ring_position);
}

bool Slot::reset_endpoint(uint8_t endpoint) {
    const uint8_t dci = host::endpoint_index(endpoint);
    const auto contexts = contexts_.lock();
    const auto state = current_state(dci);
    if (!state)
        return false;

    abort_transfers(*contexts, dci);
    return command(TrbType::ConfigureEndpoint, 0, contexts->prepare_restart(*state, speed));
}

void Slot::release() {
    const auto no_more_commands = contexts_.lock();
    controller_.free_slot_id(number);
    endpoints_.lock()->clear();
}

// Transfers that are waited for

Transfer Slot::run(uint8_t dci, std::span<const Trb> trbs, uint64_t timeout_ms) {
    std::array<uint64_t, MOST_STAGES> addresses{};
    const bool queued = with_endpoint(dci, [&](Endpoint& endpoint) {
        for (size_t index = 0; index < trbs.size(); ++index)
            addresses[index] = endpoint.ring.push(trbs[index]);
        controller_.ring_doorbell(number, dci);
    });
    if (!queued)
        return std::unexpected(TransferError::NoAnswer);

    std::optional<Transfer> outcome;
    const auto check = [&](Endpoint& endpoint) {
        outcome = outcome_of(endpoint.ring, {addresses.data(), trbs.size()});
    };
    controller_.wait_done(allowed_ms(timeout_ms), [&] { return !with_endpoint(dci, check) || outcome || !present(); });

    if (!outcome || !*outcome)
        abort_transfers(*contexts_.lock(), dci);
    return outcome.value_or(std::unexpected(TransferError::NoAnswer));
}

Transfer Slot::run_control(const ControlTransfer& transfer) {
    const auto [data, length] = transfer.data;
    const uint32_t follows = length == 0 ? 0 : transfer.in ? IN_DATA_FOLLOW : OUT_DATA_FOLLOW;

    std::vector stages{Trb::of(TrbType::SetupStage, transfer.packet, transfer.setup.length, IMMEDIATE_DATA | follows)};
    if (length > 0)
        stages.push_back(Trb::of(TrbType::DataStage, data, length, transfer.in ? STAGE_IN | REPORT_ANY_END : 0));
    stages.push_back(
        Trb::of(TrbType::StatusStage, 0, 0, INTERRUPT_ON_COMPLETION | (transfer.status_is_in() ? STAGE_IN : 0)));

    return base::saturating_sub(length, TRY(run(CONTROL_DCI, stages, CONTROL_TIMEOUT_MS)));
}

Transfer Slot::run_bulk(uint8_t endpoint, host::Buffer buffer, uint64_t timeout_ms) {
    const size_t residual = TRY(run(host::endpoint_index(endpoint), std::array{normal(buffer)}, timeout_ms));
    return base::saturating_sub(buffer.length, residual);
}

// Transfers that renew themselves

void Slot::Pipe::queue(Ring& ring) {
    pending_trb = ring.push(normal({buffer.phys(), length}));
}

void Slot::IsoStream::queue(Ring& ring, Packet& packet) const {
    filler(packet.buffer.bytes().first(packet_length));
    packet.trb =
        ring.push(Trb::of(TrbType::Isoch, packet.buffer.phys(), packet_length, REPORT_ANY_END | START_AT_ONCE));
}

bool Slot::start_interrupt_pipe(uint8_t endpoint, size_t length, host::Callback callback) {
    auto buffer = Dma::alloc(1);
    if (!buffer)
        return false;

    Pipe pipe{.callback = std::make_shared<const host::Callback>(std::move(callback)),
              .buffer = std::move(*buffer),
              .length = std::clamp<size_t>(length, 1, host::MAX_PIPE_LENGTH)};
    const uint8_t dci = host::endpoint_index(endpoint);
    return with_endpoint(dci, [&](Endpoint& target) {
        target.use.emplace<Pipe>(std::move(pipe)).queue(target.ring);
        controller_.ring_doorbell(number, dci);
    });
}

bool Slot::start_iso_out(uint8_t endpoint, size_t count, size_t packet_length, host::Filler filler) {
    if (packet_length > host::MAX_ISO_LENGTH)
        return false;

    IsoStream stream{.filler = std::move(filler), .packet_length = packet_length};
    while (stream.packets.size() < std::clamp(count, FEWEST_ISO_PACKETS, MOST_ISO_PACKETS)) {
        auto buffer = Dma::alloc(1);
        if (!buffer)
            return false;
        stream.packets.push_back({std::move(*buffer)});
    }

    const uint8_t dci = host::endpoint_index(endpoint);
    return with_endpoint(dci, [&](Endpoint& target) {
        IsoStream& running = target.use.emplace<IsoStream>(std::move(stream));
        for (IsoStream::Packet& packet : running.packets)
            running.queue(target.ring, packet);
        controller_.ring_doorbell(number, dci);
    });
}

void Slot::on_transfer_event(const Trb& event, std::deque<Delivery>& deliveries) {
    const Done done = Done::of(event);

    const auto continue_stream = [&](IsoStream& stream, Ring& ring) {
        const auto sent = std::ranges::find(stream.packets, event.parameter, &IsoStream::Packet::trb);
        if (sent != stream.packets.end())
            stream.queue(ring, *sent);
        if (event.parameter != 0 || done.code == Completion::RingUnderrun || done.code == Completion::RingOverrun)
            controller_.ring_doorbell(number, event.dci());
    };

    const auto continue_pipe = [&](Pipe& pipe, Ring& ring) {
        if (done.code == Completion::Stall)
            return;
        if (done.succeeded())
            deliveries.push_back(
                {pipe.callback, {std::from_range, pipe.buffer.bytes().first(done.moved(pipe.length))}});
        pipe.queue(ring);
        controller_.ring_doorbell(number, event.dci());
    };

    with_endpoint(event.dci(), [&](Endpoint& endpoint) {
        if (auto* stream = std::get_if<IsoStream>(&endpoint.use))
            continue_stream(*stream, endpoint.ring);
        else if (auto* pipe = std::get_if<Pipe>(&endpoint.use); pipe && pipe->pending_trb == event.parameter)
            continue_pipe(*pipe, endpoint.ring);
        else
            endpoint.ring.record(event);
    });
}

} // namespace drivers::usb::xhci
