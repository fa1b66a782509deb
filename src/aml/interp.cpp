// Table loads and method calls, and the checks that keep both within the limits.
#include "aml/interp.h"

#include <algorithm>
#include <atomic>
#include <ranges>

#include "base/try.h"

namespace aml::interp {
namespace {

// A reference to a local can be stored in a Name and outlive its interpreter, so ids are never used twice.
constinit std::atomic<value::FrameId> NEXT_FRAME_ID{1};

// Values above this size take long enough to copy that each is worth a look at the clock.
constexpr size_t LARGE_VALUE_BYTES = 16 << 10;

[[gnu::always_inline]] inline uintptr_t stack_position() {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

} // namespace

// A frame for as long as its code runs: references can find it, and what it declared goes with it.
class Interpreter::ActiveFrame : public Frame {
public:
    explicit ActiveFrame(Interpreter& interpreter) : interpreter_(interpreter) {
        id = NEXT_FRAME_ID.fetch_add(1, std::memory_order_relaxed);
        caller = std::exchange(interpreter_.innermost_frame_, this);
    }

    ~ActiveFrame() {
        for (const NodeIndex node : created | std::views::reverse)
            interpreter_.names.remove(node);
        interpreter_.innermost_frame_ = caller;
    }

private:
    Interpreter& interpreter_;
};

Interpreter::Interpreter(Namespace& names, uint64_t integer_mask, Platform& platform)
    : names(names), integer_mask(integer_mask), platform(platform),
      deadline_ns_(platform.now_ns() + limits::EVALUATION_NS),
      stack_floor_(stack_position() - platform.stack_budget()) {}

void Interpreter::load_table(std::span<const uint8_t> body) {
    ActiveFrame frame{*this};
    Cursor cursor{body};
    load_list(frame, cursor);
}

Result<Value> Interpreter::invoke(NodeIndex node, std::vector<Value> arguments,
                                  std::vector<std::optional<Target>> homes) {
    if (depth_ >= limits::CALL_DEPTH)
        return too_deep();

    const value::Object& object = names[node].object;
    if (const auto* method = object.get_if<value::Method>())
        return run_method(node, method->body, arguments, homes);
    if (const auto* name = object.get_if<value::Name>())
        return name->value;
    if (const auto* method = object.get_if<value::NativeMethod>())
        return method->function(arguments);
    return type_error("not a method");
}

Result<Value> Interpreter::invoke_bounded(NodeIndex node, std::vector<Value> arguments) {
    const uint64_t now = platform.now_ns();
    if (names[node].stalled && now < names[node].rested_ns)
        return timeout();

    const uint64_t outer = std::exchange(deadline_ns_, std::min(deadline_ns_, now + limits::METHOD_NS));
    steps_to_clock_read_ = limits::STEPS_PER_CLOCK_READ;
    Result<Value> result = invoke(node, std::move(arguments));
    const bool ran_out = !result && result.error().kind == AmlError::Kind::Timeout && deadline_ns_ < outer;
    deadline_ns_ = outer;

    namespace_::Node& called = names[node];
    if (!ran_out) {
        called.stalled = false;
        called.rest_ns = 0;
        return result;
    }
    called.stalled = true;
    called.rest_ns = std::clamp(called.rest_ns * 2, limits::FIRST_REST_NS, limits::LONGEST_REST_NS);
    called.rested_ns = platform.now_ns() + called.rest_ns;
    log("aml: {} ran out of its {} ms and rests for {} s", names.path_of(node), limits::METHOD_NS / 1'000'000,
        called.rest_ns / 1'000'000'000);
    return result;
}

Result<Value> Interpreter::run_method(NodeIndex node, std::span<const uint8_t> body, std::vector<Value>& arguments,
                                      std::vector<std::optional<Target>>& homes) {
    TRY(check_deadline());

    // On the heap, so that the deepest chain of calls fits on a kernel stack.
    const auto storage = std::make_unique<ActiveFrame>(*this);
    Frame& frame = *storage;
    frame.scope = node;
    frame.in_method = true;
    std::ranges::move(arguments | std::views::take(frame.args.size()), frame.args.begin());
    std::ranges::move(homes | std::views::take(frame.arg_homes.size()), frame.arg_homes.begin());

    Cursor cursor{body};
    ++depth_;
    Result<Flow> flow = exec_list(frame, cursor);
    --depth_;

    if (TRY(std::move(flow)) == Flow::Return)
        return std::move(frame.returned);
    return Value::integer(0);
}

Result<Value> Interpreter::name_value(Frame& frame, Cursor& cursor) {
    const NamePath path = TRY(cursor.name_string());
    const auto node = names.resolve(frame.scope, path);
    if (!node) {
        if (frame.in_method)
            return name_not_found(path_text(path));
        // A later table may define it; that is no reason to give up on this one.
        log("aml: unresolved name {} during load", path_text(path));
        return Value::integer(0);
    }

    const auto arg_count = names[*node].object.method_args();
    if (!arg_count)
        return read_node(*node);

    // Only byte code shares its caller's objects; the kernel's own methods are handed copies.
    const bool shares = names[*node].object.is<value::Method>();
    std::vector<Value> arguments;
    std::vector<std::optional<Target>> homes;
    arguments.reserve(*arg_count);
    homes.reserve(*arg_count);
    while (arguments.size() < *arg_count) {
        std::optional<Target> home = shares ? shared_argument(frame, cursor) : std::nullopt;
        arguments.push_back(home ? Value{} : TRY(eval(frame, cursor)));
        homes.push_back(std::move(home));
    }

    if (names[*node].object.is<value::External>())
        return name_not_found(path_text(path));
    return invoke(*node, std::move(arguments), std::move(homes));
}

std::optional<Target> Interpreter::shared_argument(Frame& frame, Cursor& cursor) {
    const auto op = cursor.peek_opcode();
    if (!op)
        return std::nullopt;

    std::optional<Target> place;
    const size_t start = cursor.pos;
    if (is_local(*op) || is_arg(*op)) {
        cursor.skip(*op);
        place = is_local(*op) ? Target{Target::Local{slot_number(*op), frame.id}}
                              : Target{Target::Arg{slot_number(*op), frame.id}};
    } else if (starts_name(*op)) {
        const auto path = cursor.name_string();
        const auto node = path ? names.resolve(frame.scope, *path) : std::nullopt;
        if (node && names[*node].object.is<value::Name>())
            place = Target{Target::Node{*node}};
    }

    const Value* held = place ? variable(*place) : nullptr;
    if (held && (held->if_buffer() || held->if_package()))
        return place;
    cursor.pos = start;
    return std::nullopt;
}

Result<NodeIndex> Interpreter::resolve(const Frame& frame, const NamePath& path) const {
    if (const auto node = names.resolve(frame.scope, path))
        return *node;
    return name_not_found(path_text(path));
}

Result<void> Interpreter::check_stack() const {
    if (stack_position() < stack_floor_)
        return too_deep();
    return {};
}

Result<void> Interpreter::check_deadline() {
    if (platform.now_ns() > deadline_ns_) {
        // A table load carries on after errors; every loop still open must fail at its next turn.
        note_slow_work();
        return timeout();
    }
    steps_to_clock_read_ = limits::STEPS_PER_CLOCK_READ;
    return {};
}

Result<void> Interpreter::count_step() {
    if (--steps_to_clock_read_ == 0)
        return check_deadline();
    return {};
}

Result<void> Interpreter::admit(const Value& value) {
    size_t size = 0;
    if (const auto* text = value.if_string())
        size = text->size();
    else if (const auto* bytes = value.if_buffer())
        size = bytes->size();

    if (size > limits::VALUE_BYTES)
        return type_error("value too large");
    if (value.nesting() > limits::VALUE_NESTING)
        return too_deep();
    if (value::MemoryCharge::total() > limits::MEMORY_BYTES)
        return type_error("out of AML memory");

    if (value.heap_bytes() > LARGE_VALUE_BYTES)
        return check_deadline();
    return {};
}

} // namespace aml::interp
