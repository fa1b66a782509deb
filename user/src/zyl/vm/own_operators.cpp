// The operators of the program's own types: as Rust's operators call the traits of `std::ops`, `a + b` calls the
// `add` of `impl Add for V2`, `a += b` its `add_assign`, `-a` its `neg`, `2 * v` the `mul` of `impl Mul<V2> for i32`,
// and `g[i]` the `index` of `impl Index`. Only values that no operator of the library takes get here, so the others
// pay nothing for it.
#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

using code::Operator;

// The method and the trait of each operator, in the order of code::Operator; a comparison's are elsewhere.
struct OwnOperator {
    std::string_view method;
    std::string_view trait;
};

constexpr std::array<OwnOperator, code::OPERATOR_SYMBOLS.size()> OWN_OPERATORS = {{
    {"add", "Add"},
    {"sub", "Sub"},
    {"mul", "Mul"},
    {"div", "Div"},
    {"rem", "Rem"},
    {},
    {},
    {},
    {},
    {},
    {},
    {"bitand", "BitAnd"},
    {"bitor", "BitOr"},
    {"bitxor", "BitXor"},
    {"shl", "Shl"},
    {"shr", "Shr"},
    {},
    {},
}};

std::string_view symbol_of(Operator op) {
    return code::OPERATOR_SYMBOLS[std::to_underlying(op)];
}

} // namespace

Vm::OwnOperators::OwnOperators() {
    for (size_t at = 0; at < OWN_OPERATORS.size(); ++at) {
        plain[at].name = OWN_OPERATORS[at].method;
        assigning[at].name = base::format("{}_assign", OWN_OPERATORS[at].method);
    }
}

// A number's impls are found by the name of its type, which inference gives a literal from the impl that takes the
// right side, as rustc does. One left untyped is of the one type of its kind that has such a method; of two or more
// it takes none, for which of them rustc would pick depends on the right side's type.
std::optional<uint32_t> Vm::number_method(const V& number, std::string_view name) const {
    std::string_view typed;
    if (number.is_integer() && !number.is_inferred_int())
        typed = int_type_name(number.int_type());
    else if (number.is_float() && number.float_type() != FloatType::Inferred)
        typed = number.float_type() == FloatType::F32 ? "f32" : "f64";

    std::optional<uint32_t> found;
    size_t count = 0;
    for (const code::Method& method : image_.program.methods) {
        if (method.method != name)
            continue;
        if (!typed.empty() && method.type == typed)
            return method.func;
        const bool of_kind =
            number.is_float() ? method.type == "f32" || method.type == "f64" : int_type_named(method.type).has_value();
        if (typed.empty() && of_kind && count++ == 0)
            found = method.func;
    }
    return count == 1 ? found : std::nullopt;
}

std::optional<uint32_t> Vm::operator_method(Selector& selector, const V& self) {
    if (self.has_named_type())
        return script_method(selector, self);
    if (self.is_number())
        return number_method(self, selector.name);
    return std::nullopt;
}

Result<V> Vm::operate(const Step& step, const V& left, const V& right) {
    if (const auto own = TRY(own_operator(step, left, right)))
        return *own;
    return binary(step.op, left, right, types());
}

Result<V> Vm::operate(Action action, const V& operand) {
    if (const auto own = TRY(own_unary(action, operand)))
        return *own;
    return action == Action::Neg ? negate(operand) : invert(operand);
}

Result<V> Vm::indexed(const V& container, const V& position) {
    if (const auto own = TRY(own_index(container, position)))
        return *own;
    return index(container, position);
}

Result<std::optional<V>> Vm::own_operator(const Step& step, const V& left, const V& right) {
    const V& self = deref(left);
    const auto at = std::to_underlying(step.op);
    if ((!self.has_named_type() && !deref(right).has_named_type()) || OWN_OPERATORS[at].method.empty())
        return std::nullopt;

    // `a += b` changes `a` in place through `add_assign`, and gives it back to be stored where it was read. rustc
    // does not make it `a = a + b` for a type without `AddAssign`, so neither does this.
    if (step.index == code::COMPOUND && self.has_named_type()) {
        if (const auto func = operator_method(own_->assigning[at], self)) {
            const V other = TRY(copy_of(right));
            TRY(call(*func, {}, {&self, &other}));
            return self;
        }
        if (!operator_method(own_->plain[at], self))
            return std::nullopt;
        return panic(base::format("'{}=' işleci {} türünde '{}Assign' ister: yalnızca '{}' var", symbol_of(step.op),
                                  kind_name(self, types()), OWN_OPERATORS[at].trait, OWN_OPERATORS[at].trait));
    }

    const auto func = operator_method(own_->plain[at], self);
    if (!func)
        return std::nullopt;
    // Each side is the method's by value: of a `Copy` type a copy, which the method may change or give back.
    const V first = TRY(copy_of(self));
    const V other = TRY(copy_of(right));
    return TRY(call(*func, {}, {&first, &other}));
}

Result<std::optional<V>> Vm::own_unary(Action action, const V& operand) {
    const V& self = deref(operand);
    if (!self.has_named_type())
        return std::nullopt;
    const auto func = script_method(action == Action::Neg ? own_->negate : own_->invert, self);
    if (!func)
        return std::nullopt;
    const V copy = TRY(copy_of(self));
    return TRY(call(*func, {}, {&copy}));
}

// `g[i]` is `*g.index(i)`, and `g[i] = x` stores through `g.index_mut(i)`.
Result<std::optional<V>> Vm::own_index(const V& container, const V& position) {
    const V& self = deref(container);
    if (!self.has_named_type())
        return std::nullopt;
    const auto func = script_method(own_->index, self);
    if (!func)
        return std::nullopt;
    return deref(TRY(call(*func, {}, {&self, &position})));
}

Result<bool> Vm::own_set_index(const V& container, const V& position, const V& value) {
    const V& self = deref(container);
    const auto func = script_method(own_->index_mut, self);
    if (!func)
        return false;
    const V place = TRY(call(*func, {}, {&self, &position}));
    // A `&mut` to an element or a field is not a reference here, so there is nothing to store through.
    if (!place.is(V::Ref))
        return panic(base::format("{} türünde '[..] =' desteklenmiyor: 'index_mut' yönteminin verdiği yere yazılamaz",
                                  kind_name(self, types())));
    place.set_content(TRY(keeping_type(value, place.place().content())));
    return true;
}

} // namespace kovra::zyl::vm
