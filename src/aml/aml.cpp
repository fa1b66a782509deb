// The one namespace of the running system, its start-up and its queries. `STATE` guards the namespace and is held for a
// whole evaluation. It is not recursive, and comes before the embedded controller's lock and `NOTIFICATIONS`.
#include "aml/aml.h"

#include "aml/machine.h"
#include "aml/startup.h"
#include "arch/x86_64/apic.h"
#include "base/try.h"
#include "drivers/acpi.h"
#include "sched/mutex.h"

namespace aml {
namespace {

struct State {
    Namespace names;
    uint64_t integer_mask;
};

constinit sched::mutex::Mutex<std::optional<State>> STATE;

// Runs `work` on a fresh interpreter under the lock. Gives an empty result while AML is not loaded.
template <class Work, class Answer = std::invoke_result_t<Work, Interpreter&>>
Answer run(Work work) {
    const auto state = STATE.lock();
    if (!*state)
        return Answer();
    Interpreter interpreter{(*state)->names, (*state)->integer_mask, machine()};
    return work(interpreter);
}

// Tells the firmware which interrupt controller its routing tables are to describe.
void announce_interrupt_model() {
    std::ignore = evaluate("\\_PIC", {Value::integer(arch::x86_64::apic::ACTIVE ? 1 : 0)});
}

Result<Value> evaluate_path(std::string_view path, std::vector<Value> arguments) {
    if (!NamePath::parse(path))
        return interp::type_error("invalid path");

    ChildResult result =
        run([&](Interpreter& interpreter) -> ChildResult { return value_at(interpreter, path, std::move(arguments)); });
    if (!result)
        return interp::type_error("AML not initialised");
    return std::move(*result);
}

// The objects that describe the sleep states, by state.
constexpr KernelPath SLEEP_STATES[]{"\\_S0_", "\\_S1_", "\\_S2_", "\\_S3_", "\\_S4_", "\\_S5_"};

} // namespace

Result<Value> evaluate(KernelPath path, std::vector<Value> arguments) {
    return evaluate_path(path.text(), std::move(arguments));
}

Result<Value> evaluate(const Administrator&, std::string_view path, std::vector<Value> arguments) {
    return evaluate_path(path, std::move(arguments));
}

ChildResult evaluate_child(NodeIndex node, std::string_view name, std::vector<Value> arguments) {
    const auto path = NamePath::parse(name);
    if (!path || path->segments.empty())
        return std::nullopt;
    return run([&](Interpreter& interpreter) {
        return child_value(interpreter, node, path->segments.front(), std::move(arguments));
    });
}

std::optional<std::string> hid(NodeIndex node) {
    return run([&](Interpreter& interpreter) { return hid_of(interpreter, node); });
}

std::optional<uint64_t> device_status(NodeIndex node) {
    return run([&](Interpreter& interpreter) { return std::optional{status_of(interpreter, node)}; });
}

std::vector<NodeIndex> find_devices(std::string_view id) {
    return run([&](Interpreter& interpreter) { return devices_with_id(interpreter, id); });
}

std::vector<NodeIndex> find_parents_with(NameSeg name) {
    return run([&](Interpreter& interpreter) { return parents_with(interpreter.names, name); });
}

std::optional<NodeIndex> child_with_adr(NodeIndex node, uint64_t address) {
    const auto children = run([&](Interpreter& interpreter) {
        const Namespace& names = interpreter.names;
        auto found = node < names.size() ? names.children_of(node) : std::vector<NodeIndex>{};
        std::erase_if(found, [&](NodeIndex child) { return !names[child].object.is<value::Device>(); });
        return found;
    });

    for (const NodeIndex child : children) {
        if (integer_from(evaluate_child(child, "_ADR")) == address)
            return child;
    }
    return std::nullopt;
}

std::optional<NodeIndex> node_at(const NamePath& path) {
    return resolve_from(ROOT, path);
}

std::optional<NodeIndex> resolve_from(NodeIndex scope, const NamePath& path) {
    return run([&](Interpreter& interpreter) { return interpreter.names.resolve(scope, path); });
}

bool exists(const NamePath& path) {
    return node_at(path).has_value();
}

std::optional<std::string> path_of(NodeIndex node) {
    return run([&](Interpreter& interpreter) { return std::optional{interpreter.names.path_of(node)}; });
}

std::optional<NodeIndex> parent_of(NodeIndex node) {
    return run([&](Interpreter& interpreter) {
        return node < interpreter.names.size() ? std::optional{interpreter.names[node].parent} : std::nullopt;
    });
}

std::optional<size_t> object_count() {
    return run([](Interpreter& interpreter) { return std::optional{interpreter.names.attached_count()}; });
}

std::vector<PciRoute> pci_routes(NodeIndex bridge) {
    return run([&](Interpreter& interpreter) {
        const ChildResult table = child_value(interpreter, bridge, "_PRT");
        return value_from(table) ? parse_routes(interpreter.names, bridge, *value_from(table))
                                 : std::vector<PciRoute>{};
    });
}

std::optional<Interrupt> link_interrupt(NodeIndex link) {
    const ChildResult resources = evaluate_child(link, "_CRS");
    const Bytes* resource_template = value_from(resources) ? value_from(resources)->if_buffer() : nullptr;
    return resource_template ? first_interrupt(*resource_template) : std::nullopt;
}

std::optional<SleepType> sleep_type(uint8_t state) {
    if (state >= std::size(SLEEP_STATES))
        return std::nullopt;
    const ChildResult result = evaluate(SLEEP_STATES[state]);
    const Elements* types = package_from(result);
    if (!types || types->empty())
        return std::nullopt;

    const uint64_t type_a = TRY(types->front().as_integer());
    const uint64_t type_b = types->size() > 1 ? (*types)[1].as_integer().value_or(type_a) : type_a;
    return SleepType{static_cast<uint8_t>(type_a), static_cast<uint8_t>(type_b)};
}

void prepare_to_sleep(uint8_t state) {
    std::ignore = evaluate("\\_PTS", {Value::integer(state)});
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    const auto tables = drivers::acpi::with(drivers::acpi::aml_tables);
    if (!tables || tables->empty())
        return std::unexpected("no DSDT/SSDT");

    State state{initial_namespace(), interp::integer_mask_for(tables->front().revision)};
    Interpreter loader{state.names, state.integer_mask, machine()};
    for (const auto& table : *tables)
        loader.load_table(table.body);
    TRY(kernel::initcall::self_test("aml", self_test(loader)));

    const size_t objects = state.names.attached_count();
    *STATE.lock() = std::move(state);

    const bool has_ec = run(setup_embedded_controller).has_value();
    run(run_reg_methods);
    announce_interrupt_model();
    const auto [present, initialised] = run(initialise_devices);
    const auto [evaluated, failed] = run(probe_methods);

    log::serial("aml: probe evaluated {} methods, {} failed\n", evaluated, failed);
    log::serial("aml: {} tables, {} objects, {} present devices, {} _INI ran, EC {}\n", tables->size(), objects,
                present, initialised, has_ec ? "found" : "none");
    detail.write("{} objects, {} devices", objects, present);
    return {};
}

} // namespace aml
