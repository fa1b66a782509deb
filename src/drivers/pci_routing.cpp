// The table of the bus that a function sits on decides. Where a bridge has none, the pin is rotated by the device
// number, as the bridge specification wires it, and the question passes to the bus above.
#include "drivers/pci_routing.h"

#include <algorithm>
#include <ranges>

#include "aml/aml.h"

namespace drivers::pci {
namespace {

constexpr uint8_t PINS = 4;
constexpr std::string_view HOST_BRIDGE_IDS[] = {"PNP0A08", "PNP0A03"};

// A function on the way from a root bus to the device, and the namespace node of the bus that it sits on.
struct Hop {
    Device function;
    std::optional<aml::NodeIndex> bus_node;
};

std::optional<Device> bridge_to(uint8_t bus) {
    const auto devices = *DEVICES.lock();
    const auto bridge = std::ranges::find_if(devices, [&](const Device& candidate) {
        return candidate.is_bridge() && candidate.bus < bus &&
               static_cast<uint8_t>(candidate.read(BUS_NUMBERS) >> 8) == bus;
    });
    return bridge == devices.end() ? std::nullopt : std::optional{*bridge};
}

std::optional<aml::NodeIndex> host_bridge_of(uint8_t bus) {
    for (const std::string_view id : HOST_BRIDGE_IDS) {
        for (const aml::NodeIndex host : aml::find_devices(id)) {
            if (aml::integer_from(aml::evaluate_child(host, "_BBN")).value_or(0) == bus)
                return host;
        }
    }
    return std::nullopt;
}

// The device first, then each bridge above it.
std::vector<Hop> path_to_root(const Device& device) {
    std::vector<Hop> path;
    for (std::optional<Device> next = device; next; next = bridge_to(next->bus))
        path.push_back({*next, std::nullopt});

    auto node = host_bridge_of(path.back().function.bus);
    for (Hop& hop : path | std::views::reverse) {
        hop.bus_node = node;
        if (node && &hop != &path.front())
            node = aml::child_with_adr(*node, hop.function.device << 16 | hop.function.function);
    }
    return path;
}

std::optional<aml::PciRoute> route_for(const Hop& hop, uint8_t pin) {
    for (const aml::PciRoute& route : aml::pci_routes(TRY(hop.bus_node))) {
        if (route.device == hop.function.device && route.pin == pin)
            return route;
    }
    return std::nullopt;
}

} // namespace

std::optional<aml::Interrupt> routed_interrupt(const Device& device) {
    const auto declared_pin = static_cast<uint8_t>(device.read(INTERRUPT) >> 8); // 1 is INTA
    if (declared_pin == 0 || declared_pin > PINS)
        return std::nullopt;

    uint8_t pin = declared_pin - 1;
    for (const Hop& hop : path_to_root(device)) {
        if (const auto route = route_for(hop, pin)) {
            if (route->source)
                return aml::link_interrupt(*route->source);
            return aml::Interrupt{.number = route->source_index, .level_triggered = true, .active_low = true};
        }
        pin = (pin + hop.function.device) % PINS;
    }
    return std::nullopt;
}

} // namespace drivers::pci
