// The program's own traits on the library's types (`impl Show for i32`, `impl<T: Show> Show for Vec<T>`), and the
// calls of a trait's method by its path. A method call finds what Rust's finds: the library type's own method first
// (`s.len()` is the `String`'s, whatever a trait of the program's says), and then the program's. The machine finds the
// program's by the kind of the value, so two impls whose types are one kind when the program runs (`Vec<i32>` and
// `Vec<String>`) are refused here where both give a method of one name; of a `String`'s and a `str`'s, the compiler
// calls the one of the text's type where inference knows it.
#include <algorithm>

#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/compiler/method_sets.h"
#include "user/src/zyl/compiler/type_terms.h"

namespace kovra::zyl::compiler {
namespace {

// Those of `Vec`, `VecDeque`, slices and arrays, and of the prelude's traits that they implement (`Clone`,
// `PartialEq`, `PartialOrd`, `Ord`, `IntoIterator`, `Extend`, `Into`, `AsRef`, `AsMut`, `ToOwned`).
// clang-format off
constexpr std::string_view LIST_METHODS[] = {
    "append", "as_mut", "as_mut_ptr", "as_mut_slice", "as_ptr", "as_ref", "as_slice", "back", "back_mut",
    "binary_search", "binary_search_by", "binary_search_by_key", "capacity", "chunk_by", "chunks", "chunks_exact",
    "chunks_mut", "clamp", "clear", "clone", "clone_from", "clone_from_slice", "cmp", "concat", "contains",
    "copy_from_slice", "copy_within", "dedup", "dedup_by", "dedup_by_key", "drain", "each_mut", "each_ref",
    "ends_with", "eq", "extend", "extend_from_slice", "extend_from_within", "fill", "fill_with", "first",
    "first_mut", "front", "front_mut", "ge", "get", "get_mut", "gt", "insert", "into", "into_boxed_slice",
    "into_iter", "is_empty", "is_sorted", "is_sorted_by", "is_sorted_by_key", "iter", "iter_mut", "join", "last",
    "last_mut", "le", "leak", "len", "lt", "make_contiguous", "map", "max", "min", "ne", "partial_cmp",
    "partition_point", "pop", "pop_back", "pop_front", "push", "push_back", "push_front", "range", "rchunks",
    "remove", "repeat", "reserve", "reserve_exact", "resize", "resize_with", "retain", "retain_mut", "reverse",
    "rotate_left", "rotate_right", "rsplit", "rsplitn", "select_nth_unstable", "shrink_to", "shrink_to_fit",
    "sort", "sort_by", "sort_by_cached_key", "sort_by_key", "sort_unstable", "sort_unstable_by",
    "sort_unstable_by_key", "splice", "split", "split_at", "split_at_mut", "split_first", "split_last",
    "split_off", "splitn", "starts_with", "strip_prefix", "strip_suffix", "swap", "swap_remove", "swap_remove_back",
    "swap_remove_front", "to_owned", "to_vec", "truncate", "try_into", "try_reserve", "windows",
};
// clang-format on

// Those of the prelude's traits that take `&self` (`ToString`, `Clone`, `ToOwned`, `PartialEq`, `PartialOrd`, `Ord`),
// which a call on a value of a type that has them finds at the same step as a trait of the program's that takes
// `&self`: rustc refuses such a call as ambiguous (E0034).
constexpr std::string_view PRELUDE_BY_REFERENCE[] = {"clone", "cmp", "eq",          "ge",       "gt",       "le",
                                                     "lt",    "ne",  "partial_cmp", "to_owned", "to_string"};

// An integer's own methods, which a call finds before a trait's where the integer's type is known there, and after
// it where it is not yet (`(-4).abs()`, or a local that only such a literal made, an element of a list of them).
// clang-format off
constexpr std::string_view INTEGER_METHODS[] = {
    "abs", "abs_diff", "checked_abs", "checked_add", "checked_div", "checked_mul", "checked_neg", "checked_pow",
    "checked_rem", "checked_sub", "count_ones", "count_zeros", "div_euclid", "ilog", "ilog10", "ilog2", "isqrt",
    "is_negative", "is_positive", "is_power_of_two", "leading_zeros", "next_power_of_two", "overflowing_add",
    "overflowing_mul", "overflowing_sub", "pow", "rem_euclid", "reverse_bits", "rotate_left", "rotate_right",
    "saturating_add", "saturating_mul", "saturating_pow", "saturating_sub", "signum", "swap_bytes", "to_be_bytes",
    "to_le_bytes", "trailing_zeros", "unsigned_abs", "wrapping_add", "wrapping_mul", "wrapping_neg", "wrapping_pow",
    "wrapping_sub",
};
// clang-format on

// The kinds of value whose own methods the compiler knows by name; the machine knows those of the others (numbers,
// characters, booleans, maps) and answers them before the program's.
bool library_has(std::string_view kind, std::string_view method) {
    if (kind == code::TEXT_KIND)
        return std::ranges::contains(text_methods(), method);
    if (kind == code::TUPLE_KIND)
        return std::ranges::contains(tuple_methods(), method);
    if (kind == code::LIST_KIND)
        return std::ranges::contains(LIST_METHODS, method);
    constexpr std::string_view INTEGERS[] = {"i8", "i16", "i32", "i64", "i128", "isize",
                                             "u8", "u16", "u32", "u64", "u128", "usize"};
    return std::ranges::contains(INTEGERS, kind) && std::ranges::contains(INTEGER_METHODS, method);
}

// An entry of the method table for the method, by its name or by its trait's path.
bool names_method(const code::Method& entry, std::string_view method) {
    return entry.method == method || (entry.method.ends_with(method) &&
                                      entry.method.substr(0, entry.method.size() - method.size()).ends_with("::"));
}

// The hidden local that a number lent to a `&mut self` method is kept in: a name that no program can write.
constexpr std::string_view LENT_CELL = " lent";

} // namespace

std::vector<std::string> Compiler::add_default_methods(parser::Item::Impl& impl) const {
    std::vector<std::string> added;
    const auto trait = traits.find(impl.trait_name);
    if (trait == traits.end())
        return added;
    for (const parser::Func& method : trait->second.defaults) {
        if (!std::ranges::contains(impl.methods, method.name, &parser::Func::name)) {
            impl.methods.push_back(method);
            added.push_back(method.name);
        }
    }
    return added;
}

// A value of a type parameter has only the methods of what bounds it, and so has `self` in a trait's default
// method: a call of a method that a trait of the program's among them declares is of that trait's method, by its
// path, and never of a method of the value's own type that shares its name (`x.abs()` for `T: Signed`).
std::optional<std::string> Compiler::bound_method(const Expr::MethodCall& call) const {
    if (fn_state.around.bounds.empty() && fn_state.around.default_of.empty())
        return std::nullopt;
    const Expr* receiver = &*call.receiver;
    while (const auto* unary = receiver->as<Expr::Unary>()) {
        if (unary->op == "-" || unary->op == "!")
            break;
        receiver = &*unary->operand;
    }
    std::vector<std::string_view> bounding;
    const std::string* name = receiver->plain_name();
    if (name && *name == "self" && !fn_state.around.default_of.empty())
        bounding.push_back(fn_state.around.default_of);
    else if (const Local* local = local_named_by(*receiver); local && local->declared) {
        for (const auto& [parameter, bound] : fn_state.around.bounds) {
            if (parameter == local->declared->name())
                bounding.push_back(bound);
        }
    }
    for (const std::string_view bound : bounding) {
        const auto trait = traits.find(bound);
        if (trait != traits.end() && std::ranges::contains(trait->second.methods, call.method, &parser::Func::name))
            return base::format("{}::{}", bound, call.method);
    }
    return std::nullopt;
}

// Two traits that give one type a method of one name: a call by `.` is ambiguous to rustc (E0034), and the machine,
// which finds a method by its type and name, could not tell them apart by either path.
void Compiler::note_trait_of(const std::string& function, const std::string& trait, const std::string& type) {
    const auto [earlier, is_new] = method_traits.try_emplace(function, trait);
    if (is_new || earlier->second == trait || trait.empty() || earlier->second.empty() || library_impl_clash)
        return;
    library_impl_clash = base::format("'{}' yöntemi {} türüne hem {} hem {} trait'inden verilmiş: '.' ile çağrısında "
                                      "hangisi olduğu belirsiz, ki rustc bunu derlemez (E0034), ve burada ikisi "
                                      "ayırt edilmez",
                                      function.substr(function.rfind(':') + 1), type, earlier->second, trait);
}

std::string Compiler::library_kind(const parser::Item::Impl& impl) const {
    if (!impl.implemented || std::ranges::contains(impl.generics, impl.type_name) || enums.contains(impl.type_name) ||
        structs.contains(impl.type_name))
        return {};
    // The types that a value of the library's may be when the program runs, by the kind that `kind_of` gives them.
    constexpr std::string_view KINDS[] = {code::TEXT_KIND, code::LIST_KIND,  code::MAP_KIND,
                                          code::SET_KIND,  code::TUPLE_KIND, "f32",
                                          "f64",           "char",           "bool"};
    std::string kind = kind_of(*impl.implemented);
    return std::ranges::contains(KINDS, kind) || !integer_type_named(kind).empty() ? kind : std::string();
}

// A method is listed by its name where the library type has none of that name, and always as "Trait::name", which
// a call by the trait's path names.
void Compiler::list_library_method(const std::string& kind, const std::string& method, std::string as_trait,
                                   uint32_t func) {
    library_impl_methods.insert(method);
    const auto list = [&](std::string listed) {
        const auto same = [&](const code::Method& each) { return each.type == kind && each.method == listed; };
        // A `String`'s and a `str`'s are told apart where the compiler knows which a text is
        // (`text_receiver_call`), and the machine stops where it does not.
        if (std::ranges::any_of(program.methods, same) && !library_impl_clash && kind != code::TEXT_KIND)
            library_impl_clash = base::format("'{}' yöntemi iki türe tanımlı, ki çalışırken ikisi de {}: bu ikisi "
                                              "ayırt edilmez",
                                              listed, kind);
        program.methods.push_back({kind, std::move(listed), func});
    };
    if (!library_has(kind, method))
        list(method);
    list(std::move(as_trait));
}

Outcome<bool> Compiler::trait_call(const Segments& path, std::span<const Expr> arguments) {
    if (path.size() < 2 || arguments.empty())
        return false;
    const std::string& owner = path[path.size() - 2];
    const std::string& method = path.back();
    // `<T as Trait>::name` of a type whose impl the compiler knows.
    if (const auto function = path.size() == 3 && traits.contains(owner)
                                  ? find_function(base::format("{}::{}", path.front(), method))
                                  : std::nullopt) {
        TRY(check_arity(*function, arguments.size()));
        emit(Op::Call, *function, TRY(typed_args(arguments, parameter_types[*function])));
        return true;
    }
    std::string called;
    if (const auto trait = traits.find(owner); trait != traits.end()) {
        const auto& methods = trait->second.methods;
        const auto declared = std::ranges::find(methods, method, &parser::Func::name);
        if (declared == methods.end() || !declared->has_self)
            return false;
        called = base::format("{}::{}", owner, method);
    } else if (const auto kind = library_impl_kinds.find(owner);
               kind != library_impl_kinds.end() && library_has(kind->second, method)) {
        called = method;
    } else {
        return false;
    }
    const auto lent = TRY(changing_receiver(arguments.front(), called));
    const uint32_t count = TRY(args(arguments.subspan(1)));
    emit(Op::CallMethod, str_const(called), count);
    TRY(return_lent(lent));
    return true;
}

// Rust does not know the type of an integer literal without a suffix where a method is called on it, so a trait's
// method of the name is what the call finds, before any integer's own (`(-4).abs()` with a trait's `abs`), and the
// literal takes the type of the impl: the one integer type that has the method, or else an `i32`.
Outcome<bool> Compiler::literal_receiver_call(const Expr::MethodCall& call) {
    if (!library_impl_methods.contains(call.method))
        return false;
    const auto* negated = call.receiver->as<Expr::Unary>();
    const Expr::Int* literal = negated ? negated_literal(*negated) : call.receiver->as<Expr::Int>();
    if (!literal || !literal->suffix.empty())
        return false;
    std::optional<uint32_t> only, i32;
    size_t count = 0;
    for (const code::Method& each : program.methods) {
        if (!names_method(each, call.method) || integer_type_named(each.type).empty())
            continue;
        only = each.func;
        ++count;
        if (each.type == "i32")
            i32 = each.func;
    }
    const auto function = count == 1 ? only : i32;
    if (!function)
        return false;
    TRY(check_arity(*function, call.args.size() + 1));
    std::vector<Expr> arguments{*call.receiver};
    std::ranges::copy(call.args, std::back_inserter(arguments));
    emit(Op::Call, *function, TRY(typed_args(arguments, parameter_types[*function])));
    return true;
}

// A number, a `char` or a `bool` in a local, a field or an element is lent to a `&mut self` method of the program's
// as `&mut` lends it: in the local's cell where it has one, or else in a cell of its own, whose content is assigned
// back to the place after the call (`return_lent`), so that what the method assigns to `*self` reaches it. One held
// by a `&mut` is lent through it.
Outcome<std::optional<Compiler::Lent>> Compiler::changing_receiver(const Expr& place, std::string_view method) {
    const Expr* named = &place;
    if (const auto* unary = place.as<Expr::Unary>(); unary && unary->op == "&mut")
        named = &*unary->operand;
    const Local* local = local_named_by(*named);
    const bool refers = local && (local->borrows || local->holds.kind == Holding::Kind::Shared ||
                                  local->holds.kind == Holding::Kind::Unique);
    if (!scalar_changing_methods.contains(method) || refers || !is_stable_place(*named) ||
        (!local && named->plain_name())) {
        TRY(receiver(place));
        return std::nullopt;
    }
    if (local && local->boxed) {
        borrow_local(*local);
        return std::nullopt;
    }
    TRY(expr(*named));
    Local& cell = declare_local(std::string(LENT_CELL));
    cell.boxed = true;
    initialise(cell);
    emit(Op::LoadRef, cell.slot);
    return Lent{named, cell.slot};
}

Outcome<void> Compiler::return_lent(const std::optional<Lent>& lent) {
    if (!lent)
        return {};
    const Expr::Assign back{"=", Expr(*lent->place), Expr(Expr::Path{{std::string(LENT_CELL)}, fn_state.line}),
                            fn_state.line};
    TRY(assignment(back));
    emit(Op::Pop);
    return {};
}

// A call that rustc cannot resolve as this machine would: a method of a trait of the program's for a library type
// that a prelude trait's `&self` method of the same name meets (E0034), on a value known to be of that type, and an
// integer's own method that a trait's for integers shares its name with, on a local whose type nothing declares,
// which rustc resolves by whether it has learnt the type by then.
Outcome<void> Compiler::check_library_call(const Expr::MethodCall& call) const {
    if (!library_impl_methods.contains(call.method))
        return {};
    const auto given_to = [&](std::string_view type) {
        return fns.contains(base::format("{}::{}", type, call.method));
    };
    const bool any_integer_given = std::ranges::any_of(program.methods, [&](const code::Method& each) {
        return names_method(each, call.method) && !integer_type_named(each.type).empty();
    });
    if (!any_integer_given && !given_to("String") && !given_to("str"))
        return {};
    const Local* local = local_named_by(*call.receiver);
    std::string_view integer = known_integer_type(*call.receiver);
    if (integer.empty() && local && local->type != "f32" && local->type != "f64")
        integer = local->type;
    const auto* negated = call.receiver->as<Expr::Unary>();
    const Expr::Int* number = negated ? negated_literal(*negated) : call.receiver->as<Expr::Int>();
    const bool literal = number && number->suffix.empty();
    const bool integer_given = literal ? any_integer_given : !integer.empty() && given_to(integer);
    const auto text = inferred_receivers.find(&call);
    const std::string_view text_type = text == inferred_receivers.end() ? "" : std::string_view(text->second);
    const bool text_given =
        (text_type == terms::STRING && given_to("String")) || (text_type == terms::STR && given_to("str"));
    if (std::ranges::contains(PRELUDE_BY_REFERENCE, call.method) && (integer_given || text_given))
        return error(base::format("'{}' hem bir trait'in hem kütüphanenin bir trait'inin yöntemi: hangisi olduğu "
                                  "belirsiz, ki rustc bunu derlemez (E0034); trait'in yolunu yazın",
                                  call.method));
    // Of what is surely no integer, the call is of the value's own type.
    const bool other = local && (!local->record.empty() || local->type == "f32" || local->type == "f64");
    if (std::ranges::contains(INTEGER_METHODS, call.method) && !literal && !other && !integer.empty() &&
        given_to(integer))
        return error(base::format("'{}' hem tamsayının hem bir trait'in yöntemi: rustc hangisini çağıracağını o "
                                  "noktada tamsayının türünü bilip bilmediğine göre seçer, ki burada izlenmez; "
                                  "trait'in yolunu ya da türünkini yazın ({}::{}(x) gibi)",
                                  call.method, integer.empty() ? "i32" : integer, call.method));
    return {};
}

// A method that the program gives both `String` and `str`: the one of the receiver's type, where inference knows
// it, as Rust's call finds it (a `String`'s own, or else the `str`'s that it derefs to).
Outcome<bool> Compiler::text_receiver_call(const Expr::MethodCall& call) {
    if (!library_impl_methods.contains(call.method))
        return false;
    const auto text = inferred_receivers.find(&call);
    const auto owned = fns.find(base::format("String::{}", call.method));
    const auto borrowed = fns.find(base::format("str::{}", call.method));
    if (text == inferred_receivers.end() || owned == fns.end() || borrowed == fns.end() ||
        library_has(code::TEXT_KIND, call.method))
        return false;
    const uint32_t function = text->second == terms::STRING ? owned->second
                              : text->second == terms::STR  ? borrowed->second
                                                            : UINT32_MAX;
    if (function == UINT32_MAX)
        return false;
    TRY(check_arity(function, call.args.size() + 1));
    TRY(receiver(*call.receiver));
    TRY(typed_args(call.args, std::span(parameter_types[function]).subspan(1)));
    emit(Op::Call, function, call.args.size() + 1);
    return true;
}

} // namespace kovra::zyl::compiler
