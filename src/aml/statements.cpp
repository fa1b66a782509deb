// Term lists, control flow and the statements that act on the machine.
#include <algorithm>

#include "aml/debug_text.h"
#include "aml/operands.h"
#include "base/try.h"

namespace aml::interp {
namespace {

template <Flow FLOW>
Result<Flow> go_to(Operands&) {
    return FLOW;
}

// Runs a branch of an If up to `end`, or steps over it.
[[gnu::always_inline]] inline Result<Flow> exec_scoped(Operands& in, size_t end, bool taken) {
    if (in.cursor.pos > end)
        return unexpected_end();
    if (taken)
        return in.interpreter.exec_body(in.frame, in.cursor, in.frame.scope, end);
    in.cursor.pos = end;
    return Flow::Next;
}

Result<Flow> exec_if(Operands& in) {
    const size_t end = TRY(in.cursor.pkg_end());
    const bool holds = TRY(in.integer()) != 0;
    const Flow flow = TRY(exec_scoped(in, end, holds));
    if (!in.cursor.accept(Op::Else))
        return flow;

    const size_t else_end = TRY(in.cursor.pkg_end());
    const Flow else_flow = TRY(exec_scoped(in, else_end, !holds));
    return holds ? flow : else_flow;
}

Result<Flow> skip_stray_else(Operands& in) {
    in.cursor.pos = TRY(in.cursor.pkg_end());
    return Flow::Next;
}

Result<Flow> exec_while(Operands& in) {
    const size_t end = TRY(in.cursor.pkg_end());
    const size_t predicate = in.cursor.pos;

    for (uint32_t turn = 0; turn < limits::LOOP_TURNS; ++turn) {
        in.cursor.pos = predicate;
        const bool holds = TRY(in.integer()) != 0;

        ++in.frame.open_loops;
        Result<Flow> outcome = exec_scoped(in, end, holds);
        --in.frame.open_loops;

        const Flow flow = TRY(std::move(outcome));
        if (!holds || flow == Flow::Break)
            return Flow::Next;
        if (flow == Flow::Return)
            return flow;
        TRY(in.interpreter.count_step());
    }
    return timeout();
}

Result<Flow> exec_return(Operands& in) {
    Result<Value> result = in.cursor.at_end() ? Value::integer(0) : in.any();
    if (result && result->if_reference())
        result = in.interpreter.resolve_value(*std::move(result));
    if (!result)
        return std::unexpected(std::move(result.error()));

    in.frame.returned = *std::move(result);
    return Flow::Return;
}

Result<Flow> exec_notify(Operands& in) {
    const Target object = TRY(in.target());
    const uint64_t value = TRY(in.integer());
    if (const auto* node = object.get_if<Target::Node>()) {
        in.interpreter.log("aml: Notify({}, {:#x})", in.interpreter.names.path_of(node->index), value);
        in.interpreter.platform.notify(node->index, value);
    }
    return Flow::Next;
}

Result<Flow> exec_stall(Operands& in) {
    const uint64_t microseconds = TRY(in.integer());
    in.interpreter.platform.stall_us(std::min(microseconds, limits::STALL_US));
    TRY(in.interpreter.check_deadline());
    return Flow::Next;
}

Result<Flow> exec_sleep(Operands& in) {
    const uint64_t milliseconds = TRY(in.integer());
    TRY(in.interpreter.check_deadline()); // a table load goes on after a time-out, but must not sleep again
    const uint64_t left_ms = in.interpreter.remaining_ns() / 1'000'000 + 1;
    in.interpreter.platform.sleep_ms(std::min({milliseconds, limits::SLEEP_MS, left_ms}));
    TRY(in.interpreter.check_deadline());
    return Flow::Next;
}

// Signal, Reset and Release: events and mutexes have no state to change.
Result<Flow> skip_sync_object(Operands& in) {
    TRY(in.target());
    return Flow::Next;
}

Result<Flow> exec_fatal(Operands& in) {
    const uint8_t type = TRY(in.cursor.byte());
    const uint64_t code = TRY(in.cursor.uint(4));
    const uint64_t argument = TRY(in.integer());
    in.interpreter.log("aml: Fatal(type {:#x}, code {:#x}, arg {:#x})", type, code, argument);
    return fatal();
}

constexpr OpcodeTable<Flow> STATEMENTS{
    {Op::If, exec_if},
    {Op::Else, skip_stray_else},
    {Op::While, exec_while},
    {Op::Break, go_to<Flow::Break>},
    {Op::Continue, go_to<Flow::Continue>},
    {Op::Return, exec_return},
    {Op::Noop, go_to<Flow::Next>},
    {Op::BreakPoint, go_to<Flow::Next>},
    {Op::Notify, exec_notify},
    {Op::Stall, exec_stall},
    {Op::Sleep, exec_sleep},
    {Op::Signal, skip_sync_object},
    {Op::Reset, skip_sync_object},
    {Op::Release, skip_sync_object},
    {Op::Fatal, exec_fatal},
};

} // namespace

bool is_statement(Op op) {
    return STATEMENTS[op] || DECLARATIONS[op];
}

Result<Flow> Interpreter::exec_term(Frame& frame, Cursor& cursor) {
    TRY(check_stack());
    const Op op = TRY(cursor.peek_opcode());
    const auto handler = STATEMENTS[op] ? STATEMENTS[op] : DECLARATIONS[op];
    if (!handler)
        return eval(frame, cursor).transform([](Value&&) { return Flow::Next; });

    const size_t start = cursor.pos;
    cursor.skip(op);
    Operands operands{*this, frame, cursor, start};
    return handler(operands);
}

Result<Flow> Interpreter::exec_body(Frame& frame, Cursor& cursor, NodeIndex scope, size_t end) {
    const NodeIndex outer_scope = std::exchange(frame.scope, scope);
    const size_t outer_end = std::exchange(cursor.end, end);

    Result<Flow> flow = frame.in_method ? exec_list(frame, cursor) : load_list(frame, cursor);

    cursor.pos = end;
    cursor.end = outer_end;
    frame.scope = outer_scope;
    return flow;
}

// In a method, any error ends the call.
Result<Flow> Interpreter::exec_list(Frame& frame, Cursor& cursor) {
    while (!cursor.at_end()) {
        Result<Flow> flow = exec_term(frame, cursor);
        if (!flow || *flow != Flow::Next)
            return flow;
    }
    return Flow::Next;
}

// While a table loads, an error costs only the term where its length, or its grammar, says where the next one starts
// (a name that no table defines, a value over a limit, an opcode unknown inside a package), and otherwise the rest of
// this list. Running out of time or a Fatal ends the list all the same.
Flow Interpreter::load_list(Frame& frame, Cursor& cursor) {
    while (!cursor.at_end()) {
        const size_t position = cursor.pos;
        const Cursor start = cursor;
        auto term_end = cursor.term_end();
        const Result<Flow> flow = exec_term(frame, cursor);
        if (!flow && !term_end)
            term_end = measured_term_end(frame, start);
        if (!flow && term_end && flow.error().kind != AmlError::Kind::Timeout &&
            flow.error().kind != AmlError::Kind::Fatal) {
            skip_term(frame, position, flow.error());
            cursor.pos = *term_end;
            continue;
        }
        if (!flow) {
            log("aml: load error in {} at +{:#x}: {}; skipping rest of scope", names.path_of(frame.scope), position,
                flow.error());
            break;
        }
        if (frame.open_loops > 0 && (*flow == Flow::Break || *flow == Flow::Continue))
            return *flow;
    }
    return Flow::Next;
}

void Interpreter::skip_term(const Frame& frame, size_t position, const AmlError& error) {
    log("aml: load error in {} at +{:#x}: {}; skipping the term", names.path_of(frame.scope), position, error);
}

} // namespace aml::interp
