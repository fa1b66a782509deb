// What the library's methods give, for what may change through their results: a value of its own, a `&` or `&mut`
// into the receiver, or what the receiver's items or a closure given to the call hold, each by rustc's signature of
// the method for what it is called on; and what the closures given to them receive. Every method that the machine
// answers has a rule here or a reason why what it gives is left not known (`holding_rule`).
#include <algorithm>

#include "base/format.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/compiler/holding_forms.h"
#include "user/src/zyl/compiler/lending.h"
#include "user/src/zyl/compiler/names.h"

namespace kovra::zyl::compiler {

using namespace holding_forms;
using namespace library_lending;

namespace {

// Methods whose result is a value of its own on every kind of value that has them: a number, a bool, a character, a
// text or a collection that they make, an `Ordering`, a `Duration`, a map's entry, or nothing.
constexpr std::string_view VALUE_RESULTS[] = {"abs",
                                              "abs_diff",
                                              "is_subset",
                                              "is_superset",
                                              "is_disjoint",
                                              "ilog",
                                              "ilog2",
                                              "ilog10",
                                              "isqrt",
                                              "rotate_left",
                                              "rotate_right",
                                              "acos",
                                              "all",
                                              "any",
                                              "append",
                                              "as_micros",
                                              "as_millis",
                                              "as_nanos",
                                              "as_secs",
                                              "as_secs_f32",
                                              "as_secs_f64",
                                              "asin",
                                              "atan",
                                              "atan2",
                                              "cbrt",
                                              "capacity",
                                              "ceil",
                                              "clear",
                                              "cmp",
                                              "concat",
                                              "contains",
                                              "contains_key",
                                              "copysign",
                                              "cos",
                                              "cosh",
                                              "count",
                                              "count_ones",
                                              "count_zeros",
                                              "dedup",
                                              "div_euclid",
                                              "duration_since",
                                              "elapsed",
                                              "entry",
                                              "and_modify",
                                              "eq",
                                              "eq_ignore_ascii_case",
                                              "exp",
                                              "exp2",
                                              "exp_m1",
                                              "extend",
                                              "extend_from_slice",
                                              "fill",
                                              "floor",
                                              "flush",
                                              "for_each",
                                              "fract",
                                              "ge",
                                              "gt",
                                              "hypot",
                                              "insert_str",
                                              "is_alphabetic",
                                              "is_alphanumeric",
                                              "is_ascii",
                                              "is_ascii_alphabetic",
                                              "is_ascii_alphanumeric",
                                              "is_ascii_control",
                                              "is_ascii_digit",
                                              "is_ascii_graphic",
                                              "is_ascii_hexdigit",
                                              "is_ascii_lowercase",
                                              "is_ascii_punctuation",
                                              "is_ascii_uppercase",
                                              "is_ascii_whitespace",
                                              "is_digit",
                                              "is_empty",
                                              "is_eq",
                                              "is_err",
                                              "is_finite",
                                              "is_gt",
                                              "is_infinite",
                                              "is_lowercase",
                                              "is_lt",
                                              "is_nan",
                                              "is_negative",
                                              "is_none",
                                              "is_numeric",
                                              "is_ok",
                                              "is_positive",
                                              "is_power_of_two",
                                              "is_sign_negative",
                                              "is_sign_positive",
                                              "is_some",
                                              "is_uppercase",
                                              "is_whitespace",
                                              "is_zero",
                                              "join",
                                              "leading_zeros",
                                              "le",
                                              "len",
                                              "len_utf8",
                                              "ln",
                                              "ln_1p",
                                              "log",
                                              "log10",
                                              "log2",
                                              "lt",
                                              "mul_f64",
                                              "ne",
                                              "partial_cmp",
                                              "pow",
                                              "powf",
                                              "powi",
                                              "product",
                                              "push",
                                              "push_back",
                                              "push_front",
                                              "push_str",
                                              "recip",
                                              "rem_euclid",
                                              "repeat",
                                              "replacen",
                                              "resize",
                                              "retain",
                                              "reserve",
                                              "reserve_exact",
                                              "reverse",
                                              "round",
                                              "saturating_abs",
                                              "saturating_add",
                                              "saturating_duration_since",
                                              "saturating_mul",
                                              "saturating_pow",
                                              "saturating_sub",
                                              "set",
                                              "signum",
                                              "shrink_to",
                                              "shrink_to_fit",
                                              "sin",
                                              "sin_cos",
                                              "sinh",
                                              "sort",
                                              "sort_by",
                                              "sort_by_cached_key",
                                              "sort_by_key",
                                              "sort_unstable",
                                              "sort_unstable_by",
                                              "sort_unstable_by_key",
                                              "sqrt",
                                              "starts_with",
                                              "ends_with",
                                              "subsec_micros",
                                              "subsec_millis",
                                              "subsec_nanos",
                                              "sum",
                                              "swap",
                                              "swap_bytes",
                                              "tan",
                                              "tanh",
                                              "then_with",
                                              "to_ascii_lowercase",
                                              "to_ascii_uppercase",
                                              "to_degrees",
                                              "to_lowercase",
                                              "to_radians",
                                              "to_string",
                                              "to_uppercase",
                                              "total_cmp",
                                              "trailing_zeros",
                                              "trunc",
                                              "truncate",
                                              "wrapping_abs",
                                              "wrapping_add",
                                              "wrapping_div",
                                              "wrapping_mul",
                                              "wrapping_neg",
                                              "wrapping_pow",
                                              "wrapping_rem",
                                              "wrapping_shl",
                                              "wrapping_shr",
                                              "wrapping_sub"};
// Those whose result is an `Option` or a `Result` of a value of its own.
constexpr std::string_view OPTION_OF_VALUE[] = {"checked_abs", "checked_add", "checked_div", "checked_duration_since",
                                                "checked_mul", "checked_neg", "checked_pow", "checked_rem",
                                                "checked_shl", "checked_shr", "checked_sub", "to_digit",
                                                "position",    "rposition"};
constexpr std::string_view RESULT_OF_VALUE[] = {"parse",     "binary_search", "binary_search_by_key",
                                                "read_line", "write_str",     "write_char"};
// Those that lend a `&` to a part of what they are called on, whatever the receiver is, beside `LENDS_PART`: a
// holder's `deref` and `borrow`, a `RangeInclusive`'s `start` and `end`, an entry's `key`. Only what a value holds
// tells these here; the borrow check follows only what it knows the kind of.
constexpr std::string_view LENDS_ANY_PART[] = {"deref", "borrow", "start", "end", "key"};
// Those that lend a `&mut` into a map through its entry.
constexpr std::string_view LENDS_ENTRY[] = {"or_insert", "or_insert_with", "or_insert_with_key", "or_default"};
// The rest of the library's methods that give a reference or hand on what they hold, each with its rule in
// `holding_of_call` by what it is called on.
constexpr std::string_view RULED_BY_RECEIVER[] = {"collect",
                                                  "iter",
                                                  "iter_mut",
                                                  "into_iter",
                                                  "keys",
                                                  "values",
                                                  "values_mut",
                                                  "drain",
                                                  "chars",
                                                  "bytes",
                                                  "char_indices",
                                                  "by_ref",
                                                  "chain",
                                                  "enumerate",
                                                  "zip",
                                                  "copied",
                                                  "cloned",
                                                  "peek",
                                                  "map",
                                                  "flat_map",
                                                  "filter_map",
                                                  "find_map",
                                                  "map_while",
                                                  "fold",
                                                  "partition",
                                                  "unzip",
                                                  "pop",
                                                  "pop_front",
                                                  "pop_back",
                                                  "remove",
                                                  "swap_remove",
                                                  "insert",
                                                  "get_or_insert",
                                                  "get_or_insert_with",
                                                  "unwrap",
                                                  "expect",
                                                  "unwrap_or",
                                                  "unwrap_or_else",
                                                  "unwrap_or_default",
                                                  "as_ref",
                                                  "as_mut",
                                                  "as_deref",
                                                  "take",
                                                  "replace",
                                                  "or",
                                                  "or_else",
                                                  "and_then",
                                                  "map_err",
                                                  "ok",
                                                  "err",
                                                  "ok_or",
                                                  "ok_or_else",
                                                  "clone",
                                                  "to_owned",
                                                  "to_vec",
                                                  "max",
                                                  "min",
                                                  "clamp",
                                                  "borrow_mut",
                                                  "strip_prefix",
                                                  "strip_suffix",
                                                  "split_at",
                                                  "split_once",
                                                  "then",
                                                  "then_some",
                                                  "difference",
                                                  "intersection",
                                                  "union"};
// More of them: a list's or a string's `split_off`, an `Option`'s or a `Result`'s `map_or` and `map_or_else`, and
// `rsplit_once`.
constexpr std::string_view RULED_BY_RECEIVER_TOO[] = {"split_off",   "map_or",  "map_or_else",
                                                      "rsplit_once", "flatten", "scan"};
// What the machine answers that is left not known on purpose, with why.
constexpr std::pair<std::string_view, std::string_view> NOT_KNOWN_BY_NAME[] = {
    {"into", "converts into the type that the place of its value names, which the call does not tell"},
    {"unwrap_err", "gives the error of a Result, whose holdings are not followed"},
    {"expect_err", "gives the error of a Result, whose holdings are not followed"},
    {"into_inner", "gives what a cell holds, which is known only of a cell that the program makes or declares"},
    {"lock", "there is no Mutex::new to make a receiver for it, so no program that rustc runs reaches it here"},
    {"get_mut_ref", "a step of the compiled code, which no program names"},
    {"as_bytes_mut", "a step of the compiled code, which no program names"},
    {"unwrap_or_zero", "a step of the compiled code, which no program names"},
    {"last_index", "a step of the compiled code, which no program names"},
    {"last_n", "a step of the compiled code, which no program names"},
    {"char_count", "a step of the compiled code, which no program names"},
    {"concat_strings", "a step of the compiled code, which no program names"},
};
// What the closures given to the library's iterator methods receive: each item as it is, or a `&` to it.
constexpr std::string_view GIVEN_ITEMS[] = {"map",       "for_each",   "any",      "all",      "position",
                                            "rposition", "filter_map", "flat_map", "find_map", "map_while"};
constexpr std::string_view GIVEN_REFERENCES[] = {"filter",     "find",       "take_while", "skip_while", "inspect",
                                                 "max_by_key", "min_by_key", "partition",  "rfind",      "next_if"};
constexpr std::string_view GIVEN_TWO_REFERENCES[] = {"max_by", "min_by"};
// Those of a list's methods, which receive `&`s to its elements.
constexpr std::string_view GIVEN_ELEMENTS[] = {
    "retain", "sort_by_key", "binary_search_by", "binary_search_by_key", "sort_unstable_by_key", "sort_by_cached_key"};
constexpr std::string_view GIVEN_TWO_ELEMENTS[] = {"sort_by", "sort_unstable_by"};

} // namespace

std::optional<std::string_view> holding_rule(std::string_view name) {
    const auto among = [&](std::span<const std::string_view> table) { return std::ranges::contains(table, name); };
    if (among(PASSES_WALK) || among(GIVES_ONE_ITEM) || among(VALUE_RESULTS) || among(OPTION_OF_VALUE) ||
        among(RESULT_OF_VALUE) || among(LENDS_PART) || among(LENDS_ANY_PART) || among(LENDS_ENTRY) ||
        among(RULED_BY_RECEIVER) || among(RULED_BY_RECEIVER_TOO) || among(LENDS_ONE) || among(LENDS_ONE_MUT) ||
        among(LENDS_PIECES))
        return "";
    const auto* left =
        std::ranges::find(NOT_KNOWN_BY_NAME, name, &std::pair<std::string_view, std::string_view>::first);
    if (left != std::end(NOT_KNOWN_BY_NAME))
        return left->second;
    return std::nullopt;
}

Holding Compiler::holding_of_call(const Expr::MethodCall& call) const {
    const std::string& method = call.method;
    if (function_names.contains(method)) {
        // A method of the program's own gives what it declares, where the receiver's type and its parameters are known.
        const Local* local = local_named_by(*call.receiver);
        const Holding receiver = holding_of(*call.receiver);
        const std::string type = target(receiver).holder == Holder::Record ? std::string(target(receiver).record)
                                 : !local                                  ? std::string()
                                 : local->name == "self" && fn_state.around.self_type ? *fn_state.around.self_type
                                                                                      : local->record;
        const auto function = type.empty() ? fns.end() : fns.find(base::format("{}::{}", type, method));
        if (function == fns.end())
            return {};
        if (generic_impls.contains(function->second) || generic_parameters.contains(function->second))
            return generic_result(
                function->second, call.args, static_cast<bool>(call.turbofish), receiver,
                {.own = call.turbofish ? std::span(&*call.turbofish, 1) : std::span<const parser::Type>()});
        const auto result = result_types.find(function->second);
        return result == result_types.end() ? owned() : holding_of_type(*result->second);
    }
    // What the receiver holds is asked for once: each step of a chain asks it of the step below, so asking twice
    // would cost twice as much at every step, and a long chain of adapters would take exponential time.
    const Holding given = holding_of(*call.receiver);
    // A list of lists joins into a list of clones of their elements, which are references where those are.
    if ((method == "concat" || method == "join") && call.args.size() == (method == "join")) {
        const Holding lists = target(given);
        if (lists.holder == Holder::List && element(lists).holder == Holder::List)
            return owned(Holder::List, element(element(lists)));
    }
    if (Holding number = plain_result(call, given); !number.plain.empty())
        return number;
    if (std::ranges::contains(VALUE_RESULTS, method))
        return owned();
    if (std::ranges::contains(OPTION_OF_VALUE, method))
        return owned(Holder::Option, owned());
    if (std::ranges::contains(RESULT_OF_VALUE, method))
        return owned(Holder::Result, owned());
    // What a holder holds, through an `Rc` to a `RefCell` (`Rc<RefCell<T>>`): its `borrow` lends it, its `take`,
    // `into_inner`, `get` and `replace` hand it out, and `to_vec` clones the elements of a list there.
    if (const Holding held = held_by_holder(given); held.kind != Kind::Unknown) {
        const size_t count = call.args.size();
        if (method == "borrow" && count == 0)
            return reference(Kind::Shared, held);
        if (((method == "take" || method == "into_inner" || method == "get") && count == 0) ||
            (method == "replace" && count == 1))
            return held;
        if (method == "to_vec" && count == 0 && held.holder == Holder::List)
            return owned(Holder::List, inner(held));
    }
    if (std::ranges::contains(LENDS_PART, method) || std::ranges::contains(LENDS_ANY_PART, method))
        return reference(Kind::Shared, {});
    if (std::ranges::contains(LENDS_ENTRY, method))
        return reference(Kind::Unique, {});
    // What the closure or function given as the argument there gives back, and what the argument itself holds.
    const auto gives = [&](size_t at, std::initializer_list<Holding> taken = {}) {
        return at < call.args.size() ? result_of_callable(call.args[at], taken) : Holding{};
    };
    const auto argument = [&](size_t at) { return at < call.args.size() ? holding_of(call.args[at]) : Holding{}; };
    const Holding of = own_walk(target(given));
    const bool iterates = of.holder == Holder::Iterator;
    const auto collection = [&] { return of.holder == Holder::List || of.holder == Holder::Map; };

    if ((method == "iter" || method == "iter_mut") && of.holder == Holder::Map)
        return iterator(items_of(reference(method == "iter" ? Kind::Shared : Kind::Unique, of)));
    if (method == "iter" && !iterates)
        return iterator(reference(Kind::Shared, of.holder == Holder::None ? Holding{} : inner(of)));
    if (method == "iter_mut" && !iterates)
        return iterator(reference(Kind::Unique, of.holder == Holder::None ? Holding{} : inner(of)));
    if (method == "into_iter")
        return iterates ? of : items_of(given).kind == Kind::Unknown ? Holding{} : iterator(items_of(given));
    if (method == "keys" || method == "values" || method == "values_mut") {
        const bool map = of.holder == Holder::Map && of.inner && of.inner->parts.size() == 2;
        const Holding part = map ? of.inner->parts[method == "keys" ? 0 : 1] : Holding{};
        return iterator(reference(method == "values_mut" ? Kind::Unique : Kind::Shared, part));
    }
    if (method == "drain" && collection())
        return iterator(inner(of));
    if (method == "chars" || method == "bytes")
        return iterator(owned());
    if (method == "char_indices")
        return iterator(tuple({owned(), owned()}));
    if (std::ranges::contains(LENDS_PIECES, method))
        return iterator(reference(Kind::Shared, {}));
    if (method == "difference" || method == "intersection" || method == "union")
        return iterator(reference(Kind::Shared, of.holder == Holder::List ? inner(of) : Holding{}));

    if (iterates) {
        const Holding item = inner(of);
        if (std::ranges::contains(PASSES_WALK, method))
            return of;
        // A `&mut` to the iterator, whatever the receiver was, by which the caller goes on with it.
        if (method == "by_ref")
            return reference(Kind::Unique, of);
        if (method == "chain" && call.args.size() == 1)
            return iterator(either(item, items_of(argument(0))));
        if (method == "enumerate")
            return iterator(tuple({owned(), item}));
        if (method == "zip" && call.args.size() == 1)
            return iterator(tuple({item, items_of(argument(0))}));
        if (method == "copied" || method == "cloned")
            return iterator(is_reference(item) ? inner(item) : Holding{});
        if (std::ranges::contains(GIVES_ONE_ITEM, method))
            return owned(Holder::Option, item);
        if (method == "peek")
            return owned(Holder::Option, reference(Kind::Shared, item));
        if (method == "map")
            return iterator(gives(0, {item}));
        if (method == "flat_map")
            return iterator(items_of(gives(0, {item})));
        if (method == "flatten")
            return iterator(items_of(item));
        if (method == "scan" && call.args.size() == 2)
            return iterator(payload(gives(1, {owned(), item})));
        if (method == "filter_map" || method == "map_while")
            return iterator(payload(gives(0, {item})));
        if (method == "find_map")
            return owned(Holder::Option, payload(gives(0, {item})));
        if (method == "fold" && call.args.size() == 2)
            return either(argument(0), gives(1, {argument(0), item}));
        // A list, a set or a map of the items where the turbofish or the place that inference found names one.
        if (method == "collect") {
            constexpr std::string_view LISTS[] = {"Vec", "VecDeque", "HashSet", "BTreeSet", "BinaryHeap"};
            const std::string_view into = call.turbofish ? call.turbofish->name() : inferred_target(&call);
            if (std::ranges::contains(LISTS, into))
                return owned(Holder::List, item);
            if ((into == "HashMap" || into == "BTreeMap") && item.parts.size() == 2)
                return owned(Holder::Map, item);
            return owned();
        }
        // Each side is a collection of the items that `Default` and `Extend` make, whichever the place names: of
        // `unzip`, one of each part of the pairs.
        if (method == "unzip" && item.parts.size() == 2)
            return tuple({owned(Holder::List, item.parts[0]), owned(Holder::List, item.parts[1])});
        if (method == "partition" || method == "unzip")
            return tuple({owned(), owned()});
        return {};
    }
    // An iterator's `last` gave its item above; of a receiver that is neither, nothing is known.
    if (std::ranges::contains(LENDS_ONE, method) && (method != "last" || collection()))
        return owned(Holder::Option, reference(Kind::Shared, element(of)));
    if (std::ranges::contains(LENDS_ONE_MUT, method))
        return owned(Holder::Option, reference(Kind::Unique, element(of)));
    if ((method == "pop" || method == "pop_front" || method == "pop_back") && of.holder == Holder::List)
        return owned(Holder::Option, inner(of));
    // A list's `remove` and `swap_remove` give the element; a map's `remove` and `insert` what the key held.
    if ((method == "remove" || method == "swap_remove") && of.holder == Holder::List && call.args.size() == 1)
        return inner(of);
    if ((method == "remove" || method == "insert") && of.holder == Holder::Map)
        return owned(Holder::Option, element(of));
    if ((method == "to_vec" || method == "split_off") && of.holder == Holder::List)
        return owned(Holder::List, inner(of));
    if (is_optional(of)) {
        const Holding held = inner(of);
        const bool option = of.holder == Holder::Option;
        if (method == "unwrap" || method == "expect" || method == "unwrap_unchecked" || method == "unwrap_or_default")
            return held;
        if (method == "unwrap_or")
            return either(held, argument(0));
        if (method == "unwrap_or_else")
            return either(held, gives(0));
        if (method == "flatten" && option)
            return held;
        if (method == "map_or" && call.args.size() == 2)
            return either(argument(0), gives(1, {held}));
        if (method == "map_or_else" && call.args.size() == 2)
            return either(gives(0), gives(1, {held}));
        if (method == "as_ref" || method == "as_mut")
            return owned(of.holder, reference(method == "as_ref" ? Kind::Shared : Kind::Unique, held));
        // What puts a value into an `Option` lends its payload then, as `as_mut().unwrap()` would.
        if (option && call.args.size() == 1 && method == "insert")
            return reference(Kind::Unique, argument(0));
        if (option && call.args.size() == 1 && method == "get_or_insert")
            return reference(Kind::Unique, either(held, argument(0)));
        if (option && call.args.size() == 1 && method == "get_or_insert_with")
            return reference(Kind::Unique, either(held, gives(0)));
        // A `&` to what the payload derefs to: a list's elements are its slice's, a box's value what it holds.
        if (method == "as_deref") {
            const bool boxed = held.kind == Kind::Owned && held.holder == Holder::None && held.inner;
            const Holding to = is_reference(held) || boxed   ? inner(held)
                               : held.holder == Holder::List ? held
                                                             : Holding{};
            return owned(of.holder, reference(Kind::Shared, to));
        }
        if ((method == "take" && option && call.args.empty()) || (method == "replace" && option) ||
            (method == "filter" && option))
            return of;
        if (method == "or" && call.args.size() == 1)
            return either(of, argument(0));
        if (method == "or_else" && call.args.size() == 1)
            return either(of, gives(0));
        if (method == "and_then" && gives(0, {held}).holder == of.holder)
            return gives(0, {held});
        if (method == "copied" || method == "cloned")
            return owned(of.holder, is_reference(held) ? inner(held) : Holding{});
        if (method == "map")
            return owned(of.holder, gives(0, {held}));
        if (method == "map_err" && !option)
            return of;
        if (method == "ok" && !option)
            return owned(Holder::Option, held);
        if (method == "err" && !option)
            return owned(Holder::Option);
        if ((method == "ok_or" || method == "ok_or_else") && option)
            return owned(Holder::Result, held);
    }
    if (method == "map" && of.holder == Holder::List && of.kind == Kind::Owned)
        return owned(Holder::List, gives(0, {inner(of)}));
    // A `&` of what is not `Clone` is cloned as the `&` itself.
    const auto told = inferred_clones.find(&call);
    if ((method == "clone" || method == "to_owned") && call.args.empty() && given.kind == Kind::Shared &&
        (surely_clone(inner(given)) == false || (told != inferred_clones.end() && !told->second)))
        return given;
    if (method == "clone" || method == "to_owned")
        return cloned(given);
    if (method == "collect")
        return owned();
    // `Ord`'s own take the receiver by value, of whatever type it is, a `&` among them.
    if (method == "max" || method == "min" || method == "clamp")
        return given;
    if (method == "as_ref" || method == "as_mut")
        return reference(method == "as_ref" ? Kind::Shared : Kind::Unique, {});
    if (method == "strip_prefix" || method == "strip_suffix")
        return owned(Holder::Option, reference(Kind::Shared, {}));
    if (method == "split_at")
        return tuple({reference(Kind::Shared, {}), reference(Kind::Shared, {})});
    if (method == "split_once" || method == "rsplit_once")
        return owned(Holder::Option, tuple({reference(Kind::Shared, {}), reference(Kind::Shared, {})}));
    // A `RefCell`'s guard lets nothing change through a binding that is not `mut`, as a value of its own.
    if (method == "borrow_mut")
        return may_be_cell(given) ? owned() : Holding{};
    if (method == "then")
        return owned(Holder::Option, gives(0));
    if (method == "then_some")
        return owned(Holder::Option, argument(0));
    return {};
}

Holding Compiler::result_of_callable(const Expr& callable, std::span<const Holding> given) const {
    const Local* local = local_named_by(callable);
    if (local || callable.is<Expr::Closure>()) {
        const Holding made = local ? local->holds : holding_of(callable);
        return made.holder == Holder::Closure ? given_to(inner(made), made.closure, given) : Holding{};
    }
    // A named function gives what it declares; a generic one, what its parameters stand for in each call. Of the
    // library's, the holders' makers (`Box::new`, `Rc::new`, `RefCell::new`, ..) and the makers of a `String` give
    // values of their own.
    const auto* path = callable.as<Expr::Path>();
    const std::string name = path ? segs(resolve_self(path->segments)) : std::string();
    constexpr std::string_view MAKE_STRINGS[] = {"String::from", "str::to_string", "str::to_owned",
                                                 "ToString::to_string"};
    if (!fns.contains(name) && makes_holder(name) && given.size() == 1)
        return owned(Holder::None, given.front());
    if (!fns.contains(name) && std::ranges::contains(MAKE_STRINGS, name))
        return owned();
    const auto function = path ? fns.find(name) : fns.end();
    if (function == fns.end() || generic_parameters.contains(function->second) ||
        generic_impls.contains(function->second))
        return {};
    const auto result = result_types.find(function->second);
    return result == result_types.end() ? owned() : holding_of_type(*result->second);
}

void Compiler::note_closure_holdings(const Expr::MethodCall& call) {
    if (function_names.contains(call.method) ||
        std::ranges::none_of(call.args, [](const Expr& argument) { return argument.is<Expr::Closure>(); }))
        return;
    const Holding of = own_walk(target(holding_of(*call.receiver)));
    const std::string& method = call.method;
    std::vector<Holding> given;
    if (of.holder == Holder::Iterator) {
        const Holding item = inner(of);
        if (std::ranges::contains(GIVEN_ITEMS, method))
            given = {item};
        else if (std::ranges::contains(GIVEN_REFERENCES, method))
            given = {reference(Kind::Shared, item)};
        else if (std::ranges::contains(GIVEN_TWO_REFERENCES, method))
            given = {reference(Kind::Shared, item), reference(Kind::Shared, item)};
        else if (method == "fold" && call.args.size() == 2)
            given = {holding_of(call.args.front()), item};
        else if (method == "reduce")
            given = {item, item};
    } else if (of.holder == Holder::List) {
        if (std::ranges::contains(GIVEN_ELEMENTS, method))
            given = {reference(Kind::Shared, inner(of))};
        else if (std::ranges::contains(GIVEN_TWO_ELEMENTS, method))
            given = {reference(Kind::Shared, inner(of)), reference(Kind::Shared, inner(of))};
    } else if (of.holder == Holder::Map && method == "retain") {
        // A map's `retain` lends each key as a `&` and each value as a `&mut`.
        const bool known = of.inner && of.inner->parts.size() == 2;
        given = {reference(Kind::Shared, known ? of.inner->parts[0] : Holding{}),
                 reference(Kind::Unique, known ? of.inner->parts[1] : Holding{})};
    } else if (is_optional(of) && (method == "map" || method == "and_then" || method == "is_some_and" ||
                                   method == "is_ok_and" || method == "is_none_or" || method == "map_or")) {
        given = {inner(of)};
    } else if (of.holder == Holder::Option && method == "filter") {
        given = {reference(Kind::Shared, inner(of))};
    }
    if (given.empty())
        return;
    for (const Expr& argument : call.args) {
        if (const auto* closure = argument.as<Expr::Closure>(); closure && closure->params.size() == given.size())
            fn_state.closure_holdings[closure] = given;
    }
}

} // namespace kovra::zyl::compiler
