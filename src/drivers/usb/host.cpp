#include "drivers/usb/host.h"

#include <ranges>

#include "base/ascii.h"
#include "base/text.h"
#include "drivers/usb/waiting.h"
#include "log/log.h"

namespace drivers::usb::host {

constinit std::array<sync::SpinLock<std::vector<Controller*>>, KINDS> CONTROLLERS;

namespace {

// Runs `operation` on the device, or gives `absent`.
template <class Result>
Result with_slot(size_t id, uint8_t number, Result absent,
                 std::type_identity_t<base::FunctionRef<Result(Slot&)>> operation) {
    Controller* const owner = controller(id);
    const SlotHandle slot = owner ? owner->slot(number) : nullptr;
    return slot ? operation(*slot) : absent;
}

constexpr std::unexpected NO_DEVICE{TransferError::NoAnswer};

} // namespace

Transfer Slot::control(const Request& request, base::MutableBytes data) {
    constexpr size_t SETUP_OFFSET = MAX_CONTROL_LENGTH;

    const auto buffer = control_buffer_.lock();
    if (gone())
        return std::unexpected(TransferError::NoAnswer);

    data = data.first(std::min(data.size(), MAX_CONTROL_LENGTH));
    const uint64_t packet = request.packet(data.size());
    base::store_le<uint64_t>(buffer->bytes(), SETUP_OFFSET, packet);
    if (!request.is_in())
        base::copy(buffer->bytes(), data);

    const size_t moved = TRY(run_control({.packet = packet,
                                          .setup = {buffer->phys() + SETUP_OFFSET, sizeof packet},
                                          .data = {buffer->phys(), data.size()},
                                          .in = request.is_in()}));
    if (request.is_in())
        base::copy(data, buffer->bytes().first(moved));
    return moved;
}

Transfer Slot::bulk(uint8_t endpoint, Buffer buffer, uint64_t timeout_ms) {
    if (gone() || buffer.length > MAX_BULK_LENGTH || buffer.phys + buffer.length > 4 * base::GIB)
        return std::unexpected(TransferError::NoAnswer);
    return run_bulk(endpoint, buffer, timeout_ms);
}

bool Slot::configure_endpoints(std::span<const EndpointInfo> endpoints) {
    uint32_t taken = configured_;
    for (const EndpointInfo& endpoint : endpoints) {
        const uint32_t bit = uint32_t{1} << endpoint_index(endpoint.address);
        if (endpoint.number() == 0 || (taken & bit))
            return false;
        taken |= bit;
    }

    // Even a failed attempt may have shown the controller the endpoints' memory, so they stay taken.
    configured_ = taken;
    return !gone() && add_endpoints(endpoints);
}

bool Slot::present() {
    // A root port costs a register read, a hub port a request to the hub.
    constexpr uint64_t ROOT_PORT_INTERVAL_MS = 5;
    constexpr uint64_t HUB_PORT_INTERVAL_MS = 50;

    const uint64_t now = now_ms();
    uint64_t checked = checked_ms_;
    if (unplugged_ || (checked != 0 && now < checked + ROOT_PORT_INTERVAL_MS) ||
        !checked_ms_.compare_exchange_strong(checked, now))
        return !unplugged_;

    const bool ask_hubs = route.depth > 0 && (hubs_asked_ms_ == 0 || now >= hubs_asked_ms_ + HUB_PORT_INTERVAL_MS);
    if (ask_hubs)
        hubs_asked_ms_ = now;
    if (!host_.holds(route, ask_hubs))
        unplugged_ = true;
    return !unplugged_;
}

void Slot::limit_setup(uint64_t budget_ms) {
    setup_deadline_ms_ = now_ms() + budget_ms;
}

bool Slot::setup_expired() const {
    const uint64_t deadline = setup_deadline_ms_;
    return deadline != 0 && now_ms() >= deadline;
}

uint64_t Slot::allowed_ms(uint64_t timeout_ms) const {
    const uint64_t deadline = setup_deadline_ms_;
    return deadline == 0 ? timeout_ms : std::min(timeout_ms, base::saturating_sub(deadline, now_ms()));
}

std::string_view to_string(Kind kind) {
    constexpr std::array<std::string_view, 4> NAMES{"xHCI", "EHCI", "UHCI", "OHCI"};
    return NAMES[std::to_underlying(kind)];
}

void Controller::disable_slot(Slot& slot) {
    if (slot.gone_.exchange(true))
        return;
    slot.release();
    slots_.lock()->erase(slot.number);
}

bool Controller::holds(const Route& route, bool ask_hubs) {
    constexpr uint32_t CONNECTED = 1 << 0;
    constexpr uint32_t CONNECTION_CHANGED = 1 << 16;

    if (!port_connected(route.root_port) || connection_changed(route.root_port))
        return false;
    if (route.depth == 0 || !ask_hubs)
        return true;

    // A hub that has been taken away already takes its devices with it.
    const SlotHandle hub = slot_at(route.hub());
    if (!hub)
        return true;
    if (!hub->present())
        return false;
    std::array<uint8_t, sizeof(uint32_t)> reply{};
    if (hub->control({DIRECTION_IN | CLASS_REQUEST | TO_PORT, GET_STATUS, 0, route.hub_port()}, reply) != reply.size())
        return hub->present(); // a hub that cannot tell is believed, unless it has gone itself
    const uint32_t status = base::load_le<uint32_t>(reply);
    return (status & CONNECTED) && !(status & CONNECTION_CHANGED);
}

SlotHandle Controller::slot_at(const Route& route) {
    for (const SlotHandle& slot : slots()) {
        if (slot->route.root_port == route.root_port && slot->route.route_string == route.route_string)
            return slot;
    }
    return nullptr;
}

void Controller::enter(SlotHandle slot) {
    const uint8_t number = slot->number;
    slots_.lock()->insert_or_assign(number, std::move(slot));
}

SlotHandle Controller::slot(uint8_t number) {
    const auto slots = slots_.lock();
    const auto found = slots->find(number);
    return found == slots->end() ? nullptr : found->second;
}

std::vector<SlotHandle> Controller::slots() {
    const auto slots = slots_.lock();
    return {std::from_range, std::views::values(*slots)};
}

std::vector<Controller*> controllers() {
    std::vector<Controller*> all;
    for (auto& kind : CONTROLLERS)
        all.append_range(*kind.lock());
    return all;
}

Controller* controller(size_t id) {
    const auto [kind, index] = place_of(id);
    const auto listed = CONTROLLERS[std::to_underlying(kind)].lock();
    return index < listed->size() ? (*listed)[index] : nullptr;
}

Controller* start(Kind kind, std::string_view function, std::string_view ids, Starter starter) {
    const std::string area = base::ascii::to_lower(to_string(kind));
    auto& listed = CONTROLLERS[std::to_underlying(kind)];
    const size_t index = listed.lock()->size();
    const std::optional<size_t> id = id_of({kind, index});
    if (!id) {
        log::serial("{}: {}: not started, there are {} of its kind already\n", area, function, index);
        return nullptr;
    }

    base::Result<std::unique_ptr<Controller>> started = starter();
    if (!started) {
        log::serial("{}: {}: {}\n", area, function, started.error());
        return nullptr;
    }
    Controller* const controller = started->release();
    controller->id = *id;
    controller->function = function;
    log::serial("{}: {} {} {}\n", area, function, ids, controller->describe());
    listed.lock()->push_back(controller);
    return controller;
}

void forget_controllers() {
    for (auto& kind : CONTROLLERS)
        kind.lock()->clear();
}

Transfer control(size_t id, uint8_t slot, const Request& request, base::MutableBytes data) {
    return with_slot<Transfer>(id, slot, NO_DEVICE, [&](Slot& device) { return device.control(request, data); });
}

Transfer bulk(size_t id, uint8_t slot, uint8_t endpoint, Buffer buffer, uint64_t timeout_ms) {
    return with_slot<Transfer>(id, slot, NO_DEVICE,
                               [&](Slot& device) { return device.bulk(endpoint, buffer, timeout_ms); });
}

bool configure_endpoints(size_t id, uint8_t slot, std::span<const EndpointInfo> endpoints) {
    return with_slot(id, slot, false, [&](Slot& device) { return device.configure_endpoints(endpoints); });
}

bool start_interrupt_pipe(size_t id, uint8_t slot, uint8_t endpoint, size_t length, Callback callback) {
    return with_slot(id, slot, false,
                     [&](Slot& device) { return device.start_interrupt_pipe(endpoint, length, std::move(callback)); });
}

bool reset_endpoint(size_t id, uint8_t slot, uint8_t endpoint) {
    return with_slot(id, slot, false, [&](Slot& device) { return device.reset_endpoint(endpoint); });
}

bool set_ep0_max_packet(size_t id, uint8_t slot, uint16_t max_packet) {
    return with_slot(id, slot, false, [&](Slot& device) { return device.set_ep0_max_packet(max_packet); });
}

void disable_slot(size_t id, uint8_t slot) {
    if (Controller* const owner = controller(id); const SlotHandle device = owner ? owner->slot(slot) : nullptr)
        owner->disable_slot(*device);
}

std::optional<uint8_t> slot_of_port(size_t id, uint8_t port) {
    Controller* const owner = controller(id);
    const SlotHandle device = owner ? owner->slot_at({.root_port = port}) : nullptr;
    return device ? std::optional{device->number} : std::nullopt;
}

bool port_connected(size_t id, uint8_t port) {
    Controller* const owner = controller(id);
    return owner && port >= 1 && port <= owner->max_ports && owner->port_connected(port);
}

bool clear_port_changes(size_t id, uint8_t port) {
    Controller* const owner = controller(id);
    return owner && port >= 1 && port <= owner->max_ports && owner->clear_port_changes(port);
}

uint8_t max_ports(size_t id) {
    Controller* const owner = controller(id);
    return owner ? owner->max_ports : 0;
}

std::vector<PortChange> take_port_changes() {
    std::vector<PortChange> changes;
    for (Controller* const owner : controllers()) {
        for (const uint8_t port : owner->take_port_changes())
            changes.push_back({owner->id, port});
    }
    return changes;
}

void poll_all() {
    for (Controller* controller : controllers())
        controller->poll();
}

void service_pipes() {
    static constinit std::atomic<uint64_t> polled_ms{0};
    const uint64_t now = now_ms();
    uint64_t last = polled_ms;
    if (now == last || !polled_ms.compare_exchange_strong(last, now))
        return;
    poll_all();
}

void pause_ms(uint64_t milliseconds) {
    await(POLLED, milliseconds, [] {
        poll_all();
        return false;
    });
}

} // namespace drivers::usb::host
