// The AML interpreter. It runs byte code in place, by recursive descent, and is split by subject: interp.cpp (calls and
// limits), statements.cpp, declarations.cpp, expressions.cpp and stores.cpp. One interpreter serves one query, on one
// thread, with the namespace to itself.
#pragma once

#include <array>

#include "aml/cursor.h"
#include "aml/limits.h"
#include "aml/namespace.h"
#include "aml/platform.h"
#include "log/log.h"

namespace aml::interp {

// The variables of one method call or table load.
struct Frame {
    std::array<Value, 8> locals;
    std::array<Value, 7> args;
    // A Buffer or Package handed over from a Name, local or argument of the caller is that same object: the
    // argument stands for its place until a store gives the argument a value of its own.
    std::array<std::optional<Target>, 7> arg_homes;
    std::vector<NodeIndex> created; // declared by this call, and removed when it returns
    Value returned;                 // set by Return
    NodeIndex scope = ROOT;
    uint32_t open_loops = 0;
    bool in_method = false;
    value::FrameId id = 0;
    Frame* caller = nullptr;
};

// Where execution goes after a statement.
enum class Flow : uint8_t { Return, Next, Break, Continue };

// The width of AML integers follows the revision of the DSDT.
constexpr uint64_t integer_mask_for(uint8_t revision) {
    return revision < 2 ? UINT32_MAX : UINT64_MAX;
}

class Interpreter {
public:
    // Starts the clock: the interpreter's work must end within `limits::EVALUATION_NS`.
    Interpreter(Namespace& names, uint64_t integer_mask, Platform& platform);

    // Runs the body of a DSDT or SSDT, which must outlive the namespace. An error is logged and costs its term, or the
    // rest of the scope that it occurs in when the term's length cannot be read without running it.
    void load_table(std::span<const uint8_t> body);
    // Calls a method, or copies the value of a Name. `homes`, where given, holds for each argument the place whose
    // Buffer or Package it shares.
    Result<Value> invoke(NodeIndex node, std::vector<Value> arguments = {},
                         std::vector<std::optional<Target>> homes = {});
    // The same for a call that the kernel makes: it gets `limits::METHOD_NS` of its own within the evaluation's
    // deadline, so that a method that never ends costs the calls after it nothing but that. A method that uses up
    // all of it is logged, and calls of it fail at once for a rest that doubles each time that it runs out again, so
    // that it cannot slow each query down, yet one slow call costs only itself.
    Result<Value> invoke_bounded(NodeIndex node, std::vector<Value> arguments = {});

    // Statements.
    Result<Flow> exec_term(Frame& frame, Cursor& cursor);
    // Runs the terms up to `end` with `scope` as the current scope, and leaves the cursor at `end`.
    Result<Flow> exec_body(Frame& frame, Cursor& cursor, NodeIndex scope, size_t end);
    Result<NodeIndex> create(Frame& frame, const NamePath& path, value::Object object);
    // Where the term at the cursor ends, read from the grammar of its operands (term_length.cpp).
    std::optional<size_t> measured_term_end(const Frame& frame, const Cursor& at) const;
    // While a table loads: logs the error of the term at `position`, which is passed over.
    void skip_term(const Frame& frame, size_t position, const AmlError& error);

    // Expressions.
    Result<Value> eval(Frame& frame, Cursor& cursor);
    Result<uint64_t> eval_int(Frame& frame, Cursor& cursor);
    Result<uint64_t> integer_of(const Value& value);

    // Targets.
    Result<NodeIndex> resolve(const Frame& frame, const NamePath& path) const;
    // Parses a Target or SuperName operand.
    Result<Target> target(Frame& frame, Cursor& cursor);
    // Parses the container operand of Index and of the CreateField family.
    Result<Target> source_target(Frame& frame, Cursor& cursor);
    // Evaluates the operand of DerefOf: a reference or a path gives its place; a plain value is a Type error.
    Result<Target> dereferenced(Frame& frame, Cursor& cursor);
    Result<Value> read_target(const Target& target);
    // Reads through a Reference or Node; other values pass unchanged.
    Result<Value> resolve_value(Value value);
    // Stores with AML's implicit conversion.
    Result<void> store(const Target& target, Value value);
    // Replaces a local, an argument or a Name without conversion; otherwise as `store`.
    Result<void> store_raw(const Target& target, Value value);

    // Limits.
    // Fails with TooDeep once the evaluation has used its share of the stack.
    Result<void> check_stack() const;
    Result<void> check_deadline();
    // Counts one step of something that may repeat without end, and now and then looks at the clock.
    Result<void> count_step();
    // Makes the next step look at the clock, after work that takes far longer than a step usually does.
    void note_slow_work() { steps_to_clock_read_ = 1; }
    // What is left of the time, for a sleep that must not outlast it.
    uint64_t remaining_ns() { return deadline_ns_ - std::min(deadline_ns_, platform.now_ns()); }
    // Refuses a new value that is too large or too deeply nested, or with which AML would hold too much memory.
    Result<void> admit(const Value& value);

    // Writes one line to the kernel log.
    template <class... Args>
    void log(base::FormatString<Args...> pattern, const Args&... args) {
        ::log::serial("{}\n", base::format<Args...>(pattern, args...));
        note_slow_work();
    }

    Namespace& names;
    const uint64_t integer_mask;
    Platform& platform;

private:
    class ActiveFrame;

    Result<Value> run_method(NodeIndex node, std::span<const uint8_t> body, std::vector<Value>& arguments,
                             std::vector<std::optional<Target>>& homes);
    // The place of a method's argument when it is a Name, local or argument holding a Buffer or Package, which is
    // then passed as that object; the cursor is moved past it. Nothing, and the cursor where it was, otherwise.
    std::optional<Target> shared_argument(Frame& frame, Cursor& cursor);
    Result<Flow> exec_list(Frame& frame, Cursor& cursor);
    Flow load_list(Frame& frame, Cursor& cursor);
    [[gnu::always_inline]] inline Result<Value> eval_unchecked(Frame& frame, Cursor& cursor);
    Result<Value> name_value(Frame& frame, Cursor& cursor);

    Value* variable(const Target& target);
    // As `variable`, but an argument that shares its caller's object stops sharing it first: what follows replaces
    // the argument's value, not the caller's.
    Value* own_variable(const Target& target);
    Value* find_home(const Target& target, size_t& steps);
    Value* find_container(const Target& target, size_t& steps);
    Result<std::pair<Value, Target>> read_container(const Target& target);
    Value copy_of(const Value& value);
    Result<Value> read_node(NodeIndex node);
    Result<Value> read_element(const Target::Element& element);
    Result<Value> read_buffer_field(value::BufferField field);
    Result<void> store_through(Target target, Value value);
    Result<void> write_back(const Target& origin, Value value);
    Result<void> store_node(NodeIndex node, Value value);
    Result<void> store_element(const Target::Element& element, Value value);
    Result<void> store_buffer_field(value::BufferField field, const Value& value);
    void store_debug(const Value& value);

    uint64_t deadline_ns_;
    const uintptr_t stack_floor_;
    uint32_t steps_to_clock_read_ = limits::STEPS_PER_CLOCK_READ;
    uint32_t depth_ = 0;
    Frame* innermost_frame_ = nullptr;
};

} // namespace aml::interp

namespace aml {
using interp::Interpreter;
}
