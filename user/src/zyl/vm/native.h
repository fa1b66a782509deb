// The functions and methods that are built into the machine: how they are called and how their tables are written.
#pragma once

#include <type_traits>

#include "user/src/zyl/code.h"
#include "user/src/zyl/vm/value.h"

namespace kovra::zyl::vm {

class Vm;

// A register of the running function or, when negative, a constant: -1 is the first.
using Operand = int32_t;

// Everything that a running function's operands can name.
struct Operands {
    V* registers;
    const V* constants_end;

    // By value, which lets the inner loop keep both pointers in processor registers.
    const V& operator[](this Operands self, Operand operand) {
        return (operand < 0 ? self.constants_end : self.registers)[operand];
    }
};

// Arguments are not copied for a call: they stay in the caller's registers, which nothing changes until it returns.
struct Arguments {
    Operands frame;
    std::span<const Operand> operands;

    size_t size() const { return operands.size(); }
    const V& operator[](size_t position) const { return frame[operands[position]]; }
};

// One call of a built-in function or method.
struct Call {
    Vm& vm;
    const V& self; // never a reference; unit for a function
    const Arguments& args;
    std::string_view hint; // the type in a turbofish, or that of the `let`
    std::string_view name; // of the method or function, for messages

    // The argument as it was passed; unit when there is none.
    const V& arg(size_t position = 0) const { return position < args.size() ? args[position] : NOTHING; }

    // An Int, or the code of a Char.
    Result<int64_t> int_arg(size_t position = 0) const {
        const V& number = deref(arg(position));
        if (!number.is_int() && !number.is(V::Char)) [[unlikely]]
            return wrong_kind(position, "tamsayı argüman");
        return number.integer();
    }

    // An Int or a Float, as a float.
    Result<double> number_arg(size_t position = 0) const {
        const V& number = deref(arg(position));
        if (!number.is_number()) [[unlikely]]
            return wrong_kind(position, "sayı");
        return as_f(number);
    }

    // The Display text of any value, as a Str that may be the argument itself; empty when there is none.
    Result<V> str_arg(size_t position = 0) const;

    // A Str, or a Char as its text; empty when there is none. Any other kind is refused, for its text would be a guess.
    Result<V> text_arg(size_t position = 0) const;

    // The elements that a `for` loop would see in the argument.
    Result<Items> items_arg(size_t position = 0) const;

    // "{wanted} bekleniyordu: '{name}' yöntemine {kind} verildi", which says what the call was given and where.
    [[gnu::cold]] std::unexpected<Trap> wrong_kind(size_t position, std::string_view wanted) const;

    // 10 when the argument is missing or no integer.
    Result<unsigned> radix_arg(size_t position) const;

    // Calls the first argument.
    Result<V> apply() const;
    Result<V> apply(const V& value) const;
    Result<V> apply(const V& first, const V& second) const;
    Result<bool> accepts(const V& value) const;

    [[clang::no_destroy]] static constinit inline const V NOTHING{};
};

// The first argument of a call, as the closure that a method calls once for each element. When it is a function value
// itself, not one behind a reference (which a call may change), it is looked at once rather than at every call. It is
// refused, as by `Call::apply`, only when it is first called.
class Closure {
public:
    explicit Closure(const Call& call);

    Result<V> operator()(const V& value) const;
    Result<V> operator()(const V& first, const V& second) const;
    Result<bool> accepts(const V& value) const;

private:
    const Call& call_;
    const V* function_ = nullptr;
};

// A row of a table of functions or methods. Its body returns a Result, nothing, or whatever a V can be made from.
struct Native {
    using Function = Result<V> (*)(const Call&);

    constexpr Native(std::string_view names, Function run, size_t required_args = 0)
        : names(names), run(run), required_args(required_args) {}

    template <typename Lambda>
        requires std::is_empty_v<Lambda>
    constexpr Native(std::string_view names, Lambda, size_t required_args = 0)
        : Native(names, &adapt<Lambda>, required_args) {}

    std::string_view names; // with spaces between them
    Function run;
    size_t required_args; // a call with fewer panics

private:
    template <typename Lambda>
    static Result<V> adapt(const Call& call) {
        using Returned = std::invoke_result_t<Lambda, const Call&>;
        if constexpr (std::is_void_v<Returned>) {
            Lambda{}(call);
            return V();
        } else if constexpr (std::is_same_v<Returned, Result<V>>) {
            return Lambda{}(call);
        } else {
            return V(Lambda{}(call));
        }
    }
};

using Natives = std::span<const Native>;

const Native* find_native(Natives table, std::string_view name);

// Receivers that answer the same methods: one family for each kind, and the built-in enums apart.
// The error of a read whose bytes are no UTF-8, in Rust's words, for a string holds only UTF-8.
constexpr std::string_view NOT_UTF8 = "stream did not contain valid UTF-8";

constexpr size_t OPTION_FAMILY = V::Instant + 1; // Result too
constexpr size_t ORDERING_FAMILY = OPTION_FAMILY + 1;
constexpr size_t FAMILY_COUNT = ORDERING_FAMILY + 1;

inline size_t family_of(const V& receiver) {
    if (!receiver.is(V::Enum) || receiver.shape().type() > code::ORDERING)
        return receiver.kind();
    return receiver.shape().type() == code::ORDERING ? ORDERING_FAMILY : OPTION_FAMILY;
}

Natives builtin_functions();
Natives holder_functions(); // of Rc, RefCell and Cell
Natives integer_methods();
Natives float_methods();
Natives char_methods();
Natives string_methods();
Natives list_methods();
Natives list_changes();      // the list methods that change the list in place
Natives lazy_adapters();     // those that give a lazy iterator
Natives iterator_adapters(); // the consumers, which pull from any sequence
Natives slice_methods();     // those that take a list's elements all at once
Natives iterator_methods();  // an iterator's own
Natives map_methods();
Natives entry_methods();
Natives option_methods();
Natives time_functions();
// The built-in `code::F32_INSIDE`.
Result<V> f32_inside(const Call& call);
Natives duration_methods();
Natives instant_methods();

// Every table of the methods that some receiver answers, and of the functions: for the test that holds the
// compiler's inference to what the machine answers.
std::vector<Natives> method_tables();
std::vector<Natives> function_tables();
std::vector<Natives> holder_method_tables(); // of Rc, RefCell and Cell
// Whether a value of that family answers a method of that name: for the test that holds the compiler's method sets
// to what the machine answers.
bool answers(size_t family, std::string_view name);

// A method of an Rc, RefCell or Cell on the way from the receiver to what it holds, which is called on that holder.
struct HolderMethod {
    const Native& native;
    const V& holder;
};
std::optional<HolderMethod> holder_method(const V& receiver, std::string_view name);

// The errors of a failed `parse` and `from_str_radix`, as Rust's error values: one type of the library, which the
// machine adds after the program's, whose variants are named as Rust's Debug shows each value
// (`ParseIntError { kind: InvalidDigit }`), and whose Display text is Rust's message. A program cannot name the type.
enum class ParseFault : uint32_t {
    IntEmpty,
    InvalidDigit,
    PosOverflow,
    NegOverflow,
    FloatEmpty,
    FloatInvalid,
    NotBool,
    CharEmpty,
    TooManyChars,
};
code::TypeDef parse_fault_type();
// Rust's message for a value of that type, or nothing for any other value.
std::optional<std::string_view> parse_fault_message(std::span<const code::TypeDef> types, const V& value);
// The library type that Rust names such an error by (`ParseIntError`), which a conversion tells it apart by.
std::optional<std::string_view> parse_fault_type_name(std::span<const code::TypeDef> types, const V& value);

// `parse` and `from_str_radix`: an `Ok` integer within the range of the named type, or an `Err` that says why not.
V parse_integer(const Vm& vm, std::string_view text, unsigned radix, std::string_view type);

// `cmp` of every family that has one, and `partial_cmp` of those whose order is total.
Result<V> compare_method(const Call& call);
// `partial_cmp` of a struct, an enum or an `Option`: `None` where a part's own `partial_cmp` gives it.
Result<V> partial_compare_method(const Call& call);

// The ways to order two elements: by `Ord`, as `max` and `min` do (the sorts, which go by `PartialOrd`, name it
// themselves), or by a closure. An answer of the closure that is no `Ordering` counts as equal.
using Comparison = Result<Order> (*)(const Call&, const V& left, const V& right);
Result<Order> natural_order(const Call& call, const V& left, const V& right);
Result<Order> closure_order(const Call& call, const V& left, const V& right);

// The sorts of a list (sorts.cpp).
Result<V> sort_naturally(const Call& call);
Result<V> sort_by_closure(const Call& call);
Result<V> sort_by_key(const Call& call);
Result<V> sort_by_cached_key(const Call& call);
// The pairs of a key and a value that a `collect` into a BTreeMap or BTreeSet gathered, sorted as Rust's sorts them
// before it builds its tree: stably, a set's by `<` of its elements and a map's by `cmp` of its keys.
Result<void> sort_for_tree(const Call& call, std::span<V> pairs, bool is_set);

} // namespace kovra::zyl::vm
