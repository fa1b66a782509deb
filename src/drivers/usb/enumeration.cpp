#include "drivers/usb/enumeration.h"

#include <ranges>

#include "base/field.h"
#include "base/text.h"
#include "drivers/usb/ecm.h"
#include "drivers/usb/hid.h"
#include "drivers/usb/hub.h"
#include "drivers/usb/msc.h"
#include "drivers/usb/uac.h"
#include "log/log.h"

namespace drivers::usb {
namespace {

// The device descriptor.
constexpr size_t DEVICE_LENGTH = 18;
constexpr size_t DEVICE_HEAD_LENGTH = 8; // fits one packet, whatever their size
constexpr base::Field<uint8_t> DEVICE_CLASS{4};
constexpr base::Field<uint8_t> EP0_MAX_PACKET{7};
constexpr base::Field<uint16_t> VENDOR{8};
constexpr base::Field<uint16_t> PRODUCT{10};
constexpr base::Field<uint8_t> MANUFACTURER_STRING{14};
constexpr base::Field<uint8_t> PRODUCT_STRING{15};
constexpr base::Field<uint8_t> CONFIGURATION_COUNT{17};

using DeviceDescriptor = std::array<uint8_t, DEVICE_LENGTH>;

// The configuration descriptor.
constexpr size_t CONFIGURATION_LENGTH = 9;
constexpr base::Field<uint16_t> TOTAL_LENGTH{2};

constexpr uint8_t MAX_CONFIGURATIONS = 8;
constexpr uint64_t DEBOUNCE_MS = 50;

// What the set-up of one device may take, its class drivers' included: many times what a working one needs, and
// far less than the time-outs of a device that answers nothing.
constexpr uint64_t SETUP_BUDGET_MS = 15'000;

struct ClassDriver {
    uint8_t class_;
    std::optional<uint8_t> subclass;
    Binding (*attach)(const Offer&);
    void (*detach)(const UsbDevice&); // hears of every device that goes, its own or not

    bool takes(const InterfaceInfo& interface) const {
        return interface.class_ == class_ && (!subclass || interface.subclass == subclass);
    }
};

constexpr ClassDriver CLASS_DRIVERS[] = {
    {CLASS_AUDIO, SUBCLASS_AUDIO_CONTROL, uac::attach, uac::detach},
    {CLASS_COMMUNICATIONS, SUBCLASS_ETHERNET, ecm::attach, ecm::detach},
    {CLASS_HID, std::nullopt, hid::attach, hid::detach},
    {CLASS_MASS_STORAGE, std::nullopt, msc::attach, msc::detach},
    {CLASS_HUB, std::nullopt, hub::attach, hub::detach},
};

std::string_view class_text(uint8_t class_) {
    switch (class_) {
    case CLASS_PER_INTERFACE: return "per-interface";
    case CLASS_HID: return "HID";
    case CLASS_MASS_STORAGE: return "mass storage";
    case CLASS_HUB: return "hub";
    case CLASS_WIRELESS: return "wireless";
    case CLASS_MISCELLANEOUS: return "misc";
    case CLASS_VENDOR: return "vendor";
    default: return "other";
    }
}

base::Result<DeviceDescriptor> read_device_descriptor(host::Slot& slot) {
    constexpr Request REQUEST = get_descriptor(TO_DEVICE, DEVICE_DESCRIPTOR);
    constexpr uint16_t LARGEST_EXPONENT = 10;

    DeviceDescriptor descriptor{};
    if (slot.control(REQUEST, std::span{descriptor}.first(DEVICE_HEAD_LENGTH)) != DEVICE_HEAD_LENGTH)
        return std::unexpected("no device descriptor");

    uint16_t max_packet = EP0_MAX_PACKET.get(descriptor);
    if (slot.speed >= Speed::Super)
        max_packet = 1 << std::min(max_packet, LARGEST_EXPONENT);
    if (max_packet >= DEVICE_HEAD_LENGTH && max_packet != default_max_packet(slot.speed))
        slot.set_ep0_max_packet(max_packet);

    if (slot.control(REQUEST, descriptor) != DEVICE_LENGTH)
        return std::unexpected("short device descriptor");
    return descriptor;
}

std::optional<Configuration> read_configuration(host::Slot& slot, uint8_t index) {
    const Request request = get_descriptor(TO_DEVICE, CONFIGURATION_DESCRIPTOR, index);

    std::array<uint8_t, CONFIGURATION_LENGTH> head{};
    if (slot.control(request, head).value_or(0) < TOTAL_LENGTH.offset + sizeof(uint16_t))
        return std::nullopt;

    std::vector<uint8_t> whole(std::min<size_t>(TOTAL_LENGTH.get(head), host::MAX_CONTROL_LENGTH));
    const Transfer received = slot.control(request, whole);
    if (!received)
        return std::nullopt;
    return parse_configuration(std::span{whole}.first(*received));
}

bool is_supported(const Configuration& configuration) {
    return std::ranges::any_of(configuration.interfaces, [](const InterfaceInfo& interface) {
        return interface.class_ == CLASS_AUDIO ||
               std::ranges::any_of(CLASS_DRIVERS, [&](const ClassDriver& driver) { return driver.takes(interface); });
    });
}

// The first configuration that there is a driver for, or else simply the first.
base::Result<Configuration> choose_configuration(host::Slot& slot, uint8_t count) {
    Configuration first = TRY_OR(read_configuration(slot, 0), "no configuration");
    if (is_supported(first))
        return first;

    for (uint8_t index = 1; index < std::min(count, MAX_CONFIGURATIONS); ++index) {
        if (auto other = read_configuration(slot, index); other && is_supported(*other))
            return std::move(*other);
    }
    return first;
}

std::string read_name(const UsbDevice& device, const DeviceDescriptor& descriptor) {
    for (const auto field : {PRODUCT_STRING, MANUFACTURER_STRING}) {
        if (auto name = device.string(field.get(descriptor)))
            return std::move(*name);
    }
    return base::format("{:04x}:{:04x}", device.vendor, device.product);
}

std::vector<std::string_view> bind_drivers(const UsbDevice& device, std::span<const InterfaceInfo> interfaces) {
    std::vector<std::string_view> bound;
    for (const InterfaceInfo& interface : interfaces) {
        for (const ClassDriver& driver : CLASS_DRIVERS) {
            if (interface.alternate != 0 || !driver.takes(interface))
                continue;
            if (const Binding binding = driver.attach({device, interface, interfaces}))
                bound.push_back(*binding);
        }
    }
    return bound;
}

void log_arrival(const Attached& attached, const Configuration& configuration) {
    const auto& [device, drivers] = attached;
    const Route route = device.slot->route;

    uint8_t class_ = device.class_;
    if (class_ == CLASS_PER_INTERFACE && !configuration.interfaces.empty())
        class_ = configuration.interfaces.front().class_;

    log::serial("usb: port {}{} {} {:04x}:{:04x} '{}' class {} -> {}\n", route.root_port, route_suffix(route),
                device.slot->speed, device.vendor, device.product, device.name, class_text(class_),
                drivers.empty() ? "no driver" : base::join(drivers, ", "));
}

std::vector<Attached> unlist(const host::Controller& controller, Route route) {
    const auto is_affected = [&](const Attached& attached) {
        return attached.device.controller == &controller && route.leads_to(attached.device.slot->route);
    };

    const auto listed = DEVICES.lock();
    std::vector<Attached> removed{std::from_range, std::views::filter(*listed, is_affected)};
    std::erase_if(*listed, is_affected);
    return removed;
}

base::Result<> reset_and_attach(host::Controller& controller, uint8_t port) {
    const Speed speed = TRY_OR(controller.reset_port(port), "port reset failed");
    return attach_device(controller, {.root_port = port}, speed);
}

void enumerate_root_port(host::Controller& controller, uint8_t port) {
    // A device that was pulled out again, or went to a companion controller, is not worth a complaint: its port's
    // change brings whatever comes next.
    const auto attached = reset_and_attach(controller, port);
    if (attached || !controller.port_connected(port)) {
        controller.failed_ports.erase(port);
        return;
    }
    log::serial("usb: port {}: {}\n", port, attached.error());

    // A device swapped in during the set-up may have left no change to follow up, since the reset acknowledges
    // them. So the port is tried again by itself, as a hub port is.
    controller.failed_ports[port].extend();
}

} // namespace

base::Result<> attach_device(host::Controller& controller, Route route, Speed speed) {
    const host::SlotHandle slot = TRY(controller.address_device(route, speed));
    slot->limit_setup(SETUP_BUDGET_MS);
    const DeviceDescriptor descriptor = TRY(read_device_descriptor(*slot));
    const Configuration configuration = TRY(choose_configuration(*slot, CONFIGURATION_COUNT.get(descriptor)));

    UsbDevice device{.controller = &controller,
                     .slot = slot,
                     .vendor = VENDOR.get(descriptor),
                     .product = PRODUCT.get(descriptor),
                     .class_ = DEVICE_CLASS.get(descriptor)};
    device.name = read_name(device, descriptor);
    if (!slot->control_out({TO_DEVICE, SET_CONFIGURATION, configuration.value})) {
        controller.disable_slot(*slot);
        return std::unexpected("set configuration failed");
    }

    // Listed before it is bound, because a hub's driver goes on to list the devices behind it.
    DEVICES.lock()->push_back({device});
    const Attached attached{device, bind_drivers(device, configuration.interfaces)};
    log_arrival(attached, configuration);

    slot->end_setup();
    const auto listed = DEVICES.lock();
    std::ranges::replace_if(*listed, [&](const Attached& entry) { return entry.device.slot == slot; }, attached);
    return {};
}

void detach_route(host::Controller& controller, Route route) {
    const std::vector<Attached> removed = unlist(controller, route);

    // The slots go first. That frees the threads that wait for a transfer, whose locks the drivers may need.
    for (const Attached& attached : std::views::reverse(removed))
        controller.disable_slot(*attached.device.slot);

    for (const auto& [device, _] : std::views::reverse(removed)) {
        const Route own = device.slot->route;
        log::serial("usb: port {}{} '{}' disconnected\n", own.root_port, route_suffix(own), device.name);
        for (const ClassDriver& driver : CLASS_DRIVERS)
            driver.detach(device);
    }

    if (const host::SlotHandle never_listed = controller.slot_at(route))
        controller.disable_slot(*never_listed);
}

void scan_root_ports(host::Controller& controller) {
    for (unsigned port = 1; port <= controller.max_ports; ++port) {
        controller.clear_port_changes(port);
        if (controller.port_connected(port))
            enumerate_root_port(controller, port);
    }
}

void handle_port_change(host::Controller& controller, uint8_t port) {
    // Acknowledged first, so that whatever happens to the port from here on is reported anew.
    const bool replugged = controller.clear_port_changes(port);
    const bool connected = controller.port_connected(port);
    const Route route{.root_port = port};

    if (replugged || !connected) {
        controller.failed_ports.erase(port); // whatever is there now is tried at once
        detach_route(controller, route);
    }
    if (connected && !controller.slot_at(route)) {
        host::pause_ms(DEBOUNCE_MS);
        enumerate_root_port(controller, port);
    }
}

void retry_failed_ports(host::Controller& controller) {
    const auto failed = std::views::keys(controller.failed_ports);
    for (const uint8_t port : std::vector(failed.begin(), failed.end())) {
        if (!controller.failed_ports[port].due())
            continue;
        if (!controller.port_connected(port)) {
            controller.failed_ports.erase(port);
            continue;
        }
        detach_route(controller, {.root_port = port}); // the slot of the attempt that failed
        enumerate_root_port(controller, port);
    }
}

void handle_port_changes(host::Controller& controller) {
    for (const uint8_t port : controller.take_port_changes())
        handle_port_change(controller, port);
}

std::string route_suffix(Route route) {
    std::string suffix;
    for (unsigned tier = 0; tier < route.depth; ++tier)
        base::append(suffix, ".{}", base::bits(route.route_string, tier * Route::BITS_PER_TIER, Route::BITS_PER_TIER));
    return suffix;
}

} // namespace drivers::usb
