// The method sets of Rust's texts, tuples and cells, and the check that a call on one names a method of its set.
#include "user/src/zyl/compiler/method_sets.h"

#include <algorithm>
#include <string>

#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/compiler/type_terms.h"

namespace kovra::zyl::compiler {
namespace {

// Those of `String`, `str` and the prelude's traits that `String` implements (`Clone`, `ToString`, `PartialEq`,
// `PartialOrd`, `Ord`, `Into`, `TryInto`, `AsRef`, `AsMut`, `ToOwned`, `Extend`), stable ones only, each found by
// asking rustc about a call of it on a `String`.
// clang-format off
constexpr std::string_view TEXT_METHODS[] = {
    "as_bytes", "as_bytes_mut", "as_mut", "as_mut_ptr", "as_mut_str", "as_ptr", "as_ref", "as_str", "bytes",
    "capacity", "char_indices", "chars", "clamp", "clear", "clone", "clone_from", "cmp", "contains", "drain",
    "encode_utf16", "ends_with", "eq", "eq_ignore_ascii_case", "escape_debug", "escape_default", "escape_unicode",
    "extend", "extend_from_within", "find", "ge", "get", "get_mut", "get_unchecked", "gt", "insert", "insert_str",
    "into", "into_boxed_str", "into_bytes", "is_ascii", "is_char_boundary", "is_empty", "le", "leak", "len",
    "lines", "lt", "make_ascii_lowercase", "make_ascii_uppercase", "match_indices", "matches", "max", "min", "ne",
    "parse", "partial_cmp", "pop", "push", "push_str", "remove", "repeat", "replace", "replace_range", "replacen",
    "reserve", "reserve_exact", "retain", "rfind", "rmatch_indices", "rmatches", "rsplit", "rsplit_once",
    "rsplit_terminator", "rsplitn", "shrink_to", "shrink_to_fit", "split", "split_ascii_whitespace", "split_at",
    "split_at_checked", "split_at_mut", "split_at_mut_checked", "split_inclusive", "split_off", "split_once",
    "split_terminator", "split_whitespace", "splitn", "starts_with", "strip_prefix", "strip_suffix",
    "to_ascii_lowercase", "to_ascii_uppercase", "to_lowercase", "to_owned", "to_string", "to_uppercase", "trim",
    "trim_end", "trim_end_matches", "trim_left", "trim_left_matches", "trim_matches", "trim_right",
    "trim_right_matches", "trim_start", "trim_start_matches", "truncate", "try_into", "try_reserve",
    "try_reserve_exact",
};
// clang-format on

// Of those, the ones that only a `String` has, which a `&str` lacks (it cannot grow, shrink or give up its bytes),
// each found by asking rustc about a call of it on a `&str`. `str`'s own `as_str` is not stable, and a `&str`
// finds no other.
constexpr std::string_view STRING_ONLY_METHODS[] = {"as_mut_str",
                                                    "as_str",
                                                    "capacity",
                                                    "clear",
                                                    "drain",
                                                    "extend",
                                                    "extend_from_within",
                                                    "insert",
                                                    "insert_str",
                                                    "into_boxed_str",
                                                    "into_bytes",
                                                    "leak",
                                                    "pop",
                                                    "push",
                                                    "push_str",
                                                    "remove",
                                                    "replace_range",
                                                    "reserve",
                                                    "reserve_exact",
                                                    "retain",
                                                    "shrink_to",
                                                    "shrink_to_fit",
                                                    "split_off",
                                                    "truncate",
                                                    "try_reserve",
                                                    "try_reserve_exact"};

// Those of the prelude's traits that a tuple implements, where its parts do: a tuple has no methods of its own.
constexpr std::string_view TUPLE_METHODS[] = {
    // found by asking rustc about a call of each on a `(i32, i32)`
    "clamp", "clone", "clone_from", "cmp", "eq", "ge",          "gt",       "into",
    "le",    "lt",    "max",        "min", "ne", "partial_cmp", "to_owned", "try_into"};

// Those of a `RefCell` and a `Cell`, with the prelude's traits that they implement, found by asking rustc about a
// call of each on a `RefCell<i32>` and a `Cell<i32>`: neither derefs to what it holds.
// clang-format off
constexpr std::string_view CELL_METHODS[] = {
    "as_ptr", "borrow", "borrow_mut", "clamp", "clone", "clone_from", "cmp", "eq", "ge", "get", "get_mut", "gt",
    "into", "into_inner", "le", "lt", "max", "min", "ne", "partial_cmp", "replace", "replace_with", "set", "swap",
    "take", "to_owned", "try_borrow", "try_borrow_mut", "try_borrow_unguarded", "try_into", "update",
};
// clang-format on

constexpr std::string_view IMPORTED_METHODS[] = {
    // `Borrow`, `BorrowMut`, `Hash`, `Any`, `fmt::Write`, `Add`, `AddAssign`, `Deref`, `DerefMut`, `Index`, `IndexMut`
    "add",   "add_assign", "borrow",  "borrow_mut", "deref",     "deref_mut", "hash",
    "index", "index_mut",  "type_id", "write_char", "write_fmt", "write_str"};

// The list and iterator methods, which the machine answers for a string by its characters, and the steps of the
// compiled code, which the machine answers by a name that no program writes.
constexpr std::string_view REFUSED_FOR_TEXTS[] = {
    // a list's and an iterator's
    "all", "any", "append", "as_slice", "back", "back_mut", "binary_search", "binary_search_by_key", "by_ref", "chain",
    "chunks", "cloned", "collect", "concat", "copied", "count", "dedup", "enumerate", "extend_from_slice", "fill",
    "filter", "filter_map", "find_map", "first", "first_mut", "flat_map", "flatten", "fold", "for_each", "front",
    "front_mut", "fuse", "inspect", "into_iter", "iter", "iter_mut", "join", "last", "last_mut", "lock", "map",
    "map_while", "max_by", "max_by_key", "min_by", "min_by_key", "next", "nth", "partition", "peekable", "pop_back",
    "pop_front", "position", "product", "push_back", "push_front", "reduce", "resize", "rev", "reverse", "rotate_left",
    "rotate_right", "rposition", "scan", "skip", "skip_while", "sort", "sort_by", "sort_by_cached_key", "sort_by_key",
    "sort_unstable", "sort_unstable_by", "sort_unstable_by_key", "step_by", "sum", "swap", "swap_remove", "take",
    "take_while", "to_vec", "unzip", "windows", "zip",
    // the machine's own
    "char_count", "concat_strings", "get_mut_ref", "last_index", "last_n"};

} // namespace

std::span<const std::string_view> refused_for_texts() {
    return REFUSED_FOR_TEXTS;
}

std::span<const std::string_view> text_methods() {
    return TEXT_METHODS;
}

std::span<const std::string_view> tuple_methods() {
    return TUPLE_METHODS;
}

std::span<const std::string_view> imported_methods() {
    return IMPORTED_METHODS;
}

// A call on a text or a tuple names a method that Rust's type has (a `&str` none of those that only a `String` has),
// that a `use` of a library trait may add, or that a trait of the program's own declares, which an impl may give the
// type (`impl Show for str`, `impl<T: Display> Show for T`). Where inference does not know the receiver, anything goes.
Outcome<void> Compiler::check_method_set(const Expr::MethodCall& call) const {
    const auto found = inferred_receivers.find(&call);
    if (found == inferred_receivers.end())
        return {};
    const std::string_view type = found->second;
    const bool text = terms::is_text_type(type);
    const bool owned_only = type == terms::STR && std::ranges::contains(STRING_ONLY_METHODS, call.method);
    const bool cell = type.starts_with("RefCell<") || type.starts_with("Cell<");
    if ((std::ranges::contains(text   ? text_methods()
                               : cell ? std::span(CELL_METHODS)
                                      : tuple_methods(),
                               call.method) &&
         !owned_only) ||
        std::ranges::contains(imported_methods(), call.method))
        return {};
    for (const auto& [name, trait] : traits) {
        if (std::ranges::contains(trait.methods, call.method, &parser::Func::name))
            return {};
    }
    const std::string_view shown = type == terms::TEXT ? terms::STRING : type;
    return error_on_line(call.line,
                         base::format("{} üzerinde '{}' yöntemi yok, ki rustc bunu derlemez", shown, call.method));
}

// A range of a list or a text, written there or held (`v[r]`), names a `[T]` or a `str`, which rustc calls a method on
// as it stands before it takes a
// `&` of it: `clone` needs a value that is `Clone`, which neither is (E0599), though the machine would copy the part.
// `(&v[1..]).clone()`, `v[1..].to_vec()` and `to_owned` are what builds. An `Index` of the program's own may give
// any type for a range, and a trait of its own may give `[T]` a `clone`: then the call is left to them.
Outcome<void> Compiler::check_unsized_clone(const Expr::MethodCall& call) const {
    TRY(check_contents_clone(call));
    const auto* part = call.receiver->as<Expr::Index>();
    if (call.method != "clone" || !call.args.empty() || !part ||
        (!part->index->is<Expr::Range>() && !inferred_ranged_indexes.contains(part)))
        return {};
    for (const auto& [name, taken] : own_methods) {
        if (name.ends_with("::index"))
            return {};
    }
    for (const auto& [name, trait] : traits) {
        if (std::ranges::contains(trait.methods, call.method, &parser::Func::name))
            return {};
    }
    return error_on_line(call.line, "bir aralığın gösterdiği parça ([T] ya da str) üzerinde 'clone' yöntemi yok, ki "
                                    "rustc bunu derlemez (E0599): `to_vec()`, `to_owned()` ya da `(&v[..]).clone()` "
                                    "yazın");
}

// A list, a map, a set or an `Option` is `Clone` only where what it holds is. Called on such a value, or through a
// `&mut` of one, that holds what is surely not `Clone` (a type of the program's without `Clone`, as the value's
// making shows, or a type parameter that no bound makes `Clone`), `clone` is refused as rustc refuses it (E0599):
// there is no `clone` to take. Through a `&` it clones that `&`, which builds. A trait of the program's that
// declares a `clone` leaves the call to it.
Outcome<void> Compiler::check_contents_clone(const Expr::MethodCall& call) const {
    const auto found = inferred_unclonable.find(&call);
    if (found == inferred_unclonable.end() || call.method != "clone" || !call.args.empty() || found->second.untold)
        return {};
    for (const auto& [name, trait] : traits) {
        if (std::ranges::contains(trait.methods, call.method, &parser::Func::name))
            return {};
    }
    const Holding receiver = holding_before_compiling(*call.receiver);
    const Holding* held = receiver.kind == Holding::Kind::Unique  ? receiver.inner.get()
                          : receiver.kind == Holding::Kind::Owned ? &receiver
                                                                  : nullptr;
    using enum Holding::Holder;
    if (!held || held->kind != Holding::Kind::Owned ||
        (held->holder != List && held->holder != Option && held->holder != Map))
        return {};
    // Of a type parameter, what it holds is that parameter where nothing shows it a reference.
    const Holding* inside = held->holder == Map ? nullptr : held->inner.get();
    const bool parameter = found->second.parameter &&
                           (!inside || inside->kind == Holding::Kind::Unknown || inside->kind == Holding::Kind::Owned);
    if (!parameter && surely_clone(*held) != false)
        return {};
    return error_on_line(call.line, "içindekiler Clone olmadığından bu değerin 'clone' yöntemi yok, ki rustc bunu "
                                    "derlemez (E0599): bir & üzerinden klonlayın ya da içindekilerin türüne Clone "
                                    "türetin");
}

} // namespace kovra::zyl::compiler
