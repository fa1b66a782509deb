// The program's own traits on the library's types (`impl Show for i32`, `impl<T: Show> Show for Vec<T>`), and the
// calls of a trait's method by its path. A method call finds what Rust's finds, by the step of the receiver's type
// and the receiver that each method takes (`s.len()` is the `String`'s, `s.trim()` a trait's that a `String` has,
// before the `str`'s). The machine finds the program's by the kind of the value, so two impls whose types are one
// kind when the program runs (`Vec<i32>` and `Vec<String>`) are refused here where both give a method of one name;
// of a `String`'s and a `str`'s, the compiler calls the one of the text's type where inference knows it.
#include <algorithm>

#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/compiler/method_sets.h"
#include "user/src/zyl/compiler/type_terms.h"

namespace kovra::zyl::compiler {
namespace {

// The methods of each of the library's types, with the receiver they take: the type's own and those of the prelude's
// traits that it implements, found by asking rustc about a call of each (`tests/peer/library_steps.py` asks again).
// A method of a `str` or a slice is listed by how a `&` (or a `&mut`) of it finds it.
enum Mode : uint8_t { BY_VALUE, BY_REF, BY_MUT };
struct Own {
    std::string_view name;
    Mode mode;
};
// clang-format off
constexpr Own STRING_OWN[] = {
    {"as_bytes", BY_REF}, {"as_mut", BY_MUT}, {"as_mut_str", BY_MUT}, {"as_ref", BY_REF}, {"as_str", BY_REF},
    {"capacity", BY_REF}, {"clamp", BY_VALUE}, {"clear", BY_MUT}, {"clone", BY_REF}, {"clone_from", BY_MUT},
    {"cmp", BY_REF}, {"drain", BY_MUT}, {"eq", BY_REF}, {"extend", BY_MUT}, {"extend_from_within", BY_MUT},
    {"ge", BY_REF}, {"gt", BY_REF}, {"insert", BY_MUT}, {"insert_str", BY_MUT}, {"into", BY_VALUE},
    {"into_boxed_str", BY_VALUE}, {"into_bytes", BY_VALUE}, {"is_empty", BY_REF}, {"le", BY_REF}, {"leak", BY_VALUE},
    {"len", BY_REF}, {"lt", BY_REF}, {"max", BY_VALUE}, {"min", BY_VALUE}, {"ne", BY_REF}, {"partial_cmp", BY_REF},
    {"pop", BY_MUT}, {"push", BY_MUT}, {"push_str", BY_MUT}, {"remove", BY_MUT}, {"replace_range", BY_MUT},
    {"reserve", BY_MUT}, {"reserve_exact", BY_MUT}, {"retain", BY_MUT}, {"shrink_to", BY_MUT},
    {"shrink_to_fit", BY_MUT}, {"split_off", BY_MUT}, {"to_owned", BY_REF}, {"to_string", BY_REF},
    {"truncate", BY_MUT}, {"try_into", BY_VALUE}, {"try_reserve", BY_MUT}, {"try_reserve_exact", BY_MUT},
};
constexpr Own STR_OWN[] = {
    {"as_bytes", BY_REF}, {"as_bytes_mut", BY_MUT}, {"as_mut", BY_MUT}, {"as_mut_ptr", BY_MUT}, {"as_ptr", BY_REF},
    {"as_ref", BY_REF}, {"bytes", BY_REF}, {"char_indices", BY_REF}, {"chars", BY_REF}, {"clamp", BY_REF},
    {"cmp", BY_REF}, {"contains", BY_REF}, {"encode_utf16", BY_REF}, {"ends_with", BY_REF}, {"eq", BY_REF},
    {"eq_ignore_ascii_case", BY_REF}, {"escape_debug", BY_REF}, {"escape_default", BY_REF},
    {"escape_unicode", BY_REF}, {"find", BY_REF}, {"ge", BY_REF}, {"get", BY_REF}, {"get_mut", BY_MUT},
    {"get_unchecked", BY_REF}, {"gt", BY_REF}, {"into", BY_REF}, {"is_ascii", BY_REF}, {"is_char_boundary", BY_REF},
    {"is_empty", BY_REF}, {"le", BY_REF}, {"len", BY_REF}, {"lines", BY_REF}, {"lt", BY_REF},
    {"make_ascii_lowercase", BY_MUT}, {"make_ascii_uppercase", BY_MUT}, {"match_indices", BY_REF},
    {"matches", BY_REF}, {"max", BY_REF}, {"min", BY_REF}, {"ne", BY_REF}, {"parse", BY_REF}, {"partial_cmp", BY_REF},
    {"repeat", BY_REF}, {"replace", BY_REF}, {"replacen", BY_REF}, {"rfind", BY_REF}, {"rmatch_indices", BY_REF},
    {"rmatches", BY_REF}, {"rsplit", BY_REF}, {"rsplit_once", BY_REF}, {"rsplit_terminator", BY_REF},
    {"rsplitn", BY_REF}, {"split", BY_REF}, {"split_ascii_whitespace", BY_REF}, {"split_at", BY_REF},
    {"split_at_checked", BY_REF}, {"split_at_mut", BY_MUT}, {"split_at_mut_checked", BY_MUT},
    {"split_inclusive", BY_REF}, {"split_once", BY_REF}, {"split_terminator", BY_REF}, {"split_whitespace", BY_REF},
    {"splitn", BY_REF}, {"starts_with", BY_REF}, {"strip_prefix", BY_REF}, {"strip_suffix", BY_REF},
    {"to_ascii_lowercase", BY_REF}, {"to_ascii_uppercase", BY_REF}, {"to_lowercase", BY_REF}, {"to_owned", BY_REF},
    {"to_string", BY_REF}, {"to_uppercase", BY_REF}, {"trim", BY_REF}, {"trim_end", BY_REF},
    {"trim_end_matches", BY_REF}, {"trim_left", BY_REF}, {"trim_left_matches", BY_REF}, {"trim_matches", BY_REF},
    {"trim_right", BY_REF}, {"trim_right_matches", BY_REF}, {"trim_start", BY_REF}, {"trim_start_matches", BY_REF},
    {"try_into", BY_REF},
};
constexpr Own VEC_OWN[] = {
    {"append", BY_MUT}, {"as_mut", BY_MUT}, {"as_mut_ptr", BY_MUT}, {"as_mut_slice", BY_MUT}, {"as_ptr", BY_REF},
    {"as_ref", BY_REF}, {"as_slice", BY_REF}, {"capacity", BY_REF}, {"clamp", BY_VALUE}, {"clear", BY_MUT},
    {"clone", BY_REF}, {"clone_from", BY_MUT}, {"cmp", BY_REF}, {"dedup", BY_MUT}, {"dedup_by", BY_MUT},
    {"dedup_by_key", BY_MUT}, {"drain", BY_MUT}, {"eq", BY_REF}, {"extend", BY_MUT}, {"extend_from_slice", BY_MUT},
    {"extend_from_within", BY_MUT}, {"ge", BY_REF}, {"gt", BY_REF}, {"insert", BY_MUT}, {"into", BY_VALUE},
    {"into_boxed_slice", BY_VALUE}, {"into_iter", BY_VALUE}, {"is_empty", BY_REF}, {"le", BY_REF}, {"leak", BY_VALUE},
    {"len", BY_REF}, {"lt", BY_REF}, {"max", BY_VALUE}, {"min", BY_VALUE}, {"ne", BY_REF}, {"partial_cmp", BY_REF},
    {"pop", BY_MUT}, {"push", BY_MUT}, {"remove", BY_MUT}, {"reserve", BY_MUT}, {"reserve_exact", BY_MUT},
    {"resize", BY_MUT}, {"resize_with", BY_MUT}, {"retain", BY_MUT}, {"retain_mut", BY_MUT}, {"shrink_to", BY_MUT},
    {"shrink_to_fit", BY_MUT}, {"splice", BY_MUT}, {"split_off", BY_MUT}, {"swap_remove", BY_MUT},
    {"to_owned", BY_REF}, {"truncate", BY_MUT}, {"try_into", BY_VALUE}, {"try_reserve", BY_MUT},
    {"try_reserve_exact", BY_MUT},
};
constexpr Own SLICE_OWN[] = {
    {"as_mut", BY_MUT}, {"as_mut_ptr", BY_MUT}, {"as_ptr", BY_REF}, {"as_ref", BY_REF}, {"binary_search", BY_REF},
    {"binary_search_by", BY_REF}, {"binary_search_by_key", BY_REF}, {"chunk_by", BY_REF}, {"chunks", BY_REF},
    {"chunks_exact", BY_REF}, {"chunks_mut", BY_MUT}, {"clamp", BY_REF}, {"clone_from_slice", BY_MUT},
    {"cmp", BY_REF}, {"contains", BY_REF}, {"copy_from_slice", BY_MUT}, {"copy_within", BY_MUT},
    {"ends_with", BY_REF}, {"eq", BY_REF}, {"fill", BY_MUT}, {"fill_with", BY_MUT}, {"first", BY_REF},
    {"first_mut", BY_MUT}, {"ge", BY_REF}, {"get", BY_REF}, {"get_mut", BY_MUT}, {"get_unchecked", BY_REF},
    {"gt", BY_REF}, {"into", BY_REF}, {"into_iter", BY_REF}, {"is_empty", BY_REF}, {"is_sorted", BY_REF},
    {"is_sorted_by", BY_REF}, {"is_sorted_by_key", BY_REF}, {"iter", BY_REF}, {"iter_mut", BY_MUT}, {"last", BY_REF},
    {"last_mut", BY_MUT}, {"le", BY_REF}, {"len", BY_REF}, {"lt", BY_REF}, {"max", BY_REF}, {"min", BY_REF},
    {"ne", BY_REF}, {"partial_cmp", BY_REF}, {"partition_point", BY_REF}, {"rchunks", BY_REF}, {"repeat", BY_REF},
    {"reverse", BY_MUT}, {"rotate_left", BY_MUT}, {"rotate_right", BY_MUT}, {"rsplit", BY_REF}, {"rsplitn", BY_REF},
    {"select_nth_unstable", BY_MUT}, {"sort", BY_MUT}, {"sort_by", BY_MUT}, {"sort_by_cached_key", BY_MUT},
    {"sort_by_key", BY_MUT}, {"sort_unstable", BY_MUT}, {"sort_unstable_by", BY_MUT},
    {"sort_unstable_by_key", BY_MUT}, {"split", BY_REF}, {"split_at", BY_REF}, {"split_at_checked", BY_REF},
    {"split_at_mut", BY_MUT}, {"split_at_mut_checked", BY_MUT}, {"split_first", BY_REF}, {"split_inclusive", BY_REF},
    {"split_last", BY_REF}, {"splitn", BY_REF}, {"starts_with", BY_REF}, {"strip_prefix", BY_REF},
    {"strip_suffix", BY_REF}, {"swap", BY_MUT}, {"to_owned", BY_REF}, {"to_vec", BY_REF}, {"try_into", BY_REF},
    {"windows", BY_REF},
};
constexpr Own VEC_DEQUE_OWN[] = {
    {"append", BY_MUT}, {"back", BY_REF}, {"back_mut", BY_MUT}, {"binary_search", BY_REF},
    {"binary_search_by", BY_REF}, {"binary_search_by_key", BY_REF}, {"capacity", BY_REF}, {"clamp", BY_VALUE},
    {"clear", BY_MUT}, {"clone", BY_REF}, {"clone_from", BY_MUT}, {"cmp", BY_REF}, {"contains", BY_REF},
    {"drain", BY_MUT}, {"eq", BY_REF}, {"extend", BY_MUT}, {"front", BY_REF}, {"front_mut", BY_MUT}, {"ge", BY_REF},
    {"get", BY_REF}, {"get_mut", BY_MUT}, {"gt", BY_REF}, {"insert", BY_MUT}, {"into", BY_VALUE},
    {"into_iter", BY_VALUE}, {"is_empty", BY_REF}, {"iter", BY_REF}, {"iter_mut", BY_MUT}, {"le", BY_REF},
    {"len", BY_REF}, {"lt", BY_REF}, {"make_contiguous", BY_MUT}, {"max", BY_VALUE}, {"min", BY_VALUE},
    {"ne", BY_REF}, {"partial_cmp", BY_REF}, {"partition_point", BY_REF}, {"pop_back", BY_MUT}, {"pop_front", BY_MUT},
    {"push_back", BY_MUT}, {"push_front", BY_MUT}, {"range", BY_REF}, {"remove", BY_MUT}, {"reserve", BY_MUT},
    {"reserve_exact", BY_MUT}, {"resize", BY_MUT}, {"resize_with", BY_MUT}, {"retain", BY_MUT},
    {"retain_mut", BY_MUT}, {"rotate_left", BY_MUT}, {"rotate_right", BY_MUT}, {"shrink_to", BY_MUT},
    {"shrink_to_fit", BY_MUT}, {"split_off", BY_MUT}, {"swap", BY_MUT}, {"swap_remove_back", BY_MUT},
    {"swap_remove_front", BY_MUT}, {"to_owned", BY_REF}, {"truncate", BY_MUT}, {"try_into", BY_VALUE},
    {"try_reserve", BY_MUT}, {"try_reserve_exact", BY_MUT},
};
constexpr Own ARRAY_OWN[] = {
    {"as_mut", BY_MUT}, {"as_mut_slice", BY_MUT}, {"as_ref", BY_REF}, {"as_slice", BY_REF}, {"clamp", BY_VALUE},
    {"clone", BY_REF}, {"clone_from", BY_MUT}, {"cmp", BY_REF}, {"each_mut", BY_MUT}, {"each_ref", BY_REF},
    {"eq", BY_REF}, {"ge", BY_REF}, {"gt", BY_REF}, {"into", BY_VALUE}, {"into_iter", BY_VALUE}, {"le", BY_REF},
    {"lt", BY_REF}, {"map", BY_VALUE}, {"max", BY_VALUE}, {"min", BY_VALUE}, {"ne", BY_REF}, {"partial_cmp", BY_REF},
    {"to_owned", BY_REF}, {"try_into", BY_VALUE},
};
constexpr Own OPTION_OWN[] = {
    {"and", BY_VALUE}, {"and_then", BY_VALUE}, {"as_mut", BY_MUT}, {"as_mut_slice", BY_MUT}, {"as_ref", BY_REF},
    {"as_slice", BY_REF}, {"clamp", BY_VALUE}, {"clone", BY_REF}, {"clone_from", BY_MUT}, {"cmp", BY_REF},
    {"eq", BY_REF}, {"expect", BY_VALUE}, {"filter", BY_VALUE}, {"ge", BY_REF}, {"get_or_insert", BY_MUT},
    {"get_or_insert_with", BY_MUT}, {"gt", BY_REF}, {"insert", BY_MUT}, {"inspect", BY_VALUE}, {"into", BY_VALUE},
    {"into_iter", BY_VALUE}, {"is_none", BY_REF}, {"is_none_or", BY_VALUE}, {"is_some", BY_REF},
    {"is_some_and", BY_VALUE}, {"iter", BY_REF}, {"iter_mut", BY_MUT}, {"le", BY_REF}, {"lt", BY_REF},
    {"map", BY_VALUE}, {"map_or", BY_VALUE}, {"map_or_else", BY_VALUE}, {"max", BY_VALUE}, {"min", BY_VALUE},
    {"ne", BY_REF}, {"ok_or", BY_VALUE}, {"ok_or_else", BY_VALUE}, {"or", BY_VALUE}, {"or_else", BY_VALUE},
    {"partial_cmp", BY_REF}, {"replace", BY_MUT}, {"take", BY_MUT}, {"take_if", BY_MUT}, {"to_owned", BY_REF},
    {"try_into", BY_VALUE}, {"unwrap", BY_VALUE}, {"unwrap_or", BY_VALUE}, {"unwrap_or_default", BY_VALUE},
    {"unwrap_or_else", BY_VALUE}, {"xor", BY_VALUE}, {"zip", BY_VALUE},
};
constexpr Own RESULT_OWN[] = {
    {"and", BY_VALUE}, {"and_then", BY_VALUE}, {"as_mut", BY_MUT}, {"as_ref", BY_REF}, {"clamp", BY_VALUE},
    {"clone", BY_REF}, {"clone_from", BY_MUT}, {"cmp", BY_REF}, {"eq", BY_REF}, {"err", BY_VALUE},
    {"expect", BY_VALUE}, {"expect_err", BY_VALUE}, {"ge", BY_REF}, {"gt", BY_REF}, {"inspect", BY_VALUE},
    {"inspect_err", BY_VALUE}, {"into", BY_VALUE}, {"into_iter", BY_VALUE}, {"is_err", BY_REF},
    {"is_err_and", BY_VALUE}, {"is_ok", BY_REF}, {"is_ok_and", BY_VALUE}, {"iter", BY_REF}, {"iter_mut", BY_MUT},
    {"le", BY_REF}, {"lt", BY_REF}, {"map", BY_VALUE}, {"map_err", BY_VALUE}, {"map_or", BY_VALUE},
    {"map_or_else", BY_VALUE}, {"max", BY_VALUE}, {"min", BY_VALUE}, {"ne", BY_REF}, {"ok", BY_VALUE},
    {"or", BY_VALUE}, {"or_else", BY_VALUE}, {"partial_cmp", BY_REF}, {"to_owned", BY_REF}, {"try_into", BY_VALUE},
    {"unwrap", BY_VALUE}, {"unwrap_err", BY_VALUE}, {"unwrap_or", BY_VALUE}, {"unwrap_or_default", BY_VALUE},
    {"unwrap_or_else", BY_VALUE},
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

Mode mode_of(parser::Func::SelfParam taken) {
    using enum parser::Func::SelfParam;
    return taken == Ref ? BY_REF : taken == MutRef ? BY_MUT : BY_VALUE;
}

// The methods that a call on a value of the type finds at its own step and at each that it derefs to, one table
// each: `Vec<T>` derefs to `[T]`, a `String` to `str` and an array unsizes to a slice. Empty for the other types.
std::vector<std::span<const Own>> steps_of(const parser::Type& type) {
    if (const auto* reference = type.as<parser::Type::Ref>())
        return steps_of(*reference->inner);
    if (const auto* slice = type.as<parser::Type::Slice>())
        return slice->array ? std::vector<std::span<const Own>>{ARRAY_OWN, SLICE_OWN}
                            : std::vector<std::span<const Own>>{SLICE_OWN};
    const auto* path = type.as<parser::Type::Path>();
    const std::string_view name = path ? std::string_view(path->name) : "";
    if (name == "String")
        return {STRING_OWN, STR_OWN};
    if (name == "str")
        return {STR_OWN};
    if (name == "Vec")
        return {VEC_OWN, SLICE_OWN};
    if (name == "VecDeque")
        return {VEC_DEQUE_OWN};
    if (name == "Option")
        return {OPTION_OWN};
    if (name == "Result")
        return {RESULT_OWN};
    return {};
}

// The methods of an `Option` or a `Result`, which derefs to nothing.
std::span<const Own> choice_own(std::string_view type) {
    return type == "Option" ? std::span<const Own>(OPTION_OWN) : std::span<const Own>(RESULT_OWN);
}

// The steps of a list of a form that `list_form_of` gives, as `steps_of` gives a declared type's.
std::vector<std::span<const Own>> steps_of_form(std::string_view form) {
    if (form == "array")
        return {ARRAY_OWN, SLICE_OWN};
    if (form == "slice")
        return {SLICE_OWN};
    if (form == "Vec")
        return {VEC_OWN, SLICE_OWN};
    if (form == "VecDeque")
        return {VEC_DEQUE_OWN};
    return {};
}

std::string_view form_of_type(const parser::Type& type) {
    if (const auto* reference = type.as<parser::Type::Ref>())
        return form_of_type(*reference->inner);
    if (const auto* slice = type.as<parser::Type::Slice>())
        return slice->array ? "array" : "slice";
    const std::string_view name = type.is<parser::Type::Path>() ? type.name() : "";
    return name == "Vec" || name == "VecDeque" ? name : "";
}

bool is_unsized(std::span<const Own> own) {
    return own.data() == STR_OWN || own.data() == SLICE_OWN;
}

// Where a call by `.` finds a method that takes its receiver as `mode`, of the type met at `step`: at each step the
// receiver is tried by value, then by `&`, then by `&mut`. A receiver that is a reference (`inner` is the innermost
// one's, `&` or `&mut`) is a step of its own before the type's, where a method that takes that reference is found.
std::pair<size_t, Mode> found_at(size_t step, Mode mode, std::optional<Mode> inner) {
    if (!inner)
        return {step, mode};
    return step == 0 && mode == *inner ? std::pair(size_t{0}, BY_VALUE) : std::pair(step + 1, mode);
}

// Whether a call by `.` on a receiver whose steps are `steps` finds the library's method before a trait's that the
// program gives the type of `impl_step` (none: not one of the receiver's), taking its receiver as `taken`; of two at
// one place, the type's own comes first, and one of a prelude trait's is ambiguous, which rustc refuses (E0034).
bool library_first(std::span<const std::span<const Own>> steps, std::optional<size_t> impl_step,
                   std::string_view method, Mode taken, std::optional<Mode> inner) {
    if (!impl_step)
        return true;
    const auto trait = found_at(*impl_step, taken, inner);
    for (size_t step = 0; step < steps.size(); ++step) {
        const auto own = std::ranges::find(steps[step], method, &Own::name);
        if (own != steps[step].end() && found_at(step, own->mode, inner) <= trait)
            return true;
    }
    return false;
}

// Whether a call by `.` on a value of the impl's own type finds the library's method before the program's trait's,
// which takes its receiver as `taken`. A `str` or a slice is reached by a `&`. The machine knows the methods of the
// other kinds and answers them before the program's.
bool library_has(const parser::Type& type, std::string_view kind, std::string_view method, Mode taken) {
    if (kind == code::TUPLE_KIND)
        return std::ranges::contains(tuple_methods(), method);
    constexpr std::string_view INTEGERS[] = {"i8", "i16", "i32", "i64", "i128", "isize",
                                             "u8", "u16", "u32", "u64", "u128", "usize"};
    if (std::ranges::contains(INTEGERS, kind))
        return std::ranges::contains(INTEGER_METHODS, method);
    const auto steps = steps_of(type);
    if (steps.empty())
        return kind == code::TEXT_KIND && std::ranges::contains(text_methods(), method);
    // At the first step, where the `&str` itself is met: by value, it is what the `str`'s `&self` methods take.
    if (type.is<parser::Type::Ref>() && is_unsized(steps.front())) {
        const auto own = std::ranges::find(steps.front(), method, &Own::name);
        return own != steps.front().end() && own->mode == BY_REF;
    }
    const auto inner = is_unsized(steps.front()) ? std::optional(BY_REF) : std::nullopt;
    return library_first(steps, 0, method, taken, inner);
}

// A call by the type's path (`String::len(&s)`, `Vec::last(&v)`) finds the type's own method of the name before a
// trait's, whatever receiver either takes, and never one of what the type derefs to.
bool library_has_by_path(const parser::Type& type, std::string_view kind, std::string_view method) {
    return library_has(type, kind, method, BY_MUT);
}

// An entry of the method table for the method, by its name or by its trait's path.
bool names_method(const code::Method& entry, std::string_view method) {
    return entry.method == method || (entry.method.ends_with(method) &&
                                      entry.method.substr(0, entry.method.size() - method.size()).ends_with("::"));
}

// The methods of a slice that walk it in slices of its own (those of `SPLITTING` a text has too, whose parts are
// texts), and those of a list or an iterator that walk the elements of what they are called on, or of a copy of it.
// clang-format off
constexpr std::string_view SLICING[] = {"chunks",  "chunks_exact",  "chunks_exact_mut", "chunks_mut",
                                        "rchunks", "rchunks_exact", "rchunks_mut",      "windows"};
constexpr std::string_view SPLITTING[] = {"chunk_by", "rsplit", "rsplitn", "split", "split_inclusive", "split_mut",
                                          "splitn"};
constexpr std::string_view KEEPING[] = {"by_ref", "chain", "clone", "cloned", "copied", "cycle", "drain", "filter",
                                        "fuse", "inspect", "into_iter", "iter", "iter_mut", "peekable", "rev", "skip",
                                        "skip_while", "step_by", "take", "take_while", "to_owned", "to_vec"};
// Those that give an `Option` of one element of what they are called on, with the count of their arguments.
constexpr std::pair<std::string_view, size_t> ONE_ELEMENT[] = {
    {"back", 0},   {"first", 0},     {"first_mut", 0},  {"front", 0},  {"get", 1},       {"get_mut", 1},
    {"last", 0},   {"last_mut", 0},  {"max", 0},        {"max_by", 1}, {"max_by_key", 1}, {"min", 0},
    {"min_by", 1}, {"min_by_key", 1}, {"next", 0},      {"next_back", 0}, {"nth", 1},    {"peek", 0},
    {"pop", 0},    {"pop_back", 0},  {"pop_front", 0},  {"find", 1},
};
// The methods of a list, an iterator or an `Option` whose closure is handed what it walks (the elements, or what
// the `Option` holds): each of its parameters, or only the last of those of a fold (`fold(0, |sum, row| ..)`).
constexpr std::string_view GIVEN_ELEMENTS[] = {
    "all", "and_then", "any", "binary_search_by", "dedup_by", "dedup_by_key", "filter", "filter_map", "find",
    "find_map", "flat_map", "for_each", "inspect", "is_none_or", "is_some_and", "is_sorted_by", "is_sorted_by_key",
    "map", "map_or", "map_or_else", "map_while", "max_by", "max_by_key", "min_by", "min_by_key", "partition",
    "position", "reduce", "retain", "retain_mut", "rposition", "skip_while", "sort_by", "sort_by_cached_key",
    "sort_by_key", "sort_unstable_by", "sort_unstable_by_key", "take_while", "try_for_each"};
constexpr std::string_view FOLDING[] = {"fold", "scan", "try_fold"};
// clang-format on

// The element type of a declared list, through references; null for any other type.
const parser::Type* declared_element(const parser::Type& type) {
    if (const auto* reference = type.as<parser::Type::Ref>())
        return declared_element(*reference->inner);
    if (const auto* slice = type.as<parser::Type::Slice>())
        return &*slice->elem;
    const auto* path = type.as<parser::Type::Path>();
    return path && (path->name == "Vec" || path->name == "VecDeque") && path->args.size() == 1 ? &path->args.front()
                                                                                               : nullptr;
}

constexpr std::string_view INTEGER_TYPES[] = {"i8", "i16", "i32", "i64", "i128", "isize",
                                              "u8", "u16", "u32", "u64", "u128", "usize"};

bool is_integer_type(std::string_view name) {
    return std::ranges::contains(INTEGER_TYPES, name);
}

// What kind of value an element type is, through references, where that is sure: an integer, a float, a text, a
// `char`, a `bool`, a tuple, a list or the program's record of that name; empty for what may be any (a type
// parameter).
std::string element_class(const parser::Type* element, const auto& is_record) {
    while (element && element->is<parser::Type::Ref>())
        element = &*element->as<parser::Type::Ref>()->inner;
    if (!element)
        return {};
    if (element->is<parser::Type::Tuple>())
        return "tuple";
    if (element->is<parser::Type::Slice>() || element->name() == "Vec" || element->name() == "VecDeque")
        return "list";
    const std::string_view name = element->is<parser::Type::Path>() ? element->name() : "";
    if (is_integer_type(name))
        return "integer";
    if (name == "f32" || name == "f64")
        return "float";
    if (name == "String" || name == "str")
        return "text";
    if (name == "char" || name == "bool" || is_record(name))
        return std::string(name);
    return {};
}

// The same, but an integer by its type's name (`u8`).
std::string element_kind(const parser::Type* element, const auto& is_record) {
    while (element && element->is<parser::Type::Ref>())
        element = &*element->as<parser::Type::Ref>()->inner;
    std::string kind = element_class(element, is_record);
    return kind == "integer" ? std::string(element->name()) : kind;
}

// Whether a call gives an `Option` of one element of what it is called on (`grid.first()`, `it.next()`).
bool gives_one_element(const Expr::MethodCall& call) {
    const auto one =
        std::ranges::find(ONE_ELEMENT, std::string_view(call.method), &std::pair<std::string_view, size_t>::first);
    return one != std::end(ONE_ELEMENT) && one->second == call.args.size();
}

// The hidden local that a number lent to a `&mut self` method is kept in: a name that no program can write.
constexpr std::string_view LENT_CELL = " lent";

// What a method's receiver holds past its references, and the innermost reference that it is, if it is one.
struct PastReferences {
    std::optional<Mode> inner;
    Holding held;
};

PastReferences past_references(Holding held) {
    std::optional<Mode> inner;
    while (held.kind == Holding::Kind::Shared || held.kind == Holding::Kind::Unique) {
        inner = held.kind == Holding::Kind::Shared ? BY_REF : BY_MUT;
        if (!held.inner)
            break;
        held = Holding(*held.inner);
    }
    return {inner, std::move(held)};
}

} // namespace

bool choice_finds_own(std::string_view type, std::string_view method, parser::Func::SelfParam taken) {
    const std::span<const Own> steps[] = {choice_own(type)};
    return library_first(steps, 0, method, mode_of(taken), std::nullopt);
}

bool library_found_through(const parser::Type& type, std::string_view method, parser::Func::SelfParam taken,
                           parser::Func::SelfParam reference) {
    const auto steps = steps_of(type);
    return steps.empty() || is_unsized(steps.front()) ||
           library_first(steps, 0, method, mode_of(taken), mode_of(reference));
}

std::string Compiler::elements_of(const parser::Type& list) const {
    return element_kind(declared_element(list),
                        [&](std::string_view name) { return structs.contains(name) || enums.contains(name); });
}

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
void Compiler::list_library_method(const parser::Type& type, const std::string& kind, const std::string& method,
                                   parser::Func::SelfParam taken, std::string as_trait, uint32_t func) {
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
    if (!library_has(type, kind, method, mode_of(taken)))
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
               kind != library_impl_kinds.end() &&
               library_has_by_path(*library_impl_types.at(owner), kind->second, method)) {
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
    // A number of a type that inference found, known to be the value itself or a `&` or `&mut` of it: of a `&&`
    // (what `filter` hands its closure), a prelude trait's impl for the reference is found first.
    const auto found_number = inferred_numbers.find(&call);
    const Holding held = holding_before_compiling(*call.receiver);
    const auto shallow = [&](bool unknown) {
        const Holding* at = &held;
        for (int depth = 0; depth < 2; ++depth) {
            if (at->kind == Holding::Kind::Owned)
                return true;
            if ((at->kind != Holding::Kind::Shared && at->kind != Holding::Kind::Unique) || !at->inner)
                return unknown && at->kind == Holding::Kind::Unknown;
            at = &*at->inner;
        }
        return false;
    };
    const bool number_given = !literal && integer.empty() && found_number != inferred_numbers.end() &&
                              given_to(found_number->second) && shallow(false);
    if (std::ranges::contains(PRELUDE_BY_REFERENCE, call.method) &&
        ((integer_given && (literal || shallow(true))) || text_given || number_given))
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
        std::ranges::contains(text_methods(), call.method))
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

// A method that a trait of the program's gives every type (`impl<T> Firsty for T`) is found by a call by `.` at the
// receiver's own step, before what a list or a text derefs to: of a `Vec`, an array or a `String` it comes before
// the slice's or the `str`'s method of its name, and only the receiver's own type's comes before it (`v.len()`), as
// rustc's lookup finds them. The machine would answer a list's or a text's by the library's, so such a call is
// compiled as a call of the program's method; where the compiler cannot tell which the receiver is, or the impl's
// bounds decide whether it applies, the call is a compile error that names the method.
Outcome<bool> Compiler::blanket_receiver_call(const Expr::MethodCall& call) {
    const auto blanket = blanket_methods.find(call.method);
    if (blanket == blanket_methods.end())
        return false;
    // What the receiver is, as far as the compiler sees: a text of a type that inference found, or what it holds.
    const auto text = inferred_receivers.find(&call);
    const std::string_view text_type = text == inferred_receivers.end() ? "" : std::string_view(text->second);
    auto [inner, held] = past_references(holding_before_compiling(*call.receiver));
    // Each type that the receiver may be, by the steps that a call on it takes.
    std::vector<std::vector<std::span<const Own>>> candidates;
    if (terms::is_text_type(text_type)) {
        if (text_type != terms::STR)
            candidates.push_back({STRING_OWN, STR_OWN});
        if (text_type != terms::STRING)
            candidates.push_back({STR_OWN});
    } else {
        const std::string_view made = list_form_of(*call.receiver);
        const bool list = held.holder == Holding::Holder::List || (!made.empty() && made != "?") ||
                          inferred_list_elements.contains(&call);
        if (!list)
            return false;
        if (const auto steps = steps_of_form(made); !steps.empty())
            candidates = {steps};
        else
            candidates = {steps_of_form("Vec"), steps_of_form("array"), steps_of_form("slice"),
                          steps_of_form("VecDeque")};
    }
    const auto taken = own_methods.find(base::format("{}::{}", blanket->second.type, call.method));
    const Mode mode = taken == own_methods.end() ? BY_REF : mode_of(taken->second);
    const auto library = [&](const std::vector<std::span<const Own>>& steps) {
        return library_first(steps, 0, call.method, mode, inner);
    };
    if (std::ranges::all_of(candidates, library))
        return false;
    // Where the library has no method of the name, a program that rustc builds finds the trait's, bound or not.
    const auto has = [&](const std::vector<std::span<const Own>>& steps) {
        return std::ranges::any_of(
            steps, [&](std::span<const Own> step) { return std::ranges::contains(step, call.method, &Own::name); });
    };
    if (std::ranges::any_of(candidates, has) && (!std::ranges::none_of(candidates, library) || blanket->second.bounded))
        return error(base::format("'{}' yöntemi bir trait'in her türe verdiği yöntem (impl<{}> {} for {}): bu "
                                  "çağrının onu mu yoksa kütüphanenin aynı adlı yöntemini mi bulduğu burada izlenmez",
                                  call.method, blanket->second.type, blanket->second.trait, blanket->second.type));
    // A `&mut self` one changes what it is called on, which a binding without `mut` does not lend (E0596).
    if (mode == BY_MUT && !inner) {
        const Expr* root = &*call.receiver;
        bool part = false;
        for (;; part = true) {
            if (const auto* field = root->as<Expr::Field>())
                root = &*field->base;
            else if (const auto* element = root->as<Expr::Index>())
                root = &*element->base;
            else
                break;
        }
        const Local* local = local_named_by(*root);
        const Access access = local ? effective_access(*local) : Access::Owner;
        if (local && (access == Access::Owner || access == Access::Shared || access == Access::SharedMutable) &&
            !(access == Access::Owner && part && changed_through_unique(*call.receiver, true)))
            return unchangeable(*local);
    }
    const uint32_t function = blanket->second.function;
    TRY(check_arity(function, call.args.size() + 1));
    TRY(receiver(*call.receiver));
    TRY(typed_args(call.args, std::span(parameter_types[function]).subspan(1)));
    emit(Op::Call, function, call.args.size() + 1);
    return true;
}

// A method that one impl of the program's gives a `String`, a `Vec`, a `VecDeque` or an array is listed for the
// value's kind by what a call on a value of that type finds (`list_library_method`). Where the receiver is a `&` or
// a `&mut` of it, or a `&str` where the impl is a `String`'s, the call may find the other, as rustc's does: the
// trait's by its path, or the library's own by a hint that passes the listed one by. Where the compiler cannot tell
// a `String` from a `&str` and the two would differ, the program stops, naming the method.
Outcome<bool> Compiler::receiver_step_call(const Expr::MethodCall& call) {
    const bool of_choice = choice_impl_methods.contains(call.method);
    if (!library_impl_methods.contains(call.method) && !of_choice)
        return false;
    // What the receiver is, as far as the compiler sees: a text of a type that inference found, or what it holds.
    const auto text = inferred_receivers.find(&call);
    const std::string_view text_type = text == inferred_receivers.end() ? "" : std::string_view(text->second);
    auto [inner, held] = past_references(holding_before_compiling(*call.receiver));
    using enum parser::Func::SelfParam;
    if (of_choice && held.kind == Holding::Kind::Owned &&
        (held.holder == Holding::Holder::Option || held.holder == Holding::Holder::Result))
        return choice_receiver_call(call, held.holder == Holding::Holder::Option ? "Option" : "Result",
                                    !inner ? std::nullopt : std::optional(*inner == BY_REF ? Ref : MutRef));
    if (!library_impl_methods.contains(call.method))
        return false;
    const std::string_view made = terms::is_text_type(text_type) ? "" : list_form_of(*call.receiver);
    // A list that only inference knows to be one (what a method of a name the program gives too hands over, which
    // is not followed here) is one where its elements tell that it is of no impl's type, and is left to the machine
    // where they do not.
    const auto inferred = inferred_list_elements.find(&call);
    const bool told = held.holder == Holding::Holder::List || (!made.empty() && made != "?");
    const bool list = told || (!terms::is_text_type(text_type) && inferred != inferred_list_elements.end());
    const std::string_view kind = terms::is_text_type(text_type) ? code::TEXT_KIND : list ? code::LIST_KIND : "";
    if (kind.empty())
        return false;
    const parser::Type* impl_type = nullptr;
    std::string function;
    for (const auto& [type_name, type] : library_impl_types) {
        const std::string name = base::format("{}::{}", type_name, call.method);
        if (library_impl_kinds.at(type_name) != kind || !fns.contains(name) || !own_methods.contains(name))
            continue;
        if (impl_type)
            return false; // of two impls, the machine tells by the kind, or stops (`list_library_method`)
        impl_type = type;
        function = name;
    }
    const auto steps = impl_type ? steps_of(*impl_type) : std::vector<std::span<const Own>>();
    if (steps.empty() || impl_type->is<parser::Type::Ref>() || is_unsized(steps.front()))
        return false;
    // A list of lists is of no impl's type whose elements are no lists (`Vec<Vec<i32>>` beside `impl Pick for
    // Vec<i32>`), nor is one whose declared elements are of another kind (`Vec<String>`): the library's method is
    // found, where the list's type has one.
    const std::string impl_elements = elements_of(*impl_type);
    const Local* named = local_named_by(*call.receiver);
    // What the receiver's elements are: as declared (but for integers of a type that `_` leaves to inference), or
    // else as inference found them, or else as what made the local tells.
    const parser::Type* written = element_type_of(*call.receiver);
    std::string elements =
        written ? element_kind(written,
                               [&](std::string_view name) { return structs.contains(name) || enums.contains(name); })
                : "";
    if (is_integer_type(elements) && named && is_inferred(named->declared))
        elements.clear();
    if (elements.empty() && inferred != inferred_list_elements.end())
        elements = inferred->second.kind;
    if (elements.empty() && named)
        elements = named->element_class;
    // Integers of another type than the impl's (`Vec<u8>`, `vec![4u8]`, a use before the call that fixes it) are
    // of no impl's type. Where nothing but literals without a suffix has met them where the call stands, rustc's
    // lookup finds the impl's method on a list of the impl's form and so makes them of the impl's type, which a
    // later use that makes them of another it refuses (E0308); the compiler, which makes them `i32`s, refuses that.
    const bool fixed_by_impl =
        inferred != inferred_list_elements.end() && inferred->second.open && is_integer_type(impl_elements);
    if (kind == code::LIST_KIND && fixed_by_impl && is_integer_type(elements) && elements != impl_elements &&
        (made.empty() || made == "?" || made == form_of_type(*impl_type)))
        return error(base::format("'{}' bir trait'in {} için verdiği yöntem: rustc türü o noktada belli olmayan bu "
                                  "tamsayıları onunla {} yapar, ama başka bir kullanımları {} yapıyor; listenin "
                                  "türünü yazın",
                                  call.method, impl_type->name(), impl_elements, elements));
    if (kind == code::LIST_KIND &&
        ((element_form_of(*call.receiver) != "?" && !impl_elements.empty() && impl_elements != "list") ||
         (!fixed_by_impl && !impl_elements.empty() && !elements.empty() && impl_elements != elements))) {
        const auto own = steps_of_form(made).empty() ? steps : steps_of_form(made);
        if (!std::ranges::any_of(
                own, [&](std::span<const Own> each) { return std::ranges::contains(each, call.method, &Own::name); }))
            return false;
        TRY(receiver(*call.receiver));
        const uint32_t count = TRY(args(call.args));
        emit(Op::CallMethod, str_const(base::format("{}:{}", call.method, code::LIBRARY_OWN)), count);
        return true;
    }
    if (!told && kind == code::LIST_KIND)
        return false;
    const Mode taken = mode_of(own_methods.at(function));
    const bool listed = !library_first(steps, 0, call.method, taken, std::nullopt); // as on a value
    std::optional<bool> library = library_first(steps, 0, call.method, taken, inner);
    // A list whose type is not the impl's (a `&[i32]` where the impl is a `Vec<i32>`'s), as its declaration or
    // what made it tells, finds the trait's only at the impl's step, if it meets one, and the library's where it has
    // one (where none, rustc finds none).
    const std::string_view form = kind == code::LIST_KIND ? made : "";
    if (form == "?") {
        // A list that may be an array, a slice or the impl's own type, where they would find different methods.
        const auto other = [&](std::span<const std::span<const Own>> each, std::optional<Mode> reference) {
            const auto at = std::ranges::find(each, steps.front().data(), &std::span<const Own>::data);
            const auto impl_step = at == each.end() ? std::nullopt : std::optional(size_t(at - each.begin()));
            const bool has = std::ranges::any_of(
                each, [&](std::span<const Own> own) { return std::ranges::contains(own, call.method, &Own::name); });
            return has && library_first(each, impl_step, call.method, taken, reference) != *library;
        };
        if (other(steps_of_form("array"), inner) || other(steps_of_form("slice"), inner.value_or(BY_REF))) {
            emit(Op::Panic, str_const(base::format("'{}' yöntemi bir trait'in {} için verdiği ve dilimin kendi "
                                                   "yöntemi: bu listenin dizi, dilim ya da {} olduğu bilinmez",
                                                   call.method, impl_type->name(), impl_type->name())));
            ++fn_state.stack_depth;
            return true;
        }
    }
    if (const auto declared = steps_of_form(form);
        !declared.empty() && declared.front().data() != steps.front().data()) {
        const auto at = std::ranges::find(declared, steps.front().data(), &std::span<const Own>::data);
        const auto impl_step = at == declared.end() ? std::nullopt : std::optional(size_t(at - declared.begin()));
        const bool has = std::ranges::any_of(
            declared, [&](std::span<const Own> own) { return std::ranges::contains(own, call.method, &Own::name); });
        if (!impl_step && !has)
            return false;
        library = library_first(declared, impl_step, call.method, taken,
                                is_unsized(declared.front()) ? inner.value_or(BY_REF) : inner);
    }
    if (kind == code::TEXT_KIND) {
        // A `&str` has no step of the `String`'s, so the trait's is never found on it: its own is, where it has one
        // (where it has none, rustc finds no method).
        const bool str_has = std::ranges::contains(STR_OWN, call.method, &Own::name);
        if (text_type == terms::STR && !str_has)
            return false;
        if (text_type == terms::STR)
            library = true;
        // A text of either type that is held as a value of its own behind the references is a `String`.
        else if (text_type == terms::TEXT && held.kind != Holding::Kind::Owned && str_has && !*library)
            library = std::nullopt;
    }
    if (library && *library != listed)
        return false;
    if (library) {
        TRY(receiver(*call.receiver));
        const uint32_t count = TRY(args(call.args));
        const std::string as_trait = method_traits.at(function) + "::" + call.method;
        emit(Op::CallMethod, str_const(*library ? base::format("{}:{}", call.method, code::LIBRARY_OWN) : as_trait),
             count);
        return true;
    }
    emit(Op::Panic, str_const(base::format("'{}' yöntemi bir trait'in String için verdiği ve str'nin kendi yöntemi: bu "
                                           "metnin hangisi olduğu bilinmez",
                                           call.method)));
    ++fn_state.stack_depth;
    return true;
}

// A prelude trait's `&self` method called on a `&&` of a number (or deeper) where a trait of the program's gives
// numbers a method of the name: rustc finds the prelude trait's impl for the reference first, which is the
// library's, whatever number type the value turns out to be.
Outcome<bool> Compiler::prelude_reference_call(const Expr::MethodCall& call) {
    if (!std::ranges::contains(PRELUDE_BY_REFERENCE, call.method) || !library_impl_methods.contains(call.method))
        return false;
    const auto number = inferred_numbers.find(&call);
    bool numbers_only = number != inferred_numbers.end();
    for (const auto& [type, kind] : library_impl_kinds) {
        if (fns.contains(base::format("{}::{}", type, call.method)) && number == inferred_numbers.end())
            numbers_only = !integer_type_named(kind).empty() || kind == "f32" || kind == "f64";
        if (!numbers_only)
            return false;
    }
    if (!numbers_only)
        return false;
    Holding held = holding_before_compiling(*call.receiver);
    int depth = 0;
    for (; (held.kind == Holding::Kind::Shared || held.kind == Holding::Kind::Unique) && held.inner; ++depth)
        held = Holding(*held.inner);
    if (depth < 2)
        return false;
    TRY(receiver(*call.receiver));
    const uint32_t count = TRY(args(call.args));
    emit(Op::CallMethod, str_const(base::format("{}:{}", call.method, code::LIBRARY_OWN)), count);
    return true;
}

// A prelude trait's `&self` method beside the program's `&self` one of the same name for a number, a `char` or a
// `bool`, on a value whose type the compiler does not follow (what a method or a function that it does not know
// gives, or what holds a number that inference found, the value or a `&` or a `&&` of it): rustc refuses the call
// (E0034) where the value is of the impl's type, or a `&` of it, and finds the library's where it is of another, or
// a `&&`. The machine tells the types apart by the value's kind when it runs, and stops at the impl's. A `clone` of
// what an `Rc` holds, which its hint says, is left as it was.
Outcome<bool> Compiler::unfollowed_prelude_call(const Expr::MethodCall& call) {
    if (!std::ranges::contains(PRELUDE_BY_REFERENCE, call.method) || (call.method == "clone" && clones_held(call)) ||
        !library_impl_methods.contains(call.method))
        return false;
    const bool given = std::ranges::any_of(library_impl_kinds, [&](const auto& each) {
        const auto taken = own_methods.find(base::format("{}::{}", each.first, call.method));
        const std::string_view kind = each.second;
        return taken != own_methods.end() && taken->second == parser::Func::SelfParam::Ref &&
               (!integer_type_named(kind).empty() || kind == "f32" || kind == "f64" || kind == "char" ||
                kind == "bool");
    });
    // Of a number whose type inference found (where what holds it, or how many references, is not known), the
    // machine's value is of that type.
    const auto number = inferred_numbers.find(&call);
    const std::string_view known = known_integer_type(*call.receiver);
    const std::string_view type = number != inferred_numbers.end() ? number->second : known;
    if (!given || inferred_receivers.contains(&call) ||
        (!type.empty() && !fns.contains(base::format("{}::{}", type, call.method))))
        return false;
    const Expr* receiver_value = &*call.receiver;
    if (const auto* negated = receiver_value->as<Expr::Unary>(); negated && negated->op == "-")
        receiver_value = &*negated->operand;
    if (receiver_value->is<Expr::Int, Expr::Float, Expr::Str, Expr::Char, Expr::Bool>())
        return false;
    if (const Local* local = local_named_by(*call.receiver);
        local && (!local->type.empty() || local->declared || !local->record.empty()))
        return false;
    // What is known to hold something else, or to be a `&&` (whose prelude impl for the reference comes first).
    Holding held = holding_before_compiling(*call.receiver);
    int depth = 0;
    for (; (held.kind == Holding::Kind::Shared || held.kind == Holding::Kind::Unique) && held.inner; ++depth)
        held = Holding(*held.inner);
    if (depth >= 2 || held.holder != Holding::Holder::None || !held.parts.empty())
        return false;
    TRY(receiver(*call.receiver));
    const uint32_t count = TRY(args(call.args));
    emit(Op::CallMethod, str_const(base::format("{}:{}", call.method, code::AMBIGUOUS)), count);
    return true;
}

// A local that no `let` with a value made (a loop's, a pattern's, a closure's parameter) tells nothing: "", and so
// does what else is not made where it stands (an element, a field of a type not declared), which is taken as the
// impl's own type; what a `let` is given is "?" where its making does not tell.
std::string_view Compiler::list_form_of(const Expr& value, bool bound) const {
    if (const auto* member = value.as<Expr::Field>()) {
        const parser::Type* declared = field_type(member->name);
        return declared ? form_of_type(*declared) : "";
    }
    if (!bound && !value.is<Expr::Array, Expr::Repeat, Expr::Macro, Expr::Unary, Expr::MethodCall, Expr::Call,
                            Expr::Path, Expr::Index>())
        return "";
    if (value.is<Expr::Array, Expr::Repeat>())
        return "array";
    if (const auto* macro = value.as<Expr::Macro>())
        return macro->name == "vec" ? "Vec" : "?";
    if (const auto* unary = value.as<Expr::Unary>(); unary && unary->op.starts_with('&')) {
        const auto* element = unary->operand->as<Expr::Index>();
        return element && element->index->is<Expr::Range>() ? "slice" : list_form_of(*unary->operand, bound);
    }
    if (const auto* element = value.as<Expr::Index>(); element && !element->index->is<Expr::Range>())
        return element_form_of(*element->base);
    if (const Local* local = local_named_by(value))
        return local->declared && !is_inferred(local->declared) ? form_of_type(*local->declared) : local->list_form;
    if (const auto* call = value.as<Expr::MethodCall>(); call && !function_names.contains(call->method)) {
        const std::string_view method = call->method;
        if (method == "as_slice" || method == "as_mut_slice")
            return "slice";
        if (method == "to_vec" || method == "into_vec")
            return "Vec";
        // A copy of a slice is a `Vec` by `to_owned`, and a `&` of it by `clone`.
        if ((method == "clone" || method == "to_owned") && call->args.empty()) {
            const std::string_view copied = list_form_of(*call->receiver, bound);
            return method == "to_owned" && copied == "slice" ? "Vec" : copied;
        }
        if ((method == "unwrap" && call->args.empty()) || (method == "expect" && call->args.size() == 1)) {
            const std::string_view held = element_form_of(*call->receiver);
            return held != "?" ? held : bound ? "?" : "";
        }
        if (method == "collect" && call->turbofish)
            return form_of_type(*call->turbofish);
        if (method == "collect" && (inferred_target(call) == "Vec" || inferred_target(call) == "VecDeque"))
            return inferred_target(call);
        return bound ? "?" : "";
    }
    if (const auto* call = value.as<Expr::Call>(); call && call->callee->is<Expr::Path>()) {
        const Segments path = resolve_self(call->callee->as<Expr::Path>()->segments);
        if (path.size() == 2 && (path.front() == "Vec" || path.front() == "VecDeque") && !fns.contains(segs(path)))
            return path.front() == "Vec" ? "Vec" : "VecDeque";
        const auto function = find_function(segs(path));
        const auto result = function ? result_types.find(*function) : result_types.end();
        return result != result_types.end() ? form_of_type(*result->second) : bound ? "?" : "";
    }
    return bound ? "?" : "";
}

// A list's elements are of one form where what made the list tells it of each (`vec![vec![1], vec![2]]`, a declared
// `&[Vec<i32>]`); walking a list gives its elements, or slices of it (`chunks`, `windows`, a list's `split`). Of an
// `Option`, the same is said of what it holds (`grid.first()`, `Some(&v[..])`).
std::string_view Compiler::element_form_of(const Expr& list) const {
    const auto of_type = [](const parser::Type* type) -> std::string_view {
        const parser::Type* element = type ? declared_element(*type) : nullptr;
        const std::string_view form = element ? form_of_type(*element) : "";
        return form.empty() ? "?" : form;
    };
    const auto made = [&](const Expr& element) {
        const std::string_view form = list_form_of(element, true);
        return form.empty() ? "?" : form;
    };
    const auto agreed = [&](std::span<const Expr> elements) {
        const std::string_view first = elements.empty() ? "?" : made(elements.front());
        return std::ranges::all_of(elements, [&](const Expr& each) { return made(each) == first; }) ? first : "?";
    };
    if (const auto* unary = list.as<Expr::Unary>(); unary && unary->op.starts_with('&'))
        return element_form_of(*unary->operand);
    if (const auto* array = list.as<Expr::Array>())
        return agreed(array->elems);
    if (const auto* repeat = list.as<Expr::Repeat>())
        return made(*repeat->value);
    if (const auto* macro = list.as<Expr::Macro>(); macro && macro->name == "vec")
        return macro->repeats && !macro->args.empty() ? element_form_of(macro->args.front()) : agreed(macro->args);
    if (const auto* part = list.as<Expr::Index>(); part && part->index->is<Expr::Range>())
        return element_form_of(*part->base);
    if (const auto* member = list.as<Expr::Field>())
        return of_type(field_type(member->name));
    if (const Local* local = local_named_by(list)) {
        if (local->declared && !is_inferred(local->declared))
            return of_type(local->declared);
        return local->element_form.empty() ? "?" : local->element_form;
    }
    if (const auto* call = list.as<Expr::MethodCall>(); call && !function_names.contains(call->method)) {
        const std::string_view method = call->method;
        const std::string_view walked = list_form_of(*call->receiver);
        if (std::ranges::contains(SLICING, method) ||
            (std::ranges::contains(SPLITTING, method) && (walked == "Vec" || walked == "slice" || walked == "array")))
            return "slice";
        if (method == "chain" && call->args.size() == 1 &&
            element_form_of(call->args.front()) != element_form_of(*call->receiver))
            return "?";
        if (std::ranges::contains(KEEPING, method) || gives_one_element(*call))
            return element_form_of(*call->receiver);
        if (method == "collect" && call->turbofish)
            return of_type(&*call->turbofish);
        return "?";
    }
    if (const auto* call = list.as<Expr::Call>(); call && call->callee->is<Expr::Path>()) {
        const Segments& path = call->callee->as<Expr::Path>()->segments;
        if (path.size() == 1 && path.front() == "Some" && call->args.size() == 1)
            return made(call->args.front());
        const auto function = find_function(segs(resolve_self(path)));
        const auto result = function ? result_types.find(*function) : result_types.end();
        return of_type(result != result_types.end() ? result->second : nullptr);
    }
    return "?";
}

// The kind of the elements of a list that a `let` binds, by the whole type that inference found for it (`Vec<String>`,
// `[&str]`), where that is sure; `char`s and `bool`s, which it does not follow, by the literals that make the list.
std::string Compiler::inferred_element_class(const Pat::Bind& bind, const Expr* made) const {
    const auto* macro = made ? made->as<Expr::Macro>() : nullptr;
    const auto* array = made ? made->as<Expr::Array>() : nullptr;
    const std::span<const Expr> literals = macro && macro->name == "vec" && !macro->repeats ? std::span(macro->args)
                                           : array                                          ? std::span(array->elems)
                                                                                            : std::span<const Expr>();
    if (!literals.empty() && std::ranges::all_of(literals, [](const Expr& each) { return each.is<Expr::Char>(); }))
        return "char";
    if (!literals.empty() && std::ranges::all_of(literals, [](const Expr& each) { return each.is<Expr::Bool>(); }))
        return "bool";
    const auto found = inferred_binding_types.find(&bind);
    if (found == inferred_binding_types.end())
        return {};
    std::string_view written = found->second;
    if (written.starts_with("Vec<") && written.ends_with('>'))
        written = written.substr(4, written.size() - 5);
    else if (written.starts_with('[') && written.ends_with(']') && written.find(';') == std::string_view::npos)
        written = written.substr(1, written.size() - 2);
    else
        return {};
    while (written.starts_with('&'))
        written.remove_prefix(1);
    if (written == "String" || written == "str")
        return "text";
    if (written == "f64" || written == "f32")
        return "float";
    if (written.starts_with('('))
        return "tuple";
    if (written.starts_with('[') || written.starts_with("Vec<"))
        return "list";
    return structs.contains(written) || enums.contains(written) ? std::string(written) : std::string();
}

// Of the parts of a value laid out side by side (a tuple's, a struct's fields): some room where one takes some, none
// where none does.
Room parts_room(std::span<const parser::Type> parts, const auto& room_of) {
    bool unknown = false;
    for (const parser::Type& part : parts) {
        const Room room = room_of(part);
        if (room == Room::Some)
            return Room::Some;
        unknown = unknown || room == Room::Unknown;
    }
    return unknown ? Room::Unknown : Room::None;
}

Room Compiler::type_room(const parser::Type& type, size_t depth) const {
    constexpr std::string_view TAKING[] = {"bool",     "char",    "f32",     "f64",      "String",   "Vec",
                                           "VecDeque", "HashMap", "HashSet", "BTreeMap", "BTreeSet", "Box",
                                           "Rc",       "Arc",     "RefCell", "Mutex",    "Duration", "Instant"};
    const auto room_of = [&](const parser::Type& part) { return type_room(part, depth + 1); };
    if (depth > 32)
        return Room::Unknown;
    if (type.is<parser::Type::Ref>())
        return Room::Some;
    if (const auto* tuple = type.as<parser::Type::Tuple>())
        return parts_room(tuple->elems, room_of);
    if (const auto* array = type.as<parser::Type::Slice>()) {
        if (!array->array || !array->length)
            return Room::Unknown;
        return *array->length == 0 ? Room::None : room_of(*array->elem);
    }
    const auto* path = type.as<parser::Type::Path>();
    if (!path || path->opaque || path->owner)
        return Room::Unknown;
    if (path->args.empty() && (structs.contains(path->name) || enums.contains(path->name)))
        return record_room(path->name, depth + 1);
    if (path->callable || is_integer_type(path->name) || std::ranges::contains(TAKING, path->name))
        return Room::Some;
    if (path->name == "()" || path->name == "PhantomData")
        return Room::None;
    // An `Option` or a `Result` tells its variants apart by a mark of its own where what it holds has no room to
    // spare, which a value of an enum without variants, the only one the compiler leaves untold, might.
    if ((path->name == "Option" || path->name == "Result") && !path->args.empty())
        return parts_room(path->args, room_of) == Room::Unknown ? Room::Unknown : Room::Some;
    return Room::Unknown;
}

Room Compiler::record_room(std::string_view name, size_t depth) const {
    const auto room_of = [&](const parser::Type& part) { return type_room(part, depth + 1); };
    if (depth > 32 || type_parameters.contains(name))
        return Room::Unknown;
    if (const auto found = structs.find(name); found != structs.end())
        return found->second.field_types      ? parts_room(*found->second.field_types, room_of)
               : found->second.fields.empty() ? Room::None
                                              : Room::Unknown;
    const auto found = enums.find(name);
    if (found == enums.end())
        return Room::Unknown;
    // Of two variants or more, a mark tells which it is; one variant is laid out as a struct of its fields. An enum
    // without variants is left untold, and so is what holds one, as `Option` tells.
    const std::vector<code::Variant>& listed = program.types[found->second].variants;
    Room room = listed.empty() ? Room::Unknown : listed.size() > 1 ? Room::Some : Room::None;
    for (const code::Variant& variant : listed) {
        const VariantInfo* info = nullptr;
        if (const auto infos = variants.find(variant.name); infos != variants.end()) {
            const auto at = std::ranges::find(infos->second, found->second, &VariantInfo::type);
            info = at != infos->second.end() ? &*at : nullptr;
        }
        const Room fields = info && info->field_types ? parts_room(*info->field_types, room_of)
                            : variant.fields.empty()  ? Room::None
                                                      : Room::Unknown;
        if (fields == Room::Unknown)
            return Room::Unknown;
        if (fields == Room::Some)
            room = Room::Some;
    }
    return room;
}

std::string Compiler::capacity_hint(const Expr& list, const void* call) const {
    const auto inferred = inferred_capacities.find(call);
    Room room = inferred != inferred_capacities.end() ? inferred->second : Room::Unknown;
    const auto* borrow = list.as<Expr::Unary>();
    const Expr& receiver = borrow && borrow->op.starts_with('&') ? *borrow->operand : list;
    if (const parser::Type* declared = room == Room::Unknown ? declared_elements(receiver) : nullptr)
        room = type_room(*declared);
    // A list that its making names the elements of (`Vec::<()>::new()`).
    const auto* made = receiver.as<Expr::Call>();
    const auto* maker = made ? made->callee->as<Expr::Path>() : nullptr;
    if (room == Room::Unknown && maker && maker->segments.size() == 2 && maker->generics.size() == 1 &&
        maker->generics_after == 1 && (maker->segments.front() == "Vec" || maker->segments.front() == "VecDeque"))
        room = type_room(maker->generics.front());
    return room == Room::Some ? "room" : room == Room::None ? "sizeless" : "";
}

std::string_view Compiler::form_of_source(FormSource source) const {
    if (!source.made)
        return "?";
    const std::string_view form = source.element ? element_form_of(*source.made) : list_form_of(*source.made, true);
    return form.empty() ? "?" : form;
}

// Each name that the pattern binds takes the form of the part of the source that it stands for: a tuple's part, an
// element of an `enumerate` or a `zip`, what `Some` holds of an element, a field of a declared type.
void Compiler::forms_bound_by(const Pat& pat, FormSource source, BoundForms& forms) const {
    const Expr* made = source.made;
    const auto* call = made ? made->as<Expr::MethodCall>() : nullptr;
    const auto whole_of = [&](std::string_view name) {
        const std::string_view elements = made && !source.element ? element_form_of(*made) : "?";
        forms.push_back({name, form_of_source(source), elements});
    };
    if (const auto* bind = pat.as<Pat::Bind>()) {
        whole_of(bind->name);
    } else if (const auto* whole = pat.as<Pat::At>()) {
        whole_of(whole->name);
        forms_bound_by(*whole->pat, source, forms);
    } else if (const auto* choice = pat.as<Pat::Or>()) {
        for (const Pat& alternative : choice->alts)
            forms_bound_by(alternative, source, forms);
    } else if (const auto* tuple = pat.as<Pat::Tuple>()) {
        const auto* parts = made && !source.element ? made->as<Expr::Tuple>() : nullptr;
        for (size_t at = 0; at < tuple->elems.size(); ++at) {
            FormSource part;
            if (tuple->slice && made && !source.element)
                part = {made, true}; // `let [a, b] = rows;`
            else if (parts && parts->elems.size() == tuple->elems.size())
                part = {&parts->elems[at], false};
            else if (call && source.element && call->method == "enumerate" && call->args.empty() && at == 1)
                part = {&*call->receiver, true};
            else if (call && source.element && call->method == "zip" && call->args.size() == 1 && at < 2)
                part = {at == 0 ? &*call->receiver : &call->args.front(), true};
            if (tuple->elems[at].is<Pat::Rest>() || tuple->elems[at].is<Pat::At>())
                part = {}; // the rest of a slice pattern is a slice or an array of its own
            forms_bound_by(tuple->elems[at], part, forms);
        }
    } else if (const auto* variant = pat.as<Pat::TupleStruct>()) {
        const bool some = !variant->path.empty() && variant->path.back() == "Some" && variant->elems.size() == 1;
        const FormSource held = some && made && !source.element ? FormSource{made, true} : FormSource{};
        for (const Pat& each : variant->elems)
            forms_bound_by(each, held, forms);
    } else if (const auto* record = pat.as<Pat::Struct>()) {
        for (const Pat::NamedField& field : record->fields) {
            const parser::Type* declared = field_type(field.name);
            const std::string_view form = declared ? form_of_type(*declared) : "";
            const parser::Type* element = declared ? declared_element(*declared) : nullptr;
            const std::string_view elements = element ? form_of_type(*element) : "";
            if (const auto* named = field.pat.as<Pat::Bind>(); named && !form.empty())
                forms.push_back({named->name, form, elements.empty() ? "?" : elements});
            else
                forms_bound_by(field.pat, {}, forms);
        }
    }
}

// The locals from `first_local` on take the forms found for their names.
void Compiler::take_forms(std::span<const BoundForm> forms, size_t first_local) {
    const std::span scope = std::span(fn_state.scopes.back()).subspan(first_local);
    for (const BoundForm& each : forms) {
        if (const auto local = std::ranges::find(scope, each.name, &Local::name); local != scope.end()) {
            local->list_form = each.list;
            local->element_form = each.elements;
        }
    }
}

// The closures that a call on a list, an iterator or an `Option` of an element hands elements to, whose parameters
// are bound where the names of the call's surroundings are no longer in scope.
void Compiler::note_closure_forms(const Expr::MethodCall& call) {
    if (function_names.contains(call.method))
        return;
    const bool folds = std::ranges::contains(FOLDING, call.method);
    if (!folds && !std::ranges::contains(GIVEN_ELEMENTS, call.method))
        return;
    const FormSource given{&*call.receiver, true};
    for (const Expr& argument : call.args) {
        const auto* closure = argument.as<Expr::Closure>();
        if (!closure || closure->params.empty())
            continue;
        BoundForms& forms = closure_forms[closure];
        forms.clear();
        for (size_t at = folds ? closure->params.size() - 1 : 0; at < closure->params.size(); ++at)
            forms_bound_by(closure->params[at], given, forms);
    }
}

// A method that an impl of the program's gives an `Option` or a `Result` is listed by its name where a call on a
// value finds it before the type's own (`choice_finds_own`). Through a `&` or a `&mut` of one, the call may find the
// other, as rustc's does: the trait's by its path, or the type's own where the trait's is not listed. Where the
// type's own would be found but the machine would call the listed one, the program stops, naming the method.
Outcome<bool> Compiler::choice_receiver_call(const Expr::MethodCall& call, std::string_view type,
                                             std::optional<parser::Func::SelfParam> reference) {
    const std::string function = base::format("{}::{}", type, call.method);
    const auto taken = own_methods.find(function);
    const auto trait = method_traits.find(function);
    if (taken == own_methods.end() || trait == method_traits.end() || trait->second.empty())
        return false;
    const std::span<const Own> steps[] = {choice_own(type)};
    const bool listed = !choice_finds_own(type, call.method, taken->second);
    const bool library = library_first(steps, 0, call.method, mode_of(taken->second),
                                       reference ? std::optional(mode_of(*reference)) : std::nullopt);
    if (library != listed)
        return false; // the machine finds what rustc does
    TRY(receiver(*call.receiver));
    const uint32_t count = TRY(args(call.args));
    emit(Op::CallMethod,
         str_const(library ? base::format("{}:{}", call.method, code::LIBRARY_OWN)
                           : base::format("{}::{}", trait->second, call.method)),
         count);
    return true;
}

} // namespace kovra::zyl::compiler
