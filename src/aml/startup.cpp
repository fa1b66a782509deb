// Bringing the firmware's devices up. Errors are logged and never stop the start-up.
#include "aml/startup.h"

#include <algorithm>
#include <set>

#include "aml/debug_text.h"
#include "aml/devices.h"
#include "aml/resources.h"
#include "base/try.h"

namespace aml {
namespace {

using namespace std::string_view_literals;

constexpr NameSeg PROBED_OBJECTS[] = {"_HID", "_UID", "_ADR", "_CRS", "_PRT", "_STA"};
constexpr uint64_t REGION_CONNECTED = 1;

bool decodes_to(std::string_view resource_template, const Resource& expected) {
    return parse_resources(base::as_bytes(resource_template)) == std::vector{expected};
}

std::set<uint8_t> region_spaces_of(const Namespace& names, NodeIndex parent) {
    std::set<uint8_t> spaces;
    for (const NodeIndex child : names.children_of(parent)) {
        if (const auto* region = names[child].object.get_if<value::OperationRegion>())
            spaces.insert(region->space_id);
    }
    return spaces;
}

// Whether the device's child of that name succeeded; nothing when there is none. A failure is logged, except by a
// method that ran out of time, which has said so once already.
std::optional<bool> try_child(Interpreter& interpreter, NodeIndex device, NameSeg name) {
    const Result<Value> result = TRY(child_value(interpreter, device, name));
    if (!result && !interpreter.names[*interpreter.names.child(device, name)].stalled)
        interpreter.log("aml: {}.{} failed: {}", interpreter.names.path_of(device), name.text(), result.error());
    return result.has_value();
}

// Says whether the nodes below this one are to be initialised too.
bool initialise_node(Interpreter& interpreter, NodeIndex node, DeviceCounts& counts) {
    const value::Object& object = interpreter.names[node].object;
    if (!object.is<value::Device, value::Processor, value::ThermalZone>())
        return object.is<value::Scope>();

    const uint64_t status = status_of(interpreter, node);
    if (status & STATUS_PRESENT) {
        ++counts.present;
        if (try_child(interpreter, node, "_INI").value_or(false))
            ++counts.initialised;
    }
    return status & (STATUS_PRESENT | STATUS_FUNCTIONING);
}

} // namespace

Namespace initial_namespace() {
    Namespace names;
    names.add(ROOT, "_OSI", {value::NativeMethod{osi, 1}});
    return names;
}

bool self_test(Interpreter& interpreter) {
    constexpr auto IO_TEMPLATE = "\x47\x01\x62\x00\x62\x00\x00\x01\x79\x00"sv;
    constexpr auto I2C_TEMPLATE = "\x8E\x19\x00\x02\x00\x01\x02\x00\x00\x01\x06\x00\x80\x1A\x06\x00\x15\x00"
                                  "\\_SB.I2CX\x00\x79\x00"sv;

    const ChildResult supported = value_at(interpreter, "\\_OSI", {Value::string("Windows 2015")});
    return hardware_id_text(Value::integer(0x0A0CD041)) == "PNP0C0A" && decodes_to(IO_TEMPLATE, Io{0x62, 1}) &&
           decodes_to(I2C_TEMPLATE, I2c{"\\_SB.I2CX", 400'000, 0x15, false}) &&
           integer_from(supported).value_or(0) != 0;
}

std::optional<NodeIndex> setup_embedded_controller(Interpreter& interpreter) {
    const std::vector<NodeIndex> candidates = devices(interpreter.names);
    const auto controller =
        std::ranges::find_if(candidates, [&](NodeIndex device) { return hid_of(interpreter, device) == "PNP0C09"; });
    if (controller == candidates.end())
        return std::nullopt;
    if (interpreter.platform.has_ec())
        return *controller;

    const ChildResult resources = child_value(interpreter, *controller, "_CRS");
    if (!value_from(resources))
        return std::nullopt;

    std::vector<uint16_t> ports;
    for (const Resource& resource : parse_resources(TRY(value_from(resources)->as_bytes()))) {
        if (const auto* io = std::get_if<Io>(&resource))
            ports.push_back(io->base);
    }
    if (ports.size() >= 2)
        interpreter.platform.configure_ec(ports[0], ports[1]);
    return *controller;
}

void run_reg_methods(Interpreter& interpreter) {
    const Namespace& names = interpreter.names;
    for (const NodeIndex parent : parents_with(names, "_REG")) {
        const NodeIndex method = *names.child(parent, "_REG");
        for (const uint8_t space : region_spaces_of(names, parent)) {
            if (value::RegionSpace{space} == value::RegionSpace::EmbeddedControl && !interpreter.platform.has_ec())
                continue;
            const auto result =
                interpreter.invoke_bounded(method, {Value::integer(space), Value::integer(REGION_CONNECTED)});
            if (!result && !names[method].stalled)
                interpreter.log("aml: {}({}) failed: {}", names.path_of(method), space, result.error());
        }
    }
}

DeviceCounts initialise_devices(Interpreter& interpreter) {
    std::ignore = value_at(interpreter, "\\_SB_._INI");

    DeviceCounts counts;
    std::vector<NodeIndex> pending{ROOT};
    while (!pending.empty()) {
        const NodeIndex parent = pending.back();
        pending.pop_back();
        for (const NodeIndex child : interpreter.names.children_of(parent)) {
            if (initialise_node(interpreter, child, counts))
                pending.push_back(child);
        }
    }
    return counts;
}

ProbeCounts probe_methods(Interpreter& interpreter) {
    ProbeCounts counts;
    for (const NodeIndex device : devices(interpreter.names)) {
        if (!(status_of(interpreter, device) & STATUS_PRESENT))
            continue;
        for (const NameSeg name : PROBED_OBJECTS) {
            if (const auto succeeded = try_child(interpreter, device, name)) {
                ++counts.evaluated;
                counts.failed += !*succeeded;
            }
        }
    }
    return counts;
}

} // namespace aml
