#include "drivers/usb/xhci/controller.h"

#include "drivers/usb/waiting.h"
#include "drivers/usb/xhci/slot.h"

namespace drivers::usb::xhci {
namespace {

constexpr uint64_t COMMAND_TIMEOUT_MS = 1000;
constexpr uint64_t PORT_RESET_TIMEOUT_MS = 500;
constexpr uint64_t RESET_RECOVERY_MS = 10;

} // namespace

bool Controller::port_connected(uint8_t port) {
    return op_.read(portsc(port)) & CONNECTED;
}

std::vector<uint8_t> Controller::take_port_changes() {
    return std::exchange(state_.lock()->port_changes, {});
}

bool Controller::connection_changed(uint8_t port) {
    return op_.read(portsc(port)) & CONNECT_CHANGED;
}

bool Controller::clear_port_changes(uint8_t port) {
    const uint32_t status = op_.read(portsc(port));
    op_.write(portsc(port), unchanged(status) | (status & PORT_CHANGES));
    return status & CONNECT_CHANGED;
}

std::optional<Speed> Controller::reset_port(uint8_t port) {
    const auto status = [&] { return op_.read(portsc(port)); };
    if (!(status() & CONNECTED))
        return std::nullopt;

    // A USB 3 port enables itself once its link is trained.
    if (!(status() & ENABLED)) {
        op_.write(portsc(port), unchanged(status()) | PORT_RESET);
        if (!wait_done(PORT_RESET_TIMEOUT_MS, [&] { return status() & RESET_CHANGED; }))
            return std::nullopt;
        host::pause_ms(RESET_RECOVERY_MS);
    }

    // The reset is reported as a change too, and must not set off another attempt if this one fails.
    std::erase(state_.lock()->port_changes, port);
    clear_port_changes(port);

    const uint32_t result = status();
    if (!(result & CONNECTED) || !(result & ENABLED))
        return std::nullopt;
    return speed_of(base::bits(result, PORT_SPEED_SHIFT, 4));
}

base::Result<host::SlotHandle> Controller::address_device(Route route, Speed speed) {
    const Done enabled = TRY_OR(command(Trb::of(TrbType::EnableSlot)), "enable slot timed out");
    if (!enabled.succeeded() || enabled.slot == 0 || enabled.slot > max_slots_)
        return std::unexpected("no free device slot");

    const auto slot = Slot::create(*this, enabled.slot, route, speed, context_size_);
    if (!slot) {
        free_slot_id(enabled.slot);
        return std::unexpected("out of memory");
    }
    set_device_context(enabled.slot, (*slot)->device_context());
    enter(*slot);

    const auto addressed = (*slot)->address();
    if (addressed && addressed->succeeded())
        return *slot;
    disable_slot(**slot);
    return std::unexpected(addressed ? "address device failed" : "address device timed out");
}

void Controller::free_slot_id(uint8_t slot) {
    command(Trb::command(TrbType::DisableSlot, slot));
    set_device_context(slot, 0);
}

void Controller::set_device_context(uint8_t slot, uint64_t address) {
    dcbaa_.at<volatile uint64_t>(slot * sizeof(uint64_t)) = address;
}

std::optional<Done> Controller::command(Trb trb) {
    const uint64_t address = state_.lock()->command_ring.push(trb);
    ring_doorbell(0, 0);

    std::optional<Done> done;
    wait_done(COMMAND_TIMEOUT_MS, [&] {
        done = state_.lock()->command_ring.completion(address);
        return done.has_value();
    });
    return done;
}

bool Controller::wait_done(uint64_t timeout_ms, base::FunctionRef<bool()> done) {
    return await(INTERRUPT_DRIVEN, timeout_ms, [&] {
        poll();
        if (done())
            return true;
        host::service_pipes(); // of the other controllers
        return false;
    });
}

void Controller::poll() {
    if (!process_events(*state_.lock()))
        return;
    announce_completions();
    deliver();
}

bool Controller::process_events(State& state) {
    std::optional<Trb> event = state.event_ring.pop();
    if (!event)
        return false;

    for (; event; event = state.event_ring.pop()) {
        switch (event->type()) {
        case TrbType::TransferEvent:
            if (const host::SlotHandle target = slot(event->slot()))
                static_cast<Slot&>(*target).on_transfer_event(*event, state.deliveries);
            break;
        case TrbType::CommandCompletionEvent: state.command_ring.record(*event); break;
        case TrbType::PortStatusChangeEvent:
            if (const uint8_t port = event->port();
                port >= 1 && port <= max_ports && !std::ranges::contains(state.port_changes, port))
                state.port_changes.push_back(port);
            break;
        default: break;
        }
    }
    runtime_.write(ERDP, state.event_ring.position() | HANDLER_BUSY);
    return true;
}

void Controller::deliver() {
    if (std::exchange(state_.lock()->delivering, true))
        return; // that thread will get to ours

    const auto take_next = [&]() -> std::optional<Delivery> {
        const auto state = state_.lock();
        state->delivering = !state->deliveries.empty();
        if (!state->delivering)
            return std::nullopt;

        Delivery next = std::move(state->deliveries.front());
        state->deliveries.pop_front();
        return next;
    };
    while (const auto delivery = take_next())
        (*delivery->callback)(delivery->data);
}

void Controller::acknowledge_interrupt() {
    if (const uint32_t management = runtime_.read(IMAN); management & INTERRUPT_PENDING)
        runtime_.write(IMAN, management);
    if (op_.read(USBSTS) & EVENT_INTERRUPT)
        op_.write(USBSTS, EVENT_INTERRUPT);
}

} // namespace drivers::usb::xhci
