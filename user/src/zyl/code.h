// A compiled script: stack bytecode with its tables, and the `.kovra` file that carries it from forj to kovra-run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/bytes.h"

namespace kovra::zyl::code {

// Each line gives the operands `a` and `b`, then what is popped → what is pushed. A single value that is missing from
// the stack reads as unit. "sharing" is COPY or SHARE.
enum class Op : uint8_t {
    Const,       // constant: → value
    Unit,        // → ()
    True,        // → true
    False,       // → false
    Load,        // slot, sharing: → value
    Store,       // slot: value →
    LoadCell,    // slot, sharing: → the content of the local's cell
    StoreCell,   // slot: value →
    BoxLocal,    // slot: moves the local into a cell
    LoadRef,     // slot: → the local's cell
    Deref,       // reference → value
    StoreRef,    // reference value →
    Pop,         // value →
    Dup,         // value → value value
    Binary,      // Operator, COMPOUND or 0: left right → result
    Neg,         // value → result
    Not,         // value → result
    Jump,        // target
    JumpIfNot,   // target: condition →
    JumpIf,      // target: condition →
    Call,        // function, count: arguments → result
    CallValue,   // count: function arguments → result
    Return,      // value →
    CallBuiltin, // name, count: arguments → result
    CallMethod,  // name, count: receiver arguments → result
    GetField,    // name, sharing: owner → value
    SetField,    // name: owner value →
    Index,       // sharing: container index → value
    SetIndex,    // container index value →
    MakeStruct,  // type, count: fields → struct
    MakeEnum,    // type, pack_variant(): fields → variant
    MakeList,    // count, MAY_BE_COPY or 0: elements → list
    MakeTuple,   // count, MAY_BE_COPY or 0: elements → tuple
    MakeRange,   // RANGE_ flags: [start] [end] → range
    Repeat,      // MAY_BE_COPY or 0: value count → list
    Format,      // template, count: arguments → text
    Print,       // PRINT_ flags: value →
    IterStart,   // iterable → iterator
    IterNext,    // target: iterator → element, or nothing and a jump
    IsVariant,   // type, variant: value → bool
    Unpack,      // count, UNPACK_ flags: value → its first parts
    Cast,        // type name: value → result
    MakeClosure, // function, count: captures → closure
    Try,         // Option or Result → payload, or a return
    Panic,       // message
    Nop,
    Swap,     // lower upper → upper lower
    Release,  // nothing to the stack; what lay above its top is done with, and a machine that keeps it lets go
    KeepType, // slot: value → the value, which takes the integer type of the one in the local if it has none
};

enum class Operator : uint8_t {
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessOrEqual,
    GreaterOrEqual,
    BitAnd,
    BitOr,
    BitXor,
    ShiftLeft,
    ShiftRight,
    And,
    Or,
};

constexpr std::array<std::string_view, 18> OPERATOR_SYMBOLS = {"+",  "-",  "*", "/", "%", "==", "!=", "<",  ">",
                                                               "<=", ">=", "&", "|", "^", "<<", ">>", "&&", "||"};

// Of a Binary: the operator of `a += b`, which a type of the program's own answers with its `add_assign`.
constexpr uint32_t COMPOUND = 1;

// A plain read copies a value of a `Copy` type; a read of a place shares it, so that it can be changed where it lives.
constexpr uint32_t COPY = 0;
constexpr uint32_t SHARE = 1;

// An array, `[a, b]` or `[x; n]`, or a tuple that is not just taken apart by a match: it is `Copy` when its parts are.
constexpr uint32_t MAY_BE_COPY = 1;

constexpr uint32_t RANGE_INCLUSIVE = 1;
constexpr uint32_t RANGE_HAS_START = 2;
constexpr uint32_t RANGE_HAS_END = 4;

// The method that a type's own `impl Debug` writes, which no call with `.` can name.
constexpr std::string_view DEBUG_FMT = "Debug::fmt";

// The traits by whose methods the machine compares and hashes values. A method of an impl of one is listed once more
// under "Trait::method" (as "Ord::cmp"), which is how the machine finds it.
constexpr bool is_comparison_trait(std::string_view trait) {
    return trait == "PartialEq" || trait == "PartialOrd" || trait == "Ord" || trait == "Hash";
}
// A type's `impl From<X> for T` is listed once more as a method of X's kind named "From<T>", which no call with `.`
// can name: the machine finds by it the impl that converts a value of that kind, as Rust picks one by the value's
// type. A kind is the program's type, an integer's or a float's type, or one of these for the library's values; the
// library's errors are texts here, so they are of the kind of texts.
inline std::string conversion_method(std::string_view target) {
    return "From<" + std::string(target) + ">";
}
// The `T` of such a method's name; empty for any other name.
constexpr std::string_view converted_type(std::string_view method) {
    return method.starts_with("From<") && method.ends_with('>') ? method.substr(5, method.size() - 6)
                                                                : std::string_view();
}
constexpr std::string_view TEXT_KIND = "String";
// What the library's `From` makes of a value of type `from` (named as a conversion's kind names it, a text as
// `String`) into one of type `to`, as Rust's impls are: itself, an integer into one that holds each of its values (to
// or from a `usize` or an `isize` only where every machine's would), a `bool` into any number, a `char` into a `u32`
// and up, an integer of up to 32 bits into an `f64` (16 into an `f32`), an `f32` into an `f64`, a `u8` into a `char`,
// a text or a `char` into a `String`. `Other` where `to` is not one of these types, whose `From` is not known here.
// `into` and `?` ask this one rule, when the program is compiled and when it runs.
enum class LibraryFrom : uint8_t { Converts, Refused, Other };
LibraryFrom library_from(std::string_view from, std::string_view to);
// Whether `to` is one of the types whose `From` that rule knows.
bool library_converts_into(std::string_view to);
constexpr std::string_view LIST_KIND = "Vec";
// The hint of the compiler's own `rev` of a tuple, which takes a tuple pattern's last parts from the back; no
// method of Rust's tuple walks its parts.
constexpr std::string_view TUPLE_PARTS = "parts";
constexpr std::string_view MAP_KIND = "HashMap";
constexpr std::string_view SET_KIND = "HashSet";
constexpr std::string_view TUPLE_KIND = "(..)";
constexpr std::string_view UNIT_KIND = "()";
constexpr std::string_view ANY_KIND = "_"; // of an impl's type parameter: what no other impl takes
// A tuple or a list must have exactly as many parts as are taken, as a tuple pattern without `..` needs.
constexpr uint32_t UNPACK_EXACT = 1;

constexpr uint32_t PRINT_NEWLINE = 1;
constexpr uint32_t PRINT_TO_STDERR = 2;

// The built-in function that a `let` of a type with f32s inside calls on its value. No script can name it.
constexpr std::string_view F32_INSIDE = ":f32";
// The built-in function that an argument goes through which may be a RefCell's guard that the call takes by value:
// the callee gets one that ends the borrow, and what the caller keeps of it ends none. No script can name it.
constexpr std::string_view HAND_OVER = ":moved";
// The hint of a `clone` of what an `Rc` holds (`(*rc).clone()`), which clones that, where the `Rc`'s own `clone`
// shares it.
constexpr std::string_view CLONE_HELD = "held";
// The hint of an `Option`'s `replace` whose place the compiler writes itself.
constexpr std::string_view PLACE_WRITTEN = "placed";
// The hint of an `Option`'s `take` on a `&mut` that the library lent (`m.get_mut(&k).unwrap().take()`), whose place
// the machine cannot reach.
constexpr std::string_view LENT_PLACE = "lent";
// The hint of a call that the library type's own method answers, before a method of the same name that a trait of the
// program's gives the value's kind (one that takes its receiver by value, called through a `&`).
constexpr std::string_view LIBRARY_OWN = "library";
// The hint of a call of a prelude trait's `&self` method that a trait of the program's gives some kinds of value too,
// on a value whose type the compiler does not know: one of those kinds stops the program, as rustc refuses the call
// (E0034), and the library's answers any other.
constexpr std::string_view AMBIGUOUS = "ambiguous";
// The panic of a default whose type the compiler did not find (a character or a bool, which it does not follow, an
// array, a value it does not follow), where Rust's default of that type would stand.
constexpr std::string_view UNTOLD_DEFAULT = "varsayılan değerin türü bilinmiyor: türünü yazın";

constexpr uint32_t MAX_VARIANT_FIELDS = 255;
constexpr uint32_t MAX_VARIANTS = 1 << 24;
// Of one function's locals, and of its operand stack. The compiler stays below it and the runner refuses more.
constexpr uint32_t MAX_SLOTS = 1 << 20;

constexpr uint32_t pack_variant(uint32_t variant, uint32_t field_count) {
    return variant * (MAX_VARIANT_FIELDS + 1) + field_count;
}

struct Ins {
    Op op;
    uint32_t a = 0;
    uint32_t b = 0;

    uint32_t packed_variant() const { return b / (MAX_VARIANT_FIELDS + 1); }
    uint32_t packed_field_count() const { return b % (MAX_VARIANT_FIELDS + 1); }
    bool operator==(const Ins&) const = default;
};

// What an instruction takes from the stack and, if it goes on to the next one, leaves there.
struct StackEffect {
    uint32_t single_pops = 0;
    uint32_t group_pops = 0; // these lie on top, and must all be there
    uint32_t pushes = 0;
};

StackEffect stack_effect(const Ins& ins);

using Constant = std::variant<int64_t, double, std::string>;

struct Variant {
    std::string name;
    std::vector<std::string> fields;

    bool operator==(const Variant&) const = default;
};

struct TypeDef {
    std::string name;
    bool is_enum = false;
    bool copy = false;
    std::vector<std::string> fields; // of a struct; positional ones are named "0", "1" and so on
    std::vector<Variant> variants;   // of an enum

    bool operator==(const TypeDef&) const = default;
};

// Every program's types begin with these three.
constexpr uint32_t OPTION = 0;
constexpr uint32_t RESULT = 1;
constexpr uint32_t ORDERING = 2;
std::vector<TypeDef> builtin_types();

constexpr uint32_t NONE = 0;
constexpr uint32_t SOME = 1;
constexpr uint32_t OK = 0;
constexpr uint32_t ERR = 1;

// The name of a closure that stands for a built-in function as a value (`Vec::new`) begins so. It takes any number of
// arguments, as the built-in function does.
constexpr std::string_view LIBRARY_FUNCTION = "fn ";

struct Func {
    std::string name;
    std::vector<Ins> code;
    std::vector<uint32_t> lines; // one for each instruction
    uint32_t arity = 0;          // counts `self`, and a closure's captures, which come first
    uint32_t nlocals = 0;
};

struct Method {
    std::string type;
    std::string method;
    uint32_t func;
};

// A comparison of the program's own (`PartialEq::eq`, `PartialOrd::lt`, `Ord::cmp`…) whose calls the program could
// see, and why: it prints, reads input or changes a cell, or calls what does. A door of the library that would call
// it otherwise than Rust's does refuses to (see `compiler/effects.cpp`).
struct SeenComparison {
    uint32_t func;
    std::string why;
};

struct Program {
    std::vector<Constant> constants;
    std::vector<Func> funcs;
    std::vector<TypeDef> types;
    std::vector<Method> methods;
    uint32_t main = 0;
    std::vector<SeenComparison> seen; // after `main` in the file, where a file without them ends
};

std::vector<uint8_t> encode(const Program& program);

// Checks the layout alone; the indexes inside are checked when the machine loads the program.
std::optional<Program> decode(base::Bytes file);

} // namespace kovra::zyl::code
