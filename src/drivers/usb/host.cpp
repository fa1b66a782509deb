#include "drivers/usb/host.h"

#include <ranges>

#include "drivers/usb/waiting.h"

namespace drivers::usb::host {

constinit sync::SpinLock<std::vector<Controller*>> CONTROLLERS;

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
    return *CONTROLLERS.lock();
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
