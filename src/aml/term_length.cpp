// Where a term ends, found from its grammar without running it. A table load that meets an error in a term whose
// opcode carries no package length (a Store or an Add at the top of a scope) steps over that term alone and goes on
// with the next, as an interpreter that parses a table before it runs it would.
#include <optional>

#include "aml/interp.h"
#include "base/try.h"

namespace aml::interp {
namespace {

// The shapes of operands that follow an opcode.
enum class Shape : uint8_t {
    TermArg,    // any expression
    SuperName,  // a place: a name, a local, an argument, Debug, or an expression giving a reference
    Target,     // as SuperName, or the null name
    NameString, // a name that is declared or referred to, never called
    Byte,
    Word,
    DWord,
};

struct Grammar {
    Op op;
    std::initializer_list<Shape> operands;
};

using enum Shape;

// Opcodes followed by a package length are measured by it and need no row here.
const Grammar GRAMMAR[] = {
    {Op::Zero, {}}, {Op::One, {}}, {Op::Ones, {}}, {Op::Revision, {}}, {Op::Debug, {}}, {Op::Timer, {}},
    {Op::Noop, {}}, {Op::Break, {}}, {Op::Continue, {}}, {Op::BreakPoint, {}},
    {Op::BytePrefix, {Byte}}, {Op::WordPrefix, {Word}}, {Op::DWordPrefix, {DWord}},
    {Op::QWordPrefix, {DWord, DWord}},
    {Op::Alias, {NameString, NameString}}, {Op::Name, {NameString, TermArg}},
    {Op::External, {NameString, Byte, Byte}}, {Op::Mutex, {NameString, Byte}}, {Op::Event, {NameString}},
    {Op::OperationRegion, {NameString, Byte, TermArg, TermArg}},
    {Op::DataTableRegion, {NameString, TermArg, TermArg, TermArg}},
    {Op::Store, {TermArg, SuperName}}, {Op::CopyObject, {TermArg, SuperName}},
    {Op::RefOf, {SuperName}}, {Op::CondRefOf, {SuperName, Target}},
    {Op::Increment, {SuperName}}, {Op::Decrement, {SuperName}},
    {Op::SizeOf, {SuperName}}, {Op::ObjectType, {SuperName}}, {Op::DerefOf, {TermArg}},
    {Op::Add, {TermArg, TermArg, Target}}, {Op::Subtract, {TermArg, TermArg, Target}},
    {Op::Multiply, {TermArg, TermArg, Target}}, {Op::ShiftLeft, {TermArg, TermArg, Target}},
    {Op::ShiftRight, {TermArg, TermArg, Target}}, {Op::And, {TermArg, TermArg, Target}},
    {Op::Nand, {TermArg, TermArg, Target}}, {Op::Or, {TermArg, TermArg, Target}},
    {Op::Nor, {TermArg, TermArg, Target}}, {Op::Xor, {TermArg, TermArg, Target}},
    {Op::Mod, {TermArg, TermArg, Target}}, {Op::Concatenate, {TermArg, TermArg, Target}},
    {Op::ConcatenateResTemplate, {TermArg, TermArg, Target}}, {Op::Index, {TermArg, TermArg, Target}},
    {Op::Divide, {TermArg, TermArg, Target, Target}},
    {Op::Not, {TermArg, Target}}, {Op::FindSetLeftBit, {TermArg, Target}},
    {Op::FindSetRightBit, {TermArg, Target}}, {Op::ToBuffer, {TermArg, Target}},
    {Op::ToDecimalString, {TermArg, Target}}, {Op::ToHexString, {TermArg, Target}},
    {Op::ToInteger, {TermArg, Target}}, {Op::FromBCD, {TermArg, Target}}, {Op::ToBCD, {TermArg, Target}},
    {Op::ToString, {TermArg, TermArg, Target}}, {Op::Mid, {TermArg, TermArg, TermArg, Target}},
    {Op::LAnd, {TermArg, TermArg}}, {Op::LOr, {TermArg, TermArg}}, {Op::LEqual, {TermArg, TermArg}},
    {Op::LGreater, {TermArg, TermArg}}, {Op::LLess, {TermArg, TermArg}}, {Op::LNot, {TermArg}},
    {Op::Match, {TermArg, Byte, TermArg, Byte, TermArg, TermArg}},
    {Op::CreateBitField, {TermArg, TermArg, NameString}}, {Op::CreateByteField, {TermArg, TermArg, NameString}},
    {Op::CreateWordField, {TermArg, TermArg, NameString}},
    {Op::CreateDWordField, {TermArg, TermArg, NameString}},
    {Op::CreateQWordField, {TermArg, TermArg, NameString}},
    {Op::CreateField, {TermArg, TermArg, TermArg, NameString}},
    {Op::Acquire, {SuperName, Word}}, {Op::Wait, {SuperName, TermArg}}, {Op::Signal, {SuperName}},
    {Op::Reset, {SuperName}}, {Op::Release, {SuperName}}, {Op::Notify, {SuperName, TermArg}},
    {Op::Stall, {TermArg}}, {Op::Sleep, {TermArg}}, {Op::Return, {TermArg}},
    {Op::Fatal, {Byte, DWord, TermArg}},
};

const Grammar* grammar_of(Op op) {
    for (const Grammar& row : GRAMMAR) {
        if (row.op == op)
            return &row;
    }
    return nullptr;
}

// Operands nested deeper than this are not measured; no table that a compiler writes comes near it.
constexpr size_t MAX_DEPTH = 64;

class Measure {
public:
    Measure(const Namespace& names, NodeIndex scope, Cursor cursor) : names_(names), scope_(scope), cursor_(cursor) {}

    std::optional<size_t> term_end() {
        if (!term(0))
            return std::nullopt;
        return cursor_.pos;
    }

private:
    bool term(size_t depth) {
        if (depth > MAX_DEPTH)
            return false;
        const auto op = cursor_.peek_opcode();
        if (!op)
            return false;
        if (is_local(*op) || is_arg(*op)) {
            cursor_.skip(*op);
            return true;
        }
        if (starts_name(*op))
            return name_or_call(depth);
        if (*op == Op::StringPrefix) {
            const auto end = cursor_.data_end();
            return end && (cursor_.pos = *end, true);
        }

        cursor_.skip(*op);
        if (opens_package(*op)) {
            const auto end = cursor_.pkg_end();
            if (!end)
                return false;
            cursor_.pos = *end;
            return true;
        }
        const Grammar* grammar = grammar_of(*op);
        if (!grammar)
            return false;
        for (const Shape shape : grammar->operands) {
            if (!operand(shape, depth + 1))
                return false;
        }
        return true;
    }

    bool operand(Shape shape, size_t depth) {
        switch (shape) {
        case Byte: return skip_bytes(1);
        case Word: return skip_bytes(2);
        case DWord: return skip_bytes(4);
        case NameString: return cursor_.name_string().has_value();
        case Target:
            if (const auto next = cursor_.peek(); next && *next == NULL_NAME) {
                ++cursor_.pos;
                return true;
            }
            return term(depth);
        case SuperName:
        case TermArg: return term(depth);
        }
        return false;
    }

    // A name is a call when it names a method that is known now; its arguments follow it.
    bool name_or_call(size_t depth) {
        const auto path = cursor_.name_string();
        if (!path)
            return false;
        const auto node = names_.resolve(scope_, *path);
        const auto arg_count = node ? names_[*node].object.method_args() : std::nullopt;
        for (uint8_t i = 0; i < arg_count.value_or(0); ++i) {
            if (!term(depth + 1))
                return false;
        }
        return true;
    }

    bool skip_bytes(size_t count) {
        if (cursor_.pos + count > cursor_.end)
            return false;
        cursor_.pos += count;
        return true;
    }

    const Namespace& names_;
    NodeIndex scope_;
    Cursor cursor_;
};

} // namespace

std::optional<size_t> Interpreter::measured_term_end(const Frame& frame, const Cursor& at) const {
    return Measure{names, frame.scope, at}.term_end();
}

} // namespace aml::interp
