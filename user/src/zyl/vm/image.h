// A program as the machine runs it. Loading checks the stack bytecode and translates it into steps that name their
// operands: a function's locals and the places of its operand stack all become registers.
#pragma once

#include <array>

#include "user/src/zyl/vm/native.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/text.h"

namespace kovra::zyl::vm {

// `left` and `right` are read and `result` is written, unless the comment says otherwise. Every step reads all its
// operands before it writes, so `result` may be one of them.
enum class Action : uint8_t {
    Move,    // shares
    Copy,    // like Move, but a value of a `Copy` type is copied deeply
    NewText, // from a constant, which a script must never get to change
    LoadCell,
    StoreCell, // into the local `result`, or into its cell
    BoxLocal,
    Deref,
    StoreRef,
    Swap, // `result` and `left`
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder,
    Binary, // any `op`; the five above are common enough for steps of their own
    Neg,
    Not,
    Cast,
    IsVariant,
    GetField, // `index` names the field; `shape` and `position` remember where it was found last
    SetField,
    Index,
    SetIndex, // `result` is read: it is the new element
    Unpack,   // into `count` registers from `result` on; `index` holds the instruction's flags
    MakeRecord,
    MakeList,
    MakeRange, // `index` holds the instruction's flags
    Repeat,
    Format,
    Print,
    IterStart,
    Call,
    CallValue,
    CallBuiltin,
    CallMethod,
    // A CallMethod of `get` whose `Some` the next two steps alone test and unpack: on a map it does both itself.
    CallGet,
    Return,
    Try,
    Panic,
    HeapUsedUp, // what every step becomes once the reserve of memory is spent

    // These go on at step `index`.
    Jump,
    JumpIf,
    JumpIfNot,
    JumpIfEqual, // and the five comparisons after it, in the order of code::Operator
    JumpIfNotEqual,
    JumpIfLess,
    JumpIfGreater,
    JumpIfLessOrEqual,
    JumpIfGreaterOrEqual,
    JumpUnlessVariant,
    IterNext,  // when the iterator is used up
    IterAgain, // when it is not
};

constexpr size_t ACTION_COUNT = std::to_underlying(Action::IterAgain) + 1;

// Whether the inner loop puts what the step gives into `result`.
constexpr bool yields_value(Action action) {
    return action < Action::Jump && action != Action::SetField && action != Action::SetIndex &&
           action != Action::StoreRef && action != Action::StoreCell && action != Action::Print &&
           action != Action::Unpack;
}

// Stands in for an operand that a step does not use; unlike a register, it always exists.
constexpr Operand FIRST_CONSTANT = -1;

struct Step {
    Action action;
    code::Operator op{};
    bool negated = false; // a comparison's jump is taken when it does not hold: with NaN, `!(a < b)` is not `a >= b`
    CastTarget cast{};
    Operand result = 0;
    Operand left = FIRST_CONSTANT;
    Operand right = FIRST_CONSTANT;
    uint32_t index = 0;    // of a step, function, selector, template or constant; the flags of Print; an
                           // operator's COMPOUND
    uint32_t position = 0; // where a list of operands begins in `Image::operands`
    uint32_t count = 0;    // and its length
    V::Shape shape;

    size_t remember(const V& owner, size_t field) {
        shape = owner.shape();
        return position = field;
    }
};

// The arity of a built-in function as a value.
constexpr uint32_t ANY_ARITY = UINT32_MAX;

struct Routine {
    uint32_t first_step;
    uint32_t registers;
    uint32_t arity; // with captures and `self` counted

    bool takes(size_t count) const { return arity == count || arity == ANY_ARITY; }
};

// The name in a call of a built-in function or of a method, with what it has been found to mean.
struct Selector {
    struct Builtin {
        const Native* native = nullptr;
        bool on_items = false; // a list method, for a receiver that is first turned into a list
    };
    struct Scripted {
        uint32_t type;
        std::optional<uint32_t> func;
    };

    // A method of the program's own for values of a library type, by the kind of value (`conversion_kind`).
    struct Listed {
        std::string kind;
        uint32_t func;
    };

    std::string name;
    std::string hint;
    bool library_own = false; // the library's method, before one of the program's for the value's type
    bool ambiguous = false;   // see `code::AMBIGUOUS`
    std::array<Builtin, FAMILY_COUNT> by_family{};
    std::vector<Scripted> by_type;
    std::vector<Listed> by_kind;
};

struct Image {
    code::Program program; // without its code
    std::vector<Routine> routines;
    std::vector<Step> steps;
    std::vector<uint32_t> lines; // one for each step
    std::vector<Operand> operands;
    std::vector<V> constants; // last first, see Operand
    std::vector<Selector> selectors;
    std::vector<Template> templates;
    // Whether the program makes any `Copy` record, tuple or array, which a read by value copies; without one, every
    // such read is a plain move.
    bool has_copy_values = false;

    // A constant where a name or a message is wanted; a number reads as the empty text.
    std::string_view const_str(uint32_t index) const {
        const auto* text = std::get_if<std::string>(&program.constants[index]);
        return text ? std::string_view(*text) : "";
    }
};

// Fails for a program that the compiler cannot have made and that is unsafe to run: an index outside its table, a
// value that does not fit its type, or an instruction that is reached with stacks of different depths.
std::optional<Image> load(code::Program program);

} // namespace kovra::zyl::vm
