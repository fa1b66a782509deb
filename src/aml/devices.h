// The standard questions about devices in the namespace, put to a running interpreter. aml.h offers them to the rest
// of the kernel, under the AML lock.
#pragma once

#include "aml/interp.h"

namespace aml {

// Bits of a device's _STA.
constexpr uint64_t STATUS_PRESENT = 1 << 0;
constexpr uint64_t STATUS_FUNCTIONING = 1 << 3;
constexpr uint64_t STATUS_BATTERY_PRESENT = 1 << 4;
constexpr uint64_t STATUS_DEFAULT = 0x0F;

// The outcome of evaluating an object that need not exist.
using ChildResult = std::optional<Result<Value>>;

// The value of an evaluation that found its object and succeeded; otherwise null.
inline const Value* value_from(const ChildResult& result [[clang::lifetimebound]]) {
    return result && *result ? &**result : nullptr;
}

inline std::optional<uint64_t> integer_from(const ChildResult& result) {
    return result && *result ? (*result)->as_integer() : std::nullopt;
}

inline const Elements* package_from(const ChildResult& result [[clang::lifetimebound]]) {
    return result && *result ? (*result)->if_package() : nullptr;
}

// Evaluates the node's own child of that name; enclosing scopes are not searched.
ChildResult child_value(Interpreter& interpreter, NodeIndex node, NameSeg name, std::vector<Value> arguments = {});
// Evaluates the object at a path from the root.
Result<Value> value_at(Interpreter& interpreter, std::string_view path, std::vector<Value> arguments = {});

// A _HID or _CID as text: a String as it is, an Integer as a compressed EISA id such as "PNP0C0A".
std::optional<std::string> hardware_id_text(const Value& id);
std::optional<std::string> hid_of(Interpreter& interpreter, NodeIndex node);
// A device without _STA is present; one whose _STA fails is not.
uint64_t status_of(Interpreter& interpreter, NodeIndex node);

// These list nodes in the order of `Namespace::walk`.
std::vector<NodeIndex> devices(const Namespace& names);
std::vector<NodeIndex> parents_with(const Namespace& names, NameSeg name);
// The present devices whose _HID or _CID is `id`.
std::vector<NodeIndex> devices_with_id(Interpreter& interpreter, std::string_view id);

// The body of \_OSI, with which firmware asks what the system supports.
Result<Value> osi(std::span<const Value> arguments);

} // namespace aml
