// Hardware ids, device status and searches of the namespace.
#include "aml/devices.h"

#include <algorithm>
#include <bit>

#include "base/math.h"

namespace aml {
namespace {

// Firmware hides devices and features from a system that does not answer to these.
constexpr std::string_view SUPPORTED_INTERFACES[] = {
    "Windows 2000",        "Windows 2001",
    "Windows 2001 SP1",    "Windows 2001.1",
    "Windows 2006",        "Windows 2006.1",
    "Windows 2009",        "Windows 2012",
    "Windows 2013",        "Windows 2015",
    "Windows 2016",        "Windows 2017",
    "Windows 2017.2",      "Windows 2018",
    "Windows 2018.2",      "Windows 2019",
    "Windows 2020",        "Windows 2021",
    "Windows 2022",        "Module Device",
    "Processor Device",    "Processor Aggregator Device",
    "3.0 _SCP Extensions",
};

bool is_compatible(Interpreter& interpreter, NodeIndex node, std::string_view id) {
    const auto matches = [&](const Value& candidate) { return hardware_id_text(candidate) == id; };
    const ChildResult cid = child_value(interpreter, node, "_CID");
    if (const Elements* ids = package_from(cid))
        return std::ranges::any_of(*ids, matches);
    return value_from(cid) && matches(*value_from(cid));
}

} // namespace

ChildResult child_value(Interpreter& interpreter, NodeIndex node, NameSeg name, std::vector<Value> arguments) {
    const auto child = interpreter.names.child(node, name);
    if (!child)
        return std::nullopt;
    return interpreter.invoke_bounded(*child, std::move(arguments));
}

Result<Value> value_at(Interpreter& interpreter, std::string_view path, std::vector<Value> arguments) {
    const auto parsed = NamePath::parse(path);
    if (!parsed)
        return interp::type_error("invalid path");
    const auto node = interpreter.names.resolve(ROOT, *parsed);
    if (!node)
        return interp::name_not_found(path);
    return interpreter.invoke_bounded(*node, std::move(arguments));
}

std::optional<std::string> hardware_id_text(const Value& id) {
    if (const auto* text = id.if_string())
        return *text;
    if (!id.if_integer())
        return std::nullopt;

    const uint32_t packed = std::byteswap(static_cast<uint32_t>(*id.if_integer()));
    const auto letter = [&](unsigned first_bit) { return static_cast<char>('@' | base::bits(packed, first_bit, 5)); };
    return base::format("{}{}{}{:04X}", letter(26), letter(21), letter(16), base::bits(packed, 0, 16));
}

std::optional<std::string> hid_of(Interpreter& interpreter, NodeIndex node) {
    const ChildResult hid = child_value(interpreter, node, "_HID");
    return value_from(hid) ? hardware_id_text(*value_from(hid)) : std::nullopt;
}

uint64_t status_of(Interpreter& interpreter, NodeIndex node) {
    const ChildResult status = child_value(interpreter, node, "_STA");
    return status ? integer_from(status).value_or(0) : STATUS_DEFAULT;
}

std::vector<NodeIndex> devices(const Namespace& names) {
    std::vector<NodeIndex> found;
    names.walk([&](NodeIndex index, const namespace_::Node& node) {
        if (node.object.is<value::Device>())
            found.push_back(index);
    });
    return found;
}

std::vector<NodeIndex> parents_with(const Namespace& names, NameSeg name) {
    std::vector<NodeIndex> found;
    names.walk([&](NodeIndex index, const namespace_::Node& node) {
        if (index != ROOT && node.name == name)
            found.push_back(node.parent);
    });
    return found;
}

std::vector<NodeIndex> devices_with_id(Interpreter& interpreter, std::string_view id) {
    std::vector<NodeIndex> found;
    for (const NodeIndex device : devices(interpreter.names)) {
        const bool matches = hid_of(interpreter, device) == id || is_compatible(interpreter, device, id);
        if (matches && (status_of(interpreter, device) & STATUS_PRESENT))
            found.push_back(device);
    }
    return found;
}

Result<Value> osi(std::span<const Value> arguments) {
    const std::string* asked = arguments.empty() ? nullptr : arguments.front().if_string();
    const bool supported = asked && std::ranges::contains(SUPPORTED_INTERFACES, *asked);
    return Value::integer(supported ? UINT64_MAX : 0);
}

} // namespace aml
