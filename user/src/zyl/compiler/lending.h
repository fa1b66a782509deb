// What the library's methods lend from their receiver (a `&` or `&mut` into it, an iterator over it, an `Option` of
// one) and which of them hand a borrow on, by rustc's signatures of them. The mutability check (method_holdings.cpp),
// the borrow check (borrows.cpp) and the checks of references (reference_checks.cpp) all ask these, so that a method
// has one answer in all three; each check keeps beside them only what is its own.
#pragma once

#include <algorithm>
#include <string_view>

namespace kovra::zyl::compiler::library_lending {

// Those that lend a `&` to a part of a text or a list.
constexpr std::string_view LENDS_PART[] = {"as_str", "as_bytes", "as_slice", "trim", "trim_start", "trim_end"};
// Those that lend parts of a text or a list in an `Option`.
constexpr std::string_view LENDS_PART_IF_ANY[] = {"strip_prefix", "strip_suffix", "split_once", "rsplit_once"};

// Those that lend one element of a collection, in an `Option`: a `&` to it, or a `&mut`.
constexpr std::string_view LENDS_ONE[] = {"first", "last", "get", "front", "back"};
constexpr std::string_view LENDS_ONE_MUT[] = {"first_mut", "last_mut", "get_mut", "front_mut", "back_mut"};
// Those that lend what an `Option` holds, in an `Option` (or a text's or a list's whole, as `AsRef` does): a `&` to it,
// or a `&mut`.
constexpr std::string_view LENDS_PAYLOAD[] = {"as_ref", "as_deref"};
constexpr std::string_view LENDS_PAYLOAD_MUT[] = {"as_mut", "as_deref_mut"};
// Those that put a value into an `Option` (or keep the one it holds) and lend a `&mut` to it then, as
// `as_mut().unwrap()` would.
constexpr std::string_view PUTS_PAYLOAD_MUT[] = {"insert", "get_or_insert", "get_or_insert_with"};

// Those that lend a walk over a collection's elements, keys or values, each a `&` (or a `&mut`).
constexpr std::string_view LENDS_WALK[] = {"iter", "keys", "values"};
constexpr std::string_view LENDS_WALK_MUT[] = {"iter_mut", "values_mut"};
// Walks over pieces of a text or a list, each a `&` into it.
constexpr std::string_view LENDS_PIECES[] = {"lines",  "split_whitespace",      "split",   "rsplit",
                                             "splitn", "split_terminator",      "rsplitn", "windows",
                                             "chunks", "split_ascii_whitespace"};
// Walks over a text that borrow it but whose items are values of their own.
constexpr std::string_view WALKS_VALUES[] = {"chars", "bytes", "char_indices"};

// An iterator's adapters whose items are those of the iterator that they are called on, so they hand its borrow on.
constexpr std::string_view PASSES_WALK[] = {"rev",        "skip",   "take",    "step_by", "peekable", "skip_while",
                                            "take_while", "filter", "inspect", "cycle",   "fuse"};
// Those that make other items (by a closure, by copying, or with another iterator's): the walk still borrows what it
// is called on, its items may not.
constexpr std::string_view REMAKES_ITEMS[] = {"map",   "filter_map", "flat_map", "map_while", "zip",
                                              "chain", "copied",     "cloned",   "scan",      "flatten"};
// Of those, the ones whose items are what their closure gives, which lends what it gives a reference into (an item
// that is one, or what the closure captures); and those whose items are joined with another walk's.
constexpr std::string_view ITEMS_BY_CLOSURE[] = {"map", "filter_map", "flat_map", "map_while"};
constexpr std::string_view JOINS_WALKS[] = {"zip", "chain"};
// Those that give what their closure gives: an iterator's for one of its items, an `Option`'s for its payload.
constexpr std::string_view FINDS_BY_CLOSURE[] = {"find_map"};
constexpr std::string_view PAYLOAD_BY_CLOSURE[] = {"map", "and_then"};
// The library's functions (`std::iter::`) whose walk gives what they are given.
constexpr std::string_view WALKS_GIVEN[] = {"once", "repeat"};
// An iterator's methods that give an `Option` of one of its items.
constexpr std::string_view GIVES_ONE_ITEM[] = {"next",     "next_back",  "last",       "max",       "min",    "nth",
                                               "find",     "max_by_key", "min_by_key", "max_by",    "min_by", "reduce",
                                               "nth_back", "rfind",      "next_if",    "next_if_eq"};
// An `Option`'s methods that take its payload out, or the default given beside it.
constexpr std::string_view TAKES_PAYLOAD[] = {"unwrap", "expect", "unwrap_or", "unwrap_or_else", "unwrap_or_default"};

// Beside the lenders, the methods whose result is a number, a character or a bool of a type that rustc's signature of
// them fixes: by the method alone, or (of a number's or a `char`'s own methods, which are reached through references
// too) the type of what they are called on.
constexpr std::string_view GIVES_USIZE[] = {"len", "count", "capacity", "len_utf8"};
constexpr std::string_view GIVES_U32[] = {"count_ones",     "count_zeros", "leading_zeros",
                                          "trailing_zeros", "ilog2",       "ilog10"};
constexpr std::string_view GIVES_BOOL[] = {"is_empty",  "contains", "contains_key", "starts_with",
                                           "ends_with", "is_some",  "is_none",      "is_ok",
                                           "is_err",    "any",      "all"};
constexpr std::string_view GIVES_RECEIVERS_NUMBER[] = {"abs",
                                                       "pow",
                                                       "signum",
                                                       "rem_euclid",
                                                       "div_euclid",
                                                       "wrapping_add",
                                                       "wrapping_sub",
                                                       "wrapping_mul",
                                                       "wrapping_neg",
                                                       "wrapping_div",
                                                       "wrapping_rem",
                                                       "wrapping_pow",
                                                       "wrapping_abs",
                                                       "wrapping_shl",
                                                       "wrapping_shr",
                                                       "saturating_add",
                                                       "saturating_sub",
                                                       "saturating_mul",
                                                       "saturating_pow",
                                                       "rotate_left",
                                                       "rotate_right",
                                                       "swap_bytes",
                                                       "isqrt",
                                                       "sqrt",
                                                       "floor",
                                                       "ceil",
                                                       "round",
                                                       "trunc",
                                                       "fract",
                                                       "powi",
                                                       "powf",
                                                       "exp",
                                                       "ln",
                                                       "log10",
                                                       "log2",
                                                       "cbrt",
                                                       "recip",
                                                       "to_degrees",
                                                       "to_radians"};
// A `char`'s that give a `char`, where a text's of the same name give a text.
constexpr std::string_view GIVES_RECEIVERS_CHAR[] = {"to_ascii_uppercase", "to_ascii_lowercase"};

// Whether a method of the library takes a text, a list, a map or a set (`String`, `Vec`, `VecDeque`, `HashMap` and
// their kin) by value, `self`: the `into_` conversions and those of the traits that every value has (`Into`, `Ord`,
// the operators'), and an array's `map`. Every other method of theirs, and of the slice or `str` that they lend,
// takes `&self` or `&mut self`.
inline bool takes_collection(std::string_view method) {
    constexpr std::string_view BY_VALUE[] = {"try_into", "leak", "max", "min", "clamp",  "add",
                                             "sub",      "mul",  "div", "rem", "bitand", "bitor",
                                             "bitxor",   "shl",  "shr", "neg", "not",    "map"};
    return method.starts_with("into") || std::ranges::contains(BY_VALUE, method);
}

} // namespace kovra::zyl::compiler::library_lending
