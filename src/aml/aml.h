// What the rest of the kernel may ask the firmware's AML. Each query takes the AML lock, a sleeping one, and has ten
// seconds; so a query is for threads that may sleep, and never for a frame that is being drawn. Until the tables are
// loaded, and on a machine without any, every query finds nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aml/debug_text.h"
#include "aml/devices.h"
#include "aml/resources.h"
#include "kernel/initcall.h"

namespace aml {

// A path that the kernel's own source names, such as "\\_PTS": no text from outside can become one.
class KernelPath {
public:
    consteval KernelPath(const char* text) : text_(text) {}
    std::string_view text() const { return text_; }

private:
    std::string_view text_;
};

// Firmware methods are the administrator's: what one does to the machine is the firmware's to say, a reset or a
// power-off among it. A path that a person names is evaluated only with this proof, and only the shell's rights
// (kernel/shell/rights.cpp) make one: for root, and for an administrator in his own session.
class Administrator {
public:
    // Nothing for anybody else.
    static std::optional<Administrator> of_caller();

private:
    Administrator() = default;
};

// Calls the method, or reads the Name, at a path from the root.
Result<Value> evaluate(KernelPath path, std::vector<Value> arguments = {});
Result<Value> evaluate(const Administrator&, std::string_view path, std::vector<Value> arguments = {});
// The same for a node's own child; nothing when it has none of that name.
ChildResult evaluate_child(NodeIndex node, std::string_view name, std::vector<Value> arguments = {});

std::optional<std::string> hid(NodeIndex node);
std::optional<uint64_t> device_status(NodeIndex node);

// The present devices whose _HID or _CID is `id`, such as "PNP0C0A".
std::vector<NodeIndex> find_devices(std::string_view id);
// The nodes that have a child of that name.
std::vector<NodeIndex> find_parents_with(NameSeg name);
// The child device whose _ADR is `address`.
std::optional<NodeIndex> child_with_adr(NodeIndex node, uint64_t address);

std::optional<NodeIndex> node_at(const NamePath& path);
std::optional<NodeIndex> resolve_from(NodeIndex scope, const NamePath& path);
bool exists(const NamePath& path);
std::optional<std::string> path_of(NodeIndex node);
std::optional<NodeIndex> parent_of(NodeIndex node);
std::optional<size_t> object_count();

// The entries of a PCI bridge's _PRT.
std::vector<PciRoute> pci_routes(NodeIndex bridge);
// The interrupt to which the firmware has connected an interrupt link device.
std::optional<Interrupt> link_interrupt(NodeIndex link);

// The SLP_TYP values for the PM1a and PM1b control registers.
struct SleepType {
    uint8_t a, b;
};

std::optional<SleepType> sleep_type(uint8_t state);
// Runs \_PTS, if the firmware has it.
void prepare_to_sleep(uint8_t state);

struct Notification {
    NodeIndex node;
    uint64_t value;
};

// What Notify statements have signalled since the last call, oldest first.
std::vector<Notification> take_notifications();

// Loads the DSDT and the SSDTs and initialises their devices.
kernel::initcall::Result init(kernel::initcall::Detail& detail);

} // namespace aml
