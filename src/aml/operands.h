// What the handler of one opcode works with, and the tables that lead from an opcode to its handler.
#pragma once

#include <array>
#include <initializer_list>

#include "aml/interp.h"

namespace aml::interp {

// Reads the operands that follow an opcode. Each call moves the cursor, so calls stand in separate statements, in the
// order of the byte code.
struct Operands {
    Result<Value> any() { return interpreter.eval(frame, cursor); }
    Result<uint64_t> integer() { return interpreter.eval_int(frame, cursor); }
    // As `any`, with a Reference or Node replaced by the value it stands for.
    Result<Value> data();
    Result<Target> target() { return interpreter.target(frame, cursor); }
    Result<Target> container() { return interpreter.source_target(frame, cursor); }
    Result<NamePath> name() { return cursor.name_string(); }

    // Reads the operator's final Target operand, stores the result there and hands it back.
    Result<Value> deliver(Value result);

    Interpreter& interpreter;
    Frame& frame;
    Cursor& cursor;
    size_t start; // of the term, at its opcode
};

// Whether the opcode starts a statement or a declaration, which only a term list holds.
bool is_statement(Op op);

template <class Outcome>
class OpcodeTable {
public:
    using Handler = Result<Outcome> (*)(Operands&);

    struct Row {
        Op op;
        Handler handler;
    };

    consteval OpcodeTable(std::initializer_list<Row> rows) {
        for (const Row& row : rows)
            handlers_[slot(row.op)] = row.handler;
    }

    // Null for an opcode without a row.
    Handler operator[](Op op) const { return handlers_[slot(op)]; }

private:
    static constexpr size_t PAGE = 256;

    static constexpr size_t slot(Op op) { return static_cast<uint8_t>(op) + (is_extended(op) ? PAGE : 0); }

    std::array<Handler, 2 * PAGE> handlers_{};
};

extern const OpcodeTable<Flow> DECLARATIONS;

} // namespace aml::interp
