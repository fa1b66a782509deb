#include "drivers/usb/hub.h"

#include <bitset>

#include "base/field.h"
#include "drivers/usb/enumeration.h"
#include "drivers/usb/waiting.h"
#include "log/log.h"

namespace drivers::usb::hub {
namespace {

constexpr uint8_t MAX_DEPTH = 4;
constexpr uint8_t MAX_PORTS = 15; // what a tier of the route string can name

constexpr uint64_t POLL_INTERVAL_MS = 250;
constexpr uint64_t POWER_SETTLE_MS = 20;
constexpr uint64_t DEBOUNCE_MS = 100;
constexpr uint64_t RESET_TIMEOUT_MS = 500;
constexpr uint64_t RESET_STEP_MS = 10;
constexpr uint64_t RESET_RECOVERY_MS = 10;

// The hub descriptor.
constexpr uint8_t USB2_DESCRIPTOR = 0x29;
constexpr uint8_t USB3_DESCRIPTOR = 0x2A;
constexpr size_t SHORTEST_DESCRIPTOR = 7;
constexpr base::Field<uint8_t> PORT_COUNT{2};
constexpr base::Field<uint8_t> CHARACTERISTICS{3};
constexpr base::Field<uint8_t> POWER_ON_TIME{5}; // in units of 2 ms

constexpr uint8_t SET_HUB_DEPTH = 0x0C;

// Features of a port.
constexpr uint16_t PORT_ENABLE = 1;
constexpr uint16_t PORT_RESET = 4;
constexpr uint16_t PORT_POWER = 8;
constexpr uint16_t C_PORT_CONNECTION = 16;
constexpr uint16_t C_PORT_ENABLE = 17;
constexpr uint16_t C_PORT_RESET = 20;
constexpr uint16_t C_PORT_LINK_STATE = 25;
constexpr uint16_t C_BH_PORT_RESET = 29;

// A port's status, with its changes in the upper half.
constexpr uint32_t CONNECTED = 1 << 0;
constexpr uint32_t ENABLED = 1 << 1;
constexpr uint32_t RESETTING = 1 << 4;
constexpr uint32_t LOW_SPEED = 1 << 9;
constexpr uint32_t HIGH_SPEED = 1 << 10;
constexpr uint32_t CONNECTION_CHANGED = 1 << 16;
constexpr uint32_t ENABLE_CHANGED = 1 << 17;
constexpr uint32_t RESET_CHANGED = 1 << 20;

class Hub {
public:
    Hub(const UsbDevice& device, uint8_t ports) : device_(device), slot_(*device.slot), ports_(ports) {}

    bool is(const UsbDevice& device) const { return device.slot == device_.slot; }

    void power_ports(uint64_t power_on_ms) {
        if (usb3())
            slot_.control_out({CLASS_REQUEST | TO_DEVICE, SET_HUB_DEPTH, slot_.route.depth});
        for (uint8_t port = 1; port <= ports_; ++port)
            set(port, PORT_POWER);
        host::pause_ms(std::max(power_on_ms, POWER_SETTLE_MS) + POWER_SETTLE_MS);
    }

    void scan() {
        if (!hub_pause_.due())
            return;
        for (uint8_t port = 1; port <= ports_; ++port) {
            const auto status = status_of(port);
            if (status) {
                unread_[port] = false;
                update(port, *status);
                continue;
            }
            // Said once, until the port answers again: what is behind it is not seen meanwhile.
            if (!unread_[port])
                log::serial("usb: hub '{}' port {}: status unread ({}), tried again later\n", device_.name, port,
                            status.error() == TransferError::NoAnswer ? "no answer" : "error");
            unread_[port] = true;
            if (status.error() == TransferError::NoAnswer) {
                hub_pause_.extend(); // it has gone, or it is not worth a time-out for each further port
                if (!slot_.gone() && !std::exchange(silent_, true)) // a hub that was pulled out is not news
                    log::serial("usb: hub '{}' does not answer; its ports {}..{} wait\n", device_.name, port, ports_);
                return;
            }
        }
        if (std::exchange(silent_, false))
            log::serial("usb: hub '{}' answers again\n", device_.name);
        hub_pause_ = {};
    }

private:
    bool usb3() const { return slot_.speed >= Speed::Super; }

    void set(uint8_t port, uint16_t feature) {
        slot_.control_out({CLASS_REQUEST | TO_PORT, SET_FEATURE, feature, port});
    }

    void clear(uint8_t port, uint16_t feature) {
        slot_.control_out({CLASS_REQUEST | TO_PORT, CLEAR_FEATURE, feature, port});
    }

    std::expected<uint32_t, TransferError> status_of(uint8_t port) {
        std::array<uint8_t, 4> reply{};
        if (TRY(slot_.control({DIRECTION_IN | CLASS_REQUEST | TO_PORT, GET_STATUS, 0, port}, reply)) != reply.size())
            return std::unexpected(TransferError::Failed);
        return base::load_le<uint32_t>(reply);
    }

    void update(uint8_t port, uint32_t status) {
        if (status & CONNECTION_CHANGED) {
            clear(port, C_PORT_CONNECTION);
            port_pauses_[port] = {}; // whatever is there now is tried at once
        }
        if (status & ENABLE_CHANGED)
            clear(port, C_PORT_ENABLE);

        if (connected_[port] && (!(status & CONNECTED) || (status & CONNECTION_CHANGED)))
            vacate(port);
        if (connected_[port] || !(status & CONNECTED) || !port_pauses_[port].due())
            return;

        const auto attached = enumerate(port);
        if (attached) {
            connected_[port] = true;
            port_pauses_[port] = {};
            return;
        }
        port_pauses_[port].extend();

        // The next poll tries again. Until then the device must not answer at an address that is free for others.
        log::serial("usb: hub '{}' port {}: {}\n", device_.name, port, attached.error());
        if (!usb3())
            clear(port, PORT_ENABLE);
        vacate(port);
    }

    void vacate(uint8_t port) {
        detach_route(*device_.controller, slot_.route.through(port));
        connected_[port] = false;
    }

    base::Result<> enumerate(uint8_t port) {
        host::pause_ms(DEBOUNCE_MS);
        const Speed speed = TRY_OR(reset(port), "reset failed");

        Route route = slot_.route.through(port);
        if (speed < Speed::High) {
            const bool translates = slot_.speed == Speed::High;
            route.tt_slot = translates ? slot_.number : slot_.route.tt_slot;
            route.tt_port = translates ? port : slot_.route.tt_port;
        }
        return attach_device(*device_.controller, route, speed);
    }

    std::optional<Speed> reset(uint8_t port) {
        set(port, PORT_RESET);
        const uint32_t status = TRY(await_reset(port));

        clear(port, C_PORT_RESET);
        if (usb3()) {
            clear(port, C_BH_PORT_RESET);
            clear(port, C_PORT_LINK_STATE);
        }
        host::pause_ms(RESET_RECOVERY_MS);

        if (!(status & ENABLED))
            return std::nullopt;
        if (usb3())
            return Speed::Super;
        return (status & LOW_SPEED) ? Speed::Low : (status & HIGH_SPEED) ? Speed::High : Speed::Full;
    }

    std::optional<uint32_t> await_reset(uint8_t port) {
        for (const uint64_t deadline = now_ms() + RESET_TIMEOUT_MS; now_ms() < deadline;) {
            host::pause_ms(RESET_STEP_MS);
            const auto status = status_of(port);
            if (!status)
                break;
            if ((*status & RESET_CHANGED) || (*status & (ENABLED | RESETTING)) == ENABLED)
                return *status;
        }
        return std::nullopt;
    }

    const UsbDevice device_;
    host::Slot& slot_;
    const uint8_t ports_;
    std::bitset<MAX_PORTS + 1> connected_; // the ports whose device has been enumerated
    std::bitset<MAX_PORTS + 1> unread_;    // the ports whose status could not be read the last time
    std::array<Pause, MAX_PORTS + 1> port_pauses_{};
    Pause hub_pause_;
    bool silent_ = false; // since it last failed to answer, which is logged once
};

constinit sync::SpinLock<std::vector<std::shared_ptr<Hub>>> HUBS;
constinit uint64_t LAST_POLL = 0;
constinit std::atomic<uint64_t> DEFER_SCANS_MS{0};

} // namespace

Binding attach(const Offer& offer) {
    const UsbDevice& device = offer.device;
    host::Slot& slot = *device.slot;
    if (slot.route.depth > MAX_DEPTH) {
        log::serial("usb: hub '{}' too deep, ignored\n", device.name);
        return std::nullopt;
    }

    const bool usb3 = slot.speed >= Speed::Super;
    const Request request = get_descriptor(CLASS_REQUEST | TO_DEVICE, usb3 ? USB3_DESCRIPTOR : USB2_DESCRIPTOR);
    std::array<uint8_t, 16> descriptor{};
    if (slot.control(request, descriptor).value_or(0) < SHORTEST_DESCRIPTOR)
        return std::nullopt;

    const uint8_t ports = std::min(PORT_COUNT.get(descriptor), MAX_PORTS);
    if (ports == 0) {
        log::serial("usb: hub '{}' declares no ports, ignored\n", device.name);
        return std::nullopt;
    }
    const uint8_t tt_think_time = base::bits(CHARACTERISTICS.get(descriptor), 5, 2);
    slot.mark_hub(ports, tt_think_time);

    // The status endpoint is never read, but configuring it is what tells xHCI that this is a hub.
    if (!slot.configure_endpoint(TRY(offer.interface.endpoint(TransferType::Interrupt, Direction::In)))) {
        log::serial("usb: hub '{}' could not be configured\n", device.name);
        return std::nullopt;
    }

    const auto hub = std::make_shared<Hub>(device, ports);
    hub->power_ports(POWER_ON_TIME.get(descriptor) * 2);
    HUBS.lock()->push_back(hub);
    log::serial("usb: hub '{}' with {} port(s){}\n", device.name, ports, usb3 ? " (USB 3)" : "");
    slot.end_setup(); // each device behind it has a set-up time of its own
    if (const uint64_t deferred = DEFER_SCANS_MS; deferred == 0 || now_ms() < deferred)
        hub->scan();
    return "hub";
}

void detach(const UsbDevice& device) {
    std::erase_if(*HUBS.lock(), [&](const auto& hub) { return hub->is(device); });
}

void defer_scans_after(uint64_t instant_ms) {
    DEFER_SCANS_MS = instant_ms;
}

void poll() {
    if (now_ms() - LAST_POLL < POLL_INTERVAL_MS)
        return;
    LAST_POLL = now_ms();

    // A hub that is detached on the way, by the scan of the hub before it, is not asked: it would not answer.
    const auto hubs = *HUBS.lock();
    for (const auto& hub : hubs) {
        if (std::ranges::contains(*HUBS.lock(), hub))
            hub->scan();
    }
}

} // namespace drivers::usb::hub
