// The program's own conversions: `?`, `T::from(v)` and `v.into()` run the `impl From<X> for T` that takes a value of
// v's kind, as Rust's pick the impl by v's type. The compiler lists each impl as a method of its source's kind
// (`code::conversion_method`); a type converts into itself unchanged.
#include <algorithm>

#include "base/format.h"
#include "base/try.h"
#include "base/utf8.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/native.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {

// The kind by which a conversion tells its source apart, as the compiler names that of a declared type; empty for an
// integer without a type, which is whichever integer type the impls make it.
std::string_view conversion_kind(const V& wrapped, std::span<const code::TypeDef> types) {
    const V& value = deref(wrapped);
    switch (value.kind()) {
    case V::Struct:
    case V::Enum: return parse_fault_type_name(types, value).value_or(types[value.shape().type()].name);
    case V::Int: return value.is_inferred_int() ? std::string_view() : int_type_name(value.int_type());
    case V::Float: return value.float_type() == FloatType::F32 ? "f32" : "f64";
    case V::Str: return code::TEXT_KIND;
    case V::Char: return "char";
    case V::Bool: return "bool";
    case V::List: return code::LIST_KIND;
    case V::Tuple: return code::TUPLE_KIND;
    case V::Unit: return code::UNIT_KIND;
    case V::Map: return value.shape().has(V::Shape::IS_SET) ? code::SET_KIND : code::MAP_KIND;
    default: return "?";
    }
}

// The impl that makes a `target` of the value. An integer without a type is of the one integer type that the impls
// take, or else an `i32`, as rustc makes a literal. A generic impl takes what no other does, but a `target`, which
// converts into itself.
std::optional<uint32_t> Vm::conversion(const V& value, std::string_view target) const {
    const std::string method = code::conversion_method(target);
    const std::string_view kind = conversion_kind(value, types());
    std::optional<uint32_t> integer, i32, any;
    size_t integers = 0;
    for (const code::Method& each : image_.program.methods) {
        if (each.method != method)
            continue;
        if (each.type == kind && !kind.empty())
            return each.func;
        if (each.type == code::ANY_KIND)
            any = each.func;
        if (kind.empty() && int_type_named(each.type)) {
            integer = each.func;
            ++integers;
            if (each.type == "i32")
                i32 = each.func;
        }
    }
    if (integers == 1)
        return integer;
    if (i32)
        return i32;
    if (kind == target)
        return std::nullopt;
    if (any)
        return any;
    // Of a type with one impl, what is no `target` is what that impl takes, or rustc would not have built the call.
    std::optional<uint32_t> only;
    size_t count = 0;
    for (const code::Method& each : image_.program.methods) {
        if (each.method == method && count++ == 0)
            only = each.func;
    }
    return count == 1 ? only : std::nullopt;
}

Result<V> Vm::convert(const V& value, std::string_view target) {
    if (const auto func = conversion(value, target))
        return call(*func, {}, {&value});
    if (conversion_kind(value, types()) == target)
        return value;
    return panic(base::format("'{}::from' {} türünden bir değer almaz: bunu yapan bir 'impl From' yok", target,
                              kind_name(value, types())));
}

// `T::from` of a value whose kind no impl of the program's names: a `T` itself, which converts into itself.
constexpr Native CONVERSION{
    "", [](const Call& call) { return call.vm.convert(call.self, code::converted_type(call.name)); }};

const Native* conversion_native(std::string_view method) {
    return code::converted_type(method).empty() ? nullptr : &CONVERSION;
}

Result<V> library_into(const V& wrapped, std::string_view target, std::span<const code::TypeDef> types) {
    const V& value = deref(wrapped);
    // A text converts into a `String` of its own, which changes apart from the text that it was made of.
    const auto unchanged = [&]() -> V { return value.is(V::Str) ? V(std::string_view(value.text())) : wrapped; };
    const std::string_view kind = conversion_kind(value, types);
    const auto to = int_type_named(target);
    // An integer without a type is of whichever type holds it, as rustc types a literal: one that fits the target, or
    // for a float or a `char`, the widest type whose `From` it has.
    const auto holds = [&](IntType type) { return fits(wide(value), negative(value), type); };
    const bool untyped = value.is_int() && kind.empty();
    const code::LibraryFrom rule = code::library_from(untyped ? "i32" : kind, target);
    if (rule == code::LibraryFrom::Other)
        return unchanged();
    const bool converts = untyped
                              ? (to && holds(*to)) || (target == "f64" && holds(IntType::I32)) ||
                                    (target == "f32" && holds(IntType::I16)) || (target == "char" && holds(IntType::U8))
                              : rule == code::LibraryFrom::Converts;
    if (!converts)
        return panic(
            base::format("{} türü {} türüne çevrilmez: Rust'ta bunu yapan bir 'From' yok, ki rustc bunu derlemez",
                         untyped ? "{integer}" : kind, target));
    if (to)
        return integer_of(wide(value), *to);
    if (target == "f64" || target == "f32") {
        const FloatType type = target == "f64" ? FloatType::F64 : FloatType::F32;
        if (value.is(V::Float))
            return V(value.real(), type);
        return V(static_cast<double>(value.integer()), type); // of an integer or a `bool`
    }
    if (target == "char" && value.is_int())
        return V(static_cast<char32_t>(value.integer()));
    if (target == code::TEXT_KIND && value.is(V::Char))
        return V(base::utf8::encode(value.character()));
    return unchanged();
}

Result<std::optional<V>> Vm::own_into(const V& value, std::string_view target) {
    const auto own = [&](std::string_view name) { return std::ranges::contains(types(), name, &code::TypeDef::name); };
    if (!value.has_named_type() && !own(target))
        return std::nullopt;
    std::optional<uint32_t> func;
    if (!target.empty()) {
        func = conversion(value, target);
    } else {
        // Of the one type that this value converts into.
        const std::string_view kind = conversion_kind(value, types());
        size_t count = 0;
        for (const code::Method& each : image_.program.methods) {
            if (each.type == kind && !code::converted_type(each.method).empty() && count++ == 0)
                func = each.func;
        }
        if (count != 1)
            func.reset();
    }
    if (!func)
        return std::nullopt;
    return call(*func, {}, {&value});
}

} // namespace kovra::zyl::vm
