// Where values live and how they get there: parsing targets, reading them and storing into them.
//
// An element or buffer field is changed in place when its container has a home (a local, an argument, a Name, or a
// package in one). Otherwise, as with a field unit, the container is read, changed and written back whole.
#include "aml/bits.h"
#include "aml/debug_text.h"
#include "aml/interp.h"
#include "aml/operators.h"
#include "aml/region.h"
#include "base/bounded.h"
#include "base/try.h"
#include "base/utf8.h"

namespace aml::interp {
namespace {

Failure frame_has_ended() {
    return type_error("reference to a finished method's variable");
}

bool is_variable(const Target& target) {
    return target.get_if<Target::Local>() || target.get_if<Target::Arg>();
}

Result<void> set_element(Value& container, uint64_t index, Value value) {
    if (const auto* bytes = container.if_buffer()) {
        if (index >= bytes->size())
            return type_error("buffer index out of range");
        container.mutable_bytes()[index] = static_cast<uint8_t>(value.as_integer().value_or(0));
        return {};
    }
    if (const auto* elements = container.if_package()) {
        if (index >= elements->size())
            return type_error("package index out of range");
        container.mutable_elements()[index] = std::move(value);
        return {};
    }
    return type_error("Index store on a non-indexable object");
}

} // namespace

Result<Target> Interpreter::target(Frame& frame, Cursor& cursor) {
    const Op op = TRY(cursor.peek_opcode());
    if (op == Op{NULL_NAME} || op == Op::Debug) {
        cursor.skip(op);
        return op == Op::Debug ? Target{Target::Debug{}} : Target{Target::None{}};
    }

    return source_target(frame, cursor);
}

Result<Target> Interpreter::source_target(Frame& frame, Cursor& cursor) {
    const Op op = TRY(cursor.peek_opcode());
    if (is_local(op) || is_arg(op)) {
        cursor.skip(op);
        if (is_local(op))
            return Target{Target::Local{slot_number(op), frame.id}};
        return Target{Target::Arg{slot_number(op), frame.id}};
    }
    if (cursor.accept(Op::DerefOf))
        return dereferenced(frame, cursor);

    if (starts_name(op)) {
        const size_t start = cursor.pos;
        const NodeIndex node = TRY(resolve(frame, TRY(cursor.name_string())));
        if (!names[node].object.method_args())
            return Target{Target::Node{node}};
        cursor.pos = start; // a call, to be evaluated with its arguments
    }

    Value value = TRY(eval(frame, cursor));
    if (const Target* referent = value.if_reference())
        return *referent;
    return Target{Target::Temporary{std::move(value)}};
}

Result<Target> Interpreter::dereferenced(Frame& frame, Cursor& cursor) {
    Value operand = TRY(eval(frame, cursor));
    if (auto referent = operand.as_target())
        return std::move(*referent);

    if (const auto* text = operand.if_string()) {
        const auto path = NamePath::parse(*text);
        if (!path)
            return type_error("bad path");
        return Target{Target::Node{TRY(resolve(frame, *path))}};
    }
    // An integer, a buffer or a package is no reference: there is nothing to look through.
    return type_error("DerefOf target is not a reference");
}

// The local, argument or Name that the target is. Null for other targets, and once the variable's method has returned.
// Like every pointer to a value, it is good only until more AML runs.
Value* Interpreter::variable(const Target& target) {
    if (const auto* node = target.get_if<Target::Node>()) {
        auto* name = names[node->index].object.get_if<value::Name>();
        return name ? &name->value : nullptr;
    }

    const auto* local = target.get_if<Target::Local>();
    const auto* arg = target.get_if<Target::Arg>();
    for (Frame* frame = innermost_frame_; frame; frame = frame->caller) {
        if (local && local->frame == frame->id)
            return &frame->locals[local->slot];
        if (arg && arg->frame == frame->id) {
            // A home lies in an outer frame or the namespace, so this ends.
            if (const auto& home = frame->arg_homes[arg->slot])
                return variable(*home);
            return &frame->args[arg->slot];
        }
    }
    return nullptr;
}

Value* Interpreter::own_variable(const Target& target) {
    const auto* arg = target.get_if<Target::Arg>();
    for (Frame* frame = innermost_frame_; arg && frame; frame = frame->caller) {
        if (arg->frame == frame->id) {
            frame->arg_homes[arg->slot].reset();
            return &frame->args[arg->slot];
        }
    }
    return variable(target);
}

// The stored value behind a target, if it can be reached without running AML or touching hardware. `steps` counts the
// packages entered, which ends cycles of references and tells how deep the value lies.
Value* Interpreter::find_home(const Target& target, size_t& steps) {
    const auto* element = target.get_if<Target::Element>();
    if (!element)
        return variable(target);
    if (++steps > limits::VALUE_NESTING)
        return nullptr;

    Value* container = find_container(*element->container, steps);
    if (!container || element->index >= container->mutable_elements().size())
        return nullptr;
    return &container->mutable_elements()[element->index];
}

// As `find_home`, looking through one reference.
Value* Interpreter::find_container(const Target& target, size_t& steps) {
    Value* home = find_home(target, steps);
    if (home && home->if_reference())
        return find_home(*home->if_reference(), steps);
    return home;
}

// A copy of the container behind a target, looking through one reference, and where to write it back.
Result<std::pair<Value, Target>> Interpreter::read_container(const Target& target) {
    TRY(check_stack());
    TRY(count_step());

    Value container = TRY(read_target(target));
    const auto referent = container.as_target();
    if (referent)
        container = TRY(read_target(*referent));
    TRY(admit(container));
    return std::pair{std::move(container), referent.value_or(target)};
}

Value Interpreter::copy_of(const Value& value) {
    if (!value.if_integer())
        note_slow_work();
    return value;
}

Result<Value> Interpreter::read_target(const Target& target) {
    if (const auto* node = target.get_if<Target::Node>())
        return read_node(node->index);
    if (const auto* element = target.get_if<Target::Element>())
        return read_element(*element);
    if (const auto* temporary = target.get_if<Target::Temporary>())
        return temporary->value;
    if (!is_variable(target))
        return Value{};

    if (const Value* value = variable(target))
        return copy_of(*value);
    return frame_has_ended();
}

Result<Value> Interpreter::read_node(NodeIndex node) {
    // Fields are copied, since reading one may run AML and move the arena.
    const value::Object& object = names[node].object;
    if (const auto* name = object.get_if<value::Name>())
        return copy_of(name->value);
    if (const auto* field = object.get_if<value::FieldUnit>())
        return region::read_field(*this, *field);
    if (const auto* field = object.get_if<value::BufferField>())
        return read_buffer_field(*field);
    if (object.is<value::Method>())
        return invoke(node);
    return Value::node(node);
}

Result<Value> Interpreter::read_element(const Target::Element& element) {
    size_t steps = 0;
    if (const Value* container = find_container(*element.container, steps); container && !container->if_node())
        return element_at(*container, element.index);
    return element_at(TRY(read_container(*element.container)).first, element.index);
}

Result<Value> Interpreter::read_buffer_field(value::BufferField field) {
    size_t steps = 0;
    if (const Value* home = find_container(field.target, steps); home && home->if_buffer())
        return region::extract_bits(*home->if_buffer(), field.bit_offset, field.bit_length);

    const Bytes bytes = TRY(read_container(field.target)).first.bytes_or_empty();
    return region::extract_bits(bytes, field.bit_offset, field.bit_length);
}

Result<Value> Interpreter::resolve_value(Value value) {
    if (const auto* node = value.if_node())
        return read_node(*node);
    if (const Target* referent = value.if_reference()) {
        note_slow_work(); // it may lead to a large element
        return read_target(*referent);
    }
    return value;
}

Result<void> Interpreter::store(const Target& target, Value value) {
    if (is_variable(target)) {
        Value* slot = variable(target);
        if (!slot)
            return frame_has_ended();
        if (target.get_if<Target::Arg>() && slot->if_reference())
            return store_through(*slot->if_reference(), std::move(value));
        *own_variable(target) = std::move(value);
        return {};
    }

    if (const auto* node = target.get_if<Target::Node>())
        return store_node(node->index, std::move(value));
    if (const auto* element = target.get_if<Target::Element>())
        return store_element(*element, std::move(value));
    if (target.get_if<Target::Debug>())
        store_debug(value);
    return {};
}

// Stores through a reference held by an argument. It may lead to another such argument, or back to the same one.
Result<void> Interpreter::store_through(Target target, Value value) {
    for (size_t link = 0; link < limits::REFERENCE_LINKS; ++link) {
        const Value* argument = target.get_if<Target::Arg>() ? variable(target) : nullptr;
        if (!argument || !argument->if_reference())
            return store(target, std::move(value));
        target = *argument->if_reference();
    }
    return too_deep();
}

Result<void> Interpreter::store_raw(const Target& target, Value value) {
    if (!variable(target))
        return store(target, std::move(value));
    *own_variable(target) = std::move(value);
    return {};
}

// Puts a container changed in a copy back where it was read, through an argument's home: it is still the same object.
Result<void> Interpreter::write_back(const Target& origin, Value value) {
    Value* slot = variable(origin);
    if (!slot)
        return store(origin, std::move(value));
    *slot = std::move(value);
    return {};
}

Result<void> Interpreter::store_node(NodeIndex node, Value value) {
    value::Object& object = names[node].object;
    if (auto* name = object.get_if<value::Name>()) {
        name->value = convert_for_store(std::move(value), name->value, integer_mask);
        if (name->value.if_buffer())
            note_slow_work(); // a small value may just have been padded to a large buffer
        return {};
    }
    if (const auto* field = object.get_if<value::FieldUnit>())
        return region::write_field(*this, *field, value);
    if (const auto* field = object.get_if<value::BufferField>())
        return store_buffer_field(*field, value);
    return type_error("store to a non-data object");
}

Result<void> Interpreter::store_element(const Target::Element& element, Value value) {
    size_t steps = 0;
    Value* home = find_container(*element.container, steps);
    if (home && !home->if_node() && steps + value.nesting() < limits::VALUE_NESTING)
        return set_element(*home, element.index, std::move(value));

    auto [container, origin] = TRY(read_container(*element.container));
    TRY(set_element(container, element.index, std::move(value)));
    TRY(admit(container));
    return write_back(origin, std::move(container));
}

Result<void> Interpreter::store_buffer_field(value::BufferField field, const Value& value) {
    const Bytes source = value.bytes_or_empty();
    if (field.bit_length > 64)
        TRY(check_deadline());
    const size_t size_needed = region::bytes_for_bits(field.bit_offset + field.bit_length);

    size_t steps = 0;
    Value* home = find_container(field.target, steps);
    if (home && home->if_buffer() && home->if_buffer()->size() >= size_needed) {
        region::insert_bits(home->mutable_bytes(), field.bit_offset, field.bit_length, source);
        return {};
    }

    const auto [container, origin] = TRY(read_container(field.target));
    Bytes bytes = container.bytes_or_empty();
    bytes.resize(std::max(bytes.size(), size_needed));
    region::insert_bits(bytes, field.bit_offset, field.bit_length, source);

    Value buffer = Value::buffer(std::move(bytes));
    TRY(admit(buffer));
    return write_back(origin, std::move(buffer));
}

void Interpreter::store_debug(const Value& value) {
    const std::string text = debug_text(value);
    log("aml: Debug = {}", base::cut_visibly(text, limits::LOGGED_VALUE_BYTES));
}

} // namespace aml::interp
