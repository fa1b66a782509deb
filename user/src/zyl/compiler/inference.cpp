// The number types of a function's values, inferred from the whole function as rustc infers them. Every value has a
// term, and terms are unified structurally: a list, an Option, a Result, a tuple, a map, a set, an iterator, a
// closure and a value of the program's own type (with a part for each of a generic type's parameters, fresh at each
// value's making) are type nodes with parts, so an element's type flows through `iter`, the adapters and their
// closures, a pattern that takes it apart, a `match`, a field, the parameters of a named function (a generic one's
// type parameters fresh at each call), a method, and a method of a trait of the program's, as its declaration
// writes it. A value of `Fn(A) -> R` is a closure of that signature. A class of integers that meets only untyped
// literals is an `i32`, and one of floats an `f64`, as Rust's defaults are. A use that this does not follow (a library
// method that it does not know, an operator that a type parameter's bound offers, two structural forms that
// disagree) makes its class opaque, with everything inside it, so a guess never replaces Rust's type: a class gets a
// type only when every use agrees. A value that must be of two types, which rustc refuses, refuses the function.
// What it finds types the literals without a suffix, the bindings of `let`s, patterns and closures' parameters, and
// the calls (`parse`, `collect`, `sum`, a default) whose result only the place of their value tells.
#include <array>
#include <deque>
#include <numeric>
#include <ranges>

#include "base/ascii.h"
#include "base/float.h"
#include "base/scope.h"
#include "base/text.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/compiler/trait_checks.h"
#include "user/src/zyl/compiler/type_terms.h"
#include "user/src/zyl/lexer.h"

namespace kovra::zyl::compiler {

using parser::Block;
using parser::Stmt;
using parser::Type;
using namespace terms;

namespace {

bool is_arithmetic(std::string_view op) {
    return op == "+" || op == "-" || op == "*" || op == "/" || op == "%" || op == "&" || op == "|" || op == "^";
}

bool is_comparison(std::string_view op) {
    return op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

// What a text's `as_ref` makes where a use tells it to be a `&[u8]`.
constexpr std::string_view BYTE_VIEW = "[u8]";

// Methods of every integer type whose result and arguments are of the receiver's type.
constexpr std::string_view SAME_TYPE_METHODS[] = {
    "wrapping_add",   "wrapping_sub",   "wrapping_mul",   "wrapping_div", "wrapping_rem",
    "saturating_add", "saturating_sub", "saturating_mul", "min",          "max",
    "clamp",          "rem_euclid",     "div_euclid",     "abs",          "wrapping_neg",
    "wrapping_abs",   "saturating_abs", "signum",         "pow",          "wrapping_pow",
    "saturating_pow", "isqrt",          "swap_bytes",     "wrapping_shl", "wrapping_shr",
};

// Methods of numbers (and of a `Duration`) that give an Option of the receiver's type, their arguments of it too.
constexpr std::string_view CHECKED_METHODS[] = {"checked_add", "checked_sub", "checked_mul", "checked_div",
                                                "checked_rem", "checked_neg", "checked_abs", "checked_pow",
                                                "checked_shl", "checked_shr"};

// Of those, the ones whose argument is a `u32` rather than of the receiver's type; `powi`'s is an `i32`.
constexpr std::string_view U32_ARGUMENT_METHODS[] = {"pow",          "wrapping_pow", "saturating_pow", "checked_pow",
                                                     "wrapping_shl", "wrapping_shr", "checked_shl",    "checked_shr"};

// Methods that do not tie the integer that they are called on to anything.
constexpr std::string_view FREE_METHODS[] = {"is_empty",        "sort",        "sort_unstable",    "reverse",
                                             "dedup",           "is_positive", "is_negative",      "is_nan",
                                             "is_finite",       "is_infinite", "is_sign_positive", "is_sign_negative",
                                             "is_power_of_two", "is_zero"};

// Methods of characters and strings whose result holds no number (a bool, a character, a string) and whose
// arguments are texts, characters or a closure of a character: what they are called on and given ties no integer.
constexpr std::string_view TEXT_METHODS[] = {
    "is_alphabetic",
    "is_alphanumeric",
    "is_numeric",
    "is_uppercase",
    "is_lowercase",
    "is_whitespace",
    "is_ascii",
    "is_ascii_digit",
    "is_ascii_alphabetic",
    "is_ascii_uppercase",
    "is_ascii_lowercase",
    "is_ascii_punctuation",
    "is_ascii_alphanumeric",
    "is_ascii_graphic",
    "is_ascii_whitespace",
    "is_ascii_control",
    "is_ascii_hexdigit",
    "to_uppercase",
    "to_lowercase",
    "to_ascii_uppercase",
    "to_ascii_lowercase",
    "eq_ignore_ascii_case",
    "trim",
    "trim_start",
    "trim_end",
    "starts_with",
    "ends_with",
    "contains",
    "replace",
    "push_str",
    "push",
    "clear",
    "as_str",
    "retain",
    "extend",
};

// Methods of strings whose result holds a number, or that are given one: each answers only where the value it is
// called on is known to be a string, for the other kinds answer the same names otherwise.
constexpr std::string_view STRING_NUMBER_METHODS[] = {
    "find",     "rfind",    "get", "insert",   "insert_str", "remove",       "truncate",    "repeat",
    "replacen", "split_at", "pop", "as_bytes", "split_once", "strip_prefix", "strip_suffix"};
// The library's traits that make a value a walk, which a bound of a type parameter may name.
constexpr std::string_view WALKS[] = {"Iterator", "DoubleEndedIterator", "ExactSizeIterator", "FusedIterator"};
// Macros whose arguments are only formatted.
constexpr std::string_view FORMATTING_MACROS[] = {"print",  "println", "eprint",        "eprintln",
                                                  "format", "write",   "writeln",       "panic",
                                                  "assert", "todo",    "unimplemented", "unreachable"};

// Methods of floats whose result is of the receiver's type: those without arguments, those whose arguments are of it
// too, and `powi`.
constexpr std::string_view FLOAT_METHODS[] = {
    "sqrt",   "floor", "ceil",       "round",      "trunc", "fract", "sin",   "cos",   "tan",     "asin",     "acos",
    "atan",   "exp",   "exp2",       "ln",         "log10", "log2",  "cbrt",  "recip", "sinh",    "cosh",     "tanh",
    "exp_m1", "ln_1p", "to_degrees", "to_radians", "powf",  "atan2", "hypot", "log",   "mul_add", "copysign", "powi"};

// Methods that integers or floats have of their own rather than by a trait, besides those above: rustc looks them up
// in the receiver's type, so that it refuses one called on a number whose type nothing names. `min`, `max` and `clamp`
// are `Ord`'s for an integer but a float's own.
constexpr std::string_view OWN_NUMBER_METHODS[] = {"count_ones",
                                                   "count_zeros",
                                                   "leading_zeros",
                                                   "trailing_zeros",
                                                   "leading_ones",
                                                   "trailing_ones",
                                                   "ilog2",
                                                   "ilog10",
                                                   "checked_ilog2",
                                                   "checked_ilog10",
                                                   "unsigned_abs",
                                                   "abs_diff",
                                                   "overflowing_add",
                                                   "overflowing_sub",
                                                   "overflowing_mul",
                                                   "overflowing_neg",
                                                   "overflowing_pow",
                                                   "reverse_bits",
                                                   "next_power_of_two",
                                                   "is_power_of_two",
                                                   "is_positive",
                                                   "is_negative",
                                                   "saturating_div",
                                                   "saturating_neg",
                                                   "wrapping_rem_euclid",
                                                   "wrapping_div_euclid",
                                                   "checked_rem_euclid",
                                                   "checked_div_euclid",
                                                   "to_be",
                                                   "to_le",
                                                   "is_nan",
                                                   "is_finite",
                                                   "is_infinite",
                                                   "is_sign_positive",
                                                   "is_sign_negative",
                                                   "is_normal",
                                                   "total_cmp",
                                                   "round_ties_even"};

// Adapters whose elements are those of the iterator below them; the closure of those that take one gets an element.
constexpr std::string_view PASSING_ADAPTERS[] = {"iter",       "into_iter",  "copied",   "cloned", "rev",    "skip",
                                                 "take",       "step_by",    "peekable", "cycle",  "filter", "inspect",
                                                 "skip_while", "take_while", "by_ref",   "fuse"};

// Consumers that give an Option of an element; the closure of those that take one gets one or two elements.
constexpr std::string_view OPTION_CONSUMERS[] = {"max",    "min",    "last",       "next",       "next_back", "find",
                                                 "max_by", "min_by", "max_by_key", "min_by_key", "peek"};

// Their methods that hand on what they hold.
constexpr std::string_view HOLDER_METHODS[] = {"get", "get_mut", "into_inner", "take"};

// The library types that a `collect` may make besides a list, as a turbofish names them.
constexpr std::string_view COLLECTIONS[] = {"HashSet", "BTreeSet", "HashMap", "BTreeMap"};

// The methods and functions that the rules below follow by name, where no table above holds them: each types what
// it is given and what it gives as rustc does.
constexpr std::string_view FOLLOWED_BY_NAME[] = {
    // collections and iterators
    "clone", "to_vec", "to_owned", "keys", "values", "into_values", "values_mut", "insert", "get", "remove",
    "contains_key", "entry", "get_mut", "iter_mut", "union", "intersection", "difference", "enumerate", "zip", "chain",
    "map", "filter_map", "flat_map", "map_while", "find_map", "fold", "reduce", "sum", "product", "nth", "position",
    "rposition", "any", "all", "for_each", "collect", "unzip", "next_if", "next_if_eq", "as_str", "start", "end",
    "contains", "push", "push_back", "push_front", "pop", "pop_back", "pop_front", "first", "last", "front", "back",
    "first_mut", "last_mut", "swap_remove", "swap", "truncate", "resize", "extend", "extend_from_slice", "append",
    "retain", "sort_by_key", "sort_unstable_by_key", "sort_by", "sort_unstable_by", "windows", "chunks", "split_at",
    "fill", "starts_with", "ends_with", "binary_search", "concat", "join", "clear", "sort_by_cached_key",
    // Option, Result and a map's entry
    "unwrap", "expect", "unwrap_or", "unwrap_or_default", "unwrap_or_else", "is_some", "is_none", "is_ok", "is_err",
    "as_ref", "as_mut", "as_deref", "or", "or_else", "map_err", "and_then", "ok", "err", "ok_or", "ok_or_else",
    "filter", "or_insert", "or_insert_with", "or_insert_with_key", "or_default", "and_modify", "key",
    // numbers, texts, holders, bool and Ordering
    "to_string", "cmp", "partial_cmp", "total_cmp", "eq", "ne", "lt", "le", "gt", "ge", "sin_cos", "parse", "split",
    "rsplit", "split_terminator", "splitn", "lines", "chars", "split_whitespace", "bytes", "char_indices", "to_digit",
    "is_digit", "read_line", "flush", "elapsed", "duration_since", "saturating_duration_since",
    "checked_duration_since", "mul_f64", "as_secs_f64", "as_secs_f32", "borrow", "borrow_mut", "deref", "as_slice",
    "set", "replace", "then", "then_some", "then_with", "is_eq", "is_lt", "is_gt", "into",
    // functions
    "Vec::new", "Vec::with_capacity", "Vec::default", "VecDeque::new", "VecDeque::from", "Vec::from", "HashMap::new",
    "HashMap::with_capacity", "HashSet::new", "BTreeMap::new", "BTreeSet::new", "String::new", "String::default",
    "String::with_capacity", "String::from", "String::from_str", "Default::default", "default", "Box::new", "Rc::new",
    "Arc::new", "RefCell::new", "Cell::new", "Rc::clone", "Arc::clone", "Rc::ptr_eq", "Arc::ptr_eq", "drop",
    "mem::drop", "stdout", "io::stdout", "stdin", "io::stdin", "env::args", "args", "max", "cmp::max", "min",
    "cmp::min", "f64::sqrt", "f64::from", "f32::from", "char::from_u32", "char::from_digit", "char::from",
    "fs::read_to_string", "fs::write", "mem::swap", "mem::take", "take", "mem::replace", "process::exit", "exit",
    "Duration::from_secs", "Duration::from_millis", "Duration::from_micros", "Duration::from_nanos",
    "Duration::from_secs_f64", "Duration::from_secs_f32", "Duration::new", "Duration::default", "Instant::now", "sleep",
    "thread::sleep", "kovra::random", "kovra::uptime_ms", "kovra::sleep_ms", "kovra::clear"};

// More of them: of lists, texts, numbers, Options and Results.
constexpr std::string_view FOLLOWED_BY_NAME_TOO[] = {
    // lists, iterators, maps and sets
    "drain", "split_off", "rotate_left", "rotate_right", "binary_search_by_key", "flatten", "scan", "partition",
    "is_subset", "is_superset", "is_disjoint",
    // Option and Result, texts and numbers
    "map_or", "map_or_else", "unwrap_err", "expect_err", "rsplitn", "rsplit_once", "abs_diff", "ilog", "write_str",
    "write_char",
    // functions
    "HashSet::from", "BTreeSet::from", "HashMap::from", "BTreeMap::from", "iter::once", "once", "iter::repeat",
    "repeat", "iter::successors", "successors", "iter::from_fn", "from_fn", "iter::repeat_n", "repeat_n",
    "iter::repeat_with", "repeat_with", "Rc::from", "Arc::from",
    // lists' room, the ends of a double-ended queue, and what puts a value into an Option
    "reserve", "reserve_exact", "shrink_to_fit", "shrink_to", "front_mut", "back_mut", "get_or_insert",
    "get_or_insert_with"};

// What the machine answers that this leaves untyped on purpose, with why: rustc's type is not fixed by the call.
constexpr std::pair<std::string_view, std::string_view> UNTYPED_BY_NAME[] = {
    {"lock", "there is no Mutex::new to make a receiver for it, so no program that rustc runs reaches it here"},
    {"sqrt", "the machine's name for f64::sqrt, which a program reaches only through that path"},
    {"Some::from", "a step of the compiled code, which no program names"},
    {"panic", "the step that `panic!` compiles to, which no program names"},
    {"last_index", "a step of the compiled code, which no program names"},
    {"last_n", "a step of the compiled code, which no program names"},
    {"concat_strings", "a step of the compiled code, which no program names"},
    {"char_count", "a step of the compiled code, which no program names"},
    {"unwrap_or_zero", "a step of the compiled code, which no program names"},
    {"get_mut_ref", "a step of the compiled code, which no program names"},
    {"as_bytes_mut", "a step of the compiled code, which no program names"},
};

} // namespace

std::optional<std::string_view> library_rule(std::string_view name) {
    const auto among = [&](std::span<const std::string_view> table) { return std::ranges::contains(table, name); };
    if (among(SAME_TYPE_METHODS) || among(CHECKED_METHODS) || among(FREE_METHODS) || among(TEXT_METHODS) ||
        among(STRING_NUMBER_METHODS) || among(FLOAT_METHODS) || among(PASSING_ADAPTERS) || among(OPTION_CONSUMERS) ||
        among(HOLDER_METHODS) || among(FOLLOWED_BY_NAME) || among(FOLLOWED_BY_NAME_TOO) ||
        !Compiler().library_result(name).empty())
        return "";
    if (name == code::F32_INSIDE || name == code::HAND_OVER)
        return "a step of the compiled code, which no program names";
    const auto* untyped =
        std::ranges::find(UNTYPED_BY_NAME, name, &std::pair<std::string_view, std::string_view>::first);
    if (untyped != std::end(UNTYPED_BY_NAME))
        return untyped->second;
    if (name.ends_with("::from_str_radix") && !Compiler::integer_type_named(name.substr(0, name.find(':'))).empty())
        return "";
    return std::nullopt;
}

class Inference : Terms {
public:
    // A call that rustc refuses, which the whole function is refused for.
    struct Refusal {
        uint32_t line;
        std::string what;
    };

private:
    // A trait of ours that bounds a type parameter, with its parameters as each bound of it writes them.
    struct Bound {
        const parser::Item::Trait* trait;
        std::vector<std::vector<Term>> written;
    };
    // A call whose parameters must end as those of one of the bounds written.
    struct Choice {
        uint32_t line;
        std::string what;
        std::string_view trait;
        std::vector<Term> parts;
        std::vector<std::vector<Term>> written;
    };

public:
    // `enter_inner` registers a function declared in a block, which its calls find by its index.
    Inference(const Compiler& compiler, const parser::Type* returns,
              base::FunctionRef<void(const parser::Func&)> enter_inner)
        : compiler_(compiler), enter_inner_(enter_inner), returns_(returns) {}

    void parameter(const parser::Param& param) { bind(param.pat, of_type(&param.ty), &param.ty); }

    // In a function of an impl that writes its type with parameters (`impl<T> W<T>`, `impl W<u8>`), `self` and
    // `Self` are of that type as the impl writes it, one for the whole function: a type named there is that type,
    // and a parameter of the impl is not followed, since it is whatever each caller makes it.
    void within(const parser::Func& func) {
        const auto& self_type = compiler_.fn_state.around.self_type;
        const auto function =
            self_type ? compiler_.fns.find(base::format("{}::{}", *self_type, func.name)) : compiler_.fns.end();
        if (function == compiler_.fns.end())
            return;
        const auto impl = compiler_.generic_impls.find(function->second);
        if (impl == compiler_.generic_impls.end())
            return;
        impl_ = &impl->second;
        std::map<std::string_view, Term> parameters;
        for (const std::string& name : impl->second.generics) {
            Term inside =
                bound_by(name, impl->second.bounds, impl->second.callable_bounds, impl->second.written_bounds);
            if (inside.kind == Term::Opaque && own_parameter(name, impl->second.bounds))
                inside = parameter_type(name);
            parameters.emplace(name, inside);
            if (inside.kind != Term::Opaque)
                bounded_.emplace(name, inside);
        }
        called_self_value_ = declared_with(impl->second.self_type, parameters);
        if (!bounded_.empty())
            generics_ = &bounded_;
    }

    void self(const parser::Func& func) {
        const auto& self_type = compiler_.fn_state.around.self_type;
        const std::string_view record = self_type ? record_named(*self_type) : "";
        // Of a number's impl of a trait of the program's (`impl Show for i32`), `self` is of that number's type, and
        // a place where the method takes `&mut self`.
        const std::string_view number = self_type && record.empty() ? named(*self_type) : "";
        Term self = record.empty() ? OPAQUE : record_of(record);
        if (is_integer(number) || number == "f32" || number == "f64")
            self = func.self_param == parser::Func::SelfParam::MutRef ? place_of(known(number)) : known(number);
        if (called_self_value_)
            self = *called_self_value_;
        names_.back().push_back({"self", self, nullptr});
    }

    void run(const Block& body) {
        const Term result = block(body, expecting(returns_));
        // A result of another type than the one declared is met at the tail that gives it.
        const void* outer = std::exchange(cause_, body.tail ? &*body.tail : cause_);
        held_for(body.tail ? &*body.tail : nullptr, returns_);
        tie(result, returns_);
        held_for(nullptr, nullptr);
        cause_ = outer;
        if (body.tail)
            ask(*body.tail, returns_);
        replay_deferred();
        finish();
    }

    // The integer type, or the list of integers, of each variable that a `let` or a `for` binds.
    std::map<const Pat*, const Type*> lets(Compiler& compiler) {
        std::map<const Pat*, const Type*> types;
        for (const auto& [pat, var] : tracked_) {
            if (classes_[find(var)].places)
                continue;
            if (const std::string_view type = integer(var); is_integer(type) || type == "f32" || surely_f64(var)) {
                types[pat] = compiler.integer_type_node(type);
                continue;
            }
            const Class& found = classes_[find(var)];
            if (found.shape != Shape::List || found.opaque)
                continue;
            if (const std::string_view type = integer(found.parts[0]); is_integer(type) || type == "f32")
                types[pat] = compiler.list_type_node(type);
        }
        return types;
    }

    // The integer type of each name that a pattern or a closure's parameter binds.
    std::map<const Pat::Bind*, std::string_view> bindings() {
        std::map<const Pat::Bind*, std::string_view> types;
        for (const auto& [bind, var] : tracked_bindings_) {
            if (const std::string_view type = integer(var);
                (is_integer(type) || type == "f32") && !classes_[find(var)].places)
                types[bind] = type;
        }
        return types;
    }

    // The whole type of each name that a `let`, a pattern or a closure's parameter binds, as `receivers` writes a
    // tuple's, where its class is followed to the end: a map or a set by its name. Nothing of a class that a type
    // parameter, a trait of the program's or a `&mut` handed out may stand for, nor of a number, whose type
    // `bindings` gives. A reference and what it refers to are of one class here, so the type tells what a value is
    // made of, not whether the name owns it.
    std::map<const Pat::Bind*, std::string> binding_types() {
        std::map<const Pat::Bind*, std::string> types;
        const auto note = [&](const Pat::Bind* bind, uint32_t var) {
            const Class& found = classes_[find(var)];
            if (!bind || found.opaque || found.by_trait || found.places || !found.parameter.empty() ||
                (found.shape == Shape::Unknown && !is_text_type(found.type)))
                return;
            std::vector<uint32_t> within;
            const bool named = (found.shape == Shape::Map || found.shape == Shape::Set) && !found.name.empty();
            types[bind] = named ? std::string(found.name) : written(var, within);
        };
        for (const auto& [bind, var] : tracked_bindings_)
            note(bind, var);
        for (const auto& [pat, var] : tracked_) // a `let` of a name alone, and a `for` over a range
            note(pat->as<Pat::Bind>(), var);
        return types;
    }

    // The integer type of each literal without a suffix. One that its type cannot hold, which rustc refuses, is
    // left to the machine, which says what it does with it, but for one beyond i64, which the compiler refuses.
    std::map<const Expr::Int*, std::string_view> literals() {
        std::map<const Expr::Int*, std::string_view> types;
        for (const auto& [literal, var] : literals_) {
            if (const std::string_view type = integer(var);
                is_integer(type) && (fits(*literal, type) || !literal->suffix.empty()))
                types[literal] = type;
        }
        return types;
    }

    // The literals, integer and float, whose class a use that is not followed left without a type, each with that
    // use.
    std::vector<std::string> opaque_literals() {
        std::vector<std::string> found;
        for (const auto& [literal, var] : literals_) {
            if (integer(var).empty() && classes_[find(var)].opaque)
                found.push_back(base::format("{} ({})", literal->value, cause_of(classes_[find(var)].why)));
        }
        for (const auto& [literal, var] : floats_) {
            if (integer(var).empty() && classes_[find(var)].opaque)
                found.push_back(
                    base::format("{} ({})", base::float_text(literal->value), cause_of(classes_[find(var)].why)));
        }
        return found;
    }

    // Each float literal without a suffix that is an f32. One that is an f64 is left untyped, which acts as one, but
    // for one of a class that meets what is not followed, whose f64 must not go on as an f32 there.
    std::map<const Expr::Float*, std::string_view> floats() {
        std::map<const Expr::Float*, std::string_view> types;
        for (const auto& [literal, var] : floats_) {
            if (const std::string_view type = integer(var); type == "f32" || surely_f64(var))
                types[literal] = type;
        }
        return types;
    }

    // The method calls and casts that make an f64 of a class that meets what is not followed.
    std::set<const Expr*> checked_f64s() {
        std::set<const Expr*> found;
        for (const auto& [expr, var] : checked_) {
            if (surely_f64(var))
                found.insert(expr);
        }
        return found;
    }

    // A class that is an f64 by what it met, not by its literals alone, and that meets a value that inference does
    // not follow, which may be an f32 when it runs although rustc refuses that.
    bool surely_f64(uint32_t var) {
        const Class& found = classes_[find(var)];
        return found.opaque && found.type == "f64" && integer(var) == "f64";
    }

    // What a call that makes a value of the type that its place tells (`parse`, `sum`, `collect`, a default) makes,
    // where inference found that place: an integer type's name, or that of a set or a map.
    std::map<const void*, std::string_view> targets() {
        std::map<const void*, std::string_view> types;
        for (const auto& [call, var] : targets_) {
            const Class& found = classes_[find(var)];
            if (const std::string_view type = integer(var); !type.empty())
                types[call] = is_text_type(type) ? STRING : type;
            else if (!found.opaque && !found.name.empty() && found.shape != Shape::Record)
                types[call] = found.name;
        }
        for (const auto& [attempt, var] : tried_) {
            const Class& found = classes_[find(var)];
            if (found.opaque || found.shape != Shape::Result || found.parts.size() != 2)
                continue;
            // The program's type, or one of the library's that the error converts into as `into` converts.
            if (const std::string_view error = kind_of_term({.kind = Term::Var, .var = found.parts[1]}); !error.empty())
                types[attempt] = error;
        }
        // What an `into` or a `From::from` makes where only a character is there to make (above).
        std::set<uint32_t> chars;
        for (const uint32_t var : made_chars_)
            chars.insert(find(var));
        for (const auto& [call, var] : targets_) {
            if (chars.contains(find(var)))
                types[call] = "char";
        }
        for (const auto& [call, var] : converted_) {
            if (chars.contains(find(var))) {
                types[call] = "char";
                continue;
            }
            const Class& found = classes_[find(var)];
            if (const std::string_view type = integer(var); !type.empty())
                types[call] = is_text_type(type) ? STRING : type;
            else if (!found.opaque && !found.name.empty())
                types[call] = found.name;
        }
        for (const void* call : byte_views_)
            types[call] = BYTE_VIEW;
        for (const auto& [call, var] : walked_) {
            // Only a `VecDeque` makes one: a declared one stays one where it meets what is not followed (the
            // `into` that gives it its value).
            const Class& found = classes_[find(var)];
            if (found.opaque && !(found.shape == Shape::List && found.name == "VecDeque"))
                continue;
            if (found.shape == Shape::List)
                types[call] = found.name == "VecDeque" ? "VecDeque" : "Vec";
        }
        return types;
    }

    // What each method call is called on where inference found it a text, by its type, or a tuple, as its type is
    // written. What a receiver is counts where the call stands, as in rustc, which must know it there: a method
    // that the library lacks makes the class opaque from then on.
    std::map<const void*, std::string> receivers() {
        std::map<const void*, std::string> kinds;
        for (const Receiver& each : receivers_) {
            std::vector<uint32_t> within;
            kinds[each.call] = !each.written.empty() ? each.written
                               : each.text.empty()   ? written(each.var, within)
                                                     : std::string(each.text);
        }
        return kinds;
    }

    // Of each `clone` and `to_owned`, whether what it is called on is `Clone`, where that is sure: rustc then clones
    // a `&` of it into a value of its own, and a `&` of what is not into that `&` itself.
    std::map<const void*, bool> clones(const Compiler& compiler) {
        std::map<const void*, bool> told;
        for (const auto& [call, receiver] : clones_) {
            std::vector<uint32_t> within;
            if (const std::optional<bool> clone = clonable(receiver, compiler, within))
                told[call] = *clone;
        }
        return told;
    }

    // Of each `clone` and `to_owned` called on a list that inference does not tell from a slice (`vec!` and an
    // array make such a list), whether its elements are surely `Clone`: where the caller knows that it is no slice,
    // the list is `Clone` then.
    std::map<const void*, bool> list_clones(const Compiler& compiler) {
        std::map<const void*, bool> told;
        for (const auto& [call, receiver] : clones_) {
            if (receiver.kind != Term::Var)
                continue;
            const Class& found = classes_[find(receiver.var)];
            if (found.shape != Shape::List || !found.name.empty() || found.opaque || found.parts.empty())
                continue;
            std::vector<uint32_t> within{find(receiver.var)};
            if (clonable(Term{.kind = Term::Var, .var = found.parts[0]}, compiler, within, true) == true)
                told[call] = true;
        }
        return told;
    }

    // What each `borrow` or `borrow_mut` of a `RefCell` makes a guard of, as its type is written, by the call.
    std::map<const void*, std::string> guards() {
        std::map<const void*, std::string> held;
        for (const auto& [call, var] : guards_) {
            std::vector<uint32_t> within;
            held[call] = guarded(var, within);
        }
        return held;
    }

    // A type as `written` writes it, but for a map or a set, named by the library's type that it is, which is all
    // that the guard's lenders need, and a value of the program's generic type with what its parameters stand for,
    // which the types of its fields are written with.
    std::string guarded(uint32_t var, std::vector<uint32_t>& within) {
        var = find(var);
        if (std::ranges::contains(within, var))
            return "…";
        const Class& found = classes_[var];
        const bool map = found.shape == Shape::Map;
        if (map || found.shape == Shape::Set)
            return std::string(!found.name.empty() ? found.name : map ? "HashMap" : "HashSet") + "<…>";
        const bool generic = found.shape == Shape::Record && !found.name.empty() && !found.parts.empty();
        if (!generic && found.shape != Shape::Tuple && found.shape != Shape::List && found.shape != Shape::Option &&
            found.shape != Shape::Result)
            return written(var, within);
        std::string parts;
        within.push_back(var);
        for (const uint32_t part : found.parts)
            parts += (parts.empty() ? "" : ", ") + guarded(part, within);
        within.pop_back();
        return written_around(found, parts);
    }

    // A receiver that is a text or a tuple where the call stands, also through a `&mut` or a holder that derefs to
    // it; nothing of a value that a type parameter or a trait of the program's may be.
    void note_receiver(const Expr::MethodCall& call, Term receiver) {
        if (call.method == "capacity" && call.args.empty())
            capacities_.emplace_back(&call, receiver);
        if ((call.method == "clone" || call.method == "to_owned") && call.args.empty())
            clones_.emplace_back(&call, receiver);
        if (call.method == "clone" && call.args.empty() && receiver.kind == Term::Var)
            clone_sites_.push_back({&call, receiver, untold_contents(receiver.var)});
        if (receiver.kind == Term::Known && is_text_type(receiver.type))
            receivers_.push_back({&call, receiver.type, 0});
        if (receiver.kind == Term::Known || receiver.kind == Term::Var)
            numbers_.emplace_back(&call, receiver);
        if (receiver.kind != Term::Var)
            return;
        const Class& found = classes_[find(receiver.var)];
        if (found.opaque || found.by_trait || !found.parameter.empty())
            return;
        constexpr std::pair<Shape, std::string_view> LIBRARY[] = {
            {Shape::List, "Vec"}, {Shape::Map, "HashMap"}, {Shape::Set, "HashSet"}, {Shape::Option, "Option"}};
        for (const auto& [shape, name] : LIBRARY) {
            if (found.shape == shape)
                library_receivers_[&call] = name;
        }
        if (found.shape == Shape::Unknown && is_text_type(found.type))
            receivers_.push_back({&call, found.type, 0});
        else if (found.shape == Shape::Tuple)
            receivers_.push_back({&call, {}, receiver.var});
    }

    // What a method, a field or an index reaches through the holders that deref to what they hold.
    Term reached(const Expr& base, Term written) {
        const Term inside = derefed(written);
        if (shape_of(inside) != Shape::Box) // a cell is changed through a `&` of it
            note_shared(base, written, inside);
        return inside;
    }

    // A base that a method, a field, an index or a `*` reaches what it holds through, where that goes through an
    // `Rc` or an `Arc`, which lends only `&`s of it (see `behind_shared`): `inside` is what it reaches.
    void note_shared(const Expr& base, Term written, Term inside) {
        for (size_t depth = 0; shape_of(written) == Shape::Box && depth < 64; ++depth) {
            const Class& found = classes_[find(written.var)];
            if (found.name == "Rc" || found.name == "Arc") {
                shared_.push_back({&base, found.name, inside.kind == Term::Var ? inside.var : UINT32_MAX});
                return;
            }
            if (!derefs(found.name))
                return;
            written = {.kind = Term::Var, .var = found.parts[0]};
        }
    }

    // What kind of value the elements of each list that a method the program gives lists is called on are, where
    // inference found it, and whether nothing but integer literals without a suffix had told it where the call stands.
    std::map<const void*, ListElements> list_elements() {
        std::map<const void*, ListElements> kinds;
        for (const auto& [call, element, open] : list_elements_) {
            if (std::string kind = element_kind(element, true); !kind.empty())
                kinds[call] = {std::move(kind), open};
        }
        return kinds;
    }

    // The lists that `capacity` is called on whose elements inference found to take room, by the call. That they take
    // none it does not tell: it follows neither a unit nor a reference, which takes room though what it lends may not
    // (a `Vec<&Z>`), and leaves that to what the program declares.
    std::map<const void*, Room> capacities() {
        std::map<const void*, Room> rooms;
        for (const auto& [call, receiver] : capacities_) {
            const Class* list = receiver.kind == Term::Var ? &classes_[find(receiver.var)] : nullptr;
            if (!list || list->shape != Shape::List || list->parts.empty() || list->opaque || list->by_trait ||
                list->conflicts || !list->parameter.empty())
                continue;
            if (room_of({.kind = Term::Var, .var = list->parts[0]}) == Room::Some)
                rooms[call] = Room::Some;
        }
        return rooms;
    }

    Room room_of(Term term, size_t depth = 0) {
        if (term.kind == Term::Known)
            return term.type.empty() ? Room::Unknown : Room::Some;
        if (term.kind == Term::Nothing)
            return term.plain == "char" || term.plain == "bool" ? Room::Some : Room::Unknown;
        if (term.kind != Term::Var || depth > 32)
            return Room::Unknown;
        const Class& found = classes_[find(term.var)];
        if (character_or_bool(found))
            return found.plain_type == "char" || found.plain_type == "bool" ? Room::Some : Room::Unknown;
        if (found.opaque || found.by_trait || found.conflicts || !found.parameter.empty())
            return Room::Unknown;
        const auto parts = [&] {
            bool unknown = false;
            for (const uint32_t part : found.parts) {
                const Room room = room_of({.kind = Term::Var, .var = part}, depth + 1);
                if (room == Room::Some)
                    return Room::Some;
                unknown = unknown || room == Room::Unknown;
            }
            return unknown ? Room::Unknown : Room::None;
        };
        constexpr std::string_view POINTING[] = {"Box", "Rc", "Arc", "RefCell", "Mutex"};
        switch (found.shape) {
        case Shape::List:
            return found.name == "Vec" || found.name == "VecDeque" || (found.vec && !found.array) ? Room::Some
                                                                                                  : Room::Unknown;
        case Shape::Map:
        case Shape::Set: return Room::Some;
        // A mark tells the variants apart where what is held has no room to spare (see `Compiler::type_room`).
        case Shape::Option:
        case Shape::Result: return parts() == Room::Unknown ? Room::Unknown : Room::Some;
        case Shape::Tuple: return parts();
        case Shape::Record: return found.parts.empty() ? compiler_.record_room(found.name) : Room::Unknown;
        case Shape::Box:
            return std::ranges::contains(POINTING, found.name.empty() ? "Box" : found.name) ? Room::Some
                                                                                            : Room::Unknown;
        case Shape::Closure: return found.fn_pointer ? Room::Some : Room::Unknown;
        case Shape::Unknown: return !found.type.empty() || found.literal || found.real ? Room::Some : Room::Unknown;
        default: return Room::Unknown;
        }
    }

    // The program's method that each method call reaches, by the call, where inference found its receiver of the
    // program's type: whatever it is called on (`K { .. }.grab(x)`, `make().grab(x)`, `ks[0].grab(x)`).
    std::map<const void*, uint32_t> own_calls() const { return own_calls_; }

    // What each method call is called on where inference found it a list, a map, a set or an `Option` of the
    // library's, by the library's type of that kind ("Vec", "HashMap", "HashSet", "Option"), where the call stands.
    std::map<const void*, std::string_view> library_receivers() const { return library_receivers_; }

    // Of each `clone` of a list, a map, a set or an `Option` that may hold what is not `Clone` (a type of the
    // program's without `Clone`, or a type parameter that no bound may make `Clone`, which inference does not tell
    // from a reference to one), by the call: whether what it holds was not yet told where the call stands, where
    // rustc takes the collection's own `clone`, and whether a type parameter is what is not `Clone`.
    std::map<const void*, Compiler::Unclonable> unclonable(const Compiler& compiler) {
        std::map<const void*, Compiler::Unclonable> found;
        for (const CloneSite& site : clone_sites_) {
            const Class& held = classes_[find(site.receiver.var)];
            constexpr Shape HOLDING[] = {Shape::List, Shape::Option, Shape::Map, Shape::Set};
            if (!std::ranges::contains(HOLDING, held.shape))
                continue;
            std::vector<uint32_t> within;
            if (const int why = not_clone(site.receiver.var, compiler, within))
                found[site.call] = {.untold = site.untold, .parameter = why == 2};
        }
        return found;
    }

    // Whether nothing tells yet what a list, a map, a set or an `Option` holds.
    bool untold_contents(uint32_t var) {
        const Class& held = classes_[find(var)];
        constexpr Shape HOLDING[] = {Shape::List, Shape::Option, Shape::Map, Shape::Set};
        if (held.opaque || !std::ranges::contains(HOLDING, held.shape))
            return false;
        return std::ranges::any_of(held.parts, [&](uint32_t part) {
            const Class& inside = classes_[find(part)];
            return !inside.opaque && inside.shape == Shape::Unknown && inside.type.empty() &&
                   inside.parameter.empty() && !inside.literal && !inside.real; // a number's, which is `Clone`
        });
    }

    // Whether a value of a class is surely not `Clone`: of a type of the program's that neither derives nor
    // implements it, of a type parameter that no bound may make `Clone`, or a list, an `Option`, a `Result`, a map,
    // a set or a tuple that holds such a value.
    // 1 for such a type of the program's, 2 for a type parameter, 0 where it may be `Clone`.
    int not_clone(uint32_t var, const Compiler& compiler, std::vector<uint32_t>& within) {
        var = find(var);
        const Class& found = classes_[var];
        if (found.opaque || found.conflicts || found.by_trait || std::ranges::contains(within, var))
            return 0;
        if (!found.parameter.empty())
            return parameter_may_clone(found.parameter) ? 0 : 2;
        switch (found.shape) {
        case Shape::List:
        case Shape::Option:
        case Shape::Result:
        case Shape::Map:
        case Shape::Set:
        case Shape::Tuple: {
            within.push_back(var);
            const base::OnExit out{[&] { within.pop_back(); }};
            for (const uint32_t part : found.parts) {
                if (const int why = not_clone(part, compiler, within))
                    return why;
            }
            return 0;
        }
        case Shape::Record: {
            const std::string name(found.name);
            std::vector<uint32_t> inside;
            return !name.empty() && !compiler.type_parameters.contains(name) &&
                           clonable(Term{.kind = Term::Var, .var = var}, compiler, inside) == false
                       ? 1
                       : 0;
        }
        default: return 0;
        }
    }

    // Whether the bounds of a type parameter, of the function and of its impl, may make it `Clone`: `Clone` or
    // `Copy`, or a trait that is not among the library's listed here (one of the program's may have `Clone` above it).
    bool parameter_may_clone(std::string_view parameter) const {
        constexpr std::string_view NOT_CLONE[] = {
            "Debug", "Display", "ToString", "PartialEq", "Eq",    "PartialOrd", "Ord",  "Hash",    "Default", "Sized",
            "Send",  "Sync",    "Unpin",    "AsRef",     "AsMut", "Into",       "From", "FromStr", "Any"};
        const auto may = [&](const std::pair<std::string, std::string>& bound) {
            return bound.first == parameter && !std::ranges::contains(NOT_CLONE, bound.second);
        };
        const bool written = (function_ && std::ranges::contains(function_->generics, parameter)) ||
                             (impl_ && std::ranges::contains(impl_->generics, parameter));
        return !written || (function_ && std::ranges::any_of(function_->bounds, may)) ||
               (impl_ && std::ranges::any_of(impl_->bounds, may));
    }

    // The indexes of a list or a text by a range that a binding or a call gives (`v[r]`), which take a part.
    std::set<const void*> ranged_indexes() const { return ranged_indexes_; }

    // The number type of what each method call is called on, where inference found one.
    std::map<const void*, std::string_view> number_receivers() {
        std::map<const void*, std::string_view> types;
        for (const auto& [call, receiver] : numbers_) {
            const Class* found = receiver.kind == Term::Var ? &classes_[find(receiver.var)] : nullptr;
            if (found && (found->opaque || found->by_trait || !found->parameter.empty()))
                continue;
            const std::string_view type = found ? integer(receiver.var) : receiver.type;
            if (is_integer(type) || is_float(type))
                types[call] = type;
        }
        return types;
    }

    // Each base that a method, a field, an index or a `*` reaches through an `Rc` or an `Arc`, with the holder's
    // name and the type of what it reaches, as `receivers` writes one.
    std::map<const void*, BehindShared> behind_shared() {
        std::map<const void*, BehindShared> found;
        for (const Shared& each : shared_) {
            std::vector<uint32_t> within;
            found[each.base] = {each.holder, each.var == UINT32_MAX ? std::string() : written(each.var, within)};
        }
        return found;
    }

    // The type of the elements of each list that an `into_iter` or a `zip` walks, where inference found one.
    std::map<const void*, const Type*> walked_elements(Compiler& compiler) {
        std::map<const void*, const Type*> types;
        for (const auto& [call, var] : walked_) {
            const Class& found = classes_[find(var)];
            if (found.opaque || found.shape != Shape::List || !is_walk(*static_cast<const Expr::MethodCall*>(call)))
                continue;
            if (Type type = written_type(found.parts[0], 0); !type.is<Type::Infer>())
                types[call] = &compiler.kept_types.emplace_back(std::move(type));
        }
        return types;
    }

    // The defaults (`Default::default()`, `unwrap_or_default`, `or_default`) of a value that met a character, a bool or
    // a unit, which inference does not follow, and nothing that tells another type: a number, a text, a collection;
    // those of a value whose shape it found but whose type it cannot spell as a default is made (an array, a tuple
    // with such a part); and those of a value that it does not follow (what a generic function gives).
    std::set<const void*> untold_defaults() {
        std::set<const void*> untold;
        for (const auto& [call, var] : defaults_) {
            const Class& found = classes_[find(var)];
            if (found.plain && found.shape == Shape::Unknown && found.type.empty() && !found.literal && !found.real &&
                found.parameter.empty() && !found.conflicts)
                untold.insert(call);
            else if (found.opaque || (found.shape != Shape::Unknown && !default_type(var, 0)))
                untold.insert(call);
        }
        return untold;
    }

    // The type of what each `Default::default()` makes, where inference found one that a default is made of: a
    // number's, a text's, a collection's, an `Option`, a record of the program's that is not generic, or a tuple of
    // such. One whose type it did not find, or found only as a shape that no type here spells (an array, whose length
    // is not kept), is absent: the call then stops with a panic that says so, rather than make a value of another type.
    std::map<const void*, Type> default_types() {
        std::map<const void*, Type> types;
        for (const auto& [call, var] : defaults_) {
            if (auto type = default_type(var, 0))
                types.emplace(call, std::move(*type));
        }
        return types;
    }

    // The lists that an `into_iter` or a `zip` walks whose elements are or hold texts that inference found to meet
    // where rustc derefs a `String` to a `&str`, which it cannot tell to be `Copy` or not.
    std::set<const void*> untold_walks() {
        std::set<const void*> untold;
        for (const auto& [call, var] : walked_) {
            const Class& found = classes_[find(var)];
            if (!found.opaque && found.shape == Shape::List && untold_text(found.parts[0], 0))
                untold.insert(call);
        }
        return untold;
    }

private:
    std::optional<Type> default_type(uint32_t var, int depth) {
        constexpr int DEEPEST = 16; // a tuple inside a tuple, and so on
        const Class& found = classes_[find(var)];
        if (depth > DEEPEST || found.opaque || found.conflicts)
            return std::nullopt;
        if (const std::string_view type = integer(var); !type.empty())
            return Type(Type::Path{std::string(is_text_type(type) ? STRING : type)});
        switch (found.shape) {
        case Shape::Option: return Type(Type::Path{"Option"});
        case Shape::Tuple: {
            Type::Tuple tuple;
            for (const uint32_t part : found.parts) {
                auto each = default_type(part, depth + 1);
                if (!each)
                    return std::nullopt;
                tuple.elems.push_back(std::move(*each));
            }
            return Type(std::move(tuple));
        }
        case Shape::Record:
            if (found.parts.empty() && !found.name.empty())
                return Type(Type::Path{std::string(found.name)});
            return std::nullopt;
        // A list that no library type names is a `Vec` or a slice, whose defaults are alike here, or an array,
        // whose length is not kept.
        case Shape::List:
            if (found.array && found.name.empty())
                return std::nullopt;
            return Type(Type::Path{std::string(found.name.empty() ? "Vec" : found.name)});
        case Shape::Map:
        case Shape::Set:
            if (!found.name.empty())
                return Type(Type::Path{std::string(found.name)});
            return std::nullopt;
        default: return std::nullopt;
        }
    }

    static bool is_walk(const Expr::MethodCall& call) { return call.method == "into_iter" || call.method == "zip"; }

    // Whether a value of the class is or holds such a text; a collection or a `Box` is not `Copy`, whatever it holds.
    bool untold_text(uint32_t var, size_t depth) {
        const Class& found = classes_[find(var)];
        if (found.opaque || depth > 16)
            return false;
        if (found.shape == Shape::Unknown)
            return found.type == TEXT;
        if (found.shape != Shape::Tuple && found.shape != Shape::Option && found.shape != Shape::Result)
            return false;
        return std::ranges::any_of(found.parts, [&](uint32_t part) { return untold_text(part, depth + 1); });
    }

    // A class as the type that a program would write for it, with `_` for what is not known: a number, a `String`, a
    // `&str`, a `Box` or a holder, a collection, an `Option`, a `Result` or a tuple of them.
    Type written_type(uint32_t var, size_t depth) {
        const Class& found = classes_[find(var)];
        if (found.opaque || depth > 16)
            return Type(Type::Infer{});
        const auto path = [&](std::string_view name) {
            std::vector<Type> args;
            for (const uint32_t part : found.parts)
                args.push_back(written_type(part, depth + 1));
            return Type(Type::Path{std::string(name), std::move(args)});
        };
        switch (found.shape) {
        case Shape::Box: return path(found.name.empty() ? "Box" : found.name);
        case Shape::List: return path(found.name.empty() ? "Vec" : found.name);
        case Shape::Set: return path(found.name.empty() ? "HashSet" : found.name);
        case Shape::Map: return path(found.name.empty() ? "HashMap" : found.name);
        case Shape::Option: return path("Option");
        case Shape::Result: return path("Result");
        case Shape::Tuple: {
            std::vector<Type> parts;
            for (const uint32_t part : found.parts)
                parts.push_back(written_type(part, depth + 1));
            return Type(Type::Tuple{std::move(parts)});
        }
        case Shape::Unknown: break;
        default: return Type(Type::Infer{});
        }
        if (found.type == STR)
            return Type(Type::Ref{Type(Type::Path{"str", {}}), false});
        const std::string_view type = integer(var);
        if (type.empty() || type == TEXT)
            return Type(Type::Infer{});
        return Type(Type::Path{std::string(type), {}});
    }

    // A collection that `into_iter` or `zip` walks, or the elements that `concat` or `join` joins, whose kind the
    // machine cannot see in a value: where it is a list, the call's target is "VecDeque" or "Vec".
    void walked(const Expr::MethodCall& call, Term collection) {
        if (collection.kind == Term::Var)
            walked_.emplace_back(&call, collection.var);
    }

    // The use that a class's reason names: a method, a call's path, a field, or the kind of expression.
    static std::string cause_of(const void* why) {
        if (!why)
            return "parameter";
        const Expr& use = *static_cast<const Expr*>(why);
        if (const auto* call = use.as<Expr::MethodCall>())
            return base::format("line {}: .{}()", call->line, call->method);
        if (const auto* call = use.as<Expr::Call>()) {
            const auto* path = call->callee->as<Expr::Path>();
            return base::format("line {}: {}()", call->line, path ? base::join(path->segments, "::") : "a call");
        }
        if (const auto* field = use.as<Expr::Field>())
            return base::format("line {}: .{}", field->line, field->name);
        if (const auto* literal = use.as<Expr::StructLit>())
            return base::format("line {}: {} {{ .. }}", literal->line, base::join(literal->path, "::"));
        if (const auto* path = use.as<Expr::Path>())
            return base::format("line {}: {}", path->line, base::join(path->segments, "::"));
        if (const auto* macro = use.as<Expr::Macro>())
            return base::format("line {}: {}!", macro->line, macro->name);
        constexpr std::string_view KINDS[] = {
            "an integer", "a float",   "a text",     "a character", "a bool",  "()",       "a path",
            "a call",     "a method",  "a field",    "an index",    "a unary", "a binary", "an assignment",
            "an if",      "an if let", "a match",    "a block",     "a loop",  "a while",  "a while let",
            "a for",      "a break",   "a continue", "a return",    "a range", "a struct", "a tuple",
            "an array",   "a repeat",  "a macro",    "a closure",   "a cast",  "a ?"};
        static_assert(std::size(KINDS) == std::variant_size_v<Expr::Form>);
        return std::string(KINDS[use.form.index()]);
    }

    bool fits(const Expr::Int& literal, std::string_view type) const {
        const bool negative = negated_.contains(&literal);
        const auto magnitude = static_cast<uint64_t>(literal.value);
        if (type.starts_with('u')) {
            const int bits = type == "u8" ? 8 : type == "u16" ? 16 : type == "u32" ? 32 : 64;
            return negative ? magnitude == 0 : bits == 64 || magnitude < (uint64_t{1} << bits);
        }
        const int bits = type == "i8" ? 8 : type == "i16" ? 16 : type == "i32" ? 32 : 64;
        const uint64_t limit = uint64_t{1} << (bits - 1);
        return negative ? magnitude <= limit : magnitude < limit;
    }

    // The program's own struct or enum of that name (`Self` in an impl), as the compiler keeps the name.
    std::string_view record_named(std::string_view name) const {
        if (name == "Self" && !called_self_.empty())
            name = called_self_;
        else if (name == "Self" && compiler_.fn_state.around.self_type)
            name = *compiler_.fn_state.around.self_type;
        if (const auto found = compiler_.structs.find(name); found != compiler_.structs.end())
            return found->first;
        if (const auto found = compiler_.enums.find(name); found != compiler_.enums.end())
            return found->first;
        return {};
    }

    // The type parameters of the program's own generic struct or enum; none of another.
    const std::vector<std::string>* parameters_of(std::string_view record) const {
        const auto found = compiler_.type_parameters.find(record);
        return found == compiler_.type_parameters.end() ? nullptr : &found->second;
    }

    // A value of the program's own type. A generic one's class has a part for each of its type parameters, which
    // are this value's own; where what makes the value does not tell them all, they are opaque.
    Term record_of(std::string_view record, std::span<const Term> arguments = {}) {
        const Term made = shaped(Shape::Record, {}, record);
        if (const auto* names = parameters_of(record)) {
            for (size_t at = 0; at < names->size(); ++at) {
                const Term var = fresh();
                unify(var, arguments.size() == names->size() ? arguments[at] : OPAQUE);
                classes_[made.var].parts.push_back(var.var);
            }
        }
        return made;
    }

    // The type parameters, by name, of a value of a generic type of the program's own.
    std::optional<std::map<std::string_view, Term>> parameters_in(Term term) {
        if (shape_of(term) != Shape::Record)
            return std::nullopt;
        const Class& found = classes_[find(term.var)];
        const auto* names = parameters_of(found.name);
        if (!names || found.parts.size() != names->size())
            return std::nullopt;
        std::map<std::string_view, Term> parameters;
        for (size_t at = 0; at < names->size(); ++at)
            parameters.emplace((*names)[at], Term{.kind = Term::Var, .var = found.parts[at]});
        return parameters;
    }

    // Fresh type parameters for a value of a generic type of the program's own that is being made.
    std::map<std::string_view, Term> fresh_parameters(std::string_view record) {
        std::map<std::string_view, Term> parameters;
        if (const auto* names = parameters_of(record)) {
            for (const std::string& name : *names)
                parameters.emplace(name, fresh());
        }
        return parameters;
    }

    Term record_with(std::string_view record, const std::map<std::string_view, Term>& parameters) {
        std::vector<Term> arguments;
        if (const auto* names = parameters_of(record)) {
            for (const std::string& name : *names)
                arguments.push_back(parameters.at(name));
        }
        return record_of(record, arguments);
    }

    // The term of a declared type in which a generic type's parameters stand for those of one value of it.
    Term declared_with(const Type* declared, const std::map<std::string_view, Term>& parameters) {
        const auto* outer = std::exchange(generics_, &parameters);
        const base::OnExit restore{[&] { generics_ = outer; }};
        return of_type(declared);
    }

    // The generic struct or enum of the program's own that a tuple struct's or a variant's path makes, with the
    // declared types of its fields; none where it is not generic.
    std::pair<std::string_view, const std::vector<Type>*> generic_maker(const Segments& path) const {
        std::string_view record;
        const std::vector<Type>* fields = nullptr;
        if (const Compiler::StructInfo* found = compiler_.find_struct(path)) {
            record = record_named(path.back());
            fields = found->field_types;
        } else if (const auto variant = compiler_.resolve_variant(path)) {
            record = record_named(compiler_.program.types[variant->type].name);
            fields = variant->field_types;
        }
        if (record.empty() || !fields || !parameters_of(record))
            return {};
        return {record, fields};
    }

    // The declared type of a field of the program's own struct.
    const Type* field_of(std::string_view record, std::string_view field) const {
        const auto found = compiler_.structs.find(record);
        if (found == compiler_.structs.end() || !found->second.field_types)
            return nullptr;
        const std::vector<std::string>& names = found->second.fields;
        for (size_t at = 0; at < names.size() && at < found->second.field_types->size(); ++at) {
            if (names[at] == field)
                return &(*found->second.field_types)[at];
        }
        return nullptr;
    }

    // The name of a type that a class may have: an integer's, a float's or a text's.
    static std::string_view named(std::string_view name) {
        if (name == "f64")
            return "f64";
        if (name == "String")
            return STRING;
        if (name == "str")
            return STR;
        return integer_named(name);
    }

    // The name of an integer type; empty for any other type. An isize is not an i64, as rustc has it.
    static std::string_view integer_named(std::string_view name) { return Compiler::integer_type_named(name); }

    // Whether a value is surely no reference, surely a shared reference to one, or neither is sure. Inference does
    // not tell a reference apart from what it refers to, but an impl of a trait does (`impl Unit for &S` is not one
    // for an `S`), and so do `Clone`, `Copy` and `Default`, which every shared reference has or none has.
    enum class Held : uint8_t { Unsure, Value, Reference };

    struct Binding {
        std::string name;
        Term term;
        const Type* declared;
        std::string_view sure{};                // its type where that is sure, as `spelled` writes it
        const Expr::Closure* closure = nullptr; // the closure that a `let` binds it to, whose parameters are declared
        const Pat* list = nullptr;              // the `let` of a list made empty without a written type
        bool lends = false;                     // a `let` bound it to a reference of a value, or to a name so bound
        Held held = Held::Unsure;               // what a name by value holds, by its declared type or its `let`
        std::string_view list_kind{};           // `Vec` or `[;]`, where its declared type or its `let` makes one
    };

    // A list of elements of one type.
    // Where the list goes to a place whose declared element type is a trait object, each element is coerced to it
    // on its own, as rustc does, before the elements meet each other.
    Term list_of(std::span<const Expr> elements) {
        const std::optional<Term> wanted = wanted_part(Shape::List, 1, 0);
        const Term list = shaped(Shape::List, {fresh()});
        const Term element = part(list, Shape::List, 1, 0);
        if (wanted)
            unify(element, *wanted);
        for (const Expr& each : elements)
            unify_common(element, value_as(each, wanted));
        return list;
    }

    // Whether a declared type names a trait of the program's (`Box<dyn Unit>`, `&dyn Unit`), to whose values the
    // parts of what is given to it coerce one by one.
    bool names_trait(const Type& type) const {
        if (const auto* reference = type.as<Type::Ref>())
            return names_trait(*reference->inner);
        if (const auto* slice = type.as<Type::Slice>())
            return names_trait(*slice->elem);
        if (const auto* tuple = type.as<Type::Tuple>())
            return std::ranges::any_of(tuple->elems, [&](const Type& each) { return names_trait(each); });
        const auto* path = type.as<Type::Path>();
        return path && !path->callable &&
               (compiler_.traits.contains(path->name) ||
                std::ranges::any_of(path->args, [&](const Type& each) { return names_trait(each); }));
    }

    // The term that a place of a declared type expects of a value given to it, where that type names a trait of the
    // program's.
    std::optional<Term> expecting(const Type* declared) {
        if (!declared || !names_trait(*declared))
            return std::nullopt;
        return of_type(declared);
    }

    // The value of an expression that goes to a place expecting `wanted`.
    Term value_as(const Expr& expr, std::optional<Term> wanted) {
        expected_ = wanted;
        return value(expr);
    }

    // A part of what the expression being followed is expected to be, where it is expected to be of that shape.
    std::optional<Term> wanted_part(Shape shape, size_t count, size_t at) {
        const std::optional<Term> wanted = std::exchange(wanted_, std::nullopt);
        if (!wanted || shape_of(*wanted) != shape)
            return std::nullopt;
        return part(*wanted, shape, count, at);
    }

    // The term of a value of a declared type. A name that is not the library's is opaque (a generic parameter, a
    // struct); `_` is left to be found.
    Term of_type(const Type* declared) {
        if (!declared)
            return OPAQUE;
        if (const auto* reference = declared->as<Type::Ref>()) {
            // A `&mut` to an integer is of the integer's type, but a place: a type given to a name bound to it would
            // copy what it points at, so no name of that class is given one.
            if (reference->mutable_ && integer_of(*reference->inner) != nullptr)
                return place_of(of_type(&*reference->inner));
            return of_type(&*reference->inner);
        }
        if (const auto* slice = declared->as<Type::Slice>()) {
            const Term list = shaped(Shape::List, {of_type(&*slice->elem)});
            classes_[list.var].slice = !slice->array;
            return slice->array ? an_array(list) : list;
        }
        if (const auto* elements = declared->as<Type::Tuple>()) {
            std::vector<Term> parts;
            for (const Type& each : elements->elems)
                parts.push_back(of_type(&each));
            return parts.empty() ? NOTHING : tuple(parts);
        }
        if (declared->is<Type::Infer>())
            return fresh();
        const auto& path = *declared->as<Type::Path>();
        if (path.callable)
            return callable_of(path);
        if (generics_ && path.args.empty()) {
            if (const auto generic = generics_->find(path.name); generic != generics_->end())
                return generic->second;
        }
        const auto argument = [&](size_t at) { return at < path.args.size() ? of_type(&path.args[at]) : fresh(); };
        if (path.name == "Self" && called_self_value_)
            return *called_self_value_;
        // A value known only by the program's own trait (`dyn Shape`, `impl Shape`) is one of the trait.
        if (const auto trait = compiler_.traits.find(path.name); trait != compiler_.traits.end()) {
            const Term made = trait_value(trait->second, path.args);
            classes_[made.var].also = path.also;
            return made;
        }
        if (path.args.empty()) {
            if (const std::string_view type = named(path.name); !type.empty())
                return known(type);
            if (const std::string_view record = record_named(path.name); !record.empty())
                return record_of(record);
            if (path.name == "bool" || path.name == "char")
                return {.kind = Term::Nothing, .plain = path.name == "bool" ? "bool" : "char"};
            if (path.name == "Duration" || path.name == "Instant")
                return time(path.name);
            return OPAQUE;
        }
        if (path.name == "Vec" || path.name == "VecDeque")
            return shaped(Shape::List, {argument(0)}, path.name == "Vec" ? "Vec" : "VecDeque");
        if (path.name == "Option")
            return shaped(Shape::Option, {argument(0)});
        if (path.name == "Iterator" && path.args.size() == 1)
            return shaped(Shape::Iter, {argument(0)}); // `impl Iterator<Item = u8>`
        // A range, as one written there is.
        if ((path.name == "Range" || path.name == "RangeInclusive") && path.args.size() == 1 &&
            record_named(path.name).empty())
            return shaped(Shape::Iter, {argument(0)});
        if (path.name == "Result")
            return shaped(Shape::Result, {argument(0), argument(1)});
        if (path.name == "HashSet" || path.name == "BTreeSet")
            return shaped(Shape::Set, {argument(0)}, path.name);
        if (path.name == "HashMap" || path.name == "BTreeMap")
            return shaped(Shape::Map, {argument(0), argument(1)}, path.name);
        if (path.name == "Box" && path.args.size() == 1)
            return boxed(of_type(&path.args[0]));
        if (std::ranges::contains(HOLDER_NAMES, path.name) && path.args.size() == 1)
            return holder(path.name, of_type(&path.args[0]));
        if (const std::string_view record = record_named(path.name); !record.empty()) {
            std::vector<Term> arguments;
            for (const Type& each : path.args)
                arguments.push_back(of_type(&each));
            return record_of(record, arguments);
        }
        return OPAQUE;
    }

    // The `Fn(..) -> R` that a name of a callable is declared with: its type, behind a `&` or a `Box`, or the bound of
    // the type parameter that is its type (`f: F` where `F: Fn(&str) -> usize`).
    const Type::Path* written_signature(const Type* declared) const {
        for (int step = 0; declared && step < 3; ++step) {
            if (const auto* reference = declared->as<Type::Ref>()) {
                declared = &*reference->inner;
                continue;
            }
            const auto* path = declared->as<Type::Path>();
            if (!path)
                return nullptr;
            if (path->callable)
                return path;
            if (path->name == "Box" && path->args.size() == 1) {
                declared = &path->args.front();
                continue;
            }
            if (!path->args.empty() || !function_)
                return nullptr;
            const auto bound =
                std::ranges::find(function_->callable_bounds, path->name, &std::pair<std::string, Type>::first);
            return bound == function_->callable_bounds.end() ? nullptr : bound->second.as<Type::Path>();
        }
        return nullptr;
    }

    // A value of `Fn(A, B) -> R` is a closure of that signature: its result first, then its parameters.
    Term callable_of(const Type::Path& signature) {
        std::vector<uint32_t> parts;
        for (size_t at = 0; at < signature.args.size(); ++at) {
            const Type& each = signature.args[at == 0 ? signature.args.size() - 1 : at - 1];
            const Term part = fresh();
            unify(part, each.name() == "()" ? NOTHING : of_type(&each));
            parts.push_back(part.var);
        }
        const Term made = fresh();
        classes_[made.var].shape = Shape::Closure;
        classes_[made.var].parts = std::move(parts);
        classes_[made.var].written_callable = true;
        return made;
    }

    static const Type* integer_of(const Type& type) {
        const auto* path = type.as<Type::Path>();
        return path && path->args.empty() && !integer_named(path->name).empty() ? &type : nullptr;
    }

    // The value goes to a place of a declared type.
    void tie(Term term, const Type* declared) {
        if (!declared)
            return escape(term);
        unify(term, of_type(declared));
    }

    // The two are of one type, and the result of the operation is of it too.
    Term joined(Term a, Term b) {
        unify(a, b);
        Term result = a.kind == Term::Nothing ? b : a;
        result.place = a.place || b.place;
        return result;
    }

    // Binds the names of a pattern that takes the value apart.
    void bind(const Pat& pat, Term term, const Type* declared = nullptr) {
        std::visit([&](const auto& form) { bind_form(form, term, declared); }, pat.form);
        if (const auto* binding = pat.as<Pat::Bind>();
            declared && binding && binding->taken == Pat::Taken::Value && pat.references == 0) {
            // A parameter of an `impl Trait` type is of a type parameter's, which is no text.
            const auto* opaque = declared->as<Type::Path>();
            names_.back().back().sure = opaque && opaque->opaque && !opaque->callable
                                            ? kept_spelling("impl " + opaque->name)
                                            : kept_spelling(text_spelled(*declared));
            names_.back().back().held = held_by(*declared);
            const auto* array = declared->as<Type::Slice>();
            const auto* vec = declared->as<Type::Path>();
            names_.back().back().list_kind = array && array->array                      ? "[;]"
                                             : vec && !vec->owner && vec->name == "Vec" ? "Vec"
                                                                                        : "";
        }
    }

    // What a pattern binds of a value whose type is sure (an element that a `for` or an `if let` takes out of a
    // list): a name by value is of that type, and `Some`, `Ok`, `Err` and a tuple hand their parts on. A pattern
    // behind a `&` or a `&mut` takes that reference off (`for &x in &v`, `Some(&x)`, `&(a, b)`); one inside a
    // reference that the default binding mode looks through is left, and so is one that would leave no value of its
    // own (a `str` or a slice).
    void bind_sure(const Pat& pat, std::string_view sure, std::string_view through = "") {
        if (sure.empty() || sure == "_")
            return;
        for (uint8_t at = 0; at < pat.references; ++at) {
            const std::string_view reference = sure.starts_with("&mut ") ? "&mut " : sure.starts_with('&') ? "&" : "";
            if (!through.empty() || reference.empty())
                return;
            sure.remove_prefix(reference.size());
            if (sure == "str" || sure == "_" || (sure.starts_with('[') && !sure.ends_with("; _]")))
                return;
        }
        if (const auto* name = pat.as<Pat::Bind>()) {
            if (name->taken != Pat::Taken::Value)
                return;
            const auto bound = std::ranges::find(std::views::reverse(names_.back()), name->name, &Binding::name);
            if (bound != std::views::reverse(names_.back()).end() && bound->sure.empty() && !bound->declared)
                bound->sure = kept_spelling(std::string(through) + std::string(sure));
            return;
        }
        // A pattern that takes a reference apart binds references to the parts (the default binding mode).
        for (const std::string_view reference : {"&mut ", "&"}) {
            if (sure.starts_with(reference) && sure != "&str") {
                if (through.empty() || through == "&mut ")
                    through = reference;
                sure.remove_prefix(reference.size());
                break;
            }
        }
        if (const auto* variant = pat.as<Pat::TupleStruct>(); variant && variant->elems.size() == 1) {
            const std::string& last = variant->path.back();
            const bool library =
                variant->path.size() == 1 ||
                (variant->path.size() == 2 && (variant->path.front() == "Option" || variant->path.front() == "Result"));
            const auto parts = !library                        ? std::nullopt
                               : last == "Some"                ? spelled_parts(sure, "Option")
                               : last == "Ok" || last == "Err" ? spelled_parts(sure, "Result")
                                                               : std::nullopt;
            const size_t at = last == "Err" ? 1 : 0;
            if (parts && parts->size() == (last == "Some" ? 1u : 2u) && !lookup(last))
                bind_sure(variant->elems.front(), (*parts)[at], through);
            return;
        }
        if (const auto* tuple = pat.as<Pat::Tuple>(); tuple && !tuple->slice) {
            const auto parts = spelled_parts(sure, "(");
            for (size_t at = 0; parts && parts->size() == tuple->elems.size() && at < parts->size(); ++at)
                bind_sure(tuple->elems[at], (*parts)[at], through);
        }
    }

    void bind_form(const Pat::Bind& binding, Term term, const Type* declared) {
        const Term var = fresh();
        unify(var, term);
        tracked_bindings_.emplace_back(&binding, var.var);
        names_.back().push_back(
            {binding.name, var, declared, {}, nullptr, nullptr, binding_lent_ || binding.taken != Pat::Taken::Value});
    }

    // A pattern that takes apart what a scrutinee gives: of a reference by its making, its names are references
    // (Rust's default binding modes).
    void bind_scrutinee(const Pat& pat, Term term, const Expr& scrutinee) {
        const bool outer = std::exchange(binding_lent_, lent(scrutinee));
        bind(pat, term);
        binding_lent_ = outer;
    }

    void bind_form(const Pat::At& whole, Term term, const Type*) {
        bind(*whole.pat, term);
        names_.back().push_back({whole.name, term, nullptr});
    }

    void bind_form(const Pat::Lit& literal, Term term, const Type*) { unify(term, value(*literal.value)); }

    void bind_form(const Pat::Range& range, Term term, const Type*) {
        unify(term, value(*range.lo));
        unify(term, value(*range.hi));
    }

    void bind_form(const Pat::Tuple& elements, Term term, const Type*) {
        const bool rest = std::ranges::any_of(elements.elems, [](const Pat& each) {
            const auto* whole = each.as<Pat::At>();
            return each.is<Pat::Rest>() || (whole && whole->pat->is<Pat::Rest>());
        });
        if (elements.slice) {
            const Term element = part(term, Shape::List, 1, 0);
            for (const Pat& each : elements.elems) {
                const auto* whole = each.as<Pat::At>();
                if (whole && whole->pat->is<Pat::Rest>())
                    names_.back().push_back({whole->name, term, nullptr});
                else
                    bind(each, element);
            }
            return;
        }
        if (!rest) {
            const std::vector<Term> parts = parts_of(term, Shape::Tuple, elements.elems.size());
            for (size_t at = 0; at < parts.size(); ++at)
                bind(elements.elems[at], parts[at]);
            return;
        }
        // `(first, .., last)` takes the parts at both ends of a tuple whose length is known by now.
        const bool known = shape_of(term) == Shape::Tuple;
        const size_t count = known ? classes_[find(term.var)].parts.size() : 0;
        const auto places = known ? spread(elements.elems, count) : std::nullopt;
        if (!places) {
            escape(term);
            return bind_opaque(elements.elems);
        }
        const std::vector<Term> parts = parts_of(term, Shape::Tuple, count);
        for (size_t at = 0; at < elements.elems.size(); ++at) {
            if ((*places)[at] < count)
                bind(elements.elems[at], parts[(*places)[at]]);
        }
    }

    // Where each of the patterns of a tuple with one `..` among them is in a tuple of that many parts, counted from
    // the front before the `..` and from the back after it; the `..` itself is at `count`. None where they do not
    // fit, or a second `..` makes it ambiguous.
    static std::optional<std::vector<size_t>> spread(std::span<const Pat> patterns, size_t count) {
        const auto rest = std::ranges::find_if(patterns, [](const Pat& each) { return each.is<Pat::Rest>(); });
        if (rest == patterns.end() ||
            std::ranges::find_if(rest + 1, patterns.end(), [](const Pat& each) { return each.is<Pat::Rest>(); }) !=
                patterns.end() ||
            patterns.size() - 1 > count)
            return std::nullopt;
        const size_t before = static_cast<size_t>(rest - patterns.begin());
        std::vector<size_t> places;
        for (size_t at = 0; at < patterns.size(); ++at)
            places.push_back(at < before ? at : at == before ? count : count - (patterns.size() - at));
        return places;
    }

    void bind_form(const Pat::TupleStruct& variant, Term term, const Type*) {
        const std::string& name = variant.path.back();
        if (variant.path.size() == 1 && (name == "Some" || name == "None") &&
            variant.elems.size() == (name == "Some")) {
            const Term inside = part(term, Shape::Option, 1, 0);
            if (name == "Some")
                bind(variant.elems.front(), inside);
            return;
        }
        if (variant.path.size() == 1 && (name == "Ok" || name == "Err") && variant.elems.size() == 1)
            return bind(variant.elems.front(), part(term, Shape::Result, 2, name == "Err"));
        if (const auto parameters = parameters_in(term)) {
            const auto [record, declared] = generic_maker(variant.path);
            const auto places = declared ? fields_taken(variant.elems, declared->size()) : std::nullopt;
            if (places && record == classes_[find(term.var)].name) {
                for (size_t at = 0; at < variant.elems.size(); ++at) {
                    if ((*places)[at] < declared->size())
                        bind(variant.elems[at], declared_with(&(*declared)[(*places)[at]], *parameters));
                }
                return;
            }
        }
        escape(term);
        const std::vector<Type>* fields = nullptr;
        if (const Compiler::StructInfo* record = compiler_.find_struct(variant.path))
            fields = record->field_types;
        else if (const auto found = compiler_.resolve_variant(variant.path))
            fields = found->field_types;
        const auto places = fields ? fields_taken(variant.elems, fields->size()) : std::nullopt;
        if (!places)
            return bind_opaque(variant.elems);
        for (size_t at = 0; at < variant.elems.size(); ++at) {
            if ((*places)[at] < fields->size())
                bind(variant.elems[at], of_type(&(*fields)[(*places)[at]]));
        }
    }

    // Which field each pattern of a tuple struct or a variant takes, with or without a `..` among them.
    static std::optional<std::vector<size_t>> fields_taken(std::span<const Pat> patterns, size_t count) {
        if (std::ranges::any_of(patterns, [](const Pat& each) { return each.is<Pat::Rest>(); }))
            return spread(patterns, count);
        if (patterns.size() != count)
            return std::nullopt;
        std::vector<size_t> places(count);
        std::iota(places.begin(), places.end(), size_t{0});
        return places;
    }

    void bind_form(const Pat::Struct& record, Term term, const Type*) {
        if (const auto parameters = parameters_in(term)) {
            const std::string_view name = classes_[find(term.var)].name;
            if (record_named(record.path.back()) == name) {
                for (const Pat::NamedField& field : record.fields) {
                    const Type* declared = field_of(name, field.name);
                    bind(field.pat, declared ? declared_with(declared, *parameters) : OPAQUE);
                }
                return;
            }
        }
        escape(term);
        const std::string_view name = type_made_by(record.path);
        for (const Pat::NamedField& field : record.fields) {
            const Type* declared = name.empty() ? nullptr : field_of(name, field.name);
            bind(field.pat, of_type(declared ? declared : compiler_.field_type(field.name)));
        }
    }

    // Each alternative binds the same names, of one type.
    void bind_form(const Pat::Or& choice, Term term, const Type*) {
        const size_t before = names_.back().size();
        for (const Pat& alternative : choice.alts) {
            const size_t first = names_.back().size();
            bind(alternative, term);
            if (first == before)
                continue;
            for (size_t at = first; at < names_.back().size(); ++at) {
                for (size_t earlier = before; earlier < first; ++earlier) {
                    if (names_.back()[earlier].name == names_.back()[at].name)
                        unify(names_.back()[earlier].term, names_.back()[at].term);
                }
            }
        }
    }

    void bind_form(const Pat::Wild&, Term, const Type*) {}
    void bind_form(const Pat::Rest&, Term, const Type*) {}

    void bind_opaque(std::span<const Pat> patterns) {
        for (const Pat& each : patterns)
            bind(each, OPAQUE);
    }

    const Binding* lookup(std::string_view name) const {
        for (size_t at = names_.size(); at-- > 0;) {
            for (const Binding& binding : std::views::reverse(names_[at])) {
                if (binding.name != name)
                    continue;
                for (OpenClosure& closure : std::views::reverse(open_closures_)) {
                    if (closure.scopes <= at)
                        break;
                    closure.captures = true;
                }
                return &binding;
            }
        }
        return nullptr;
    }

    void open() { names_.emplace_back(); }
    void close() { names_.pop_back(); }

    Term block(const Block& body, std::optional<Term> wanted = std::nullopt) {
        open();
        nested_.emplace_back();
        const base::OnExit leave{[&, outer = statement_] {
            close();
            nested_.pop_back();
            statement_ = outer;
        }};
        for (const Stmt& stmt : body.stmts) {
            if (const auto* declared = stmt.as<Stmt::Fn>()) {
                nested_.back().emplace(declared->func->name, &*declared->func);
                enter_inner_(*declared->func);
            }
        }
        for (const Stmt& stmt : body.stmts) {
            if (const auto* let = stmt.as<Stmt::Let>()) {
                statement_ = let->line;
                this->let(*let);
            } else if (const auto* plain = stmt.as<Stmt::Expr>()) {
                statement_ = plain->line;
                value(plain->expr);
            }
        }
        return body.tail ? value_as(*body.tail, wanted) : NOTHING;
    }

    void let(const Stmt::Let& let) {
        const Type* declared = let.ty ? &*let.ty : nullptr;
        const Term init = let.init ? value_as(*let.init, expecting(declared)) : NOTHING;
        if (let.else_block)
            block(*let.else_block);
        if (declared && let.init)
            ask(*let.init, declared);
        const auto* binding = let.pat.as<Pat::Bind>();
        const std::string sure =
            !declared && let.init && binding && binding->taken == Pat::Taken::Value && let.pat.references == 0
                ? sure_type(*let.init)
                : std::string();
        if (declared) {
            const Term type = of_type(declared);
            held_for(let.init ? &*let.init : nullptr, declared);
            unify(init, type);
            held_for(nullptr, nullptr);
            bind(let.pat, type, declared);
            // A collection declared with a `_` in it is of what a `collect` fills it with (`let v: Vec<_> = ..`).
            const auto* call = let.init ? let.init->as<Expr::MethodCall>() : nullptr;
            if (call && call->method == "collect" && call->args.empty() && !call->turbofish && binding &&
                binding->taken == Pat::Taken::Value && let.pat.references == 0 && names_.back().back().sure.empty() &&
                !trait_named("collect"))
                names_.back().back().sure = kept_spelling(collected(*call->receiver, spelled(*declared)));
            return;
        }
        // A name declared without a value is of the type of the values given to it later; it may hold a reference,
        // which typing it would copy, so it is a place.
        if (const auto* name = let.pat.as<Pat::Bind>();
            !let.init && name && name->taken == Pat::Taken::Value && let.pat.references == 0) {
            Term var = fresh();
            var.place = true;
            names_.back().push_back({name->name, var, nullptr});
            return;
        }
        if (!let.init)
            return bind(let.pat, OPAQUE);
        if (!let.pat.is<Pat::Bind>())
            return bind_scrutinee(let.pat, init, *let.init);
        Term var = fresh();
        unify(var, init);
        // A reference that a `let` holds stays one, and so does what a name of it hands on: typing it would copy
        // what it refers to.
        const auto* unary = let.init->as<Expr::Unary>();
        var.place = init.place || (unary && unary->op.starts_with('&'));
        if (!var.place)
            tracked_.emplace_back(&let.pat, var.var);
        const std::string_view list =
            sure.empty() && binding && binding->taken == Pat::Taken::Value && let.pat.references == 0
                ? empty_list(*let.init)
                : "";
        if (!list.empty())
            lists_.emplace(&let.pat, list);
        const bool by_value = binding->taken == Pat::Taken::Value && let.pat.references == 0;
        names_.back().push_back({let.pat.as<Pat::Bind>()->name, var, nullptr, kept_spelling(sure),
                                 let.init->as<Expr::Closure>(), list.empty() ? nullptr : &let.pat, lent(*let.init),
                                 by_value ? held_of(*let.init) : Held::Unsure,
                                 by_value ? list_head(*let.init) : std::string_view()});
    }

    // Whether an expression is a reference by its making: a `&` of a value, or a name that a `let` bound to one.
    bool lent(const Expr& made) {
        if (const auto* unary = made.as<Expr::Unary>())
            return unary->op.starts_with('&');
        const std::string* name = made.plain_name();
        const Binding* binding = name ? lookup(*name) : nullptr;
        return binding && binding->lends;
    }

    // The kind of collection that an expression makes empty, with no type written (`Vec::new()`, `vec![]`,
    // `VecDeque::with_capacity(n)`, `HashMap::new()`, `BTreeSet::new()`): its elements are of what it is first given
    // that is sure.
    static std::string_view empty_list(const Expr& made) {
        if (const auto* macro = made.as<Expr::Macro>())
            return macro->name == "vec" && macro->args.empty() ? "Vec" : "";
        const auto* call = made.as<Expr::Call>();
        const auto* callee = call ? call->callee->as<Expr::Path>() : nullptr;
        if (!callee || callee->segments.size() < 2 || !callee->generics.empty())
            return "";
        const std::string& kind = callee->segments[callee->segments.size() - 2];
        const std::string& made_by = callee->segments.back();
        constexpr std::string_view KINDS[] = {"Vec", "VecDeque", "HashMap", "BTreeMap", "HashSet", "BTreeSet"};
        const auto found = std::ranges::find(KINDS, kind);
        if (found == std::end(KINDS) || (made_by != "new" && made_by != "with_capacity") ||
            (made_by == "with_capacity" && kind.starts_with("BTree")))
            return "";
        return *found;
    }

    // Whether a kind of collection that `empty_list` makes holds keys with values, whose element type is two
    // types (`HashMap<K, V>`).
    static bool keyed(std::string_view kind) { return kind == "HashMap" || kind == "BTreeMap"; }

    // The value of each, none of which is followed.
    void escape_all(std::span<const Expr> list) {
        for (const Expr& each : list)
            escape(value(each));
    }

    const Type* declared_type_of(const Expr& place) const {
        if (const std::string* name = place.plain_name()) {
            const Binding* binding = lookup(*name);
            return binding ? binding->declared : nullptr;
        }
        if (const auto* member = place.as<Expr::Field>())
            return compiler_.field_type(member->name);
        return nullptr;
    }

    Term value(const Expr& expr) {
        const void* outer = std::exchange(cause_, &expr);
        const std::optional<Term> outer_wanted = std::exchange(wanted_, std::exchange(expected_, std::nullopt));
        const base::OnExit restore{[&] {
            cause_ = outer;
            wanted_ = outer_wanted;
        }};
        const Term found = std::visit([&](const auto& form) { return of(form); }, expr.form);
        checks_.met(expr, found);
        // What a method that is not followed gives, and an `as f64`, have a class of their own, so that where it
        // turns out an f64 that meets what is not followed the value can be checked when it runs.
        if (expr.is<Expr::MethodCall>() && found.kind == Term::Var && classes_[find(found.var)].opaque) {
            checked_.emplace_back(&expr, found.var);
            return found;
        }
        const bool unfollowed = found.kind == Term::Opaque && expr.is<Expr::MethodCall>();
        if (!unfollowed && !(found.kind == Term::Known && found.type == "f64" && expr.is<Expr::Cast>()))
            return found;
        const Term made = fresh();
        unify(made, found);
        checked_.emplace_back(&expr, made.var);
        return made;
    }

    // A literal beyond i64 without a suffix is marked so by the lexer, and is of the type of its class as any other.
    Term of(const Expr::Int& literal) {
        if (!literal.suffix.empty() && literal.suffix != lexer::BEYOND_I64 && literal.suffix != lexer::BEYOND_U64)
            return known(integer_named(literal.suffix));
        const Term var = fresh();
        classes_[var.var].literal = true;
        literals_.emplace_back(&literal, var.var);
        return var;
    }
    Term of(const Expr::Float& literal) {
        if (!literal.suffix.empty())
            return known(literal.suffix);
        const Term var = fresh();
        classes_[var.var].real = true;
        floats_.emplace_back(&literal, var.var);
        return var;
    }
    Term of(const Expr::Str&) { return known(STR); }
    Term of(const Expr::Char&) { return {.kind = Term::Nothing, .plain = "char"}; }
    Term of(const Expr::Bool&) { return {.kind = Term::Nothing, .plain = "bool"}; }
    Term of(const Expr::Unit&) { return NOTHING; }
    Term of(const Expr::Continue&) { return NOTHING; }

    Term of(const Expr::Path& path) {
        if (path.segments.size() == 1) {
            if (path.segments.front() == "None")
                return shaped(Shape::Option, {fresh()});
            if (const Binding* binding = lookup(path.segments.front())) {
                // What the name is bound to where it is used, for the texts' check after its scope is closed.
                if (!binding->sure.empty())
                    sure_names_.emplace(&path, binding->sure);
                else if (const auto filled = binding->list ? filled_.find(binding->list) : filled_.end();
                         filled != filled_.end())
                    sure_names_.emplace(&path, filled->second);
                else if (binding->list)
                    unfilled_uses_.emplace(&path, binding->list);
                return binding->term;
            }
            // The program's constant is of its declared type wherever it is used.
            if (const auto constant = compiler_.consts.find(path.segments.front()); constant != compiler_.consts.end())
                return constant->second.type ? of_type(&*constant->second.type) : OPAQUE;
        }
        if (const auto constant = library_constant(path.segments))
            return *constant;
        if (const auto unit = unit_value(path.segments))
            return *unit;
        return function_value(path.segments);
    }

    // The constants of the number types: `u8::MAX`, `u64::BITS` (a `u32`), `f32::EPSILON`, `f64::consts::PI`.
    std::optional<Term> library_constant(const Segments& path) {
        if (path.size() < 2)
            return std::nullopt;
        const std::string& last = path.back();
        const std::string_view owner = path[path.size() - 2] == "consts" && path.size() >= 3
                                           ? std::string_view(path[path.size() - 3])
                                           : std::string_view(path[path.size() - 2]);
        if (const std::string_view type = integer_named(owner); !type.empty() && path.size() == 2)
            return last == "BITS" ? known("u32") : last == "MAX" || last == "MIN" ? known(type) : std::optional<Term>();
        if ((owner == "f64" || owner == "f32") && !last.empty() && base::ascii::is_upper(last.front()))
            return known(owner);
        if (path.size() == 2 && (last == "MAX" || last == "MIN"))
            return OPAQUE;
        return std::nullopt;
    }

    // A `Duration` or an `Instant`, which holds no number that is followed, as a value of a type of its own that
    // meets no number: so an integer that it is multiplied or divided by can be told apart.
    Term time(std::string_view type) { return shaped(Shape::Record, {}, type == "Instant" ? "Instant" : "Duration"); }

    bool is_time(Term term, std::string_view type = "Duration") {
        return shape_of(term) == Shape::Record && classes_[find(term.var)].name == type;
    }

    // A function of the library given as a value (`or_insert_with(Vec::new)`, `map(String::from)`): a closure of
    // its signature, as a call of it would have it.
    std::optional<Term> library_value(const Segments& path) {
        if (path.size() < 2)
            return std::nullopt;
        const std::string_view owner = path[path.size() - 2];
        const std::string& last = path.back();
        const auto closure = [&](Term result, std::optional<Term> parameter = std::nullopt) {
            std::vector<uint32_t> parts;
            for (const Term each : parameter ? std::vector{result, *parameter} : std::vector{result}) {
                const Term part = fresh();
                unify(part, each);
                parts.push_back(part.var);
            }
            const Term made = fresh();
            classes_[made.var].shape = Shape::Closure;
            classes_[made.var].parts = std::move(parts);
            classes_[made.var].written_callable = true;
            return made;
        };
        if (const auto made = made_by_library(path, {}))
            return closure(*made);
        if (owner == "String" && last == "from")
            return closure(known(STRING), known(TEXT));
        if (owner == "Box" && last == "new") {
            const Term each = fresh();
            return closure(boxed(each), each);
        }
        if ((owner == "Rc" || owner == "Arc") && last == "clone") {
            const Term each = fresh();
            return closure(each, each);
        }
        if (std::ranges::contains(HOLDER_NAMES, owner) && last == "new") {
            const Term each = fresh();
            return closure(holder(owner, each), each);
        }
        if (owner == "char" && (last == "from" || last == "from_u32"))
            return last == "from" ? closure(NOTHING, known("u8")) : closure(option_of(NOTHING), known("u32"));
        if ((owner == "f64" || owner == "f32") && last == "from")
            return closure(known(owner == "f64" ? "f64" : "f32"), OPAQUE);
        return std::nullopt;
    }

    Term option_of(Term inside) { return shaped(Shape::Option, {inside}); }

    // A `Box` is a value of its own, which is not `Copy` whatever it holds; a method, a field, an index, a `*` and a
    // call reach through it to what it holds, as Rust's do.
    Term boxed(Term inside) { return holder({}, inside); }

    // A variant without fields of the program's own enum, or a unit struct, is a value of that type; a generic one's
    // parameters are fresh, for what the value meets later to tell (`Slot::Empty` beside a `Slot::Full(1u8)`).
    std::optional<Term> unit_value(const Segments& segments) {
        const Segments path = compiler_.resolve_self(segments);
        const Compiler::StructInfo* found = compiler_.find_struct(path);
        const auto variant = found ? std::nullopt : std::optional(compiler_.resolve_variant(path));
        if (found ? !found->fields.empty() : !*variant || (*variant)->field_count != 0)
            return std::nullopt;
        const std::string_view record = type_made_by(path);
        if (record.empty())
            return std::nullopt;
        return record_with(record, fresh_parameters(record));
    }

    // The program's own type whose value a path makes (a struct's, or the enum of a variant that the program
    // declares), as the compiler keeps its name; none of another.
    std::string_view type_made_by(const Segments& segments) const {
        const Segments path = compiler_.resolve_self(segments);
        if (const Compiler::StructInfo* found = compiler_.find_struct(path))
            return found->field_types ? record_named(path.back()) : std::string_view();
        if (const auto variant = compiler_.resolve_variant(path); variant && variant->field_types)
            return record_named(compiler_.program.types[variant->type].name);
        return {};
    }

    // A named function given as a value is a closure of its signature.
    Term function_value(const Segments& segments) {
        std::vector<const Type*> parameters;
        const Type* result = nullptr;
        const std::vector<std::string>* generic_names = nullptr;
        const void* item = nullptr; // the function, whose value is of a type of its own, as a closure's is
        const Segments path = compiler_.resolve_self(segments);
        if (const parser::Func* nested = segments.size() == 1 ? nested_fn(segments.front()) : nullptr) {
            for (const parser::Param& param : nested->params)
                parameters.push_back(&param.ty);
            result = nested->ret ? &*nested->ret : nullptr;
            generic_names = &nested->generics;
            item = nested;
        } else if (const auto function = compiler_.find_function(segs(path))) {
            const auto declared = compiler_.parameter_types.find(*function);
            const auto made = compiler_.result_types.find(*function);
            const auto generics = compiler_.generic_parameters.find(*function);
            if (declared == compiler_.parameter_types.end() || (!declared->second.empty() && !declared->second[0]))
                return OPAQUE; // a method, whose first parameter is `self`
            parameters = declared->second;
            result = made == compiler_.result_types.end() ? nullptr : made->second;
            generic_names = generics == compiler_.generic_parameters.end() ? nullptr : &generics->second;
            item = &declared->second;
        } else {
            return library_value(path).value_or(OPAQUE);
        }
        std::map<std::string_view, Term> generics;
        if (generic_names) {
            for (const std::string& name : *generic_names)
                generics.emplace(name, fresh());
        }
        const auto* outer = std::exchange(generics_, generics.empty() ? nullptr : &generics);
        const std::string_view outer_self =
            std::exchange(called_self_, path.size() >= 2 ? std::string_view(path[path.size() - 2]) : "");
        const auto outer_value = std::exchange(called_self_value_, std::nullopt);
        const base::OnExit restore{[&] {
            generics_ = outer;
            called_self_ = outer_self;
            called_self_value_ = outer_value;
        }};
        std::vector<uint32_t> parts;
        parameters.insert(parameters.begin(), result);
        for (const Type* each : parameters) {
            const Term part = fresh();
            unify(part, each ? of_type(each) : NOTHING);
            parts.push_back(part.var);
        }
        const Term made = fresh();
        classes_[made.var].shape = Shape::Closure;
        classes_[made.var].parts = std::move(parts);
        // A generic one is of the types that each use gives it, which are not followed apart.
        if (generic_names && !generic_names->empty())
            classes_[made.var].written_callable = true;
        else
            classes_[made.var].closure = item;
        return made;
    }

    // A call of a closure of that term with those arguments gives its result.
    Term call_closure(Term closure, std::span<const Term> arguments) {
        closure = derefed(closure); // a `Box<dyn Fn(..)>` is called as what it holds
        std::vector<Term> parts(arguments.begin(), arguments.end());
        const std::vector<Term> found = parts_of(closure, Shape::Closure, arguments.size() + 1);
        for (size_t at = 0; at < arguments.size(); ++at)
            unify(found[at + 1], arguments[at]);
        return found[0];
    }

    // The closure that an adapter calls with those arguments: a closure written there has its parameters bound to
    // them before its body is followed.
    Term apply(const Expr& function, std::span<const Term> arguments) {
        if (function.is<Expr::Closure>()) {
            given_.assign(arguments.begin(), arguments.end());
            has_given_ = true;
        }
        return call_closure(value(function), arguments);
    }

    // The library's functions, by the types that rustc gives their arguments and results: `Duration`'s makers,
    // `process::exit`, `cmp::max` and `min`, `char`'s, `f64::from`, an integer type's `from_str_radix`, `mem`'s, the
    // holders `Box`, `Rc`, `RefCell` and `Cell`, and those of files and streams.
    std::optional<Term> library_function(const Segments& path, std::span<const Expr> args, uint32_t line) {
        const std::string& last = path.back();
        const std::string_view owner = path.size() >= 2 ? std::string_view(path[path.size() - 2]) : "";
        const size_t count = args.size();
        const auto all = [&](Term type) {
            for (const Expr& each : args)
                unify(value(each), type);
        };
        // `T::from(x)` of a type parameter that `From<u8>` bounds takes a `u8`; what it makes is not followed.
        if (const auto from = path.size() == 2 && last == "from" && count == 1 ? converted(owner, "From")
                                                                               : std::vector<const Type*>();
            !from.empty()) {
            converts(value(args.front()), from, "From", "from");
            return OPAQUE;
        }
        // The machine answers the functions of `cmp`, `mem`, `process`, `thread` and `io` without their path too.
        const auto is = [&](std::string_view of, std::string_view name, size_t arguments) {
            const bool bare = of == "cmp" || of == "mem" || of == "process" || of == "thread" || of == "io";
            return (owner == of || (owner.empty() && bare)) && last == name && count == arguments;
        };
        if (owner == "Duration" && count == 1 &&
            (last == "from_secs" || last == "from_millis" || last == "from_micros" || last == "from_nanos")) {
            all(known("u64"));
            return time("Duration");
        }
        if (owner == "Duration" && count == 1 && (last == "from_secs_f64" || last == "from_secs_f32")) {
            all(known(last == "from_secs_f64" ? "f64" : "f32"));
            return time("Duration");
        }
        if (is("Duration", "new", 2)) {
            unify(value(args[0]), known("u64"));
            unify(value(args[1]), known("u32"));
            return time("Duration");
        }
        if (is("Duration", "default", 0) || is("Instant", "now", 0))
            return time(owner);
        if (is("io", "stdout", 0) || is("io", "stdin", 0))
            return NOTHING;
        if (is("thread", "sleep", 1) || is("mem", "drop", 1)) {
            value(args.front()); // any type, which the call does not tie
            return NOTHING;
        }
        if (is("process", "exit", 1)) {
            all(known("i32"));
            return NOTHING;
        }
        if (is("cmp", "max", 2) || is("cmp", "min", 2)) {
            const Term made = fresh();
            all(made);
            return made;
        }
        if (is("char", "from_u32", 1) || is("char", "from_digit", 2)) {
            all(known("u32"));
            return shaped(Shape::Option, {CHARACTER});
        }
        if (is("char", "from", 1)) {
            all(known("u8"));
            return CHARACTER;
        }
        if (is("f64", "sqrt", 1)) {
            all(known("f64"));
            return known("f64");
        }
        // A number's `from` is the `into` of its argument, by the one rule of the library's `From`.
        if (const std::string_view number = owner == "f64"   ? "f64"
                                            : owner == "f32" ? "f32"
                                                             : integer_named(owner);
            !number.empty() && last == "from" && count == 1) {
            const Term made = fresh();
            unify(made, known(number));
            intos_.push_back({value(args.front()), made, line, "from"});
            return made;
        }
        if (const std::string_view type = integer_named(owner);
            !type.empty() && last == "from_str_radix" && count == 2) {
            escape(value(args[0]));
            unify(value(args[1]), known("u32"));
            return shaped(Shape::Result, {known(type), NOTHING});
        }
        if (owner == "String" && (last == "new" || last == "default") && count == 0)
            return known(STRING);
        if (owner == "String" && last == "with_capacity" && count == 1) {
            all(known("usize"));
            return known(STRING);
        }
        if (owner == "String" && (last == "from" || last == "from_str") && count == 1) {
            all(known(TEXT));
            return last == "from" ? known(STRING) : shaped(Shape::Result, {known(STRING), NOTHING});
        }
        if (is("mem", "swap", 2)) {
            unify(value(args[0]), value(args[1]));
            return NOTHING;
        }
        if (is("mem", "take", 1))
            return value(args.front());
        if (is("mem", "replace", 2)) {
            const Term place = value(args[0]);
            unify(place, value(args[1]));
            return place;
        }
        if (owner == "Box" && last == "new" && count == 1)
            return boxed(value(args.front()));
        // The collections made of an array of their elements, or of pairs of a key and a value.
        if ((owner == "HashSet" || owner == "BTreeSet") && last == "from" && count == 1)
            return shaped(Shape::Set, {part(value(args.front()), Shape::List, 1, 0)},
                          std::string_view(*std::ranges::find(COLLECTIONS, owner)));
        if ((owner == "HashMap" || owner == "BTreeMap") && last == "from" && count == 1) {
            const std::vector<Term> pair = parts_of(part(value(args.front()), Shape::List, 1, 0), Shape::Tuple, 2);
            return shaped(Shape::Map, {pair[0], pair[1]}, std::string_view(*std::ranges::find(COLLECTIONS, owner)));
        }
        // The iterators of `iter`: `once` and `repeat` of a value, `successors` from an `Option` by a closure that
        // gets each element, `from_fn` by a closure that gives an `Option`.
        if (owner == "iter" || (owner.empty() && !compiler_.function_names.contains(last))) {
            if ((last == "once" || last == "repeat") && count == 1)
                return shaped(Shape::Iter, {value(args.front())});
            if (last == "successors" && count == 2) {
                const Term each = part(value(args[0]), Shape::Option, 1, 0);
                unify(apply(args[1], std::array{each}), shaped(Shape::Option, {each}));
                return shaped(Shape::Iter, {each});
            }
            if (last == "from_fn" && count == 1)
                return shaped(Shape::Iter, {part(apply(args[0], {}), Shape::Option, 1, 0)});
            if (last == "repeat_n" && count == 2) {
                unify(value(args[1]), known("usize"));
                return shaped(Shape::Iter, {value(args.front())});
            }
            if (last == "repeat_with" && count == 1)
                return shaped(Shape::Iter, {apply(args[0], {})});
        }
        if (owner == "VecDeque" && last == "from" && count == 1)
            return shaped(Shape::List, {part(value(args.front()), Shape::List, 1, 0)}, "VecDeque");
        if ((owner == "Rc" || owner == "Arc") && last == "clone" && count == 1)
            return value(args.front());
        if ((owner == "Rc" || owner == "Arc") && last == "from" && count == 1)
            return holder(owner, value(args.front()));
        if (std::ranges::contains(HOLDER_NAMES, owner) && last == "new" && count == 1)
            return holder(owner, value(args.front()));
        if ((owner == "Rc" || owner == "Arc") && last == "ptr_eq" && count == 2) {
            unify(value(args[0]), value(args[1]));
            return NOTHING;
        }
        if (is("fs", "read_to_string", 1) || is("fs", "write", 2)) {
            escape_all(args);
            return shaped(Shape::Result, {last == "write" ? NOTHING : known(STRING), NOTHING});
        }
        // The system's own, of the types that the machine works in: `kovra::random(n)` gives a `u64` below `n`,
        // `kovra::uptime_ms()` the milliseconds since the start, and `kovra::sleep_ms(n)` waits `n` of them.
        if (owner == "kovra" && ((last == "random" && count == 1) || (last == "uptime_ms" && count == 0))) {
            all(known("u64"));
            return known("u64");
        }
        if (owner == "kovra" && ((last == "sleep_ms" && count == 1) || (last == "clear" && count == 0))) {
            all(known("u64"));
            return NOTHING;
        }
        if (owner.empty() && last == "args" && count == 0 && !compiler_.function_names.contains("args"))
            return shaped(Shape::List, {known(STRING)}, "Vec");
        return std::nullopt;
    }

    // A library type's function that makes an empty collection, or a variant of Option or Result.
    std::optional<Term> made_by_library(const Segments& path, std::span<const Expr> args, uint32_t line = 0) {
        const std::string& last = path.back();
        if (path.size() == 1 && args.size() == 1 && (last == "Some" || last == "Ok" || last == "Err")) {
            const std::optional<Term> wanted =
                last == "Some" ? wanted_part(Shape::Option, 1, 0) : wanted_part(Shape::Result, 2, last == "Ok" ? 0 : 1);
            const Term inside = value_as(args.front(), wanted);
            if (wanted)
                unify(*wanted, inside);
            if (last == "Some")
                return shaped(Shape::Option, {inside});
            return last == "Ok" ? shaped(Shape::Result, {inside, fresh()}) : shaped(Shape::Result, {fresh(), inside});
        }
        if (path.size() >= 2 && path[path.size() - 2] == "env" && last == "args" && args.empty())
            return shaped(Shape::Iter, {known(STRING)});
        if (const auto result = library_function(path, args, line))
            return *result;
        if (path.size() < 2 || !(last == "new" || last == "with_capacity" || last == "default") ||
            args.size() > (last == "with_capacity"))
            return std::nullopt;
        if (args.size() == 1)
            unify(value(args.front()), known("usize"));
        const std::string& type = path[path.size() - 2];
        // What nothing tells of an empty collection's elements is refused at the end (`finish`), as rustc does.
        const auto element = [&] {
            const Term each = fresh();
            if (line)
                emptied_.push_back({each.var, line, type});
            return each;
        };
        if (type == "Vec" || type == "VecDeque")
            return shaped(Shape::List, {element()}, type == "Vec" ? "Vec" : "VecDeque");
        if (type == "HashSet" || type == "BTreeSet")
            return shaped(Shape::Set, {element()}, std::string_view(*std::ranges::find(COLLECTIONS, type)));
        if (type == "HashMap" || type == "BTreeMap")
            return shaped(Shape::Map, {element(), element()}, std::string_view(*std::ranges::find(COLLECTIONS, type)));
        return std::nullopt;
    }

    // A call of a function of that signature: the arguments go to the declared parameters, and the result is of the
    // declared type. Each type parameter is a class of its own at each call, which its arguments and result share,
    // and `Self` is the type whose function it is.
    //
    // A method of a generic type's impl has the impl's type parameters fresh at each call too, and `Self` is the type
    // as the impl writes it in them; the value that a method is called on is of that type.
    //
    // A method of a trait called on a value known by the trait has that value for `Self`, and the trait's type
    // parameters are the value's.
    struct OfTrait {
        Term value;
        const std::vector<std::string>& names;
        std::vector<Term> parameters;
    };
    // The arguments of a call of the program's function, each going to its parameter (after `skip` of them).
    std::vector<Term> arguments_of(std::span<const Expr> args, uint32_t function, size_t skip) {
        const auto parameters = compiler_.parameter_types.find(function);
        const std::span<const Type* const> declared =
            parameters == compiler_.parameter_types.end() ? std::span<const Type* const>() : parameters->second;
        std::vector<Term> arguments;
        for (size_t at = 0; at < args.size(); ++at) {
            refuse_unsized_default(args[at], at + skip < declared.size() ? declared[at + skip] : nullptr);
            held_for(&args[at], at + skip < declared.size() ? declared[at + skip] : nullptr);
            arguments.push_back(
                value_as(args[at], expecting(at + skip < declared.size() ? declared[at + skip] : nullptr)));
            held_for(nullptr, nullptr);
        }
        return arguments;
    }

    Term signature(std::span<const Expr> args, std::span<const Type* const> parameters, const Type* result,
                   const std::vector<std::string>* generic_names, std::string_view self_name,
                   const Compiler::GenericImpl* impl = nullptr, std::optional<Term> receiver = std::nullopt,
                   const OfTrait* trait = nullptr) {
        std::vector<Term> arguments;
        for (size_t at = 0; at < args.size(); ++at) {
            refuse_unsized_default(args[at], at < parameters.size() ? parameters[at] : nullptr);
            held_for(&args[at], at < parameters.size() ? parameters[at] : nullptr);
            arguments.push_back(value_as(args[at], expecting(at < parameters.size() ? parameters[at] : nullptr)));
            held_for(nullptr, nullptr);
        }
        return signature_of(arguments, parameters, result, generic_names, self_name, impl, receiver, trait);
    }

    // As `signature`, for arguments whose terms are known: an operator's operands.
    // `named` are the function's own type parameters as a turbofish writes them, in their order.
    Term signature_of(std::span<const Term> arguments, std::span<const Type* const> parameters, const Type* result,
                      const std::vector<std::string>* generic_names, std::string_view self_name,
                      const Compiler::GenericImpl* impl, std::optional<Term> receiver, const OfTrait* trait,
                      std::span<const Term> named = {}) {
        std::map<std::string_view, Term> generics;
        if (generic_names) {
            for (size_t at = 0; at < generic_names->size(); ++at) {
                const Term parameter = fresh();
                if (named.size() == generic_names->size())
                    unify(parameter, named[at]);
                generics.emplace((*generic_names)[at], parameter);
            }
        }
        std::optional<Term> self_value;
        if (impl) {
            for (const std::string& name : impl->generics)
                generics.emplace(name, fresh());
            self_value = declared_with(impl->self_type, generics);
        }
        if (trait) {
            for (size_t at = 0; at < trait->names.size(); ++at)
                generics.emplace(trait->names[at], trait->parameters[at]);
            self_value = trait->value;
        }
        if (receiver)
            unify(*receiver, self_value ? *self_value : OPAQUE);
        const auto* outer = std::exchange(generics_, generics.empty() ? nullptr : &generics);
        const std::string_view outer_self = std::exchange(called_self_, self_name);
        const auto outer_value = std::exchange(called_self_value_, self_value);
        const auto called = std::exchange(calling_, std::nullopt);
        const base::OnExit restore{[&] {
            generics_ = outer;
            called_self_ = outer_self;
            called_self_value_ = outer_value;
        }};
        if (called)
            note_walk_arguments(called->first, called->second, arguments, parameters);
        for (size_t at = 0; at < arguments.size(); ++at) {
            const Type* parameter = at < parameters.size() ? parameters[at] : nullptr;
            held_for(at < calling_args_.size() ? &calling_args_[at] : nullptr, parameter);
            tie(arguments[at], parameter);
        }
        held_for(nullptr, nullptr);
        if (called) {
            note_number_bounds(called->first, called->second);
            note_trait_bounds(called->first, called->second, generics, parameters);
        }
        return result ? of_type(result) : NOTHING;
    }

    // The arguments given for a parameter of a type parameter that a bound makes a walk (`fn f<I: Iterator>(it: I)`,
    // `it: &mut I`), which rustc refuses where one is not (a text, a number, a collection).
    void note_walk_arguments(uint32_t function, uint32_t line, std::span<const Term> arguments,
                             std::span<const Type* const> parameters) {
        const auto bounds = compiler_.generic_bounds.find(function);
        const auto bounded = [&](std::string_view name) {
            return bounds != compiler_.generic_bounds.end() &&
                   std::ranges::any_of(bounds->second, [&](const std::pair<std::string, std::string>& bound) {
                       return bound.first == name && std::ranges::contains(WALKS, bound.second);
                   });
        };
        for (size_t at = 0; at < arguments.size() && at < parameters.size(); ++at) {
            const Type* type = parameters[at];
            while (type && type->is<Type::Ref>())
                type = &*type->as<Type::Ref>()->inner;
            const auto* path = type ? type->as<Type::Path>() : nullptr;
            if (!path || path->owner || path->callable)
                continue;
            // `impl Iterator<Item = T>`, which a parameter of a type parameter bounded so is read as.
            const bool walk = std::ranges::contains(WALKS, path->name) && !compiler_.traits.contains(path->name);
            if (walk || (path->args.empty() && bounded(path->name)))
                walk_arguments_.push_back({line, arguments[at], no_walk(arguments[at])});
        }
    }

    // What a value is, as a complaint names it, where it is surely no walk: a text, a number or a collection (also
    // a reference to one, which inference does not tell apart from it).
    std::optional<std::string> no_walk(Term given) {
        const Class* found = given.kind == Term::Var ? &classes_[find(given.var)] : nullptr;
        if (given.kind == Term::Opaque || given.kind == Term::Nothing ||
            (found && (found->opaque || found->conflicts || found->by_trait || !found->parameter.empty())))
            return std::nullopt;
        constexpr Shape NO_WALKS[] = {Shape::List, Shape::Option, Shape::Result, Shape::Tuple, Shape::Map, Shape::Set};
        if (found && std::ranges::contains(NO_WALKS, found->shape))
            return std::string(kind_of(*found));
        const std::string_view type = found ? integer(given.var) : given.type;
        if ((found && found->shape != Shape::Unknown) || !(is_text_type(type) || is_integer(type) || is_float(type)))
            return std::nullopt;
        return std::string(type == TEXT ? STRING : type);
    }

    // The type parameters of the called function that a trait of the program's bounds (`T: Unit`, `where T: Unit`),
    // in what they stand for at this call, which is told once the whole function is followed. One that a parameter
    // is of by value is of a sized type.
    void note_trait_bounds(uint32_t function, uint32_t line, const std::map<std::string_view, Term>& generics,
                           std::span<const Type* const> parameters) {
        const std::span<const Expr> args = std::exchange(calling_args_, {});
        const auto bounds = compiler_.generic_bounds.find(function);
        if (bounds == compiler_.generic_bounds.end())
            return;
        for (const auto& [subject, bound] : bounds->second) {
            const auto given = generics.find(subject);
            const auto by_value = [&](const Type* type) {
                const auto* path = type ? type->as<Type::Path>() : nullptr;
                return path && path->args.empty() && !path->owner && path->name == subject;
            };
            const auto behind = [&](const Type* type) {
                const auto* reference = type ? type->as<Type::Ref>() : nullptr;
                return reference && !reference->mutable_ && by_value(&*reference->inner);
            };
            // Where every argument given for it by value is surely no reference, or given for a `&T` is surely a
            // `&` of one, the type parameter is none; where every one given by value is surely a `&` of such a
            // value, it is that reference.
            std::optional<Held> held;
            std::optional<std::string_view> list;
            for (size_t at = 0; at < parameters.size() && at < args.size(); ++at) {
                if (!by_value(parameters[at]) && !behind(parameters[at]))
                    continue;
                Held each = held_of(args[at]);
                const auto* unary = args[at].as<Expr::Unary>();
                const std::string_view kind = !behind(parameters[at])     ? list_head(args[at])
                                              : unary && unary->op == "&" ? list_head(*unary->operand)
                                                                          : std::string_view();
                if (behind(parameters[at]))
                    each = each == Held::Reference ? Held::Value : Held::Unsure;
                held = !held || *held == each ? each : Held::Unsure;
                list = !list || *list == kind ? kind : std::string_view();
            }
            if (given != generics.end() && given->second.kind == Term::Var && told_impls(bound))
                trait_bounds_.push_back({line, bound, given->second.var, std::ranges::any_of(parameters, by_value),
                                         held == Held::Value, held == Held::Reference, list.value_or("")});
        }
    }

    // Whether an expression's value is surely no reference: a record or a number made there.
    bool owned_value(const Expr& given) const {
        if (given.is<Expr::StructLit, Expr::Int, Expr::Float, Expr::Bool, Expr::Char>())
            return true;
        const auto* call = given.as<Expr::Call>();
        const auto* path = (call ? *call->callee : given).as<Expr::Path>();
        return path && path->segments.size() == 1 && !lookup(path->segments.front()) &&
               compiler_.structs.contains(path->segments.front());
    }

    // A method that a trait of the program's gives by `self`, called by `.` on a `&` of a value, is the method of
    // the impl for the reference where there is one, and on the value the value's: which impls there are is told
    // once the whole function is followed.
    void note_reference_receiver(const Expr::MethodCall& call, Term receiver) {
        if (receiver.kind != Term::Var)
            return;
        for (const auto& [name, trait] : compiler_.traits) {
            using Taken = parser::Func::SelfParam;
            if (std::ranges::any_of(trait.methods, [&](const parser::Func& method) {
                    return method.name == call.method && method.has_self &&
                           (method.self_param == Taken::Value || method.self_param == Taken::Mutable);
                }))
                if (const Held held = held_of(*call.receiver); held != Held::Value)
                    reference_receivers_.push_back({call.line, name, receiver.var, held == Held::Reference});
        }
    }

    // A value given for a place of a declared type that is no reference (a parameter, a result, a `let`'s) is a
    // reference or not as the value tells, which a trait asked there reads; a `&` given for a `&dyn Unit` or a
    // `&impl Unit`, and a `Box::new` for a `Box<dyn Unit>`, hand on what they hold, which meets the trait there.
    void held_for(const Expr* given, const Type* declared) {
        Held held = Held::Unsure;
        const auto* reference = declared ? declared->as<Type::Ref>() : nullptr;
        const auto* unary = given ? given->as<Expr::Unary>() : nullptr;
        const auto* call = given ? given->as<Expr::Call>() : nullptr;
        const auto* callee = call ? call->callee->as<Expr::Path>() : nullptr;
        const auto* path = declared ? declared->as<Type::Path>() : nullptr;
        const Expr* met = nullptr;
        if (reference && unary && unary->op == (reference->mutable_ ? "&mut" : "&"))
            met = &*unary->operand;
        else if (path && path->name == "Box" && callee && call->args.size() == 1 &&
                 callee->segments == std::vector<std::string>{"Box", "new"})
            met = &call->args.front();
        else if (given && declared && !reference)
            met = given;
        // Of a value made of parts for a type made of parts (`vec![Box::new(q)]` for a `Vec<Box<dyn Unit>>`), the
        // parts meet the trait, and they are not told.
        const Type* inner = reference ? &*reference->inner : declared;
        const bool parts = inner && !inner->is<Type::Path>() ? true : inner && !inner->as<Type::Path>()->args.empty();
        if (met && parts && met->is<Expr::Array, Expr::Tuple, Expr::Repeat, Expr::Macro>())
            met = nullptr;
        if (met)
            held = held_of(*met);
        owned_ = held == Held::Value;
        reference_ = held == Held::Reference;
        list_head_ = met ? list_head(*met) : std::string_view();
    }

    // What an expression tells of the list that it gives, which its class may not tell apart, having met others
    // (an array given for a `&[u8]` too): a `vec!` or a name of one is a `Vec`, an array or a name of one an array,
    // and a `*` of a `Vec` a slice.
    std::string_view list_head(const Expr& given) {
        if (!given.is<Expr::Path, Expr::Unary, Expr::Macro, Expr::Array, Expr::Repeat>())
            return {};
        const auto* unary = given.as<Expr::Unary>();
        if (unary && unary->op == "*")
            return list_head(*unary->operand) == "Vec" ? "[&]" : "";
        if (unary)
            return {};
        // A name is of what its `let` or its declared type makes it.
        if (const auto* path = given.as<Expr::Path>()) {
            const Binding* binding = path->segments.size() == 1 ? lookup(path->segments.front()) : nullptr;
            return binding && binding->list_kind != "[&]" ? binding->list_kind : std::string_view();
        }
        if (const auto* macro = given.as<Expr::Macro>())
            return macro->name == "vec" ? "Vec" : "";
        return "[;]";
    }

    // What an expression's value holds: a value made there or a name of one, a `&` of such a value, or what is
    // not sure (a call's result, a field, a `&` of a reference).
    Held held_of(const Expr& given) {
        if (owned_value(given) || given.is<Expr::Array, Expr::Tuple, Expr::Repeat>())
            return Held::Value;
        if (const auto* macro = given.as<Expr::Macro>(); macro && (macro->name == "vec" || macro->name == "format"))
            return Held::Value;
        if (const auto* unary = given.as<Expr::Unary>(); unary && unary->op == "&")
            return held_of(*unary->operand) == Held::Value ? Held::Reference : Held::Unsure;
        const auto* path = given.as<Expr::Path>();
        if (const Binding* binding = path && path->segments.size() == 1 ? lookup(path->segments.front()) : nullptr)
            return binding->held;
        // What makes a `String` or a collection of the library's by value (`String::from`, `to_string`, `collect`).
        const std::string sure = path ? std::string() : sure_type(given);
        constexpr std::string_view MADE[] = {"Vec<", "VecDeque<", "HashMap<", "HashSet<", "BTreeMap<", "BTreeSet<"};
        return sure == STRING ||
                       std::ranges::any_of(MADE, [&](std::string_view made) { return sure.starts_with(made); })
                   ? Held::Value
                   : Held::Unsure;
    }

    // What a value of a declared type holds: one of a type of the library's or the program's own is no reference,
    // and a `&` of one is that reference; a type parameter, an `impl Trait`, an alias or a `&mut` is not sure.
    Held held_by(const Type& declared) const {
        if (const auto* reference = declared.as<Type::Ref>())
            return !reference->mutable_ && held_by(*reference->inner) == Held::Value ? Held::Reference : Held::Unsure;
        if (declared.is<Type::Tuple>())
            return Held::Value;
        if (const auto* slice = declared.as<Type::Slice>())
            return slice->array ? Held::Value : Held::Unsure;
        const auto* path = declared.as<Type::Path>();
        if (!path || path->owner || path->callable || path->opaque || compiler_.aliases.contains(path->name) ||
            (function_ && std::ranges::contains(function_->generics, path->name)))
            return Held::Unsure;
        constexpr std::string_view LIBRARY[] = {"String",   "Vec",      "VecDeque", "HashMap", "HashSet",
                                                "BTreeMap", "BTreeSet", "Option",   "Result",  "f32",
                                                "f64",      "char",     "bool"};
        const std::string_view name = path->name;
        return std::ranges::contains(LIBRARY, name) || !integer_named(name).empty() ||
                       compiler_.structs.contains(name) || compiler_.enums.contains(name)
                   ? Held::Value
                   : Held::Unsure;
    }

    // The bounds of the called function on a number type, in what its type parameters stand for at this call.
    void note_number_bounds(uint32_t function, uint32_t line) {
        const auto bounds = compiler_.number_bounds.find(function);
        if (bounds == compiler_.number_bounds.end())
            return;
        for (const auto& [subject, bound] : bounds->second) {
            const auto* path = bound.as<Type::Path>();
            if (!path)
                continue;
            NumberBound each{.line = line, .subject = subject, .trait = path->name};
            for (size_t at = 0; at < path->args.size(); ++at) {
                const bool output = at < path->associated.size() && path->associated[at] == "Output";
                if (output || at >= path->associated.size() || path->associated[at].empty())
                    (output ? each.output : each.right) = of_type(&path->args[at]);
            }
            number_bounds_.push_back(std::move(each));
        }
    }

    // A function declared inside a block that is open here.
    const parser::Func* nested_fn(std::string_view name) const {
        for (const auto& scope : std::views::reverse(nested_)) {
            if (const auto found = scope.find(name); found != scope.end())
                return found->second;
        }
        return nullptr;
    }

    Term of(const Expr::Call& call) {
        const auto* callee = call.callee->as<Expr::Path>();
        const Binding* local = callee && callee->segments.size() == 1 ? lookup(callee->segments.front()) : nullptr;
        // A value called, whether a name holds it or an expression makes it (`(self.f)(x)`, `compose(f, g)(4)`).
        if (local || !callee) {
            if (local)
                local_calls_.emplace(&call, nullptr);
            if (local && local->closure)
                closure_calls_.emplace(&call, local->closure);
            const Term closure = local ? local->term : value(*call.callee);
            std::vector<Term> arguments;
            for (const Expr& each : call.args)
                arguments.push_back(value(each));
            if (const Expr::Closure* declared = local ? local->closure : nullptr) {
                for (size_t at = 0; at < call.args.size() && at < declared->param_types.size(); ++at) {
                    const Type* parameter = declared->param_types[at] ? &*declared->param_types[at] : nullptr;
                    refuse_unsized_default(call.args[at], parameter);
                    ask(call.args[at], parameter);
                }
                for (size_t at = 0; at < call.args.size() && at < declared->params.size(); ++at)
                    refuse_reference_for_value(call.args[at], *declared, at);
            } else if (const Type::Path* signature = local ? written_signature(local->declared) : nullptr) {
                for (size_t at = 0; at < call.args.size() && at + 1 < signature->args.size(); ++at) {
                    refuse_unsized_default(call.args[at], &signature->args[at]);
                    ask(call.args[at], &signature->args[at]);
                }
            }
            return call_closure(closure, arguments);
        }
        const Segments path = compiler_.resolve_self(callee->segments);
        if (call.args.empty() && (path == Segments{"Default", "default"} || path == Segments{"default"})) {
            const Term made = fresh();
            targets_.emplace_back(&call, made.var);
            defaults_.emplace_back(&call, made.var);
            return made;
        }
        if (const parser::Func* nested = callee->segments.size() == 1 ? nested_fn(path.front()) : nullptr) {
            std::vector<const Type*> parameters;
            for (const parser::Param& param : nested->params)
                parameters.push_back(&param.ty);
            local_calls_.emplace(&call, nested);
            std::vector<Term> arguments;
            for (size_t at = 0; at < call.args.size(); ++at) {
                refuse_unsized_default(call.args[at], at < parameters.size() ? parameters[at] : nullptr);
                arguments.push_back(
                    value_as(call.args[at], expecting(at < parameters.size() ? parameters[at] : nullptr)));
            }
            // Its bounds are noted as a top-level function's are.
            if (const auto index = compiler_.inner_fns.find(nested); index != compiler_.inner_fns.end()) {
                calling_ = {index->second, call.line};
                calling_args_ = call.args;
            }
            const Term made = signature_of(arguments, parameters, nested->ret ? &*nested->ret : nullptr,
                                           &nested->generics, "", nullptr, std::nullopt, nullptr);
            ask_all(call.args, parameters);
            return made;
        }
        // `Ok::<T, E>(v)` is of the `Result` that its turbofish names, which a `?` before it converts into.
        if (callee->generics.size() == 2 && call.args.size() == 1 && path.size() == 1 &&
            (path.front() == "Ok" || path.front() == "Err")) {
            const Term ok = of_type(&callee->generics[0]);
            const Term error = of_type(&callee->generics[1]);
            unify(path.front() == "Ok" ? ok : error, value(call.args.front()));
            return shaped(Shape::Result, {ok, error});
        }
        // `From::from(v)` and `Into::into(v)` are `v.into()`, which makes what its place names.
        if (call.args.size() == 1 && path.size() >= 2 &&
            ((path[path.size() - 2] == "From" && path.back() == "from") ||
             (path[path.size() - 2] == "Into" && path.back() == "into")))
            return converted_into(call, value(call.args.front()));
        const auto called = [&](uint32_t function, std::span<const Term> arguments) {
            const auto parameters = compiler_.parameter_types.find(function);
            const auto result = compiler_.result_types.find(function);
            const auto generics = compiler_.generic_parameters.find(function);
            const auto impl = compiler_.generic_impls.find(function);
            return signature_of(arguments,
                                parameters == compiler_.parameter_types.end() ? std::span<const Type* const>()
                                                                              : parameters->second,
                                result == compiler_.result_types.end() ? nullptr : result->second,
                                generics == compiler_.generic_parameters.end() ? nullptr : &generics->second,
                                path.size() >= 2 ? std::string_view(path[path.size() - 2]) : "",
                                impl == compiler_.generic_impls.end() ? nullptr : &impl->second, std::nullopt, nullptr);
        };
        // `T::from(v)` of a type with several `impl From` is the one whose source is of v's type, where that is
        // known; v is tied to none of them otherwise. Of one of the library's types that the program converts into
        // too, what no impl takes converts as `v.into()` does.
        if (const auto several = path.size() == 2 && path.back() == "from" && call.args.size() == 1
                                     ? compiler_.conversions.find(path.front())
                                     : compiler_.conversions.end();
            several != compiler_.conversions.end() &&
            (several->second.size() > 1 || !compiler_.is_own_type(several->first))) {
            const Term given = value(call.args.front());
            if (const auto* chosen = compiler_.conversion_from(several->first, kind_of_term(given)))
                return called(chosen->func, std::span(&given, 1));
            if (!compiler_.is_own_type(several->first) && !is_own(given)) {
                const Term made = fresh();
                unify(made, known(several->first));
                intos_.push_back({given, made, call.line});
                return made;
            }
            escape(given);
            return called(several->second.front().func, {});
        }
        if (path.size() == 2 && path.back() == "from" && call.args.size() == 1 && compiler_.is_own_type(path.front()) &&
            !compiler_.find_function(segs(path)))
            return value(call.args.front());
        // A method of a trait of the program's by the trait's path (`Tally::tally(&mut n, 1)`) is that of the impl for
        // its first argument's type, where that is a number or a text whose type is known; `<T as Trait>::name` is
        // T's.
        const bool by_trait = path.size() >= 2 && compiler_.traits.contains(path[path.size() - 2]);
        if (by_trait && path.size() == 2 && !call.args.empty() &&
            compiler_.library_impl_methods.contains(path.back())) {
            const Term receiver = value(call.args.front());
            const std::string_view type = receiver.kind == Term::Known ? receiver.type
                                          : receiver.kind == Term::Var ? classes_[find(receiver.var)].type
                                                                       : std::string_view();
            const auto function = compiler_.fns.find(
                base::format("{}::{}", is_text_type(type) ? (type == STR ? "str" : "String") : type, path.back()));
            std::vector<Term> arguments;
            for (const Expr& each : std::span(call.args).subspan(1))
                arguments.push_back(value(each));
            if (type.empty() || function == compiler_.fns.end()) {
                escape(receiver);
                std::ranges::for_each(arguments, [&](Term each) { escape(each); });
                return unfollowed({});
            }
            return own_function(function->second, "", receiver, {}, [&] { return arguments; });
        }
        const std::string key =
            by_trait && path.size() == 3 ? base::format("{}::{}", path.front(), path.back()) : segs(path);
        if (const auto function = compiler_.find_function(key)) {
            const auto parameters = compiler_.parameter_types.find(*function);
            const auto result = compiler_.result_types.find(*function);
            const auto generics = compiler_.generic_parameters.find(*function);
            const auto impl = compiler_.generic_impls.find(*function);
            const std::string_view owner = path.size() >= 2 ? std::string_view(path[path.size() - 2]) : "";
            // The arguments are checked against the parameters once they are followed.
            const base::OnExit asked{[&] {
                if (parameters != compiler_.parameter_types.end())
                    ask_all(call.args, parameters->second);
            }};
            // A turbofish after the type names its parameters (`W::<u8>::new`), one after the function its own
            // (`make::<u8>()`); each is read here, where the caller's type parameters stand.
            std::optional<Term> written_self;
            std::vector<Term> named;
            if (!callee->generics.empty() && callee->generics_after + 1 == callee->segments.size() &&
                !record_named(owner).empty()) {
                const Type written(Type::Path{std::string(owner), callee->generics});
                written_self = of_type(&written);
            } else if (callee->generics_after == callee->segments.size()) {
                named = callee->generics | std::views::transform([&](const Type& each) { return of_type(&each); }) |
                        std::ranges::to<std::vector>();
            }
            // A method called by its path (`W::into_x(w)`) is called on its first argument.
            if (parameters != compiler_.parameter_types.end() && !parameters->second.empty() &&
                !parameters->second.front() && parameters->second.size() == call.args.size() && !named.size()) {
                const Term receiver = value(call.args.front());
                if (written_self)
                    unify(receiver, *written_self);
                return own_function(
                    *function, record_named(owner), receiver, {},
                    [&] {
                        std::vector<Term> arguments;
                        for (const Expr& each : std::span(call.args).subspan(1))
                            arguments.push_back(value(each));
                        return arguments;
                    },
                    call.line, std::span(call.args).subspan(1));
            }
            const std::vector<Term> arguments = arguments_of(call.args, *function, 0);
            calling_ = {*function, call.line};
            calling_args_ = call.args;
            return signature_of(
                arguments,
                parameters == compiler_.parameter_types.end() ? std::span<const Type* const>() : parameters->second,
                result == compiler_.result_types.end() ? nullptr : result->second,
                generics == compiler_.generic_parameters.end() ? nullptr : &generics->second, owner,
                impl == compiler_.generic_impls.end() ? nullptr : &impl->second, written_self, nullptr, named);
        }
        // `Some`, `Ok` and `Err` are the library's variants, which declare no fields of the program's.
        if (const auto variant = compiler_.resolve_variant(path);
            compiler_.find_struct(path) == nullptr && (!variant || !variant->field_types)) {
            if (const auto made = made_by_library(path, call.args, call.line)) {
                // A turbofish on a collection's type names its elements (`Vec::<u8>::new()`).
                constexpr std::string_view COLLECTIONS_NAMED[] = {"Vec",     "VecDeque", "HashMap",
                                                                  "HashSet", "BTreeMap", "BTreeSet"};
                if (!callee->generics.empty() && callee->generics_after + 1 == callee->segments.size() &&
                    std::ranges::contains(COLLECTIONS_NAMED, callee->segments[callee->generics_after - 1])) {
                    const Type written(Type::Path{callee->segments[callee->generics_after - 1], callee->generics});
                    unify(*made, of_type(&written));
                }
                return *made;
            }
            return unfollowed(call.args);
        }
        if (const auto [record, declared] = generic_maker(path); declared && declared->size() == call.args.size()) {
            const auto parameters = fresh_parameters(record);
            for (size_t at = 0; at < call.args.size(); ++at) {
                unify(value(call.args[at]), declared_with(&(*declared)[at], parameters));
                ask(call.args[at], &(*declared)[at]);
            }
            return record_with(record, parameters);
        }
        // A tuple struct or a variant of a type that is not generic is a value of that type.
        const std::vector<Type>* fields = nullptr;
        std::string_view record;
        if (const Compiler::StructInfo* found = compiler_.find_struct(path)) {
            fields = found->field_types;
            record = record_named(path.back());
        } else if (const auto variant = compiler_.resolve_variant(path)) {
            fields = variant->field_types;
            record = record_named(compiler_.program.types[variant->type].name);
        }
        for (size_t at = 0; at < call.args.size(); ++at) {
            tie(value(call.args[at]), fields && at < fields->size() ? &(*fields)[at] : nullptr);
            ask(call.args[at], fields && at < fields->size() ? &(*fields)[at] : nullptr);
        }
        const bool made = fields && fields->size() == call.args.size() && !record.empty() && !parameters_of(record);
        return made ? record_of(record) : OPAQUE;
    }

    // A `&mut` to what the term's class holds: the class keeps its type, and no name of it is given one.
    Term place_of(Term term) {
        Term made = fresh();
        unify(made, term);
        mark_places(made);
        made.place = true;
        return made;
    }

    // The values of the term may be handed out as `&mut`s to themselves.
    void mark_places(Term term) {
        if (term.kind == Term::Var)
            classes_[find(term.var)].places = true;
        else
            escape(term);
    }

    // A method of the library's collections, iterators, Options and Results, on a receiver of that shape; nothing
    // when this does not follow it.
    std::optional<Term> collection_method(const Expr::MethodCall& call, Term receiver) {
        const Shape shape = shape_of(receiver);
        const std::string& method = call.method;
        const size_t count = call.args.size();
        const auto argument = [&](size_t at) { return value(call.args[at]); };
        const auto usize = [&](size_t at) { unify(argument(at), known("usize")); };
        const auto element = [&] { return items(receiver); };
        const auto iterator = [&](Term each) { return shaped(Shape::Iter, {each}); };
        const auto option = [&](Term each) { return shaped(Shape::Option, {each}); };

        if (shape == Shape::List || shape == Shape::Set || shape == Shape::Iter || shape == Shape::Map) {
            const bool map = shape == Shape::Map;
            if (shape != Shape::Iter && (method == "len" || method == "is_empty" || method == "clear") && count == 0)
                return method == "len" ? known("usize") : method == "is_empty" ? BOOL : NOTHING;
            if (map && method == "keys" && count == 0)
                return iterator(part(receiver, Shape::Map, 2, 0));
            if (map && (method == "values" || method == "into_values") && count == 0)
                return iterator(part(receiver, Shape::Map, 2, 1));
            if (map && method == "insert" && count == 2) {
                unify(part(receiver, Shape::Map, 2, 0), argument(0));
                unify(part(receiver, Shape::Map, 2, 1), argument(1));
                return option(part(receiver, Shape::Map, 2, 1));
            }
            if (map && (method == "get" || method == "remove") && count == 1) {
                unify_but_texts(part(receiver, Shape::Map, 2, 0), argument(0));
                return option(part(receiver, Shape::Map, 2, 1));
            }
            if (map && method == "contains_key" && count == 1) {
                unify_but_texts(part(receiver, Shape::Map, 2, 0), argument(0));
                return BOOL;
            }
            if (map && method == "entry" && count == 1) {
                unify(part(receiver, Shape::Map, 2, 0), argument(0));
                return shaped(Shape::Entry, {part(receiver, Shape::Map, 2, 0), part(receiver, Shape::Map, 2, 1)});
            }
            if (map && method == "values_mut" && count == 0) {
                mark_places(part(receiver, Shape::Map, 2, 1));
                return iterator(part(receiver, Shape::Map, 2, 1));
            }
            if (map && method == "get_mut" && count == 1) {
                unify(part(receiver, Shape::Map, 2, 0), argument(0));
                mark_places(part(receiver, Shape::Map, 2, 1));
                return option(part(receiver, Shape::Map, 2, 1));
            }
            if (map && method == "iter_mut" && count == 0) {
                mark_places(part(receiver, Shape::Map, 2, 1));
                return iterator(element());
            }
            // `retain` hands its closure a `&` of each key and a `&mut` of its value.
            if (map && method == "retain" && count == 1) {
                mark_places(part(receiver, Shape::Map, 2, 1));
                apply(call.args[0], std::array{part(receiver, Shape::Map, 2, 0), part(receiver, Shape::Map, 2, 1)});
                return NOTHING;
            }
            if (map && method != "iter" && method != "into_iter" && method != "len" && method != "is_empty")
                return std::nullopt;
            if (shape == Shape::Set && count == 1 &&
                (method == "union" || method == "intersection" || method == "difference")) {
                unify(receiver, argument(0));
                return iterator(element());
            }
            if (method == "iter_mut" && count == 0 && shape != Shape::Map) {
                const Term each = element();
                mark_places(each);
                return iterator(each);
            }
            // A set's own: the element that equals the one given, taken out, and how it stands to another set.
            if (shape == Shape::Set && method == "take" && count == 1) {
                unify_but_texts(element(), argument(0));
                return option(element());
            }
            if (shape == Shape::Set && count == 1 &&
                (method == "is_subset" || method == "is_superset" || method == "is_disjoint")) {
                unify(receiver, argument(0));
                return BOOL;
            }
            if (std::ranges::contains(PASSING_ADAPTERS, method)) {
                if (method == "into_iter" && count == 0)
                    walked(call, receiver);
                const Term each = element();
                if (method == "skip" || method == "take" || method == "step_by")
                    count == 1 ? usize(0) : void();
                else if (count == 1)
                    unify(apply(call.args[0], std::array{each}), NOTHING);
                else if (count != 0)
                    return std::nullopt;
                return iterator(each);
            }
            if (method == "enumerate" && count == 0) {
                const std::array pair{known("usize"), element()};
                return iterator(tuple(pair));
            }
            if (method == "zip" && count == 1) {
                const Term other = argument(0);
                walked(call, other);
                const std::array pair{element(), walked(other)};
                return iterator(tuple(pair));
            }
            if (method == "chain" && count == 1) {
                const Term each = element();
                unify(each, walked(argument(0)));
                return iterator(each);
            }
            if (method == "map" && count == 1)
                return iterator(apply(call.args[0], std::array{element()}));
            if (method == "map_while" && count == 1)
                return iterator(part(apply(call.args[0], std::array{element()}), Shape::Option, 1, 0));
            if (method == "find_map" && count == 1)
                return option(part(apply(call.args[0], std::array{element()}), Shape::Option, 1, 0));
            if (method == "next_if" && count == 1) {
                const Term each = element();
                unify(apply(call.args[0], std::array{each}), NOTHING);
                return option(each);
            }
            if (method == "next_if_eq" && count == 1) {
                const Term each = element();
                unify(each, argument(0));
                return option(each);
            }
            if (method == "unzip" && count == 0) {
                const std::vector<Term> pair = parts_of(element(), Shape::Tuple, 2);
                const std::array lists{shaped(Shape::List, {pair[0]}, "Vec"), shaped(Shape::List, {pair[1]}, "Vec")};
                return tuple(lists);
            }
            if (shape == Shape::Iter && method == "as_str" && count == 0)
                return known(STR);
            // A range's ends, and whether it holds a number.
            if (shape == Shape::Iter && (method == "start" || method == "end") && count == 0)
                return element();
            if (shape == Shape::Iter && method == "contains" && count == 1) {
                unify(element(), argument(0));
                return BOOL;
            }
            if (method == "filter_map" && count == 1)
                return iterator(part(apply(call.args[0], std::array{element()}), Shape::Option, 1, 0));
            if (method == "flat_map" && count == 1)
                return iterator(items(apply(call.args[0], std::array{element()})));
            if (method == "flatten" && count == 0 && !map)
                return iterator(walked(element()));
            // `scan`'s closure gets a `&mut` to the state, of the type that it starts with, and gives an `Option`.
            if (method == "scan" && count == 2) {
                const Term state = place_of(argument(0));
                return iterator(part(apply(call.args[1], std::array{state, element()}), Shape::Option, 1, 0));
            }
            if (method == "partition" && count == 1) {
                const Term each = element();
                unify(apply(call.args[0], std::array{each}), NOTHING);
                const std::array sides{shaped(Shape::List, {each}, "Vec"), shaped(Shape::List, {each}, "Vec")};
                return tuple(sides);
            }
            if (method == "fold" && count == 2) {
                const Term each = element();
                const Term total = argument(0);
                unify(total, apply(call.args[1], std::array{total, each}));
                return total;
            }
            if ((method == "sum" || method == "product") && count == 0 && call.turbofish) {
                const Term made = of_type(&*call.turbofish);
                unify(made, element());
                return made;
            }
            if (method == "reduce" && count == 1) {
                const Term each = element();
                unify(each, apply(call.args[0], std::array{each, each}));
                return option(each);
            }
            if ((method == "sum" || method == "product") && count == 0 && !call.turbofish) {
                const Term each = element();
                targets_.emplace_back(&call, each.kind == Term::Var ? each.var : fresh().var);
                return each;
            }
            if (std::ranges::contains(OPTION_CONSUMERS, method) && count <= 1) {
                const Term each = element();
                if (count == 1 && (method == "max_by" || method == "min_by"))
                    unify(apply(call.args[0], std::array{each, each}), NOTHING);
                else if (count == 1 && (method == "max_by_key" || method == "min_by_key"))
                    apply(call.args[0], std::array{each});
                else if (count == 1 && method == "find")
                    unify(apply(call.args[0], std::array{each}), NOTHING);
                else if (count == 1)
                    return std::nullopt;
                return option(each);
            }
            if (method == "nth" && count == 1) {
                usize(0);
                return option(element());
            }
            if ((method == "position" || method == "rposition") && count == 1) {
                unify(apply(call.args[0], std::array{element()}), NOTHING);
                return option(known("usize"));
            }
            if ((method == "any" || method == "all" || method == "for_each") && count == 1) {
                unify(apply(call.args[0], std::array{element()}), NOTHING);
                return method == "for_each" ? NOTHING : BOOL;
            }
            if (method == "count" && count == 0)
                return known("usize");
            if (method == "collect" && count == 0) {
                const Term made = call.turbofish ? of_type(&*call.turbofish) : fresh();
                const Term each = element();
                if (made.kind != Term::Var || each.kind != Term::Var) {
                    escape(each);
                    return made;
                }
                if (!call.turbofish)
                    targets_.emplace_back(&call, made.var);
                classes_[find(made.var)].source = find(each.var);
                fill(find(made.var));
                return made;
            }
        }
        if (shape == Shape::List || shape == Shape::Set) {
            const Term each = element();
            if ((method == "push" || method == "push_back" || method == "push_front") && count == 1) {
                unify(each, argument(0));
                return NOTHING;
            }
            if (method == "insert" && count == (shape == Shape::List ? 2 : 1)) {
                if (count == 2)
                    usize(0);
                unify(each, argument(count - 1));
                return shape == Shape::Set ? BOOL : NOTHING; // whether the set had it not
            }
            if ((method == "contains" || (shape == Shape::Set && method == "remove")) && count == 1) {
                unify_but_texts(each, argument(0));
                return BOOL;
            }
            if ((method == "pop" || method == "pop_back" || method == "pop_front" || method == "first" ||
                 method == "last" || method == "front" || method == "back") &&
                count == 0)
                return option(each);
            if (shape == Shape::List && (method == "get" || method == "get_mut") && count == 1 &&
                !call.args[0].is<Expr::Range>()) {
                usize(0);
                if (method == "get_mut")
                    mark_places(each);
                return option(each);
            }
            if ((method == "first_mut" || method == "last_mut" || method == "front_mut" || method == "back_mut") &&
                count == 0) {
                mark_places(each);
                return option(each);
            }
            if (shape == Shape::List && (method == "remove" || method == "swap_remove") && count == 1) {
                usize(0);
                // A `VecDeque`'s `remove` gives an `Option`, which the machine learns from the call's target.
                if (method == "remove" && receiver.kind == Term::Var &&
                    classes_[find(receiver.var)].name == "VecDeque") {
                    walked(call, receiver);
                    return option(each);
                }
                return each;
            }
            // A list's `swap` takes two positions; one with one argument is a holder's, whose value is swapped.
            if (shape == Shape::List && method == "swap" && count == 1) {
                unify(receiver, argument(0));
                return NOTHING;
            }
            if (shape == Shape::List && method == "drain" && count == 1) {
                unify(items(argument(0)), known("usize"));
                return iterator(each);
            }
            if (shape == Shape::List && method == "split_off" && count == 1) {
                usize(0);
                return shaped(Shape::List, {each}, classes_[find(receiver.var)].name);
            }
            if (shape == Shape::List && method == "binary_search_by_key" && count == 2) {
                unify(argument(0), apply(call.args[1], std::array{each}));
                return shaped(Shape::Result, {known("usize"), known("usize")});
            }
            if (shape == Shape::List &&
                (method == "swap" || method == "truncate" || method == "resize" || method == "rotate_left" ||
                 method == "rotate_right" || method == "reserve" || method == "reserve_exact" ||
                 method == "shrink_to" || method == "shrink_to_fit")) {
                for (size_t at = 0; at < count; ++at)
                    at == 1 && method == "resize" ? unify(each, argument(at)) : usize(at);
                return NOTHING;
            }
            if ((method == "extend" || method == "extend_from_slice" || method == "append") && count == 1) {
                const bool untold = method == "extend" && each.kind == Term::Var && !classes_[find(each.var)].opaque &&
                                    !told(classes_[find(each.var)]) && walks_references(call.args[0]);
                const Term given = walked(argument(0));
                // An extend by values, which rustc's `Extend` of values or of references cannot tell apart.
                if (method == "extend" && !walks_references(call.args[0]))
                    settled_by_no_use(given);
                unify(each, given);
                if (untold)
                    extends_by_references_.push_back({each.var, classes_[find(each.var)].meets, call.line, false});
                return NOTHING;
            }
            if ((method == "retain" || method == "sort_by_key" || method == "sort_unstable_by_key" ||
                 method == "sort_by_cached_key") &&
                count == 1) {
                apply(call.args[0], std::array{each});
                return NOTHING;
            }
            if ((method == "sort_by" || method == "sort_unstable_by") && count == 1) {
                unify(apply(call.args[0], std::array{each, each}), NOTHING);
                return NOTHING;
            }
            if ((method == "windows" || method == "chunks") && count == 1) {
                usize(0);
                return iterator(receiver);
            }
            if (shape == Shape::List && method == "split_at" && count == 1) {
                usize(0);
                const std::array halves{shaped(Shape::List, {each}), shaped(Shape::List, {each})};
                return tuple(halves);
            }
            if (shape == Shape::List && method == "fill" && count == 1) {
                unify(each, argument(0));
                return NOTHING;
            }
            if (shape == Shape::List && (method == "starts_with" || method == "ends_with") && count == 1) {
                unify(receiver, argument(0));
                return BOOL;
            }
            if (shape == Shape::List && method == "binary_search" && count == 1) {
                unify(each, argument(0));
                return shaped(Shape::Result, {known("usize"), known("usize")});
            }
            // A list of lists makes one of their elements, and a list of strings one string. A separator that is
            // not a text joins lists.
            if (shape == Shape::List && method == "concat" && count == 0) {
                settled_by_no_use(each); // rustc's `Concat` is a text's or a list's
                walked(call, each);
                return is_text(each) ? known(STRING) : each;
            }
            if (shape == Shape::List && method == "join" && count == 1) {
                walked(call, each);
                const Term separator = argument(0);
                const bool lists = shape_of(each) == Shape::List ||
                                   (shape_of(each) == Shape::Unknown && !is_text(each) && !is_text(separator));
                escape(separator);
                if (lists)
                    return each;
                unify(each, known(TEXT));
                return known(STRING);
            }
            if (shape == Shape::List && method == "get" && count == 1 && call.args[0].is<Expr::Range>()) {
                unify(items(argument(0)), known("usize"));
                return option(shaped(Shape::List, {each}));
            }
            if ((method == "clear" || method == "sort" || method == "sort_unstable" || method == "reverse" ||
                 method == "dedup" || method == "is_empty") &&
                count == 0)
                return method == "is_empty" ? BOOL : NOTHING;
            if (method == "len" && count == 0)
                return known("usize");
            return std::nullopt;
        }
        if (shape == Shape::Option || shape == Shape::Result) {
            const bool is_option = shape == Shape::Option;
            const Term inside = is_option ? part(receiver, Shape::Option, 1, 0) : part(receiver, Shape::Result, 2, 0);
            if ((method == "unwrap" || method == "expect" || method == "unwrap_or_default") && count <= 1) {
                if (count == 1)
                    escape(argument(0));
                if (method == "unwrap_or_default" && inside.kind == Term::Var && !call.turbofish) {
                    targets_.emplace_back(&call, inside.var);
                    defaults_.emplace_back(&call, inside.var);
                }
                return inside;
            }
            if (method == "unwrap_or" && count == 1) {
                unify(inside, argument(0));
                return inside;
            }
            // What puts a value into an `Option` lends its payload.
            if (is_option && (method == "insert" || method == "get_or_insert") && count == 1) {
                unify(inside, argument(0));
                mark_places(inside);
                return inside;
            }
            if (is_option && method == "get_or_insert_with" && count == 1) {
                unify(inside, apply(call.args[0], {}));
                mark_places(inside);
                return inside;
            }
            // The default, or what the closure makes of the payload: one type.
            if (method == "map_or" && count == 2) {
                const Term made = argument(0);
                unify(made, apply(call.args[1], std::array{inside}));
                return made;
            }
            if (method == "map_or_else" && count == 2) {
                const Term made = is_option ? apply(call.args[0], {})
                                            : apply(call.args[0], std::array{part(receiver, Shape::Result, 2, 1)});
                unify(made, apply(call.args[1], std::array{inside}));
                return made;
            }
            if (is_option && method == "flatten" && count == 0) {
                parts_of(inside, Shape::Option, 1);
                return inside;
            }
            if (!is_option && (method == "unwrap_err" || method == "expect_err") && count <= 1) {
                if (count == 1)
                    escape(argument(0));
                return part(receiver, Shape::Result, 2, 1);
            }
            if (method == "unwrap_or_else" && count == 1) {
                const Term made = is_option ? apply(call.args[0], {})
                                            : apply(call.args[0], std::array{part(receiver, Shape::Result, 2, 1)});
                unify(inside, made);
                return inside;
            }
            if ((method == "iter" || method == "into_iter") && count == 0 && is_option)
                return shaped(Shape::Iter, {inside});
            if ((method == "as_mut" || method == "as_deref") && count == 0)
                return receiver;
            if (method == "or" && count == 1) {
                unify(receiver, argument(0));
                return receiver;
            }
            // A Result's `or_else` may make another type of error.
            if (method == "or_else" && count == 1 && is_option) {
                unify(receiver, apply(call.args[0], {}));
                return receiver;
            }
            if (method == "or_else" && count == 1) {
                const Term made = apply(call.args[0], std::array{part(receiver, Shape::Result, 2, 1)});
                unify(part(made, Shape::Result, 2, 0), inside);
                return made;
            }
            if (!is_option && method == "map" && count == 1)
                return shaped(Shape::Result,
                              {apply(call.args[0], std::array{inside}), part(receiver, Shape::Result, 2, 1)});
            if (!is_option && method == "map_err" && count == 1)
                return shaped(Shape::Result,
                              {inside, apply(call.args[0], std::array{part(receiver, Shape::Result, 2, 1)})});
            if (!is_option && method == "and_then" && count == 1) {
                const Term made = apply(call.args[0], std::array{inside});
                unify(part(made, Shape::Result, 2, 1), part(receiver, Shape::Result, 2, 1));
                return made;
            }
            if (!is_option && method == "err" && count == 0)
                return option(part(receiver, Shape::Result, 2, 1));
            if (is_option && (method == "ok_or" || method == "ok_or_else") && count == 1)
                return shaped(Shape::Result, {inside, method == "ok_or" ? argument(0) : apply(call.args[0], {})});
            if ((method == "is_some" || method == "is_none" || method == "is_ok" || method == "is_err") && count == 0)
                return BOOL;
            if ((method == "copied" || method == "cloned" || method == "take" || method == "as_ref") && count == 0 &&
                is_option)
                return receiver;
            if (method == "map" && count == 1 && is_option)
                return option(apply(call.args[0], std::array{inside}));
            if (method == "and_then" && count == 1 && is_option) {
                const Term made = apply(call.args[0], std::array{inside});
                parts_of(made, Shape::Option, 1);
                return made;
            }
            if (method == "filter" && count == 1 && is_option) {
                unify(apply(call.args[0], std::array{inside}), NOTHING);
                return receiver;
            }
            if (method == "ok" && count == 0 && !is_option)
                return option(inside);
            return std::nullopt;
        }
        if (shape == Shape::Entry) {
            const Term held = part(receiver, Shape::Entry, 2, 1);
            Term place = held;
            place.place = true;
            if (method == "or_insert" && count == 1) {
                unify(held, argument(0));
                return place;
            }
            if (method == "or_insert_with" && count == 1) {
                unify(held, apply(call.args[0], {}));
                return place;
            }
            if (method == "or_default" && count == 0) {
                if (held.kind == Term::Var) {
                    targets_.emplace_back(&call, held.var);
                    defaults_.emplace_back(&call, held.var);
                }
                return place;
            }
            if (method == "and_modify" && count == 1) {
                apply(call.args[0], std::array{held});
                return receiver;
            }
            if (method == "or_insert_with_key" && count == 1) {
                unify(held, apply(call.args[0], std::array{part(receiver, Shape::Entry, 2, 0)}));
                return place;
            }
            if (method == "key" && count == 0)
                return part(receiver, Shape::Entry, 2, 0);
            return std::nullopt;
        }
        return std::nullopt;
    }

    // A method of the program's own type, called on a value of it: its arguments go to its declared parameters.
    std::optional<Term> own_method(const Expr::MethodCall& call, Term receiver) {
        if (shape_of(receiver) != Shape::Record)
            return std::nullopt;
        const std::string_view record = classes_[find(receiver.var)].name;
        if (const auto trait = compiler_.traits.find(record); trait != compiler_.traits.end()) {
            for (const auto& [var, bounds] : bounded_values_) {
                if (find(var) == find(receiver.var))
                    return bounded_method(call, bounds, receiver);
            }
            return trait_method(call, trait->second, receiver,
                                parts_of(receiver, Shape::Record, trait->second.generics.size()));
        }
        const auto function = compiler_.fns.find(base::format("{}::{}", record, call.method));
        if (record.empty() || function == compiler_.fns.end())
            return std::nullopt;
        own_calls_[&call] = function->second;
        // A turbofish names the method's own type parameter (`w.conv::<u8>(200)`), where it has one.
        std::vector<Term> named;
        if (call.turbofish)
            named.push_back(of_type(&*call.turbofish));
        const base::OnExit asked{[&] {
            if (const auto parameters = compiler_.parameter_types.find(function->second);
                parameters != compiler_.parameter_types.end() && !parameters->second.empty())
                ask_all(call.args, std::span(parameters->second).subspan(1));
        }};
        return own_function(
            function->second, record, receiver, named, [&] { return arguments_of(call.args, function->second, 1); },
            call.line, call.args);
    }

    // A method of the program's impl of its trait for a number or a text whose type is known where it is called
    // (`impl Tally for u32`), which the call reaches: one that the library type has of its own comes first.
    std::optional<Term> library_impl_method(const Expr::MethodCall& call, Term receiver) {
        if (!compiler_.library_impl_methods.contains(call.method))
            return std::nullopt;
        std::string_view type = receiver.kind == Term::Known ? receiver.type
                                : receiver.kind == Term::Var ? classes_[find(receiver.var)].type
                                                             : std::string_view();
        const std::string_view kind = is_text_type(type) ? code::TEXT_KIND : type;
        if (is_text_type(type))
            type = type == STR ? "str" : "String";
        const std::string name = base::format("{}::{}", type, call.method);
        const auto function = compiler_.fns.find(name);
        const auto listed = [&](const code::Method& each) { return each.type == kind && each.method == call.method; };
        // Through a reference that the receiver is declared or written as, a trait's method may come before the
        // library's that a value finds first (a `&mut self` one on a `m: &mut String`).
        const auto through = [&] {
            const Type* declared = declared_type_of(*call.receiver);
            const auto* reference = declared ? declared->as<Type::Ref>() : nullptr;
            const auto* written = call.receiver->as<Expr::Unary>();
            const bool lent = reference || (written && written->op.starts_with('&'));
            const bool unique = reference ? reference->mutable_ : written && written->op == "&mut";
            const auto taken = compiler_.own_methods.find(name);
            const auto impl = compiler_.library_impl_types.find(type);
            return lent && taken != compiler_.own_methods.end() && impl != compiler_.library_impl_types.end() &&
                   !library_found_through(*impl->second, call.method, taken->second,
                                          unique ? parser::Func::SelfParam::MutRef : parser::Func::SelfParam::Ref);
        };
        if (type.empty() || function == compiler_.fns.end() ||
            (!std::ranges::any_of(compiler_.program.methods, listed) && !through()))
            return std::nullopt;
        return own_function(function->second, "", receiver, {}, [&] {
            std::vector<Term> arguments;
            for (const Expr& each : call.args)
                arguments.push_back(value(each));
            return arguments;
        });
    }

    // A method that the program gives a list, which the compiler calls or passes by for the library's by the step
    // that finds it (`receiver_step_call`): what it gives is not followed, rather than taken for the library's.
    std::optional<Term> list_impl_method(const Expr::MethodCall& call, Term receiver) {
        if (shape_of(receiver) != Shape::List || !compiler_.library_impl_methods.contains(call.method))
            return std::nullopt;
        const bool given = std::ranges::any_of(compiler_.library_impl_kinds, [&](const auto& each) {
            return each.second == code::LIST_KIND &&
                   compiler_.fns.contains(base::format("{}::{}", each.first, call.method));
        });
        if (!given)
            return std::nullopt;
        const Term element = part(receiver, Shape::List, 1, 0);
        const bool open = element.kind == Term::Var && only_literal(element.var) && !classes_[find(element.var)].real;
        list_elements_.push_back({&call, element, open});
        // Elements of a kind that no impl's are, where the call stands, make it the library's, which is followed.
        const std::string kind = open ? std::string() : element_kind(element, false);
        const bool others = !kind.empty() && std::ranges::all_of(compiler_.library_impl_kinds, [&](const auto& each) {
            const std::string impl = compiler_.elements_of(*compiler_.library_impl_types.at(each.first));
            return each.second != code::LIST_KIND ||
                   !compiler_.fns.contains(base::format("{}::{}", each.first, call.method)) ||
                   (!impl.empty() && impl != kind);
        });
        if (others)
            return std::nullopt;
        for (const Expr& each : call.args)
            escape(value(each));
        return OPAQUE;
    }

    // What kind of value an element is, as `Compiler::elements_of` names it: where the call stands, or, `last`,
    // once every use is followed (when an integer that only literals met is an `i32`). Empty where it is not sure.
    std::string element_kind(Term element, bool last) {
        constexpr std::string_view INTEGERS[] = {"i8", "i16", "i32", "i64", "i128", "isize",
                                                 "u8", "u16", "u32", "u64", "u128", "usize"};
        const auto of_type = [&](std::string_view type) {
            return std::ranges::contains(INTEGERS, type) ? std::string(type)
                   : is_float(type)                      ? std::string("float")
                   : is_text_type(type)                  ? std::string("text")
                                                         : std::string();
        };
        if (element.kind == Term::Known)
            return of_type(element.type);
        if (element.kind != Term::Var)
            return {};
        const Class& found = classes_[find(element.var)];
        if (found.by_trait || !found.parameter.empty() || found.conflicts)
            return {};
        switch (found.shape) {
        case Shape::List: return "list";
        case Shape::Tuple: return "tuple";
        case Shape::Record:
            return compiler_.structs.contains(found.name) || compiler_.enums.contains(found.name)
                       ? std::string(found.name)
                       : std::string();
        case Shape::Unknown:
            if (!found.type.empty())
                return of_type(found.type);
            if (found.real && !found.literal)
                return "float";
            return last && !found.opaque && found.literal && !found.real ? std::string("i32") : std::string();
        default: return {};
        }
    }

    // A method of the program's own type, or of the program's impl for a number, with the terms of its arguments,
    // which are followed once the receiver's parameters are known.
    Term own_function(uint32_t function, std::string_view record, Term receiver, std::span<const Term> named,
                      base::FunctionRef<std::vector<Term>()> arguments, uint32_t line = 0,
                      std::span<const Expr> given_args = {}) {
        const auto parameters = compiler_.parameter_types.find(function);
        const auto result = compiler_.result_types.find(function);
        const auto generics = compiler_.generic_parameters.find(function);
        // The first parameter is `self`'s, which declares none.
        std::span<const Type* const> declared;
        if (parameters != compiler_.parameter_types.end() && !parameters->second.empty())
            declared = std::span(parameters->second).subspan(1);
        // A generic value's parameters are those of the impl's type; where that is not known, they are not followed.
        const auto impl = compiler_.generic_impls.find(function);
        const bool generic = parameters_of(record) != nullptr;
        if (generic && impl != compiler_.generic_impls.end())
            bind_callables(receiver, record, impl->second);
        const std::vector<Term> given = arguments();
        if (line) {
            calling_ = {function, line};
            calling_args_ = given_args;
        }
        return signature_of(given, declared, result == compiler_.result_types.end() ? nullptr : result->second,
                            generics == compiler_.generic_parameters.end() ? nullptr : &generics->second, record,
                            impl == compiler_.generic_impls.end() ? nullptr : &impl->second,
                            generic ? std::optional(receiver) : std::nullopt, nullptr, named);
    }

    // A method of an impl whose type parameter an `Fn(..) -> R` bounds (`impl<F: Fn(u64) -> u64> Counter<F>`) is
    // called only on a value whose part there is such a closure: that is where its parameters get their types.
    void bind_callables(Term receiver, std::string_view record, const Compiler::GenericImpl& impl) {
        const auto* written = impl.self_type ? impl.self_type->as<Type::Path>() : nullptr;
        const auto* parameters = parameters_of(record);
        if (!written || !parameters || written->args.size() != parameters->size())
            return;
        for (size_t at = 0; at < written->args.size(); ++at) {
            for (const auto& [subject, bound] : impl.callable_bounds) {
                if (written->args[at].name() == subject && bound.is<Type::Path>())
                    unify(part(receiver, Shape::Record, parameters->size(), at), callable_of(*bound.as<Type::Path>()));
            }
        }
    }

    // A method called on a value known only by its trait has the trait's declared signature, in which `Self` is that
    // value and a generic trait's parameters are the value's.
    std::optional<Term> trait_method(const Expr::MethodCall& call, const parser::Item::Trait& trait, Term receiver,
                                     std::vector<Term> arguments) {
        const auto method = std::ranges::find(trait.methods, call.method, &parser::Func::name);
        if (method == trait.methods.end() || !method->has_self)
            return std::nullopt;
        std::vector<const Type*> parameters;
        for (const parser::Param& param : method->params)
            parameters.push_back(&param.ty);
        const OfTrait of_trait{receiver, trait.generics, std::move(arguments)};
        const Term made = signature(call.args, parameters, method->ret ? &*method->ret : nullptr, &method->generics,
                                    trait.name, nullptr, std::nullopt, &of_trait);
        ask_all(call.args, parameters);
        if (method->ret && method->generics.empty() && trait.generics.empty())
            trait_calls_.emplace(&call, &*method->ret);
        return made;
    }

    static bool offers(const parser::Item::Trait& trait, std::string_view method) {
        const auto found = std::ranges::find(trait.methods, method, &parser::Func::name);
        return found != trait.methods.end() && found->has_self;
    }

    // A method called on a value of a type parameter has the signature of the one bound that offers it, with that
    // bound's parameters; where the bound is written twice or more (`T: Conv<u8> + Conv<u16>`), they are the call's
    // own, which what its value meets must make those of one of them, as rustc has it.
    std::optional<Term> bounded_method(const Expr::MethodCall& call, std::span<const Bound> bounds, Term receiver) {
        const auto offers_it = [&](const Bound& each) { return offers(*each.trait, call.method); };
        const auto offering = std::ranges::find_if(bounds, offers_it);
        if (offering == bounds.end())
            return std::nullopt;
        if (const auto other = std::find_if(offering + 1, bounds.end(), offers_it); other != bounds.end())
            refused_.push_back({call.line, base::format("'{}' yöntemini '{}' ile '{}' sınırlarının ikisi de veriyor, "
                                                        "ki rustc bunu derlemez: birinin adını değiştirin",
                                                        call.method, offering->trait->name, other->trait->name)});
        if (offering->written.size() == 1)
            return trait_method(call, *offering->trait, receiver, offering->written.front());
        std::vector<Term> own;
        for (size_t at = 0; at < offering->trait->generics.size(); ++at)
            own.push_back(fresh());
        choices_.push_back({.line = call.line,
                            .what = call.method,
                            .trait = offering->trait->name,
                            .parts = own,
                            .written = offering->written});
        return trait_method(call, *offering->trait, receiver, std::move(own));
    }

    // A value of the program's own trait, with a part for each of a generic trait's parameters: those written, or
    // where none are, parts that are not followed.
    Term trait_value(const parser::Item::Trait& trait, std::span<const Type> arguments) {
        std::vector<Term> parts;
        for (size_t at = 0; at < trait.generics.size(); ++at)
            parts.push_back(arguments.size() == trait.generics.size() ? of_type(&arguments[at]) : OPAQUE);
        return trait_value_of(trait, parts);
    }

    Term trait_value_of(const parser::Item::Trait& trait, std::span<const Term> parts) {
        const Term made = fresh();
        for (const Term& each : parts) {
            const Term var = fresh();
            unify(var, each);
            classes_[made.var].parts.push_back(var.var);
        }
        classes_[made.var].shape = Shape::Record;
        classes_[made.var].name = trait.name;
        classes_[made.var].by_trait = true;
        return made;
    }

    // The types that the library's `From` or `Into` of a type parameter of this function or its impl converts, as its
    // bounds write them (`T: From<u8>`).
    std::vector<const Type*> converted(std::string_view parameter, std::string_view trait) const {
        std::span<const std::pair<std::string, Type>> written;
        if (function_ && std::ranges::contains(function_->generics, parameter))
            written = function_->written_bounds;
        else if (impl_ && std::ranges::contains(impl_->generics, parameter))
            written = impl_->written_bounds;
        std::vector<const Type*> found;
        for (const auto& [subject, bound] : written) {
            const auto* path = bound.as<Type::Path>();
            if (subject == parameter && path && path->name == trait && path->args.size() == 1)
                found.push_back(&path->args.front());
        }
        return found;
    }

    // What such a conversion converts from (`T::from(v)`) or into (`x.into()`) is the one type that its bound
    // writes; of several (`T: From<u8> + From<u16>`), the one that what it meets makes it.
    void converts(Term term, std::span<const Type* const> types, std::string_view trait, std::string_view what) {
        if (types.size() == 1)
            return unify(term, of_type(types.front()));
        std::vector<std::vector<Term>> written;
        for (const Type* each : types) {
            const Term type = of_type(each);
            if (type.kind != Term::Known)
                return escape(term);
            written.push_back({type});
        }
        const Term part = fresh();
        unify(part, term);
        choices_.push_back({.line = line_of(cause_),
                            .what = std::string(what),
                            .trait = trait,
                            .parts = {part},
                            .written = std::move(written)});
    }

    static uint32_t line_of(const void* use) {
        const Expr* expr = static_cast<const Expr*>(use);
        if (const auto* call = expr ? expr->as<Expr::Call>() : nullptr)
            return call->line;
        const auto* method = expr ? expr->as<Expr::MethodCall>() : nullptr;
        return method ? method->line : 0;
    }

public:
    // Inside a generic function, a type parameter that one of the program's traits bounds is a type of that trait,
    // one for all the values of it. One that only the library's traits bound is a type of its own, which rustc lets
    // meet no other but by what a bound offers: a conversion (`T::from`, `into`), an operator or a comparison.
    //
    // A `where` that bounds another type than a parameter (`where f32: Add<T>`, `where String: From<T>`) may let a
    // parameter meet what it offers, which is not followed: such a function's parameters are not types of their own.
    void bounded(const parser::Func& func) {
        function_ = &func;
        // The impl's own parameters, of a method of a generic impl (`within` comes after this).
        const auto& self_type = compiler_.fn_state.around.self_type;
        const auto method =
            self_type ? compiler_.fns.find(base::format("{}::{}", *self_type, func.name)) : compiler_.fns.end();
        const auto impl = method == compiler_.fns.end() ? compiler_.generic_impls.end()
                                                        : compiler_.generic_impls.find(method->second);
        const bool others = std::ranges::any_of(func.bounds, [&](const auto& bound) {
            return bound.first != "Self" && !std::ranges::contains(func.generics, bound.first) &&
                   !(impl != compiler_.generic_impls.end() &&
                     std::ranges::contains(impl->second.generics, bound.first));
        });
        for (const std::string& name : func.generics) {
            const bool own = own_parameter(name, func.bounds);
            const Term inside = bound_by(name, func.bounds, func.callable_bounds, func.written_bounds);
            if (inside.kind != Term::Opaque) {
                // One that `Into` bounds converts by its `into`, and meets no other type either.
                if (own &&
                    std::ranges::contains(converting_, inside.var, &std::pair<uint32_t, std::string_view>::first))
                    classes_[inside.var].parameter = name;
                bounded_.emplace(name, inside);
            } else if (own && !others) {
                bounded_.emplace(name, parameter_type(name));
            }
        }
        if (!bounded_.empty())
            generics_ = &bounded_;
    }

private:
    // Whether no trait of the program's bounds the type parameter, whose values are then of a type of their own.
    bool own_parameter(std::string_view name, std::span<const std::pair<std::string, std::string>> bounds) const {
        return std::ranges::none_of(
            bounds, [&](const auto& bound) { return bound.first == name && compiler_.traits.contains(bound.second); });
    }

    Term parameter_type(std::string_view name) {
        const Term made = fresh();
        classes_[made.var].parameter = name;
        return made;
    }

    // What a type parameter is inside the function or impl that declares it: a closure of its `Fn(..) -> R`, or a
    // type of the traits of ours that bound it, which has the methods of each, with each one's parameters as its
    // bound writes them (`T: Conv<u8> + Named`); else it is not followed.
    Term bound_by(std::string_view name, std::span<const std::pair<std::string, std::string>> bounds,
                  std::span<const std::pair<std::string, Type>> callable,
                  std::span<const std::pair<std::string, Type>> written) {
        for (const auto& [subject, bound] : callable) {
            if (subject == name)
                return callable_of(*bound.as<Type::Path>());
        }
        std::vector<Bound> found;
        for (const auto& [subject, bound] : bounds) {
            const auto trait = compiler_.traits.find(bound);
            if (subject == name && trait != compiler_.traits.end() &&
                std::ranges::find(found, &trait->second, &Bound::trait) == found.end())
                found.push_back({&trait->second, {}});
        }
        // Of the library's (`I: Iterator<Item = u8>`), a call does not read the bound, so inside it is not followed
        // either: the two would not agree. A value of one that `Into` bounds is known as such, for its `into`.
        if (found.empty() && converted(name, "Into").empty())
            return OPAQUE;
        if (found.empty()) {
            const Term made = fresh();
            escape(made);
            converting_.emplace_back(made.var, name);
            return made;
        }
        for (Bound& each : found) {
            const size_t count = each.trait->generics.size();
            for (const auto& [subject, bound] : written) {
                const auto* path = bound.as<Type::Path>();
                if (subject != name || !path || path->name != each.trait->name || path->args.size() != count)
                    continue;
                std::vector<Term> parameters;
                for (const Type& argument : path->args)
                    parameters.push_back(of_type(&argument));
                each.written.push_back(std::move(parameters));
            }
            // A bound written twice tells the parameters only by what each call meets, which is followed where they
            // are numbers or texts.
            if (each.written.size() > 1 && !std::ranges::all_of(each.written, [](const auto& parameters) {
                    return std::ranges::all_of(parameters, [](const Term& part) { return part.kind == Term::Known; });
                }))
                return OPAQUE;
            if (each.written.empty())
                each.written.emplace_back(count, OPAQUE);
        }
        const Bound& first = found.front();
        const Term made = trait_value_of(*first.trait, first.written.size() == 1
                                                           ? first.written.front()
                                                           : std::vector<Term>(first.trait->generics.size(), OPAQUE));
        bounded_values_.emplace_back(made.var, std::move(found));
        if (!converted(name, "Into").empty())
            converting_.emplace_back(made.var, name);
        return made;
    }

    // How a type that an impl is written for fits a value: surely, surely not, or as far as what is sure of the
    // value tells.
    enum class Fit : uint8_t { No, Unsure, Yes };

    // Whether a value so sketched has an impl of the program's trait whose bounds it meets: not where every impl is
    // surely for another type, or asks of what its type parameters take a trait of the program's that it has not.
    // Where the value must be sized, an impl for `str` or a slice is none, for such a value is a reference to one
    // (a `&str` given for an `impl Unit`) or of another type; where it is surely no reference, an impl for one
    // (`impl Unit for &Q`) is none, and where it is surely a `&` of a value, an impl for that value's type
    // (`impl Unit for Q` for a `&q`) is none.
    Fit meets(std::string_view trait, const Sketch& given, bool sized, bool owned = false, bool reference = false,
              unsigned depth = 0) const {
        if (given.head == "_")
            return Fit::Unsure;
        const auto impls = compiler_.trait_impls.find(trait);
        if (impls == compiler_.trait_impls.end())
            return Fit::No;
        Fit best = Fit::No;
        for (const Compiler::TraitImpl& impl : impls->second) {
            std::map<std::string_view, const Sketch*> taken;
            const auto* slice = impl.type ? impl.type->as<Type::Slice>() : nullptr;
            const auto* path = impl.type ? impl.type->as<Type::Path>() : nullptr;
            const bool unsized = (slice && !slice->array) || (path && !path->owner && path->name == "str");
            // A blanket impl (`impl<T: Show> Unit for T`) takes the value as it is, a reference too.
            const bool blanket = path && path->args.empty() && !path->owner && !path->callable &&
                                 std::ranges::contains(impl.generics, path->name);
            Fit fit = !impl.type ? Fit::Unsure
                      : (sized && unsized) || (owned && impl.type->is<Type::Ref>()) ||
                              (reference && !impl.type->is<Type::Ref>() && !blanket)
                          ? Fit::No
                          : fits(*impl.type, given, impl, taken);
            for (const auto& [parameter, bound] : impl.bounds) {
                const auto at = taken.find(parameter);
                if (fit == Fit::No || at == taken.end())
                    continue;
                const bool whole = blanket && path->name == parameter;
                const Held held = whole && owned ? Held::Value : whole && reference ? Held::Reference : Held::Unsure;
                fit = std::min(fit, has(bound, *at->second, true, held, depth + 1));
            }
            best = std::max(best, fit);
        }
        return best;
    }

    // Whether a value so sketched has the trait: one of the program's by its impls, one of the library's
    // derivable traits by `#[derive]` or an impl of a type of the program's, or as the library implements it for
    // its own types. Every shared reference is `Clone` and `Copy`, none is `Default` but one to a `str` or a slice,
    // and the others it has as what it refers to has them.
    Fit has(std::string_view trait, const Sketch& given, bool sized, Held held, unsigned depth = 0) const {
        // A bound that asks for itself again, deeper each time, is left.
        constexpr unsigned DEEPEST = 4;
        if (depth > DEEPEST)
            return Fit::Unsure;
        if (compiler_.traits.contains(trait))
            return meets(trait, given, sized, held == Held::Value, held == Held::Reference, depth);
        if (!told_impls(trait))
            return Fit::Unsure;
        if (held == Held::Reference && (trait == "Clone" || trait == "Copy"))
            return Fit::Yes;
        if (held == Held::Reference && trait == "Default")
            return Fit::No;
        if (told_impls(trait, given.head))
            return meets(trait, given, sized, held == Held::Value, false, depth);
        return library_has(trait, given, held, depth);
    }

    // Whether a value of the library's type so sketched has one of the library's derivable traits: a float is no
    // `Eq`, `Ord` or `Hash`, a `String`, a `Vec`, a map and a set are no `Copy`, a `Result` has no `Default`, a
    // `HashMap` and a `HashSet` are no `Hash` and have no order, and what holds parts has the others as its parts
    // have them. A part may be a reference, which is `Clone` and `Copy` whatever it refers to: a part that lacks one
    // of those tells nothing.
    Fit library_has(std::string_view trait, const Sketch& given, Held held, unsigned depth) const {
        const std::string_view head = given.head;
        const bool copy_or_clone = trait == "Clone" || trait == "Copy";
        const auto of_parts = [&] {
            Fit fit = Fit::Yes;
            for (const Sketch& part : given.parts)
                fit = std::min(fit, has(trait, part, true, Held::Unsure, depth + 1));
            return copy_or_clone && fit == Fit::No ? Fit::Unsure : fit;
        };
        if (is_float(head) || head == "{float}")
            return trait == "Eq" || trait == "Ord" || trait == "Hash" ? Fit::No : Fit::Yes;
        if (head == "char" || head == "bool" || head == "{integer}" || !integer_named(head).empty())
            return Fit::Yes;
        if (is_text_type(head)) {
            if (trait != "Copy" || head == STR)
                return Fit::Yes;
            return head == STRING && held == Held::Value ? Fit::No : Fit::Unsure;
        }
        const bool list = head == "Vec" || head == "VecDeque";
        const bool keyed = head == "HashMap" || head == "HashSet" || head == "BTreeMap" || head == "BTreeSet" ||
                           head == "{map}" || head == "{set}";
        if ((list || keyed) && trait == "Copy")
            return held == Held::Value ? Fit::No : Fit::Unsure;
        if ((list || keyed || head == "Option") && trait == "Default")
            return Fit::Yes;
        if (keyed && (trait == "Hash" || trait == "Ord" || trait == "PartialOrd"))
            return head.starts_with("Hash") ? Fit::No : head.starts_with("BTree") ? of_parts() : Fit::Unsure;
        // A list that met more than one of a `Vec`, an array and a slice, and a slice, which may be behind its `&`
        // or not; an array's `Default` asks for its length.
        if ((head == "[]" || head == "[&]") && (copy_or_clone || trait == "Default"))
            return Fit::Unsure;
        if (head == "[;]" && trait == "Default")
            return Fit::Unsure;
        if (head == "Result" && trait == "Default")
            return Fit::No;
        if (list || keyed || head == "[]" || head == "[&]" || head == "[;]" || head == "Option" || head == "Result" ||
            head == "(..)")
            return of_parts();
        return Fit::Unsure;
    }

    // Whether the impls of a trait that are known here are all that a type has: those of the program's traits, and
    // the derivable traits of the library for a type of the program's, which has them only by `#[derive]` or an impl
    // (any type where none is named).
    bool told_impls(std::string_view trait, std::optional<std::string_view> type = std::nullopt) const {
        constexpr std::string_view DERIVABLE[] = {"Clone", "Copy", "Debug",      "PartialEq", "Eq",
                                                  "Hash",  "Ord",  "PartialOrd", "Default"};
        // The library's enums are listed with the program's, first.
        const auto own_enum = [&](std::string_view name) {
            const auto found = compiler_.enums.find(name);
            return found != compiler_.enums.end() && found->second > code::ORDERING;
        };
        return compiler_.traits.contains(trait) || (std::ranges::contains(DERIVABLE, trait) &&
                                                    (!type || compiler_.structs.contains(*type) || own_enum(*type)));
    }

    // A reference is not told apart from what it refers to here, so an impl for `&S` fits an `S`. The impl's type
    // parameters take what stands in their place.
    Fit fits(const Type& written, const Sketch& given, const Compiler::TraitImpl& impl,
             std::map<std::string_view, const Sketch*>& taken) const {
        if (const auto* reference = written.as<Type::Ref>())
            return fits(*reference->inner, given, impl, taken);
        const std::string_view head = given.head;
        const auto* path = written.as<Type::Path>();
        if (path && path->args.empty() && !path->owner && std::ranges::contains(impl.generics, path->name)) {
            taken.emplace(path->name, &given);
            return Fit::Yes;
        }
        if (head == "_")
            return Fit::Unsure;
        const auto parts = [&](std::span<const Type> args) {
            if (args.size() != given.parts.size())
                return Fit::Unsure;
            Fit fit = Fit::Yes;
            for (size_t at = 0; at < args.size(); ++at)
                fit = std::min(fit, fits(args[at], given.parts[at], impl, taken));
            return fit;
        };
        if (const auto* slice = written.as<Type::Slice>())
            return head == "[]" || head == (slice->array ? "[;]" : "[&]") ? parts(std::span(&*slice->elem, 1))
                                                                          : Fit::No;
        if (const auto* tuple = written.as<Type::Tuple>())
            return head == "(..)" && tuple->elems.size() == given.parts.size() ? parts(tuple->elems) : Fit::No;
        // A path through modules (`std::collections::HashMap`) names the type; one through a type or a trait names
        // one of its associated types.
        const bool through_type = path && path->owner &&
                                  (!path->owner->trait.empty() || path->owner->type.empty() ||
                                   !base::ascii::is_lower(path->owner->type.front()));
        if (!path || path->callable || through_type || compiler_.aliases.contains(path->name))
            return Fit::Unsure;
        const std::string_view name = path->name;
        const auto is = [](bool sure) { return sure ? Fit::Yes : Fit::No; };
        if (name == "f32" || name == "f64")
            return is(head == name || head == "{float}");
        if (const std::string_view integer = integer_named(name); !integer.empty())
            return is(head == integer || head == "{integer}");
        if (name == "String" || name == "str")
            return is(head == TEXT || head == (name == "str" ? STR : STRING));
        if (name == "char" || name == "bool")
            return is(head == name);
        // What is sure of a value is never a unit, which is not followed.
        if (name == "()")
            return Fit::No;
        const bool list = name == "Vec" || name == "VecDeque";
        const bool map = name == "HashMap" || name == "BTreeMap";
        const bool set = name == "HashSet" || name == "BTreeSet";
        if (list || map || set || name == "Option" || name == "Result" || compiler_.structs.contains(name) ||
            compiler_.enums.contains(name)) {
            const bool named =
                head == name || (list && head == "[]") || (map && head == "{map}") || (set && head == "{set}");
            return named ? parts(path->args) : Fit::No;
        }
        return Fit::Unsure;
    }

public:
    // A call that a bound written twice makes (`x.get()`, `T::from(v)`, `x.into()` of `T: Conv<u8> + Conv<u16>`)
    // needs what its parameters meet to make them those of one of the bounds, as rustc refuses it otherwise; one that
    // meets what is not followed is left to the machine.
    std::optional<Refusal> undecided() {
        for (const Choice& choice : choices_) {
            std::vector<std::string_view> types;
            for (const Term& part : choice.parts) {
                const Class& found = classes_[find(part.var)];
                if (found.opaque || found.conflicts)
                    break;
                types.push_back(integer(part.var));
            }
            if (types.size() != choice.parts.size())
                continue;
            const bool one = std::ranges::any_of(choice.written, [&](const std::vector<Term>& parameters) {
                // Texts are told apart by what the machine makes of them, which is one for all.
                const auto machine = [](std::string_view type) { return is_text_type(type) ? STRING : type; };
                return std::ranges::equal(
                    parameters, types, {}, [&](const Term& each) { return machine(each.type); }, machine);
            });
            if (!one)
                return Refusal{choice.line, base::format("'{}' çağrısının hangi '{}' sınırından olduğu belli değil, ki "
                                                         "rustc bunu derlemez: değerin türünü yazın",
                                                         choice.what, choice.trait)};
        }
        // A value of a sure type that stands where a trait of the program's is asked meets it only by an impl for
        // its type (or a blanket one).
        for (const CastLiteral& cast : cast_literals_) {
            if (only_literal(cast.literal))
                learn(find(cast.literal), classes_[find(cast.literal)].real ? "f64" : "i32");
            const uint32_t outer = std::exchange(statement_, cast.statement);
            const void* use = std::exchange(cause_, cast.use);
            unify(cast.given, cast.asked);
            statement_ = outer;
            cause_ = use;
        }
        for (const TraitBound& bound : trait_bounds_) {
            Class asked{.parent = 0, .name = bound.trait, .by_trait = true};
            const uint32_t outer = std::exchange(statement_, bound.line);
            const void* use = std::exchange(cause_, nullptr);
            owned_ = bound.owned;
            reference_ = bound.reference;
            list_head_ = bound.list;
            meet_trait(asked, classes_[find(bound.var)], bound.sized);
            owned_ = false;
            reference_ = false;
            list_head_ = {};
            statement_ = outer;
            cause_ = use;
        }
        for (const ReferenceReceiver& call : reference_receivers_) {
            const Sketch sketch = sketch_of(classes_[find(call.var)]);
            if (both_fit(call.trait, sketch))
                return both_impls(call.line, sketch, call.trait, call.reference);
        }
        for (const TraitMeeting& meeting : trait_meetings_) {
            const Held held = meeting.owned ? Held::Value : meeting.reference ? Held::Reference : Held::Unsure;
            const uint32_t line = std::max(line_in(meeting.use), meeting.statement);
            // The machine finds a method by the value that a reference refers to: where the program's trait has an
            // impl for the reference and one for what it refers to, it would run that one for the reference, and
            // where it is not sure which the value is, which one rustc runs is not told.
            if (held != Held::Value && compiler_.traits.contains(meeting.trait) &&
                both_fit(meeting.trait, meeting.sketch))
                return both_impls(line, meeting.sketch, meeting.trait, held == Held::Reference);
            if (has(meeting.trait, meeting.sketch, meeting.sized, held) != Fit::No)
                continue;
            if (meeting.sized && has(meeting.trait, meeting.sketch, false, held) != Fit::No)
                return Refusal{line, base::format("'{}' trait'inin '{}' için impl'i boyutu bilinmeyen bir türe (str ya "
                                                  "da bir dilim), ki burada boyutu bilinen bir tür gerekir: rustc bunu "
                                                  "derlemez (E0277)",
                                                  meeting.trait, spelled_sketch(meeting.sketch))};
            return Refusal{line,
                           base::format("'{}{}' türü '{}' trait'ini uygulamıyor (bir impl'i yok), "
                                        "ki rustc bunu derlemez (E0277)",
                                        meeting.reference ? "&" : "", spelled_sketch(meeting.sketch), meeting.trait)};
        }
        for (const WalkArgument& argument : walk_arguments_) {
            if (const auto given = argument.told ? argument.told : no_walk(argument.given))
                return Refusal{argument.line, base::format("bir yürüyüş (Iterator) bekleyen parametreye {} verildi, ki "
                                                           "rustc bunu derlemez",
                                                           *given)};
        }
        if (!walk_calls_.empty()) {
            const WalkCall& call = walk_calls_.front();
            return Refusal{call.line, base::format("'{}' türünün sınırları onu bir yürüyüş (Iterator) yapmıyor: '{}' "
                                                   "yöntemi yok, ki rustc bunu derlemez",
                                                   call.parameter, *call.method)};
        }
        if (!unbounded_calls_.empty()) {
            const WalkCall& call = unbounded_calls_.front();
            return Refusal{call.line, base::format("'{}' türünün sınırları ona '{}' yöntemini vermiyor, ki rustc bunu "
                                                   "derlemez (E0599): yöntemi veren bir trait'i sınır olarak yazın",
                                                   call.parameter, *call.method)};
        }
        // A number's own method needs its type named somewhere, for rustc looks the method up in it; one whose only
        // type is that of its literals is `{integer}` or `{float}` there. What meets what is not followed is left.
        for (const auto& [line, method, var] : own_number_calls_) {
            const Class& found = classes_[find(var)];
            if (found.shape != Shape::Unknown || found.opaque || found.conflicts)
                continue;
            const bool ordered = *method == "min" || *method == "max" || *method == "clamp";
            if (found.real || !ordered)
                return Refusal{line, base::format("'{}' yöntemi türü belli olmayan bir sayıda ({}) çağrılamaz, ki "
                                                  "rustc bunu derlemez: sayının türünü yazın",
                                                  *method, found.real ? "{float}" : "{integer}")};
        }
        // Rust's unsigned integers have no `-`, whatever their value; one that meets what is not followed is
        // refused when it runs.
        for (const auto& [line, operand] : negations_) {
            const std::string_view type = operand.kind == Term::Var ? integer(operand.var) : operand.type;
            if (is_integer(type) && type.starts_with('u'))
                return Refusal{line, base::format("'-' işaretsiz {} türüne uygulanamaz, ki rustc bunu derlemez", type)};
        }
        return refused_.empty() ? std::nullopt : std::optional(refused_.front());
    }

private:
    // Whether the trait has an impl for a reference to a value so sketched (`impl<T: Unit> Unit for &T`, `impl Unit
    // for &S`) and another for the value itself, both surely for it, of which the machine finds the value's.
    bool both_fit(std::string_view trait, const Sketch& given) const {
        const auto impls = compiler_.trait_impls.find(trait);
        if (given.head == "_" || impls == compiler_.trait_impls.end())
            return false;
        bool reference = false;
        bool value = false;
        for (const Compiler::TraitImpl& impl : impls->second) {
            const auto* path = impl.type ? impl.type->as<Type::Path>() : nullptr;
            if (!impl.type || (path && path->args.empty() && std::ranges::contains(impl.generics, path->name)))
                continue;
            std::map<std::string_view, const Sketch*> taken;
            Fit fit = fits(*impl.type, given, impl, taken);
            for (const auto& [parameter, bound] : impl.bounds) {
                if (const auto at = taken.find(parameter); fit == Fit::Yes && at != taken.end())
                    fit = has(bound, *at->second, true, Held::Unsure, 1);
            }
            if (fit == Fit::Yes)
                (impl.type->is<Type::Ref>() ? reference : value) = true;
        }
        return reference && value;
    }

    static Refusal both_impls(uint32_t line, const Sketch& referred, std::string_view trait, bool reference) {
        return Refusal{line, base::format("'{0}{1}' için '{2}' trait'inin hem bir başvuru impl'i hem '{1}' impl'i var: "
                                          "burada bir başvuru gösterdiği değerden ayırt edilmez, ki çalışacak impl "
                                          "rustc'deki gibi seçilemez",
                                          reference ? "&" : "", spelled_sketch(referred), trait)};
    }

    // Whether the class holds a number whose only type is that of its literals, `{integer}` or `{float}` in rustc.
    bool only_literal(uint32_t var) {
        const Class& found = classes_[find(var)];
        return found.shape == Shape::Unknown && !found.opaque && !found.conflicts && found.type.empty() &&
               (found.literal || found.real);
    }

    // Whether the term is known to be a string, as a literal, a declared `&str` or a method that makes one tells.
    bool is_text(Term term) {
        if (term.kind == Term::Known)
            return is_text_type(term.type);
        return term.kind == Term::Var && classes_[find(term.var)].shape == Shape::Unknown &&
               is_text_type(classes_[find(term.var)].type);
    }

    // The number or text type that the term is known to have so far; empty where none is.
    std::string_view typed(Term term) {
        if (term.kind == Term::Known)
            return term.type;
        return term.kind == Term::Var && classes_[find(term.var)].shape == Shape::Unknown
                   ? std::string_view(classes_[find(term.var)].type)
                   : std::string_view();
    }

    // The unsigned integer type of a signed one's width; an unsigned one is its own, and anything else none.
    static std::string_view unsigned_of(std::string_view type) {
        constexpr std::pair<std::string_view, std::string_view> WIDTHS[] = {
            {"i8", "u8"}, {"i16", "u16"}, {"i32", "u32"}, {"i64", "u64"}, {"i128", "u128"}, {"isize", "usize"}};
        for (const auto& [signed_type, unsigned_type] : WIDTHS) {
            if (type == signed_type || type == unsigned_type)
                return unsigned_type;
        }
        return {};
    }

    bool is_string(Term term) {
        return term.kind == Term::Known ? term.type == STRING
                                        : term.kind == Term::Var && classes_[find(term.var)].type == STRING;
    }

    // Two values that rustc lets meet where one is a `String` and the other a `&str` (the sides of a comparison or
    // of a `+`, a key and what looks it up): of one type but where they are texts, which tell only that.
    void unify_but_texts(Term a, Term b) {
        if (is_text(a) || is_text(b))
            return unify(a, known(TEXT)), unify(b, known(TEXT));
        unify(a, b);
    }

    // The two kinds of text. A value whose type is sure where it is made (a literal and a slice of a text are
    // `&str`s; `String::from`, `format!`, `to_string` and the texts that a text's methods make are `String`s; a name
    // bound to one, or declared so) and that goes where a type asks for the other kind is refused, as rustc's E0308:
    // rustc derefs a `&String` to a `&str`, but never turns a `String` into a `&str` or a reference into a `String`.
    // Types are spelled as a program writes them, without lifetimes; a value of a type not sure here spells none,
    // and is not refused.
    // A type parameter given in `known` is spelled as the type that it stands for there, `_` where that is not sure.
    using Known = std::map<std::string_view, std::string>;
    static std::string spelled(const Type& type, const Known* known = nullptr) {
        const auto joined = [&](const std::vector<Type>& parts) {
            std::string all;
            for (const Type& each : parts)
                all += (all.empty() ? "" : ", ") + spelled(each, known);
            return all;
        };
        if (const auto* reference = type.as<Type::Ref>())
            return (reference->mutable_ ? "&mut " : "&") + spelled(*reference->inner, known);
        if (const auto* elements = type.as<Type::Tuple>())
            return "(" + joined(elements->elems) + ")";
        if (const auto* slice = type.as<Type::Slice>())
            return "[" + spelled(*slice->elem, known) + (slice->array ? "; _]" : "]");
        const auto* path = type.as<Type::Path>();
        if (!path || path->callable || !path->associated.empty())
            return "_";
        if (known && path->args.empty()) {
            if (const auto given = known->find(path->name); given != known->end())
                return given->second.empty() ? "_" : given->second;
        }
        return path->args.empty() ? path->name : path->name + "<" + joined(path->args) + ">";
    }

    // Whether a written type names a text anywhere, which is all that the check reads of it: most types are not
    // spelled at all.
    static bool names_text(const Type& type) {
        if (const auto* reference = type.as<Type::Ref>())
            return names_text(*reference->inner);
        if (const auto* elements = type.as<Type::Tuple>())
            return std::ranges::any_of(elements->elems, names_text);
        if (const auto* slice = type.as<Type::Slice>())
            return names_text(*slice->elem);
        const auto* path = type.as<Type::Path>();
        return path && !path->callable && path->associated.empty() &&
               (path->name == "String" || path->name == "str" || path->name == "char" ||
                std::ranges::any_of(path->args, names_text));
    }

    // What the check keeps of a written type: its spelling where it names a text, else nothing.
    static std::string text_spelled(const Type& type) { return names_text(type) ? spelled(type) : std::string(); }

    // The parts of a spelled type of that name (`Option<&str>`), split at the commas outside its brackets; none
    // where it is of another.
    static std::optional<std::vector<std::string>> spelled_parts(std::string_view type, std::string_view name) {
        const bool tuple = name == "(";
        if (!type.starts_with(name) || type.size() < name.size() + (tuple ? 1 : 2) ||
            type.substr(tuple ? 0 : name.size(), 1) != (tuple ? "(" : "<") || type.back() != (tuple ? ')' : '>'))
            return std::nullopt;
        std::vector<std::string> parts;
        const std::string_view inside =
            type.substr(tuple ? 1 : name.size() + 1, type.size() - (tuple ? 2 : name.size() + 2));
        size_t depth = 0;
        size_t start = 0;
        for (size_t at = 0; at <= inside.size(); ++at) {
            const char each = at < inside.size() ? inside[at] : ',';
            depth += each == '<' || each == '(' || each == '[';
            depth -= (each == '>' || each == ')' || each == ']') && depth > 0;
            if (each == ',' && depth == 0) {
                const std::string_view part = inside.substr(start, at - start);
                parts.emplace_back(part.starts_with(' ') ? part.substr(1) : part);
                start = at + 1;
            }
        }
        if (inside.empty())
            parts.clear();
        return parts;
    }

    static bool is_text_spelled(std::string_view type) {
        return type == "String" || type == "&str" || type == "&String" || type == "&mut String";
    }

    // Whether a value of type `sure` cannot go where `asked` is: at a place where rustc coerces (`top`), a `&String`
    // may stand for a `&str`; inside an `Option` or another type's parameter, nothing is coerced.
    static bool texts_refused(std::string_view sure, std::string_view asked, bool top) {
        if (sure.empty() || asked.empty())
            return false;
        // A character is no text, nor a text a character, nor a value of an `impl Trait` type either.
        if ((sure == "char" && is_text_spelled(asked)) || (asked == "char" && is_text_spelled(sure)))
            return true;
        if (sure.starts_with("impl ") && (is_text_spelled(asked) || asked == "char"))
            return true;
        if (asked == "&str")
            return sure == "String" || (!top && (sure == "&String" || sure == "&mut String"));
        if (asked == "String")
            return sure.starts_with('&');
        if (asked == "&String" || asked == "&mut String")
            return sure == "String" || sure == "&str" || sure == "&&str";
        for (const std::string_view name :
             {"Option", "Result", "Vec", "(", "VecDeque", "HashMap", "BTreeMap", "HashSet", "BTreeSet"}) {
            const auto mine = spelled_parts(sure, name);
            const auto theirs = mine ? spelled_parts(asked, name) : std::nullopt;
            if (mine && theirs && mine->size() == theirs->size()) {
                for (size_t at = 0; at < mine->size(); ++at) {
                    if (texts_refused((*mine)[at], (*theirs)[at], false))
                        return true;
                }
                return false;
            }
        }
        return false;
    }

    // Whether the program gives a method of that name to a type of its own or a trait, which a call may reach in
    // place of the library's.
    bool own_named(std::string_view method) const {
        return compiler_.function_names.contains(method) || trait_named(method);
    }

    // Whether a trait of the program's has a method of that name, which it may give to the library's types too.
    bool trait_named(std::string_view method) const {
        return std::ranges::any_of(compiler_.traits, [&](const auto& trait) {
            return std::ranges::contains(trait.second.methods, method, &parser::Func::name);
        });
    }

    // The type of the value, where it is sure where it is made, as `spelled` writes it; empty elsewhere.
    std::string sure_type(const Expr& given) {
        if (given.is<Expr::Str>())
            return "&str";
        if (given.is<Expr::Char>())
            return "char";
        // A `vec!` or an array whose elements are all of one sure type is a list of it, as rustc infers it.
        if (const auto* macro = given.as<Expr::Macro>()) {
            if (macro->name != "vec")
                return macro->name == "format" ? "String" : "";
            const auto* repeat =
                macro->repeats && !macro->args.empty() ? macro->args.front().as<Expr::Repeat>() : nullptr;
            const std::string element = repeat ? sure_type(*repeat->value) : common_sure(macro->args);
            return element.empty() || element == "_" ? "" : "Vec<" + element + ">";
        }
        if (const auto* array = given.as<Expr::Array>()) {
            const std::string element = common_sure(array->elems);
            return element.empty() || element == "_" ? "" : "[" + element + "; _]";
        }
        if (const auto* repeat = given.as<Expr::Repeat>()) {
            const std::string element = sure_type(*repeat->value);
            return element.empty() || element == "_" ? "" : "[" + element + "; _]";
        }
        // A value of a generic struct of the program's is of the types that its fields of just a type parameter's
        // type are given, where they are sure and no coercion can change them (`Wrap { x: String::new() }`).
        if (const auto* made = given.as<Expr::StructLit>(); made && !made->base && made->path.size() == 1) {
            const std::string_view record = record_named(made->path.front());
            const auto parameters = compiler_.type_parameters.find(record);
            if (record.empty() || parameters == compiler_.type_parameters.end())
                return "";
            Known known;
            for (const std::string& each : parameters->second)
                known.emplace(each, "");
            for (const Expr::NamedField& field : made->fields) {
                const Type* declared = field_of(record, field.name);
                const auto* path = declared ? declared->as<Type::Path>() : nullptr;
                const auto named = path && path->args.empty() ? known.find(path->name) : known.end();
                if (named == known.end() || !named->second.empty())
                    continue;
                if (std::string sure = sure_type(field.value); sure != "_" && !coercible(sure))
                    named->second = std::move(sure);
            }
            std::string all;
            bool any = false;
            for (const std::string& each : parameters->second) {
                const std::string& part = known.at(each);
                any = any || !part.empty();
                all += (all.empty() ? "" : ", ") + (part.empty() ? std::string("_") : part);
            }
            return any ? std::string(record) + "<" + all + ">" : "";
        }
        // A tuple of its parts' types, where one of them is sure.
        if (const auto* elements = given.as<Expr::Tuple>(); elements && !elements->elems.empty()) {
            std::string all;
            bool any = false;
            for (const Expr& each : elements->elems) {
                const std::string part = sure_type(each);
                any = any || (!part.empty() && part != "_");
                all += (all.empty() ? "" : ", ") + (part.empty() ? std::string("_") : part);
            }
            return any ? "(" + all + ")" : "";
        }
        if (const auto* path = given.as<Expr::Path>()) {
            const auto found = sure_names_.find(path);
            return found == sure_names_.end() ? "" : std::string(found->second);
        }
        if (const auto* unary = given.as<Expr::Unary>()) {
            // A `*` takes one reference off (`*v.first().unwrap()`); what a `&str` refers to is no value of its own.
            if (unary->op == "*") {
                std::string_view inside = "";
                const std::string referred = sure_type(*unary->operand);
                for (const std::string_view reference : {"&mut ", "&"}) {
                    if (inside.empty() && referred.starts_with(reference))
                        inside = std::string_view(referred).substr(reference.size());
                }
                return inside == "str" || inside == "_" ? "" : std::string(inside);
            }
            if (!unary->op.starts_with('&'))
                return "";
            const bool mutable_ = unary->op != "&";
            const auto* part = unary->operand->as<Expr::Index>();
            if (!mutable_ && part && part->index->is<Expr::Range>() && is_text_spelled(sure_type(*part->base)))
                return "&str";
            const std::string inside = sure_type(*unary->operand);
            return (mutable_ ? "&mut " : "&") + (inside.empty() ? std::string("_") : inside);
        }
        if (const auto* binary = given.as<Expr::Binary>())
            return binary->op == "+" && sure_type(*binary->lhs) == "String" ? "String" : "";
        // A `?` gives what the `Option` or the `Result` holds.
        if (const auto* attempt = given.as<Expr::Try>()) {
            const std::string tried = sure_type(*attempt->expr);
            for (const std::string_view name : {"Option", "Result"}) {
                if (const auto parts = spelled_parts(tried, name); parts && !parts->empty())
                    return parts->front() == "_" ? "" : parts->front();
            }
            return "";
        }
        // A field of a struct, by the struct that inference finds or by its name where every struct that has one
        // declares it alike, is of its declared type; a tuple's part, which a tuple struct's shares the name of, is
        // not followed.
        if (const auto* member = given.as<Expr::Field>()) {
            const auto record = fields_.find(member);
            const Type* declared = record != fields_.end() ? record->second
                                   : !member->name.empty() && !base::ascii::is_digit(member->name.front())
                                       ? compiler_.field_type(member->name)
                                       : nullptr;
            if (std::string spelled_field = declared ? text_spelled(*declared) : ""; !spelled_field.empty())
                return spelled_field;
            // One of a generic struct is of what its parameters are in the sure type of the struct (`W<String>`).
            const std::string base = member->name.empty() ? "" : sure_type(*member->base);
            std::string_view whole = base;
            for (const std::string_view reference : {"&mut ", "&"}) {
                if (whole.starts_with(reference))
                    whole.remove_prefix(reference.size());
            }
            const std::string_view generic = whole.substr(0, whole.find('<'));
            const auto parameters = compiler_.type_parameters.find(generic);
            const auto parts =
                parameters != compiler_.type_parameters.end() ? spelled_parts(whole, generic) : std::nullopt;
            const Type* field =
                parts && parts->size() == parameters->second.size() ? field_of(generic, member->name) : nullptr;
            if (!field)
                return "";
            Known known;
            for (size_t at = 0; at < parts->size(); ++at)
                known.emplace(parameters->second[at], (*parts)[at] == "_" ? "" : (*parts)[at]);
            const std::string made = spelled(*field, &known);
            return made == "_" ? "" : made;
        }
        // An element of a list or an array whose type is sure, by a position (a range gives a part).
        if (const auto* element = given.as<Expr::Index>(); element && !element->index->is<Expr::Range>()) {
            std::string list = sure_type(*element->base);
            for (const std::string_view reference : {"&mut ", "&"}) {
                if (list.starts_with(reference))
                    list.erase(0, reference.size());
            }
            for (const std::string_view name : {"Vec", "VecDeque"}) {
                if (const auto parts = spelled_parts(list, name); parts && parts->size() == 1)
                    return parts->front();
            }
            // A map's value, by its key.
            if (const auto keyed = sure_keyed(list); keyed && !keyed->set)
                return keyed->value == "_" ? "" : keyed->value;
            if (list.starts_with('[') && list.ends_with(']')) {
                const std::string_view inside = std::string_view(list).substr(1, list.size() - 2);
                return std::string(inside.ends_with("; _") ? inside.substr(0, inside.size() - 3) : inside);
            }
            return "";
        }
        if (const auto* call = given.as<Expr::Call>()) {
            const auto* callee = call->callee->as<Expr::Path>();
            if (!callee)
                return "";
            if (callee->segments.size() == 2 && callee->segments.front() == "String" &&
                (callee->segments.back() == "from" || callee->segments.back() == "new" ||
                 callee->segments.back() == "with_capacity"))
                return "String";
            // A `Some` of a value of a sure type is an `Option` of it.
            if (callee->segments.size() == 1 && callee->segments.front() == "Some" && call->args.size() == 1 &&
                !lookup("Some")) {
                const std::string inside = sure_type(call->args.front());
                return inside.empty() || inside == "_" ? "" : "Option<" + inside + ">";
            }
            // A collection made `from` an array of a sure type holds its elements (a map, its pairs' parts).
            constexpr std::string_view COLLECTIONS[] = {"Vec",      "VecDeque", "HashSet",
                                                        "BTreeSet", "HashMap",  "BTreeMap"};
            if (callee->segments.size() == 2 && callee->segments.back() == "from" && call->args.size() == 1 &&
                callee->generics.empty() && std::ranges::contains(COLLECTIONS, callee->segments.front())) {
                const std::string array = sure_type(call->args.front());
                const std::string_view kind = callee->segments.front();
                if (!array.starts_with('[') || !array.ends_with("; _]"))
                    return "";
                const std::string each = array.substr(1, array.size() - 5);
                if (!keyed(kind))
                    return std::string(kind) + "<" + each + ">";
                const auto pair = spelled_parts(each, "(");
                return pair && pair->size() == 2 ? std::string(kind) + "<" + pair->front() + ", " + pair->back() + ">"
                                                 : "";
            }
            if (const auto closure = closure_calls_.find(call); closure != closure_calls_.end())
                return closure_gives(*closure->second);
            if (const auto local = local_calls_.find(call); local != local_calls_.end()) {
                const parser::Func* nested = local->second;
                return nested && nested->ret && nested->generics.empty() ? text_spelled(*nested->ret) : "";
            }
            const auto function = compiler_.find_function(segs(compiler_.resolve_self(callee->segments)));
            return function ? declared_result(*function, call->args,
                                              callee->generics_after == callee->segments.size()
                                                  ? std::span<const Type>(callee->generics)
                                                  : std::span<const Type>())
                            : "";
        }
        const auto* call = given.as<Expr::MethodCall>();
        // A method of the program's own type gives what it declares.
        if (const auto own = call ? own_calls_.find(call) : own_calls_.end(); own != own_calls_.end())
            return declared_result(own->second, call->args,
                                   call->turbofish ? std::span<const Type>(&*call->turbofish, 1)
                                                   : std::span<const Type>(),
                                   &*call->receiver);
        // One of a value known only by its trait gives what the trait declares, where neither is generic.
        if (const auto by_trait = call ? trait_calls_.find(call) : trait_calls_.end(); by_trait != trait_calls_.end())
            return text_spelled(*by_trait->second);
        // clang-format off
        constexpr std::string_view FOLLOWED[] = {
            "to_string", "collect", "to_owned", "repeat", "replace", "replacen", "to_uppercase", "to_lowercase",
            "to_ascii_uppercase", "to_ascii_lowercase", "as_str", "trim", "trim_start", "trim_end", "trim_matches",
            "trim_start_matches", "trim_end_matches", "clone", "as_deref", "unwrap", "expect", "unwrap_or", "ok_or",
            "remove", "swap_remove", "pop", "pop_back", "pop_front",
        };
        // Of the library's types only, which the program's own methods of those names cannot be called on; only a
        // trait of the program's can give them one.
        constexpr std::string_view LIBRARY_ONLY[] = {
            "first", "last", "front", "back", "get", "get_mut", "first_mut", "last_mut", "next", "next_back", "nth",
            "find", "copied", "cloned", "take", "entry", "and_modify", "or_insert", "or_insert_with",
            "or_insert_with_key", "or_default", "get_key_value", "first_key_value", "last_key_value", "remove_entry",
            "pop_first", "pop_last",
        };
        // clang-format on
        const bool library_only = call && std::ranges::contains(LIBRARY_ONLY, call->method);
        if (!call || (!library_only && !std::ranges::contains(FOLLOWED, call->method)) ||
            (library_only ? trait_named(call->method) : own_named(call->method)))
            return "";
        const std::string_view method = call->method;
        if (method == "to_string" && call->args.empty())
            return "String";
        if (method == "collect" && call->turbofish && spelled(*call->turbofish) == "String")
            return "String";
        if (method == "collect" && call->turbofish && call->args.empty())
            return collected(*call->receiver, spelled(*call->turbofish));
        // An `Option`'s `ok_or` gives what it is given as the error, whatever the `Option` holds.
        if (method == "ok_or" && call->args.size() == 1) {
            const std::string error = sure_type(call->args.front());
            return error.empty() ? "" : "Result<_, " + error + ">";
        }
        const std::string receiver = sure_type(*call->receiver);
        if (std::string element = taken_out(*call, receiver); !element.empty())
            return element;
        const bool text = is_text_spelled(receiver);
        constexpr std::string_view MAKE_STRINGS[] = {
            "to_owned",          "repeat", "replace", "replacen", "to_uppercase", "to_lowercase", "to_ascii_uppercase",
            "to_ascii_lowercase"};
        constexpr std::string_view BORROW_STRS[] = {
            "as_str", "trim", "trim_start", "trim_end", "trim_matches", "trim_start_matches", "trim_end_matches"};
        if (text && std::ranges::contains(MAKE_STRINGS, method))
            return "String";
        if (text && std::ranges::contains(BORROW_STRS, method))
            return "&str";
        if (method == "clone" && call->args.empty())
            return receiver == "&String"                        ? "String"
                   : receiver == "&&str"                        ? "&str"
                   : receiver == "String" || receiver == "&str" ? receiver
                                                                : "";
        // What a list of a sure type gives up of its elements.
        std::string_view list = receiver;
        for (const std::string_view reference : {"&mut ", "&"}) {
            if (list.starts_with(reference))
                list.remove_prefix(reference.size());
        }
        for (const std::string_view name : {"Vec", "VecDeque"}) {
            const auto parts = spelled_parts(list, name);
            if (!parts || parts->size() != 1)
                continue;
            if ((method == "remove" || method == "swap_remove") && call->args.size() == 1)
                return parts->front();
            if (method.starts_with("pop") && call->args.empty())
                return "Option<" + parts->front() + ">";
        }
        const auto option = spelled_parts(receiver, "Option");
        if (!option || option->size() != 1)
            return "";
        const std::string& inside = option->front();
        if ((method == "copied" || method == "cloned") && call->args.empty())
            return inside.starts_with('&') && !inside.starts_with("&mut ") && inside != "&str"
                       ? "Option<" + inside.substr(1) + ">"
                       : "";
        if (method == "as_deref" && call->args.empty())
            return inside == "String" ? "Option<&str>" : inside == "&String" ? "Option<&String>" : "";
        if ((method == "unwrap" && call->args.empty()) || (method == "expect" && call->args.size() == 1))
            return inside;
        return method == "unwrap_or" && call->args.size() == 1 ? inside : "";
    }

    // The element type of a list or an array of a sure type, seen through any references to it (`&Vec<String>`,
    // `&[&str]`); empty for any other type.
    static std::string sure_element(std::string_view list) {
        for (const std::string_view reference : {"&mut ", "&"}) {
            if (list.starts_with(reference))
                list.remove_prefix(reference.size());
        }
        for (const std::string_view name : {"Vec", "VecDeque"}) {
            if (const auto parts = spelled_parts(list, name); parts && parts->size() == 1)
                return parts->front() == "_" ? "" : parts->front();
        }
        if (list.starts_with('[') && list.ends_with(']')) {
            std::string_view inside = list.substr(1, list.size() - 2);
            if (inside.ends_with("; _"))
                inside.remove_suffix(3);
            return inside == "_" ? "" : std::string(inside);
        }
        return "";
    }

    // The key and the value type of a map of a sure type, or the element type of a set (whose value is empty), seen
    // through any references to it; none for any other type. A part that is not sure is `_`.
    struct Keyed {
        std::string key;
        std::string value;
        bool set;
    };
    static std::optional<Keyed> sure_keyed(std::string_view type) {
        for (const std::string_view reference : {"&mut ", "&"}) {
            if (type.starts_with(reference))
                type.remove_prefix(reference.size());
        }
        for (const std::string_view name : {"HashMap", "BTreeMap", "HashSet", "BTreeSet"}) {
            const bool set = name.ends_with("Set");
            if (const auto parts = spelled_parts(type, name); parts && parts->size() == (set ? 1u : 2u))
                return Keyed{parts->front(), set ? std::string() : parts->back(), set};
        }
        return std::nullopt;
    }

    // A reference of that kind (`&`, `&mut ` or none) to a part of a sure type; empty where the part is not sure.
    static std::string referring(std::string_view how, std::string_view part) {
        return part.empty() || part == "_" ? std::string() : std::string(how) + std::string(part);
    }

    // What a walk of a map or a set gives, by value or through a reference of that kind: a set's elements, a map's
    // pairs of a reference to the key and one of that kind to the value.
    static std::string keyed_items(const Keyed& keyed, std::string_view how) {
        if (keyed.set)
            return how == "&mut " ? "" : referring(how, keyed.key);
        const std::string key = referring(how.empty() ? "" : "&", keyed.key);
        const std::string value = referring(how, keyed.value);
        if (key.empty() && value.empty())
            return "";
        return "(" + (key.empty() ? "_" : key) + ", " + (value.empty() ? "_" : value) + ")";
    }

    // What a walk of a value of a sure type gives: a list's elements by value, references to them through a `&`,
    // `&mut`, `iter` or `iter_mut`, and what `into_iter`, `rev`, `copied`, `cloned`, `enumerate`, `filter` and their
    // kin hand on; empty where that is not sure.
    std::string sure_items(const Expr& walked) {
        if (const auto* call = walked.as<Expr::MethodCall>()) {
            const std::string_view method = call->method;
            if (call->args.size() > 1 || trait_named(method))
                return "";
            if (call->args.size() == 1) {
                constexpr std::string_view KEEPING[] = {"filter",     "skip",    "take",   "skip_while",
                                                        "take_while", "step_by", "inspect"};
                const auto* closure = call->args.front().as<Expr::Closure>();
                if (method == "map" && closure)
                    return !sure_items(*call->receiver).empty() ? closure_gives(*closure) : "";
                if (method == "map")
                    return given_by_name(call->args.front(), sure_items(*call->receiver));
                return std::ranges::contains(KEEPING, method) ? sure_items(*call->receiver) : "";
            }
            if (method == "iter" || method == "iter_mut") {
                const std::string receiver = sure_type(*call->receiver);
                if (const auto keyed = sure_keyed(receiver))
                    return keyed_items(*keyed, method == "iter" ? "&" : "&mut ");
                const std::string each = sure_element(receiver);
                return each.empty() ? "" : (method == "iter" ? "&" : "&mut ") + each;
            }
            // A map's keys and values on their own.
            constexpr std::string_view PARTS[] = {"keys", "values", "values_mut", "into_keys", "into_values"};
            if (std::ranges::contains(PARTS, method)) {
                const auto keyed = sure_keyed(sure_type(*call->receiver));
                if (!keyed || keyed->set)
                    return "";
                const std::string_view how = method.starts_with("into") ? "" : method == "values_mut" ? "&mut " : "&";
                return referring(how, method.ends_with("keys") ? keyed->key : keyed->value);
            }
            if (method == "into_iter" || method == "rev")
                return sure_items(*call->receiver);
            if (method == "enumerate") {
                const std::string each = sure_items(*call->receiver);
                return each.empty() ? "" : "(usize, " + each + ")";
            }
            if (method == "copied" || method == "cloned") {
                const std::string each = sure_items(*call->receiver);
                return each.starts_with('&') && !each.starts_with("&mut ") && each != "&str" ? each.substr(1) : "";
            }
            return "";
        }
        const std::string sure = sure_type(walked);
        if (const auto option = spelled_parts(sure, "Option"); option && option->size() == 1)
            return option->front() == "_" ? "" : option->front();
        const std::string_view how = sure.starts_with("&mut ") ? "&mut " : sure.starts_with('&') ? "&" : "";
        if (const auto keyed = sure_keyed(sure))
            return keyed_items(*keyed, how);
        const std::string each = sure_element(sure);
        return each.empty() ? "" : std::string(how) + each;
    }

    // What a function given by name to a `map` gives for an item of that sure type: a closure that a `let` binds,
    // a function of the program (a generic one, of a type parameter that the item is given for, that item's type:
    // `map(id)`), or `String::from`'s `String`.
    std::string given_by_name(const Expr& given, const std::string& item) {
        const auto* path = given.as<Expr::Path>();
        if (!path || item.empty() || replaying_)
            return "";
        const Segments& segments = path->segments;
        if (segments.size() == 1) {
            if (const Binding* binding = lookup(segments.front()))
                return binding->closure ? closure_gives(*binding->closure) : "";
            if (std::ranges::any_of(nested_, [&](const auto& scope) { return scope.contains(segments.front()); }))
                return "";
        }
        if (segments.size() == 2 && segments.front() == "String" && segments.back() == "from")
            return "String";
        const auto function = compiler_.find_function(segs(compiler_.resolve_self(segments)));
        const auto result = function ? compiler_.result_types.find(*function) : compiler_.result_types.end();
        if (result == compiler_.result_types.end() || !result->second || compiler_.generic_impls.contains(*function))
            return "";
        const auto generics = compiler_.generic_parameters.find(*function);
        if (generics == compiler_.generic_parameters.end())
            return text_spelled(*result->second);
        Known known;
        for (const std::string& name : generics->second)
            known.emplace(name, "");
        const auto parameters = compiler_.parameter_types.find(*function);
        const auto* only = parameters != compiler_.parameter_types.end() && parameters->second.size() == 1 &&
                                   parameters->second.front()
                               ? parameters->second.front()->as<Type::Path>()
                               : nullptr;
        if (const auto named = only && only->args.empty() ? known.find(only->name) : known.end(); named != known.end())
            named->second = item;
        const std::string made = spelled(*result->second, &known);
        return made == "_" ? "" : made;
    }

    // What a `collect` of a walk makes into a list, a map or a set of that type, whose parts written `_` are those of
    // the items; empty for any other type, or where the elements are not sure.
    std::string collected(const Expr& walk, std::string_view made) {
        for (const std::string_view name : {"Vec", "VecDeque", "HashSet", "BTreeSet"}) {
            const auto parts = spelled_parts(made, name);
            if (!parts || parts->size() != 1)
                continue;
            const std::string each = parts->front() != "_" ? parts->front() : sure_items(walk);
            return each.empty() || each == "_" ? "" : std::string(name) + "<" + each + ">";
        }
        for (const std::string_view name : {"HashMap", "BTreeMap"}) {
            const auto parts = spelled_parts(made, name);
            if (!parts || parts->size() != 2)
                continue;
            const auto items =
                (*parts)[0] != "_" && (*parts)[1] != "_" ? std::nullopt : spelled_parts(sure_items(walk), "(");
            const bool paired = items && items->size() == 2;
            const std::string key = (*parts)[0] != "_" || !paired ? (*parts)[0] : (*items)[0];
            const std::string value = (*parts)[1] != "_" || !paired ? (*parts)[1] : (*items)[1];
            return key == "_" && value == "_" ? "" : std::string(name) + "<" + key + ", " + value + ">";
        }
        return "";
    }

    // What a closure gives, where its written result or the value its body ends in is sure. A reference that may be
    // coerced is left: a `return` before the end may have made the result of the type it is coerced to.
    std::string closure_gives(const Expr::Closure& closure) {
        if (closure.ret)
            return text_spelled(*closure.ret);
        const Expr* result = &*closure.body;
        while (const auto* inner = result->as<Expr::Block>()) {
            if (!inner->block.tail)
                return "";
            result = &*inner->block.tail;
        }
        std::string sure = sure_type(*result);
        return coercible(sure) ? "" : sure;
    }

    // What a method gives that takes an element out of a list of a sure type without an index (`first`, `last`,
    // `get(i)` and their `_mut`s give references to it), or out of a walk of one (`next`, `last`, `nth`, `find`).
    std::string taken_out(const Expr::MethodCall& call, const std::string& receiver) {
        const std::string_view method = call.method;
        const size_t count = call.args.size();
        if (const auto keyed = sure_keyed(receiver))
            return taken_out_of(*keyed, method, count);
        // A map's entry gives a reference to the value that it finds or puts in. Its type is spelled so that no
        // type of the program's can be taken for it.
        if (const auto entry = spelled_parts(receiver, "#Entry"); entry && entry->size() == 2) {
            if (method == "and_modify" && count == 1)
                return receiver;
            const bool putting = (count == 1 && (method == "or_insert" || method == "or_insert_with" ||
                                                 method == "or_insert_with_key")) ||
                                 (count == 0 && method == "or_default");
            return putting ? referring("&mut ", entry->back()) : "";
        }
        if (const std::string each = sure_element(receiver); !each.empty()) {
            const bool mutable_ = method.ends_with("_mut");
            if ((count == 0 && (method == "first" || method == "last" || method == "front" || method == "back" ||
                                method == "first_mut" || method == "last_mut")) ||
                (count == 1 && (method == "get" || method == "get_mut") && !call.args.front().is<Expr::Range>()))
                return base::format("Option<{}{}>", mutable_ ? "&mut " : "&", each);
            return "";
        }
        if (!receiver.empty())
            return "";
        if (!((count == 0 && (method == "next" || method == "next_back" || method == "last")) ||
              (count == 1 && (method == "nth" || method == "find"))))
            return "";
        const std::string each = sure_items(*call.receiver);
        // `find` hands its closure a reference to each item, and gives the item itself.
        return each.empty() ? "" : "Option<" + each + ">";
    }

    // What a method gives that takes a value, a key or a pair out of a map or a set of a sure type: `get`, `remove`,
    // `first` and their kin, and a map's `entry`, which `or_insert` then takes the value's reference of.
    static std::string taken_out_of(const Keyed& keyed, std::string_view method, size_t count) {
        const auto maybe = [](const std::string& inside) { return inside.empty() ? "" : "Option<" + inside + ">"; };
        const auto pair = [](const std::string& key, const std::string& value) {
            return key.empty() && value.empty()
                       ? ""
                       : "(" + (key.empty() ? "_" : key) + ", " + (value.empty() ? "_" : value) + ")";
        };
        const std::string& held = keyed.set ? keyed.key : keyed.value;
        if (count == 1 && (method == "get" || method == "get_mut"))
            return keyed.set && method == "get_mut" ? "" : maybe(referring(method == "get" ? "&" : "&mut ", held));
        if (count == 1 && ((method == "remove" && !keyed.set) || (method == "take" && keyed.set)))
            return maybe(referring("", held));
        if (count == 1 && method == "entry" && !keyed.set)
            return "#Entry<" + keyed.key + ", " + keyed.value + ">";
        if (keyed.set)
            return count == 0 && (method == "first" || method == "last")           ? maybe(referring("&", held))
                   : count == 0 && (method == "pop_first" || method == "pop_last") ? maybe(referring("", held))
                                                                                   : "";
        if ((count == 1 && method == "get_key_value") ||
            (count == 0 && (method == "first_key_value" || method == "last_key_value")))
            return maybe(pair(referring("&", keyed.key), referring("&", keyed.value)));
        if ((count == 1 && method == "remove_entry") || (count == 0 && (method == "pop_first" || method == "pop_last")))
            return maybe(pair(referring("", keyed.key), referring("", keyed.value)));
        return "";
    }

    // What a function of the program declares that it gives. A type parameter of it or of its impl is known where an
    // argument given for a parameter of just that type (`x: T`, `x: &T`) is sure, or a turbofish names it; a result
    // that holds one not known is not sure there (`_`).
    std::string declared_result(uint32_t function, std::span<const Expr> args, std::span<const Type> turbofish,
                                const Expr* called_on = nullptr) {
        const auto result = compiler_.result_types.find(function);
        if (result == compiler_.result_types.end() || !result->second)
            return "";
        Known known;
        const auto generics = compiler_.generic_parameters.find(function);
        if (generics != compiler_.generic_parameters.end()) {
            for (size_t at = 0; at < generics->second.size(); ++at)
                known[generics->second[at]] =
                    generics->second.size() == turbofish.size() ? spelled(turbofish[at]) : std::string();
        }
        const auto impl = compiler_.generic_impls.find(function);
        if (impl != compiler_.generic_impls.end()) {
            for (const std::string& name : impl->second.generics)
                known.try_emplace(name);
            // Of a method, the impl's parameters are those of the type of the value that it is called on.
            const auto* written = impl->second.self_type ? impl->second.self_type->as<Type::Path>() : nullptr;
            const std::string sure = written && called_on ? sure_type(*called_on) : std::string();
            std::string_view receiver = sure;
            for (const std::string_view reference : {"&mut ", "&"}) {
                if (receiver.starts_with(reference))
                    receiver.remove_prefix(reference.size());
            }
            const auto parts = written ? spelled_parts(receiver, written->name) : std::nullopt;
            for (size_t at = 0; parts && parts->size() == written->args.size() && at < parts->size(); ++at) {
                const auto* path = written->args[at].as<Type::Path>();
                const auto named = path && path->args.empty() ? known.find(path->name) : known.end();
                if (named != known.end() && named->second.empty() && (*parts)[at] != "_" && !coercible((*parts)[at]))
                    named->second = (*parts)[at];
            }
        }
        if (known.empty())
            return text_spelled(*result->second);
        const auto parameters = compiler_.parameter_types.find(function);
        const size_t count = parameters == compiler_.parameter_types.end() ? 0 : parameters->second.size();
        const size_t skip = count > args.size() ? count - args.size() : 0; // a method's `self`
        for (size_t at = 0; at < args.size() && at + skip < count; ++at) {
            const Type* parameter = parameters->second[at + skip];
            const auto* reference = parameter ? parameter->as<Type::Ref>() : nullptr;
            const auto* path = parameter ? (reference ? &*reference->inner : parameter)->as<Type::Path>() : nullptr;
            const auto named = path && path->args.empty() ? known.find(path->name) : known.end();
            if (named == known.end() || !named->second.empty())
                continue;
            // What a reference gives may be coerced to what the place of the call asks (`T` is a `&str` of a
            // `&String` given there), so only a type that nothing is coerced to tells.
            std::string given = sure_type(args[at]);
            if (reference && !reference->mutable_)
                given = given == "&str" ? "str" : "";
            if (given != "_" && !coercible(given))
                named->second = given;
        }
        // `Self` is the impl's type, in what is known of its parameters.
        if (impl != compiler_.generic_impls.end() && impl->second.self_type)
            known.insert_or_assign("Self", spelled(*impl->second.self_type, &known));
        const std::string made = spelled(*result->second, &known);
        return made == "_" ? "" : made;
    }

    // Whether a value of a sure type may be coerced to another where one is asked: a reference other than a `&str`,
    // also inside a constructor (`Some(&s)` for an `Option<&str>`).
    static bool coercible(std::string_view type) {
        for (size_t at = type.find('&'); at != std::string_view::npos; at = type.find('&', at + 1)) {
            if (type.substr(at, 4) != "&str" || (at + 4 < type.size() && base::ascii::is_alphanumeric(type[at + 4])))
                return true;
        }
        return false;
    }

    // The one sure type of all of the elements, where there are some.
    std::string common_sure(std::span<const Expr> elements) {
        std::string common;
        for (const Expr& each : elements) {
            const std::string sure = sure_type(each);
            if (sure.empty() || (!common.empty() && sure != common))
                return "";
            common = sure;
        }
        return common;
    }

    // The value goes where a type is declared: a text of the other kind is refused there.
    void ask(const Expr& given, const Type* declared) {
        if (declared && names_text(*declared))
            ask(given, spelled(*declared));
    }

    // Where a constructor, a tuple, an array or a block stands, what it is made of goes to the parts of the type,
    // each at a place where rustc coerces.
    void ask(const Expr& given, const std::string& asked) {
        if (asked.empty() || asked == "_")
            return;
        const auto each_of = [&](std::string_view name, std::span<const Expr> made) {
            const auto parts = spelled_parts(asked, name);
            if (!parts)
                return false;
            for (size_t at = 0; at < made.size(); ++at)
                ask(made[at], parts->size() == made.size() ? (*parts)[at] : parts->size() == 1 ? parts->front() : "");
            return true;
        };
        if (const auto* call = given.as<Expr::Call>()) {
            const auto* callee = call->callee->as<Expr::Path>();
            const std::string_view name = callee && callee->segments.size() == 1 && call->args.size() == 1
                                              ? std::string_view(callee->segments.front())
                                              : "";
            if (name == "Some" && !lookup(name)) {
                if (const auto parts = spelled_parts(asked, "Option"); parts && parts->size() == 1)
                    return ask(call->args.front(), parts->front());
            }
            if ((name == "Ok" || name == "Err") && !lookup(name)) {
                if (const auto parts = spelled_parts(asked, "Result"); parts && parts->size() == 2)
                    return ask(call->args.front(), (*parts)[name == "Ok" ? 0 : 1]);
            }
        }
        // A `collect` makes a collection of its items' own type, which no coercion changes (rustc's E0277).
        if (const auto* call = given.as<Expr::MethodCall>();
            call && call->method == "collect" && call->args.empty() && !call->turbofish && !trait_named("collect")) {
            std::string blank;
            for (const std::string_view name : {"Vec", "VecDeque", "HashSet", "BTreeSet", "HashMap", "BTreeMap"}) {
                if (const auto parts = spelled_parts(asked, name); parts && !parts->empty())
                    blank = std::string(name) + (parts->size() == 1 ? "<_>" : "<_, _>");
            }
            const std::string made = blank.empty() ? "" : collected(*call->receiver, blank);
            if (texts_refused(made, asked, false)) {
                const void* outer = std::exchange(cause_, &given);
                conflict(kept_spelling(asked), kept_spelling(made));
                cause_ = outer;
            }
            return;
        }
        if (const auto* elements = given.as<Expr::Tuple>(); elements && each_of("(", elements->elems))
            return;
        if (const auto* array = given.as<Expr::Array>(); array && asked.starts_with('[')) {
            const std::string_view inside = std::string_view(asked).substr(1, asked.size() - 2);
            const std::string element(inside.substr(0, inside.ends_with("; _") ? inside.size() - 3 : inside.size()));
            for (const Expr& each : array->elems)
                ask(each, element);
            return;
        }
        if (const auto* macro = given.as<Expr::Macro>();
            macro && macro->name == "vec" && !macro->repeats && each_of("Vec", macro->args))
            return;
        if (const auto* inner = given.as<Expr::Block>())
            return inner->block.tail ? ask(*inner->block.tail, asked) : void();
        if (const auto* branch = given.as<Expr::If>()) {
            if (branch->then_block.tail)
                ask(*branch->then_block.tail, asked);
            if (branch->else_branch)
                ask(*branch->else_branch, asked);
            return;
        }
        if (const auto* choice = given.as<Expr::Match>()) {
            for (const Expr::Arm& arm : choice->arms)
                ask(arm.body, asked);
            return;
        }
        // A `loop` gives what its `break`s give.
        if (const auto* loop = given.as<Expr::Loop>()) {
            if (const auto values = loop_values_.find(loop); values != loop_values_.end()) {
                for (const Expr* each : values->second)
                    ask(*each, asked);
            }
            return;
        }
        // A list made empty is of the type that the place it goes to declares (`fill(&mut v)`, `let w: Vec<&str> = v`).
        if (const Pat* list = unfilled_list(given, true)) {
            std::string_view whole = asked;
            for (const std::string_view reference : {"&mut ", "&"}) {
                if (whole.starts_with(reference))
                    whole.remove_prefix(reference.size());
            }
            const std::string_view kind = lists_.at(list);
            if (const auto parts = spelled_parts(whole, kind); parts && parts->size() == (keyed(kind) ? 2u : 1u))
                filled(list, parts->size() == 2 ? parts->front() + ", " + parts->back() : parts->front());
        }
        const std::string sure = sure_type(given);
        if (const Pat* list = sure.empty() && !replaying_ ? unfilled_list(given, false) : nullptr) {
            deferred_.push_back({&given, kept_spelling(asked), cause_, statement_});
            asked_lists_.insert(list);
            return;
        }
        if (!texts_refused(sure, asked, true))
            return;
        const void* outer = std::exchange(cause_, &given);
        conflict(kept_spelling(asked), kept_spelling(sure));
        cause_ = outer;
    }

    // The list made empty that a value is, or that it is a part of or made from (an element, a method's result),
    // while that list has been given nothing sure; a `&` or `&mut` of it with `whole`.
    const Pat* unfilled_list(const Expr& given, bool whole) const {
        const Expr* at = &given;
        for (;;) {
            if (const auto* unary = at->as<Expr::Unary>(); unary && unary->op.starts_with('&'))
                at = &*unary->operand;
            else if (const auto* element = at->as<Expr::Index>(); element && !whole)
                at = &*element->base;
            else if (const auto* call = at->as<Expr::MethodCall>(); call && !whole)
                at = &*call->receiver;
            else
                break;
        }
        const auto* path = at->as<Expr::Path>();
        const auto use = path ? unfilled_uses_.find(path) : unfilled_uses_.end();
        return use != unfilled_uses_.end() && !filled_.contains(use->second) ? use->second : nullptr;
    }

    // The first type given to a list made empty that is sure is that of its elements: rustc infers it from there. A
    // reference that may be coerced tells nothing once a use has asked a type of the list: rustc's is that one.
    // A map's key and its value are each of the first sure type given for it (`entry(k)`, then `or_insert(v)`); a
    // part not sure yet is `_`.
    void filled(const Pat* list, std::string_view element) {
        if (element.empty() || element == "_" || element == "_, _" ||
            (coercible(element) && asked_lists_.contains(list)))
            return;
        const std::string_view kind = lists_.at(list);
        const auto found = filled_.find(list);
        if (found == filled_.end()) {
            filled_.emplace(list, kept_spelling(base::format("{}<{}>", kind, element)));
            return;
        }
        const auto had = keyed(kind) ? spelled_parts(found->second, kind) : std::nullopt;
        const auto given = had ? spelled_parts(base::format("{}<{}>", kind, element), kind) : std::nullopt;
        if (!given || given->size() != 2 || had->size() != 2 ||
            (((*had)[0] != "_" || (*given)[0] == "_") && ((*had)[1] != "_" || (*given)[1] == "_")))
            return;
        found->second = kept_spelling(base::format("{}<{}, {}>", kind, (*had)[0] != "_" ? (*had)[0] : (*given)[0],
                                                   (*had)[1] != "_" ? (*had)[1] : (*given)[1]));
    }

    // Once the function is followed, the uses of a list before it was filled are of what it was filled with, and
    // what stands on them is checked where it was given.
    void replay_deferred() {
        // A use before a list is filled by a reference that may be coerced (`v.push(&s)`) fixes its type there.
        for (const auto& [path, list] : unfilled_uses_) {
            if (const auto found = filled_.find(list); found != filled_.end() && !coercible(found->second))
                sure_names_.emplace(path, found->second);
        }
        const auto outer = std::pair{cause_, statement_};
        replaying_ = true;
        for (const Deferred& each : deferred_) {
            cause_ = each.cause, statement_ = each.statement;
            ask(*each.given, std::string(each.asked));
        }
        replaying_ = false;
        cause_ = outer.first, statement_ = outer.second;
    }

    // What a pattern that takes a value apart names of its type: a tuple, `Option`, `Result`, or the program's type
    // that a path of more than one segment or a variant with fields names; empty for one written behind a `&`, one
    // that takes any type (a name, `_`), a literal and a bare name, which may be a constant.
    static std::string taken_apart_as(const Pat& pat) {
        if (pat.references != 0)
            return "";
        if (const auto* alts = pat.as<Pat::Or>()) {
            std::string shape;
            for (const Pat& each : alts->alts) {
                if (each.references != 0)
                    return "";
                if (shape.empty())
                    shape = taken_apart_as(each);
            }
            return shape;
        }
        if (const auto* named = pat.as<Pat::At>())
            return taken_apart_as(*named->pat);
        if (const auto* tuple = pat.as<Pat::Tuple>())
            return tuple->slice ? "" : "(..)";
        const Segments* path = nullptr;
        if (const auto* variant = pat.as<Pat::TupleStruct>()) {
            const std::string& last = variant->path.back();
            if (last == "Some" || last == "None")
                return "Option<_>";
            if (last == "Ok" || last == "Err")
                return "Result<_, _>";
            if (variant->elems.empty() && variant->path.size() == 1)
                return "";
            path = &variant->path;
        } else if (const auto* record = pat.as<Pat::Struct>()) {
            path = &record->path;
        }
        return path ? path->front() : "";
    }

    // What a closure's parameter without a written type is shown to be by the first thing that types it: its own
    // pattern (`|(a, b)|`), or a `match`, `if let`, `while let` or `let` that takes it apart as the closure's first
    // deed (`|o| match o { Some(s) => .., None => .. }`). rustc types the body where the closure is made, before any
    // call, and a pattern peels no reference off a type that is not known yet: the parameter is a value of that type.
    static std::string shown_by_body(const Expr::Closure& closure, size_t at) {
        const Pat& param = closure.params[at];
        if (at < closure.param_types.size() && closure.param_types[at])
            return "";
        const auto* bind = param.as<Pat::Bind>();
        if (!bind)
            return taken_apart_as(param);
        if (param.references != 0 || bind->taken != Pat::Taken::Value)
            return "";
        const auto names_param = [&](const Expr& scrutinee) {
            const std::string* name = scrutinee.plain_name();
            return name && *name == bind->name;
        };
        const Expr* first = &*closure.body;
        while (const auto* block = first->as<Expr::Block>()) {
            if (block->block.stmts.empty()) {
                if (!block->block.tail)
                    return "";
                first = &*block->block.tail;
                continue;
            }
            const Stmt& opening = block->block.stmts.front();
            if (const auto* let = opening.as<Stmt::Let>())
                return let->init && names_param(*let->init) ? taken_apart_as(let->pat) : "";
            const auto* deed = opening.as<Stmt::Expr>();
            if (!deed)
                return "";
            first = &deed->expr;
        }
        if (const auto* choice = first->as<Expr::Match>()) {
            if (!names_param(*choice->scrutinee))
                return "";
            std::string shape;
            for (const Expr::Arm& arm : choice->arms) {
                if (arm.pat.references != 0)
                    return "";
                if (shape.empty())
                    shape = taken_apart_as(arm.pat);
            }
            return shape;
        }
        if (const auto* branch = first->as<Expr::IfLet>())
            return names_param(*branch->scrutinee) ? taken_apart_as(*branch->pat) : "";
        if (const auto* loop = first->as<Expr::WhileLet>())
            return names_param(*loop->scrutinee) ? taken_apart_as(*loop->pat) : "";
        return "";
    }

    // A reference given to such a parameter is refused, as rustc's E0308 (`l(&o)` of `|o| match o { Some(s) => ..
    // }`): the type that the body found is not a reference.
    void refuse_reference_for_value(const Expr& given, const Expr::Closure& closure, size_t at) {
        const std::string shape = shown_by_body(closure, at);
        if (shape.empty())
            return;
        const std::string sure = sure_type(given);
        if (!sure.starts_with('&'))
            return;
        const void* outer = std::exchange(cause_, &given);
        conflict(kept_spelling(shape), kept_spelling(sure));
        cause_ = outer;
    }

    // A spelled type kept for as long as the complaint that names it.
    std::string_view kept_spelling(const std::string& type) {
        return type.empty() ? std::string_view() : std::string_view(spellings_.emplace_back(type));
    }

    // The arguments of a call go to the declared parameters, in order; one without a type (a method's `self`) is
    // left.
    void ask_all(std::span<const Expr> args, std::span<const Type* const> parameters) {
        for (size_t at = 0; at < args.size() && at < parameters.size(); ++at)
            ask(args[at], parameters[at]);
    }

    // The sure type of the elements that an `extend`, `extend_from_slice` or `append` adds to a list (an `extend` to
    // a map or a set too): those of a list moved in or emptied into it, and clones of those of a slice. An extend by
    // references to what is `Copy` is left, as rustc's `Extend` takes both the references and the values they refer
    // to there.
    std::string added_by(const Expr::MethodCall& call) {
        const std::string_view method = call.method;
        if (call.args.size() != 1 || trait_named(method))
            return "";
        if (method == "append" || method == "extend_from_slice")
            return sure_element(sure_type(call.args.front()));
        if (method != "extend")
            return "";
        // References to `String`s, which are not `Copy`, can only be the elements themselves.
        const std::string each = sure_items(call.args.front());
        return each == "&String" || each == "&mut String" || !coercible(each) ? each : "";
    }

    // A method called on a value whose type is sure: a `&str`'s is that of a `&str` where inference does not tell it
    // from a `String` (`let t = &s[..];`), and what a collection declared of texts is given to hold goes to the type
    // of its elements (`v.push(..)` of a `Vec<&str>`).
    void texts_given(const Expr::MethodCall& call) {
        // A map is filled by what it is given to `insert`, by the key that its `entry` is given and by the value
        // that the entry's `or_insert` is.
        const Expr* entry = &*call.receiver;
        for (const auto* modify = entry->as<Expr::MethodCall>(); modify && modify->method == "and_modify";
             modify = entry->as<Expr::MethodCall>())
            entry = &*modify->receiver;
        const auto* entered = entry->as<Expr::MethodCall>();
        const bool putting = call.method == "or_insert" && call.args.size() == 1 && entered &&
                             entered->method == "entry" && entered->args.size() == 1;
        const auto pair = [&](const Expr* key, const Expr* value) {
            const std::string sure[] = {key ? sure_type(*key) : "", value ? sure_type(*value) : ""};
            return (sure[0].empty() ? "_" : sure[0]) + ", " + (sure[1].empty() ? "_" : sure[1]);
        };
        if (const Pat* map = putting ? unfilled_list(*entered->receiver, true) : nullptr; map && keyed(lists_.at(map)))
            filled(map, pair(nullptr, &call.args.front()));
        if (const Pat* list = unfilled_list(*call.receiver, true); list && keyed(lists_.at(list))) {
            if (call.method == "insert" && call.args.size() == 2)
                filled(list, pair(&call.args.front(), &call.args.back()));
            else if (call.method == "entry" && call.args.size() == 1)
                filled(list, pair(&call.args.front(), nullptr));
            else if (const auto added = spelled_parts(added_by(call), "("); added && added->size() == 2)
                filled(list, added->front() + ", " + added->back());
        } else if (list && lists_.at(list).ends_with("Set")) {
            if (call.method == "insert" && call.args.size() == 1)
                filled(list, kept_spelling(sure_type(call.args.front())));
            else if (const std::string added = added_by(call); !added.empty())
                filled(list, kept_spelling(added));
        } else if (list) {
            const std::string_view method = call.method;
            if ((method == "push" || method == "push_back" || method == "push_front") && call.args.size() == 1)
                filled(list, kept_spelling(sure_type(call.args.front())));
            else if (method == "insert" && call.args.size() == 2)
                filled(list, kept_spelling(sure_type(call.args.back())));
            else if (const std::string added = added_by(call); !added.empty())
                filled(list, kept_spelling(added));
        }
        std::string sure = sure_type(*call.receiver);
        if (sure == "&str")
            receivers_.push_back({&call, STR, 0});
        // What an `Option`'s `unwrap_or` gives in place of a `None` is of the type that it holds.
        if (const auto option = spelled_parts(sure, "Option");
            option && option->size() == 1 && call.method == "unwrap_or" && call.args.size() == 1)
            ask(call.args.front(), option->front());
        for (const std::string_view reference : {"&mut ", "&"}) {
            if (sure.starts_with(reference))
                sure.erase(0, reference.size());
        }
        const std::string_view method = call.method;
        const size_t count = call.args.size();
        for (const std::string_view name : {"Vec", "VecDeque"}) {
            const auto parts = spelled_parts(sure, name);
            if (!parts || parts->size() != 1)
                continue;
            if ((method == "push" || method == "push_back" || method == "push_front") && count == 1)
                ask(call.args.front(), parts->front());
            else if (method == "insert" && count == 2)
                ask(call.args.back(), parts->front());
            else if (const std::string added = added_by(call);
                     !added.empty() && texts_refused(added, parts->front(), false)) {
                const void* outer = std::exchange(cause_, &call.args.front());
                conflict(kept_spelling(parts->front()), kept_spelling(added));
                cause_ = outer;
            }
        }
        for (const std::string_view name : {"HashSet", "BTreeSet", "HashMap", "BTreeMap"}) {
            const auto parts = spelled_parts(sure, name);
            if (parts && method == "insert" && parts->size() == count) {
                for (size_t at = 0; at < count; ++at)
                    ask(call.args[at], (*parts)[at]);
            }
            if (parts && method == "entry" && parts->size() == 2 && count == 1)
                ask(call.args.front(), parts->front());
            // An `extend` adds keys to a set and pairs to a map.
            const std::string each =
                parts ? parts->size() == 2 ? "(" + parts->front() + ", " + parts->back() + ")" : parts->front() : "";
            if (const std::string added = parts ? added_by(call) : ""; texts_refused(added, each, false)) {
                const void* outer = std::exchange(cause_, &call.args.front());
                conflict(kept_spelling(each), kept_spelling(added));
                cause_ = outer;
            }
        }
        // The value that an entry puts in is of the map's values.
        if (const auto entry = spelled_parts(sure, "#Entry");
            entry && entry->size() == 2 && method == "or_insert" && count == 1)
            ask(call.args.front(), entry->back());
    }

    // A pattern of a string method: a text, a character, a list of them or a closure of a character.
    void pattern(const Expr& given) {
        if (given.is<Expr::Closure>())
            unify(apply(given, std::array{NOTHING}), NOTHING);
        else
            escape(value(given));
    }

    // A number as it is written, or its negation.
    static bool written_number(const Expr& expr) {
        if (const auto* unary = expr.as<Expr::Unary>(); unary && unary->op == "-")
            return written_number(*unary->operand);
        return expr.is<Expr::Int>() || expr.is<Expr::Float>();
    }

    // The methods of numbers, on any receiver but a collection's: those whose result has the receiver's type, an
    // Option of it, or one fixed type, and those that give a bool.
    std::optional<Term> number_method(const Expr::MethodCall& call, Term receiver) {
        const std::string& method = call.method;
        const Shape shape = shape_of(receiver);
        // Of a name, an element, a field or what an operator makes, rustc asks the type where the call stands,
        // before its arguments and what comes later tie it to anything. A literal itself (`9.sqrt()`,
        // `(-5).rem_euclid(3)`) is the language's own number, which the machine answers.
        if (receiver.kind == Term::Var && !written_number(*call.receiver) &&
            !compiler_.function_names.contains(method) &&
            (std::ranges::contains(SAME_TYPE_METHODS, method) || std::ranges::contains(CHECKED_METHODS, method) ||
             std::ranges::contains(FLOAT_METHODS, method) || std::ranges::contains(OWN_NUMBER_METHODS, method)) &&
            only_literal(receiver.var))
            own_number_calls_.push_back({call.line, &method, receiver.var});
        const auto tied = [&](const Expr& argument) {
            unify(std::ranges::contains(U32_ARGUMENT_METHODS, method) ? known("u32")
                  : method == "powi"                                  ? known("i32")
                                                                      : receiver,
                  value(argument));
        };
        if (call.args.empty()) {
            if (const std::string_view type = compiler_.library_result(method); !type.empty())
                return known(type);
            if ((method == "as_secs_f64" || method == "as_secs_f32") && !compiler_.function_names.contains(method))
                return known(method == "as_secs_f64" ? "f64" : "f32");
        }
        if (std::ranges::contains(SAME_TYPE_METHODS, method) && !call.args.empty()) {
            std::ranges::for_each(call.args, tied);
            return receiver;
        }
        if (std::ranges::contains(SAME_TYPE_METHODS, method) && shape == Shape::Unknown)
            return receiver;
        if (std::ranges::contains(CHECKED_METHODS, method) && shape == Shape::Unknown && call.args.size() <= 1 &&
            !compiler_.function_names.contains(method)) {
            std::ranges::for_each(call.args, tied);
            return shaped(Shape::Option, {receiver});
        }
        if (std::ranges::contains(FLOAT_METHODS, method) && shape == Shape::Unknown &&
            !compiler_.function_names.contains(method)) {
            std::ranges::for_each(call.args, tied);
            return receiver;
        }
        // A number's own, where it is not a list's of the same name: `abs_diff` gives the unsigned type of the
        // receiver's width where that is known, the logarithms a `u32`, and the rotations turn by a `u32`.
        if (!compiler_.function_names.contains(method) && shape == Shape::Unknown && call.args.size() == 1) {
            if (method == "abs_diff") {
                unify(receiver, value(call.args.front()));
                if (const std::string_view type = unsigned_of(typed(receiver)); !type.empty())
                    return known(type);
                // Of an integer whose type is settled only at the end (an `i32` of untyped literals).
                const Term made = fresh();
                distances_.emplace_back(receiver, made);
                return made;
            }
            if (method == "ilog") {
                unify(receiver, value(call.args.front()));
                return known("u32");
            }
            if (method == "rotate_left" || method == "rotate_right") {
                unify(known("u32"), value(call.args.front()));
                return receiver;
            }
        }
        if (method == "sin_cos" && call.args.empty() && shape == Shape::Unknown) {
            const std::array pair{receiver, receiver};
            return tuple(pair);
        }
        if (method == "to_string" && call.args.empty() && !compiler_.function_names.contains(method))
            return known(STRING);
        if (std::ranges::contains(FREE_METHODS, method) && call.args.empty() && shape == Shape::Unknown)
            return !method.starts_with("is_")                 ? NOTHING
                   : is_number(receiver) || is_text(receiver) ? BOOL
                                                              : CHARACTER_OR_BOOL;
        // A `Duration`'s and an `Instant`'s.
        if ((method == "elapsed" && call.args.empty()) ||
            ((method == "duration_since" || method == "saturating_duration_since" ||
              method == "checked_duration_since" || method == "mul_f64") &&
             call.args.size() == 1)) {
            std::ranges::for_each(call.args, [&](const Expr& argument) {
                unify(value(argument), method == "mul_f64" ? known("f64") : time("Instant"));
            });
            return method == "checked_duration_since" ? shaped(Shape::Option, {time("Duration")}) : time("Duration");
        }
        if ((is_time(receiver) || is_time(receiver, "Instant")) && std::ranges::contains(CHECKED_METHODS, method) &&
            call.args.size() == 1) {
            unify(value(call.args.front()), time("Duration"));
            return shaped(Shape::Option, {receiver});
        }
        // Ordering two values of one type: `total_cmp` of floats, `cmp` and `partial_cmp` of anything; of two walks
        // (`Iterator::cmp`, `eq`, `lt` and the others), their elements.
        constexpr std::string_view COMPARING[] = {"cmp", "partial_cmp", "total_cmp", "eq", "ne",
                                                  "lt",  "le",          "gt",        "ge"};
        if (std::ranges::contains(COMPARING, method) && call.args.size() == 1 &&
            !compiler_.function_names.contains(method)) {
            const Term other = value(call.args.front());
            shape_of(receiver) == Shape::Iter ? unify(items(receiver), items(other)) : unify(receiver, other);
            return method == "partial_cmp"   ? shaped(Shape::Option, {NOTHING})
                   : method.ends_with("cmp") ? NOTHING
                                             : BOOL;
        }
        return std::nullopt;
    }

    // Methods of strings and characters, and the string that `split` and the like make into an iterator.
    std::optional<Term> text_method(const Expr::MethodCall& call, Term receiver) {
        const std::string& method = call.method;
        const size_t count = call.args.size();
        // A string's own methods come before those of any trait that a program may give it.
        if (compiler_.function_names.contains(method) && !is_text(receiver))
            return std::nullopt;
        const auto usize = [&](size_t at) { unify(value(call.args[at]), known("usize")); };
        // What a string's methods cut from it borrows from it.
        const Term text = known(STR);
        if ((method == "split" || method == "rsplit" || method == "split_terminator" || method == "matches") &&
            count == 1) {
            pattern(call.args.front());
            return shaped(Shape::Iter, {text});
        }
        if ((method == "splitn" || method == "rsplitn") && count == 2) {
            usize(0);
            pattern(call.args.back());
            return shaped(Shape::Iter, {text});
        }
        if (is_text(receiver) && method == "rsplit_once" && count == 1) {
            pattern(call.args.front());
            const std::array pair{text, text};
            return shaped(Shape::Option, {tuple(pair)});
        }
        if (is_text(receiver) && method == "drain" && count == 1) {
            unify(items(value(call.args.front())), known("usize"));
            return shaped(Shape::Iter, {NOTHING});
        }
        if (is_text(receiver) && (method == "write_str" || method == "write_char") && count == 1) {
            escape(value(call.args.front()));
            return shaped(Shape::Result, {NOTHING, NOTHING});
        }
        if (is_text(receiver) && method == "split_off" && count == 1) {
            usize(0);
            return known(STRING);
        }
        // Those of a string, or the lines of `stdin()`, each of them a Result.
        if (method == "lines" && count == 0)
            return shaped(Shape::Iter, {is_text(receiver) ? text : shaped(Shape::Result, {text, NOTHING})});
        if ((method == "chars" || method == "split_whitespace") && count == 0)
            return shaped(Shape::Iter, {method == "chars" ? CHARACTER : text});
        if (method == "read_line" && count == 1) {
            escape(value(call.args.front()));
            return shaped(Shape::Result, {known("usize"), NOTHING});
        }
        if (method == "flush" && count == 0)
            return shaped(Shape::Result, {NOTHING, NOTHING});
        if (method == "bytes" && count == 0)
            return shaped(Shape::Iter, {known("u8")});
        if (method == "char_indices" && count == 0) {
            const std::array pair{known("usize"), CHARACTER};
            return shaped(Shape::Iter, {tuple(pair)});
        }
        // A character's: its digit, and whether it is one, in a `u32` radix.
        if ((method == "to_digit" || method == "is_digit") && count == 1) {
            unify(value(call.args.front()), known("u32"));
            return method == "to_digit" ? shaped(Shape::Option, {known("u32")}) : BOOL;
        }
        if (std::ranges::contains(TEXT_METHODS, method) &&
            (is_text(receiver) || shape_of(receiver) == Shape::Unknown)) {
            if (method == "retain" || method == "extend") {
                if (!is_text(receiver))
                    return std::nullopt;
                if (method == "retain" && count == 1)
                    pattern(call.args.front());
                else
                    escape_all(call.args);
                return NOTHING;
            }
            if (method == "push" && !is_text(receiver))
                return std::nullopt;
            // What a `String` pushes is a character, which an `into` there makes.
            if (method == "push" && count == 1) {
                unify(value(call.args.front()), NOTHING);
                return NOTHING;
            }
            for (const Expr& each : call.args)
                pattern(each);
            const bool borrows = method.starts_with("trim") || method == "as_str";
            const bool makes = method.starts_with("to_") || method == "replace";
            // A question of any value that answers one is a bool, and a character's own case a character.
            const bool surely_character =
                receiver.kind == Term::Nothing
                    ? !receiver.plain.empty()
                    : receiver.kind == Term::Var && character_or_bool(classes_[find(receiver.var)]);
            const bool question = method.starts_with("is_") || method == "starts_with" || method == "ends_with" ||
                                  method == "contains" || method == "eq_ignore_ascii_case";
            const bool case_of = surely_character && (method == "to_ascii_uppercase" || method == "to_ascii_lowercase");
            // What answers one of another receiver may be a method of the program's that gives another type.
            const bool sure = is_text(receiver) || surely_character || is_number(receiver);
            return is_text(receiver) && (borrows || makes) ? known(borrows ? STR : STRING)
                   : case_of                               ? CHARACTER
                   : question                              ? (sure ? BOOL : CHARACTER_OR_BOOL)
                                                           : NOTHING;
        }
        if (!std::ranges::contains(STRING_NUMBER_METHODS, method) || !is_text(receiver))
            return std::nullopt;
        const auto option = [&](Term each) { return shaped(Shape::Option, {each}); };
        if ((method == "find" || method == "rfind") && count == 1) {
            pattern(call.args.front());
            return option(known("usize"));
        }
        if (method == "get" && count == 1) {
            if (call.args.front().is<Expr::Range>())
                unify(items(value(call.args.front())), known("usize"));
            else
                escape(value(call.args.front()));
            return option(text);
        }
        if ((method == "insert" || method == "insert_str") && count == 2) {
            usize(0);
            escape(value(call.args.back()));
            return NOTHING;
        }
        if ((method == "remove" || method == "truncate") && count == 1) {
            usize(0);
            return NOTHING;
        }
        if (method == "repeat" && count == 1) {
            usize(0);
            return known(STRING);
        }
        if (method == "replacen" && count == 3) {
            pattern(call.args[0]);
            escape(value(call.args[1]));
            usize(2);
            return known(STRING);
        }
        if (method == "split_at" && count == 1) {
            usize(0);
            const std::array halves{text, text};
            return tuple(halves);
        }
        if (method == "pop" && count == 0)
            return option(NOTHING);
        if (method == "as_bytes" && count == 0)
            return shaped(Shape::List, {known("u8")});
        if (method == "split_once" && count == 1) {
            pattern(call.args.front());
            const std::array halves{text, text};
            return option(tuple(halves));
        }
        if ((method == "strip_prefix" || method == "strip_suffix") && count == 1) {
            pattern(call.args.front());
            return option(text);
        }
        return std::nullopt;
    }

    // A method called on a holder: a `RefCell`'s or a `Cell`'s own, the `clone` of a `Box` or an `Rc` (which
    // clones the handle), or, through what derefs to what it holds (a `Box`, an `Rc`, a borrow's guard), those of a
    // holder inside it. Any other method of a `RefCell` or a `Cell`, which rustc refuses but for those of the traits
    // that it implements, is not followed; one of what a holder that derefs holds is that value's own.
    std::optional<Term> holder_call(const Expr::MethodCall& call, Term written) {
        const std::string& method = call.method;
        const size_t count = call.args.size();
        Term at = written;
        for (size_t depth = 0; shape_of(at) == Shape::Box && depth < 64; ++depth) {
            const Class& found = classes_[find(at.var)];
            const std::string_view name = found.name;
            const Term inside{.kind = Term::Var, .var = found.parts[0]};
            // A guard has no `clone` of its own: `c.borrow().clone()` clones what the cell holds.
            if (method == "clone" && count == 0 && name != "Ref" && name != "RefMut")
                return at;
            if (derefs(name)) {
                at = inside;
                continue;
            }
            // A cell's `get_mut` takes `&mut self`, which a cell behind an `Rc` is not lent.
            if (method == "get_mut" && count == 0)
                note_shared(*call.receiver, written, {});
            if (const auto result = cell_method(call, name, at, inside))
                return *result;
            constexpr std::string_view COMPARED[] = {"eq", "ne", "lt", "le", "gt", "ge"};
            if (std::ranges::contains(COMPARED, method) && count == 1) {
                unify(at, value(call.args.front()));
                return BOOL;
            }
            // Any other is refused where the cell's type lacks it.
            std::vector<uint32_t> within;
            receivers_.push_back({&call, {}, at.var, Terms::written(at.var, within)});
            escape(at);
            for (const Expr& each : call.args)
                escape(value(each));
            return OPAQUE;
        }
        return std::nullopt;
    }

    // The own methods of a `RefCell` or a `Cell` (`name`), whose class is `cell` and holds `inside`: each hands on
    // what it holds or a guard of it, or takes a value of its type.
    std::optional<Term> cell_method(const Expr::MethodCall& call, std::string_view name, Term cell, Term inside) {
        const std::string& method = call.method;
        const size_t count = call.args.size();
        if (name == "RefCell" && (method == "borrow" || method == "borrow_mut") && count == 0) {
            guards_.emplace_back(&call, inside.var);
            return holder(method == "borrow" ? "Ref" : "RefMut", inside);
        }
        if (name == "Cell" && method == "get" && count == 0)
            return inside;
        if ((method == "take" || method == "into_inner") && count == 0)
            return inside;
        if (method == "get_mut" && count == 0)
            return place_of(inside);
        if ((method == "set" || method == "replace") && count == 1) {
            unify(inside, value(call.args.front()));
            return method == "set" ? NOTHING : inside;
        }
        if (method == "swap" && count == 1) {
            unify(cell, value(call.args.front()));
            return NOTHING;
        }
        return std::nullopt;
    }

    // What a `Borrow`, a `Deref` or an `AsRef` gives of a value that is no holder: a reference to the value itself.
    // A holder's method on a value whose kind is not known yet may be a cell's, whose content is not followed.
    std::optional<Term> holder_method(const Expr::MethodCall& call, Term receiver, Term written) {
        const std::string& method = call.method;
        const size_t count = call.args.size();
        if (compiler_.function_names.contains(method))
            return std::nullopt;
        if ((method == "borrow" || method == "borrow_mut" || method == "deref" || method == "as_ref" ||
             method == "as_mut" || method == "as_slice") &&
            count == 0) {
            // Of a value of a type parameter, what its bound names (`AsRef<str>`, `Deref<Target = [u8]>`).
            if (receiver.kind == Term::Var && !classes_[find(receiver.var)].parameter.empty())
                return OPAQUE;
            // A text's `as_ref` may be a `&str`, a `&[u8]`, a `&Path`...: what it gives is the text once a use tells
            // which (`finish`). A `Box`'s or an `Rc`'s gives what it holds.
            if (method == "as_slice" && shape_of(receiver) == Shape::List)
                return cut(receiver);
            if (method == "as_ref" && is_text(receiver) && shape_of(written) != Shape::Box) {
                const Term made = fresh();
                as_refs_.push_back({receiver, made, call.line, cause_, statement_, false, &call});
                return made;
            }
            return receiver;
        }
        if (shape_of(receiver) != Shape::Unknown)
            return std::nullopt;
        if ((std::ranges::contains(HOLDER_METHODS, method) && count == 0) ||
            ((method == "set" || method == "replace" || method == "swap") && count == 1)) {
            escape(receiver);
            for (const Expr& each : call.args)
                escape(value(each));
            return OPAQUE;
        }
        return std::nullopt;
    }

    // `bool`'s `then` and `then_some`, and an `Ordering`'s `then`, `then_with`, `is_eq`, `is_lt` and `is_gt`.
    std::optional<Term> choice_method(const Expr::MethodCall& call) {
        const std::string& method = call.method;
        const size_t count = call.args.size();
        if (compiler_.function_names.contains(method))
            return std::nullopt;
        if (method == "then_some" && count == 1)
            return shaped(Shape::Option, {value(call.args.front())});
        if (method == "then" && count == 1) {
            // A bool's takes a closure; an Ordering's the Ordering that decides a tie.
            const Term given = value(call.args.front());
            if (shape_of(given) == Shape::Closure)
                return shaped(Shape::Option, {call_closure(given, {})});
            unify(given, NOTHING);
            return NOTHING;
        }
        if (method == "then_with" && count == 1) {
            unify(apply(call.args.front(), {}), NOTHING);
            return NOTHING;
        }
        if ((method == "is_eq" || method == "is_lt" || method == "is_gt") && count == 0)
            return NOTHING;
        return std::nullopt;
    }

    // A value of the program's own type that implements `Iterator` is, to a `for` and to the adapters and consumers,
    // an iterator of what its `next` gives in its `Option`; any other value is itself.
    Term iterated(Term value) {
        if (shape_of(value) != Shape::Record)
            return value;
        const std::string_view record = classes_[find(value.var)].name;
        if (record.empty() || compiler_.traits.contains(record) ||
            !compiler_.fns.contains(base::format("{}::next", record)))
            return value;
        const Expr::MethodCall next{.method = "next", .line = 0};
        const auto given = own_method(next, value);
        return shaped(Shape::Iter, {given ? part(*given, Shape::Option, 1, 0) : OPAQUE});
    }

    // The elements that a `for` or an adapter takes from a value.
    Term walked(Term value) { return items(iterated(value)); }

    // Whether the value is a walk of references: a `&` of a collection, its `iter()`, and what the adapters that pass
    // the same items on make of one (a `map` of what gives back what it is given too).
    bool walks_references(const Expr& value) {
        if (const auto* unary = value.as<Expr::Unary>())
            return unary->op == "&";
        const auto* call = value.as<Expr::MethodCall>();
        if (!call)
            return false;
        if (call->method == "iter" && call->args.empty())
            return true;
        if (call->method == "map" && call->args.size() == 1 && gives_back(call->args.front()))
            return walks_references(*call->receiver);
        static constexpr std::string_view PASS_ON[] = {"filter", "rev",        "skip",       "take",  "step_by",
                                                       "chain",  "skip_while", "take_while", "cycle", "fuse"};
        return std::ranges::contains(PASS_ON, call->method) && walks_references(*call->receiver);
    }

    // Whether a function that a `map` is given gives back what it is given: a closure written so (`|x| x`), or bound
    // so by a `let`, or a function of the program that is generic in the type of its one parameter and gives that
    // (`fn id<T>(x: T) -> T`).
    bool gives_back(const Expr& function) {
        const auto same = [](const Expr::Closure& closure) {
            if (closure.params.size() != 1 || closure.ret || closure.params.front().references != 0)
                return false;
            const auto* param = closure.params.front().as<Pat::Bind>();
            const std::string* given = closure.body->plain_name();
            return param && given && *given == param->name;
        };
        if (const auto* closure = function.as<Expr::Closure>())
            return same(*closure);
        const auto* path = function.as<Expr::Path>();
        if (!path)
            return false;
        const Binding* binding = path->segments.size() == 1 ? lookup(path->segments.front()) : nullptr;
        if (binding)
            return binding->closure && same(*binding->closure);
        const Type* parameter = nullptr;
        const Type* result = nullptr;
        const std::vector<std::string>* generics = nullptr;
        if (const parser::Func* nested = path->segments.size() == 1 ? nested_fn(path->segments.front()) : nullptr) {
            parameter = nested->params.size() == 1 ? &nested->params.front().ty : nullptr;
            result = nested->ret ? &*nested->ret : nullptr;
            generics = &nested->generics;
        } else if (const auto found = compiler_.find_function(segs(compiler_.resolve_self(path->segments)))) {
            const auto parameters = compiler_.parameter_types.find(*found);
            const auto made = compiler_.result_types.find(*found);
            const auto names = compiler_.generic_parameters.find(*found);
            if (parameters != compiler_.parameter_types.end() && parameters->second.size() == 1)
                parameter = parameters->second.front();
            result = made == compiler_.result_types.end() ? nullptr : made->second;
            generics = names == compiler_.generic_parameters.end() ? nullptr : &names->second;
        }
        const auto* taken = parameter ? parameter->as<Type::Path>() : nullptr;
        const auto* given = result ? result->as<Type::Path>() : nullptr;
        return taken && given && taken->args.empty() && given->args.empty() && taken->name == given->name && generics &&
               std::ranges::contains(*generics, taken->name);
    }

    // Whether a value of the class is surely of a `Copy` type: a number, a `&str`, a character, a bool, or a tuple or
    // an `Option` of such.
    bool copy_like(uint32_t var, int depth) {
        const Class& found = classes_[find(var)];
        if (depth > 16)
            return false;
        if (character_or_bool(found))
            return true;
        if (found.opaque)
            return false;
        if (found.shape == Shape::Tuple || found.shape == Shape::Option)
            return std::ranges::all_of(found.parts, [&](uint32_t part) { return copy_like(part, depth + 1); });
        if (found.shape != Shape::Unknown || !found.parameter.empty())
            return false;
        return found.literal || found.real || found.type == STR || is_integer(found.type) || is_float(found.type);
    }

    // What a text's `as_ref` gives, where nothing has told it.
    bool untold_view(uint32_t var) {
        const Class& found = classes_[find(var)];
        return !found.opaque && !found.conflicts && !found.plain && found.shape == Shape::Unknown &&
               found.type.empty() && found.name.empty() && found.parameter.empty() && !found.by_trait;
    }

    // An operator whose operand is what an `extend` of references or a text's `as_ref` left untold: rustc picks the
    // operator's impl by the types, which no later use can then settle (E0282, E0283); all but a comparison with it
    // of what is told and no text (a number, a character or a bool), whose one impl tells it.
    void note_operands(Term left, Term right, bool comparison) {
        if (extends_by_references_.empty() && as_refs_.empty())
            return;
        const bool settles = comparison && !is_text(left) && !untold_operand(left);
        settled_by_no_use(left);
        if (!settles)
            settled_by_no_use(right);
    }

    // What an `extend` of references or a text's `as_ref` left untold meets where rustc cannot settle it: nothing
    // after can.
    void settled_by_no_use(Term operand) {
        if (operand.kind != Term::Var)
            return;
        const uint32_t root = find(operand.var);
        for (ExtendByReferences& each : extends_by_references_)
            each.operated = each.operated || (find(each.each) == root && classes_[root].meets == each.meets);
        for (AsRef& each : as_refs_)
            each.operated = each.operated || (find(each.made.var) == root && untold_view(root));
    }

    // Whether the operand is what an `extend` of references or a text's `as_ref` left untold.
    bool untold_operand(Term operand) {
        if (operand.kind != Term::Var)
            return false;
        const uint32_t root = find(operand.var);
        return std::ranges::any_of(extends_by_references_,
                                   [&](const ExtendByReferences& each) {
                                       return find(each.each) == root && classes_[root].meets == each.meets;
                                   }) ||
               std::ranges::any_of(as_refs_,
                                   [&](const AsRef& each) { return find(each.made.var) == root && untold_view(root); });
    }

    // Whether the class is of a character or a bool, and opaque only for that.
    static bool character_or_bool(const Class& found) {
        return !found.plain_type.empty() && !found.escaped && found.shape == Shape::Unknown && found.type.empty() &&
               !found.literal && !found.real && found.parameter.empty();
    }

    Term of(const Expr::MethodCall& call) {
        const Term written = value(*call.receiver);
        // rustc looks a method up by the receiver's type where it meets the call, which no later use can tell.
        if (untold_default_now(written))
            refused_.push_back({call.line, base::format("'{}' çağrısının alıcısı, bir varsayılan değer, henüz türü "
                                                        "bilinmeden çağrılıyor, ki rustc bunu derlemez (E0282): "
                                                        "değerin türünü yazın",
                                                        call.method)});
        if (const auto result = holder_call(call, written))
            return *result;
        const Term receiver = reached(*call.receiver, written);
        note_receiver(call, receiver);
        note_reference_receiver(call, receiver);
        note_walk_call(call, receiver);
        closure_items(call);
        const base::OnExit texts{[&] { texts_given(call); }}; // once the arguments are followed
        // A method of the program's own type is its own, whatever the library calls a method of that name.
        if (const auto result = own_method(call, receiver))
            return *result;
        if (const auto result = library_impl_method(call, receiver))
            return *result;
        // What a call on a list or a text finds of a method that a trait of the program's gives every type
        // (`blanket_receiver_call`) is not followed; the receiver, which it takes as it is, keeps its type.
        if (compiler_.blanket_methods.contains(call.method) && (shape_of(receiver) == Shape::List || is_text(receiver)))
            return unfollowed(call.args);
        if (call.method == "into" && call.args.empty() && !compiler_.function_names.contains("into"))
            return into(call, receiver);
        if (const auto result = number_method(call, receiver))
            return *result;
        // The `to_owned` of a `&str` is a `String`, but of a `&&str` (what `iter` hands out of a list of them) a
        // `&str`, which a class does not tell apart: a literal or a name declared a `&str` is one.
        if (call.method == "to_owned" && call.args.empty() && is_text(receiver)) {
            const auto* path = call.receiver->as<Expr::Path>();
            const Binding* name = path && path->segments.size() == 1 ? lookup(path->segments.front()) : nullptr;
            const auto* declared = name && name->declared ? name->declared->as<Type::Ref>() : nullptr;
            const bool str = call.receiver->is<Expr::Str>() ||
                             (declared && declared->inner->name() == "str" && !declared->inner->is<Type::Ref>());
            return known(str || is_string(receiver) ? STRING : TEXT);
        }
        // A list's `to_vec` is a `Vec`, and its `to_owned` an array of an array and a `Vec` of a `Vec` or a slice,
        // of the same elements.
        if ((call.method == "to_vec" || call.method == "to_owned") && call.args.empty() &&
            shape_of(receiver) == Shape::List && !classes_[find(receiver.var)].opaque) {
            const std::string_view kind = sketch_of(classes_[find(receiver.var)]).head;
            const bool vec = call.method == "to_vec" || kind == "Vec" || kind == "[&]";
            const Term made = shaped(Shape::List, {part(receiver, Shape::List, 1, 0)}, vec ? "Vec" : "");
            return kind == "[;]" && !vec ? an_array(made) : made;
        }
        if (call.method == "clone" || call.method == "to_vec" || call.method == "to_owned")
            return call.args.empty() ? receiver : OPAQUE;
        if (const auto result = list_impl_method(call, receiver))
            return *result;
        if (const auto result = collection_method(call, iterated(receiver)))
            return *result;
        if (call.method == "parse" && call.args.empty() && !compiler_.function_names.contains("parse")) {
            escape(receiver);
            const Term made = call.turbofish ? of_type(&*call.turbofish) : fresh();
            if (!call.turbofish && made.kind == Term::Var)
                targets_.emplace_back(&call, made.var);
            return shaped(Shape::Result, {made, NOTHING});
        }
        if (const auto result = text_method(call, receiver)) {
            if (!is_text(receiver) && !is_number(receiver))
                escape(receiver);
            return *result;
        }
        if (const auto result = holder_method(call, receiver, written))
            return *result;
        if (const auto result = choice_method(call))
            return *result;
        // A method of a number's needs the number's type known where it is called, as rustc refuses it otherwise:
        // what this does not know of it reads the number and ties it to nothing.
        if (!is_number(receiver))
            escape(receiver);
        const Type* elements = element_in(declared_type_of(*call.receiver));
        if (elements && (call.method == "push" || call.method == "contains") && call.args.size() == 1) {
            tie(value(call.args.front()), elements);
            return NOTHING;
        }
        return unfollowed(call.args, is_number(receiver) ? NOTHING : receiver);
    }

    // A walk's own methods called on a value of a type parameter, which only a bound that makes it a walk offers:
    // the machine would answer them from the characters of a text (its `to_lowercase` of a character, a walk in
    // Rust, is one), whatever the bound.
    // What the closure written as the last argument of an adapter of a walk of a sure type (or of a list, an array
    // or an `Option` of one) is given, which its parameters bind: an item (`map`, `for_each`, `any`), a reference
    // to one (`filter`, `find`, `retain`, `sort_by_key`), two of them (`sort_by`, `max_by`, `reduce`), or, of
    // `fold`, the accumulator and an item.
    void closure_items(const Expr::MethodCall& call) {
        const auto* closure = call.args.empty() ? nullptr : call.args.back().as<Expr::Closure>();
        if (!closure || trait_named(call.method))
            return;
        // clang-format off
        constexpr std::string_view BY_VALUE[] = {
            "map", "for_each", "any", "all", "filter_map", "flat_map", "position", "rposition", "map_while",
            "find_map", "and_then", "is_some_and", "is_none_or"};
        constexpr std::string_view BY_REFERENCE[] = {
            "filter", "find", "skip_while", "take_while", "inspect", "max_by_key", "min_by_key", "partition",
            "retain", "sort_by_key", "sort_unstable_by_key", "sort_by_cached_key"};
        constexpr std::string_view PAIRED[] = {"sort_by", "sort_unstable_by", "max_by", "min_by", "is_sorted_by"};
        // clang-format on
        const std::string_view method = call.method;
        const size_t count = call.args.size();
        const bool by_value = count == 1 && std::ranges::contains(BY_VALUE, method);
        const bool by_reference = count == 1 && std::ranges::contains(BY_REFERENCE, method);
        const bool paired = count == 1 && std::ranges::contains(PAIRED, method);
        const bool reduced = count == 1 && method == "reduce";
        const bool folded = count == 2 && method == "fold";
        if (!by_value && !by_reference && !paired && !reduced && !folded)
            return;
        const std::string each = sure_items(*call.receiver);
        // A map's `retain` hands its closure the key and the value apart.
        if (each.empty() || (method == "retain" && each.starts_with('(') && sure_keyed(sure_type(*call.receiver))))
            return;
        const std::string referred = "&" + each;
        std::vector<std::string_view>& given = closure_items_[closure];
        if (by_value || by_reference)
            given = {kept_spelling(by_value ? each : referred)};
        else if (paired || reduced)
            given = {kept_spelling(paired ? referred : each), kept_spelling(paired ? referred : each)};
        else
            given = {"", kept_spelling(each)};
    }

    void note_walk_call(const Expr::MethodCall& call, Term receiver) {
        constexpr std::string_view WALK_ONLY[] = {"next", "rev", "nth", "count"};
        // A trait of the program's that declares the method may give it to the type (`impl<T: Display> Tr for T`).
        const auto declares = [&](const auto& trait) {
            return std::ranges::contains(trait.second.methods, call.method, &parser::Func::name);
        };
        if (receiver.kind != Term::Var || std::ranges::any_of(compiler_.traits, declares))
            return;
        const std::string_view parameter = classes_[find(receiver.var)].parameter;
        if (parameter.empty() || bound_as_walk(parameter))
            return;
        if (std::ranges::contains(WALK_ONLY, call.method))
            walk_calls_.push_back({call.line, &call.method, parameter});
        else if (!bounds_give(parameter, call.method))
            unbounded_calls_.push_back({call.line, &call.method, parameter});
    }

    // Whether the bounds of a type parameter, of the function and of its impl, give its values a method of the
    // name, or may: one of the library's traits that is not listed here may give any. What every type has, and a
    // `&` of any type (a class does not tell `x: T` from `x: &T`), is given to all.
    bool bounds_give(std::string_view parameter, std::string_view method) const {
        constexpr std::string_view EVERY_TYPE[] = {"clone",  "clone_from", "to_owned", "into",    "try_into",
                                                   "borrow", "borrow_mut", "deref",    "type_id", "fmt"};
        if (std::ranges::contains(EVERY_TYPE, method))
            return true;
        // found by asking rustc about a call of each on a value of a type parameter of that bound alone
        static constexpr std::pair<std::string_view, std::array<std::string_view, 11>> GIVEN[] = {
            {"Clone", {"clone", "clone_from"}},
            {"Copy", {"clone", "clone_from"}},
            {"Debug", {"fmt"}},
            {"Display", {"fmt", "to_string"}},
            {"ToString", {"to_string"}},
            {"PartialEq", {"eq", "ne"}},
            {"Eq", {"eq", "ne"}},
            {"PartialOrd", {"partial_cmp", "lt", "le", "gt", "ge", "eq", "ne"}},
            {"Ord", {"cmp", "max", "min", "clamp", "partial_cmp", "lt", "le", "gt", "ge", "eq", "ne"}},
            {"Hash", {"hash"}},
            {"AsRef", {"as_ref"}},
            {"AsMut", {"as_mut"}},
            {"Into", {"into"}},
            {"TryInto", {"try_into"}},
            {"From", {}},
            {"TryFrom", {}},
            {"FromStr", {}},
            {"IntoIterator", {"into_iter"}},
            {"Borrow", {"borrow"}},
            {"BorrowMut", {"borrow", "borrow_mut"}},
            {"Any", {"type_id"}},
            {"Error", {"fmt", "to_string", "source", "description", "cause"}},
            {"Add", {"add"}},
            {"Sub", {"sub"}},
            {"Mul", {"mul"}},
            {"Div", {"div"}},
            {"Rem", {"rem"}},
            {"Neg", {"neg"}},
            {"Not", {"not"}},
            {"AddAssign", {"add_assign"}},
            {"SubAssign", {"sub_assign"}},
            {"MulAssign", {"mul_assign"}},
            {"DivAssign", {"div_assign"}},
            {"Default", {}},
            {"Sized", {}},
            {"Send", {}},
            {"Sync", {}},
            {"Unpin", {}},
        };
        const auto given = [&](const std::pair<std::string, std::string>& bound) {
            if (bound.first != parameter)
                return false;
            const auto* listed = std::ranges::find(
                GIVEN, bound.second, &std::pair<std::string_view, std::array<std::string_view, 11>>::first);
            return listed == std::end(GIVEN) || std::ranges::contains(listed->second, method);
        };
        return (function_ && std::ranges::any_of(function_->bounds, given)) ||
               (impl_ && std::ranges::any_of(impl_->bounds, given));
    }

    // Whether a bound of the function or of its impl makes values of the type parameter walks.
    bool bound_as_walk(std::string_view parameter) const {
        const auto walk = [&](const std::pair<std::string, std::string>& bound) {
            return bound.first == parameter && std::ranges::contains(WALKS, bound.second);
        };
        return (function_ && std::ranges::any_of(function_->bounds, walk)) ||
               (impl_ && std::ranges::any_of(impl_->bounds, walk));
    }

    // `x.into()` makes what the place of its value names, which the compiler tells the machine as a turbofish would,
    // and `x` keeps its own type (an untyped literal's is an `i32`, as in Rust). Of a value of a type parameter, it
    // makes what the parameter's `Into` bound writes (`T: Into<u8>`), or of several, the one its place names.
    Term into(const Expr::MethodCall& call, Term receiver) {
        const Term made = fresh();
        targets_.emplace_back(&call, made.var);
        for (const auto& [var, parameter] : converting_) {
            if (receiver.kind == Term::Var && find(var) == find(receiver.var)) {
                converts(made, converted(parameter, "Into"), "Into", "into");
                return made;
            }
        }
        intos_.push_back({receiver, made, call.line});
        return made;
    }

    Term converted_into(const Expr::Call& call, Term given) {
        const Term made = fresh();
        converted_.emplace_back(&call, made.var);
        intos_.push_back({given, made, call.line});
        return made;
    }

    // A value of the program's own type, which its own `impl From` converts.
    bool is_own(Term term) { return shape_of(term) == Shape::Record; }

    // A closure's parameter that neither a declared type, an adapter nor any use so far has told anything.
    bool unfixed_param(Term term) {
        if (term.kind != Term::Var)
            return false;
        const uint32_t root = find(term.var);
        const Class& found = classes_[root];
        if (found.shape != Shape::Unknown || !found.type.empty() || found.literal || found.real || found.opaque ||
            found.plain || found.by_trait || !found.parameter.empty())
            return false;
        return std::ranges::any_of(open_params_, [&](uint32_t param) { return find(param) == root; });
    }

    // The operators on an unfixed parameter give their operand's type once the calls have told it; where only
    // untyped integers reach the operand, it is an i32 (untyped floats an f64), and a result that must be another
    // number is refused.
    void settle_open_operations() {
        std::vector<bool> done(open_operations_.size());
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t at = 0; at < open_operations_.size(); ++at) {
                const OpenOperation& each = open_operations_[at];
                if (done[at] || (each.operand.kind == Term::Var && only_literal(each.operand.var)))
                    continue;
                unify(each.result, each.operand);
                done[at] = changed = true;
            }
        }
        for (size_t at = 0; at < open_operations_.size(); ++at) {
            const OpenOperation& each = open_operations_[at];
            if (done[at])
                continue;
            const std::string_view wanted =
                each.result.kind == Term::Var ? classes_[find(each.result.var)].type : std::string_view();
            const std::string_view made = classes_[find(each.operand.var)].real ? "f64" : "i32";
            if ((is_integer(wanted) || is_float(wanted)) && wanted != made) {
                const auto outer = std::pair{cause_, statement_};
                cause_ = each.cause, statement_ = each.statement;
                conflict(wanted, made);
                cause_ = outer.first, statement_ = outer.second;
                continue;
            }
            unify(each.result, each.operand);
        }
        open_operations_.clear();
    }

    // The operations that met a default nothing had told, once all else is followed: each whose operands a use has
    // told since is followed as it would have been there (which may tell another's), and each left is refused.
    void settle_operated_defaults() {
        if (operated_defaults_.empty())
            return;
        std::vector<OperatedDefault> open = std::exchange(operated_defaults_, {});
        const auto outer = std::pair{cause_, statement_};
        settling_defaults_ = true;
        for (bool changed = true; changed;) {
            changed = false;
            std::erase_if(open, [&](const OperatedDefault& each) {
                const std::string_view op =
                    each.binary ? std::string_view(each.binary->op)
                                : std::string_view(each.assign->op).substr(0, each.assign->op.size() - 1);
                if (operates_untold_default(op, each.left, each.right, each.lends, 0))
                    return false;
                cause_ = each.cause, statement_ = each.statement;
                if (each.binary)
                    unify(each.result, operated(*each.binary, each.left, each.right));
                else
                    operated(*each.assign, each.left, each.right);
                return changed = true;
            });
        }
        settling_defaults_ = false;
        cause_ = outer.first, statement_ = outer.second;
        for (const OperatedDefault& each : open) {
            const std::string_view op = each.binary ? std::string_view(each.binary->op) : each.assign->op;
            refused_.push_back({each.line, base::format("'Default::default()' değerinin türünü '{}' işleci "
                                                        "söylemiyor, ki rustc bunu derlemez (E0790): değerin "
                                                        "türünü yazın",
                                                        op)});
        }
        settle_open_operations();
    }

    // What an `into` is called on must be a number or a text, whose conversions the machine makes; the `into` of
    // another value is not followed, nor what it makes. What it makes must be told by a type, as rustc refuses one
    // that only literals meet.
    void finish() {
        settle_open_operations();
        settle_operated_defaults();
        for (const auto& [left, right, line, cause, statement] : compared_defaults_) {
            if (compares_untold_default("==", left, right)) {
                refused_.push_back({line, "'Default::default()' değerinin türünü karşılaştırma söylemiyor, ki rustc "
                                          "bunu derlemez (E0790): değerin türünü yazın"});
                continue;
            }
            const auto outer = std::pair{cause_, statement_};
            cause_ = cause, statement_ = statement;
            unify_but_texts(left, right);
            cause_ = outer.first, statement_ = outer.second;
        }
        // An error that `?` converts into one of the library's types, as `into` converts it: a pair that Rust has no
        // `From` for is refused as rustc refuses it, and one whose type is not known here is checked when it runs.
        for (const auto& [error, into, line] : library_errors_) {
            const std::string_view kind = kind_of_term(error);
            if (kind.empty())
                escape(error);
            else if (code::library_from(kind, into) == code::LibraryFrom::Refused)
                refused_.push_back({line, base::format("'?' hatayı {} türünden {} türüne çeviremez: Rust'ta bunu "
                                                       "yapan bir 'From' yok, ki rustc bunu derlemez",
                                                       kind, into)});
        }
        // A `Box<dyn Error>` takes an error value or a text; a number is no `Error`, as rustc says.
        for (const auto& [error, line] : boxed_errors_) {
            const std::string_view kind = error.kind == Term::Known ? error.type
                                          : error.kind == Term::Var ? kind_of(classes_[find(error.var)])
                                                                    : std::string_view();
            if (is_number(error) && !is_text_type(kind))
                refused_.push_back({line, base::format("'?' hatayı {} türünden Box<dyn Error> türüne çeviremez: bir "
                                                       "sayı bir 'Error' değil, ki rustc bunu derlemez",
                                                       kind)});
            escape(error);
        }
        // A text's `as_ref` whose result nothing tells is ambiguous to rustc (E0283); one that a use tells is the
        // text, where a use of another type is refused as a mismatch.
        for (const AsRef& each : as_refs_) {
            if (each.operated || untold_view(each.made.var)) {
                refused_.push_back({each.line, "'as_ref' çağrısının ne verdiğini (&str mi, &[u8] mi, başka bir görünüm "
                                               "mü) bir tür söylemiyor, ki rustc bunu derlemez: değerin türünü yazın"});
                continue;
            }
            if (const Class& told = classes_[find(each.made.var)]; told.shape == Shape::List && !told.opaque &&
                                                                   told.name != "VecDeque" &&
                                                                   integer(told.parts[0]) == "u8") {
                byte_views_.push_back(each.call);
                continue;
            }
            const auto outer = std::pair{cause_, statement_};
            cause_ = each.cause, statement_ = each.statement;
            unify(each.made, each.receiver);
            cause_ = outer.first, statement_ = outer.second;
        }
        // An empty collection whose elements nothing tells, which rustc cannot type (E0282); what is refused
        // above says more of the same program.
        for (const Emptied& each : emptied_) {
            const Class& found = classes_[find(each.each)];
            if (found.shape == Shape::Unknown && found.type.empty() && found.name.empty() && !found.literal &&
                !found.real && !found.plain && !found.opaque && !found.conflicts && found.parameter.empty() &&
                !found.by_trait && !found.escaped)
                refused_.push_back({each.line, base::format("'{}' ile yapılan boş topluluğun öğelerinin türünü hiçbir "
                                                            "şey söylemiyor, ki rustc bunu derlemez (E0282): türünü "
                                                            "yazın",
                                                            each.type)});
        }
        for (const auto& [receiver, made, line, call] : intos_) {
            const std::string_view from = kind_of_term(receiver);
            const std::string_view into = kind_of_term(made);
            if (is_own(receiver) || is_own(made)) {
                // The impl declares both sides, as the place and the value tell them.
            } else if (!from.empty() && !into.empty() && code::library_from(from, into) == code::LibraryFrom::Refused) {
                refused_.push_back({line, base::format("'{}' {} türünü {} türüne çeviremez: Rust'ta bunu yapan bir "
                                                       "'From' yok, ki rustc bunu derlemez",
                                                       call, from, into)});
            } else if (!is_number(receiver) && !is_text(receiver)) {
                escape(receiver);
                escape(made);
            } else if (classes_[find(made.var)].plain && kind_of_term(made).empty()) {
                // What it makes is a character (a bool or a unit has no `From` of a number), which the machine is
                // told, as inference does not follow characters: of the integers only a `u8` converts into one, so
                // rustc makes an untyped one a `u8`, and refuses a value of another type.
                made_chars_.push_back(made.var);
                if (receiver.kind == Term::Var && only_literal(receiver.var) && !classes_[find(receiver.var)].real)
                    unify(receiver, known("u8"));
                else if (!from.empty() && code::library_from(from, "char") == code::LibraryFrom::Refused)
                    refused_.push_back({line, base::format("'{}' {} türünü char türüne çeviremez: Rust'ta bunu yapan "
                                                           "bir 'From' yok, ki rustc bunu derlemez",
                                                           call, from)});
            } else if (classes_[find(made.var)].opaque) {
                // Where what it makes is not followed, nor is what rustc makes the value from it (a `u8` for a
                // `char`).
                escape(receiver);
            } else if (const std::string_view type = integer(made.var); type == "u8" || type == "i8") {
                // No other integer type converts into these, so rustc makes the value one of them.
                unify(receiver, made);
            }
        }
        for (const auto& [receiver, made] : distances_) {
            const std::string_view type =
                unsigned_of(receiver.kind == Term::Var ? integer(receiver.var) : typed(receiver));
            type.empty() ? escape(made) : unify(made, known(type));
        }
        check_number_bounds();
        // rustc's `Extend` takes values or references of `Copy` ones: with references of such, only another use
        // of the collection's elements can tell which it is.
        for (const auto& [each, meets, line, operated] : extends_by_references_) {
            const Class& found = classes_[find(each)];
            if ((!found.opaque || character_or_bool(found)) && (found.meets == meets || operated) && copy_like(each, 0))
                refused_.push_back({line, "'extend' başvurular veriyor, koleksiyonun öğelerinin türünü ise başka bir "
                                          "şey söylemiyor (değerler mi, başvurular mı), ki rustc bunu derlemez: "
                                          "koleksiyonun türünü yazın ya da değerleri verin ('copied()')"});
        }
        for (const auto& [receiver, made, line, call] : intos_) {
            const Class& found = classes_[find(made.var)];
            if (!found.opaque && !found.conflicts && !found.plain && found.shape == Shape::Unknown &&
                found.type.empty() && found.name.empty())
                refused_.push_back({line, "'into' çağrısının ne yaptığını bir tür söylemiyor, ki rustc bunu derlemez: "
                                          "değerin türünü yazın"});
        }
    }

    // A bound on a number type that a call does not meet, as rustc refuses it, where the library's impls surely lack
    // it: an operator's or a comparison's right side of another number type (`f32: Add<u8>`, where only `f32` and
    // `&f32` are added; an untyped integer to a float; a float to an integer), an operator of bits or a shift of a
    // float, an `Output` other than the number type, and a `From` or `Into` that the library's `From` does not make.
    // A reference is followed as what it refers to, so an order or an equality with the same type (which `&u8`
    // lacks) is not refused.
    void check_number_bounds() {
        constexpr std::string_view ARITHMETIC[] = {"Add",       "Sub",       "Mul",       "Div",       "Rem",
                                                   "AddAssign", "SubAssign", "MulAssign", "DivAssign", "RemAssign"};
        constexpr std::string_view BITS[] = {"BitAnd",       "BitOr", "BitXor", "BitAndAssign", "BitOrAssign",
                                             "BitXorAssign", "Shl",   "Shr",    "ShlAssign",    "ShrAssign"};
        const auto kind = [&](std::optional<Term> term) -> std::string_view {
            if (!term || (term->kind == Term::Var && classes_[find(term->var)].opaque))
                return {};
            if (term->kind == Term::Known)
                return term->type;
            const std::string_view found = term->kind == Term::Var ? kind_of(classes_[find(term->var)]) : "";
            return found == "_" ? std::string_view() : found;
        };
        const auto numeric = [](std::string_view type) {
            constexpr std::string_view NUMBERS[] = {"i8",  "i16", "i32",       "i64",    "i128", "isize",
                                                    "u8",  "u16", "u32",       "u64",    "u128", "usize",
                                                    "f32", "f64", "{integer}", "{float}"};
            return std::ranges::contains(NUMBERS, type);
        };
        for (const NumberBound& bound : number_bounds_) {
            const std::string_view right = kind(bound.right);
            const std::string_view output = kind(bound.output);
            const bool float_subject = is_float(bound.subject);
            const bool shift = bound.trait.starts_with("Sh");
            const auto meets = [&](std::string_view type) {
                if (type == "{integer}")
                    return !float_subject;
                if (type == "{float}")
                    return float_subject;
                return shift ? is_integer(type) : type == bound.subject;
            };
            // The only impl that an untyped number can meet is of the number type itself, as rustc infers it.
            const bool operates = std::ranges::contains(ARITHMETIC, bound.trait) ||
                                  std::ranges::contains(BITS, bound.trait) || bound.trait == "PartialEq" ||
                                  bound.trait == "PartialOrd";
            if (operates && !shift && right.starts_with('{') && meets(right))
                unify(*bound.right, known(bound.subject));
            bool refused = false;
            if (std::ranges::contains(ARITHMETIC, bound.trait) || std::ranges::contains(BITS, bound.trait)) {
                const bool bits = std::ranges::contains(BITS, bound.trait);
                refused = (bits && float_subject) || (bound.right && numeric(right) && !meets(right)) ||
                          (bound.output && numeric(output) && output != bound.subject);
            } else if (bound.trait == "PartialEq" || bound.trait == "PartialOrd") {
                refused = bound.right && numeric(right) && !meets(right);
            } else if ((bound.trait == "From" || bound.trait == "Into") && numeric(right) && !right.starts_with('{')) {
                refused = bound.trait == "From"
                              ? code::library_from(right, bound.subject) == code::LibraryFrom::Refused
                              : code::library_from(bound.subject, right) == code::LibraryFrom::Refused;
            }
            if (refused) {
                const std::string written = bound.right
                                                ? base::format("{}<{}>", bound.trait, right.empty() ? "_" : right)
                                                : std::string(bound.trait);
                refused_.push_back({bound.line, base::format("çağrı '{}: {}' sınırını karşılamıyor: kütüphanede böyle "
                                                             "bir uygulama yok, ki rustc bunu derlemez",
                                                             bound.subject, written)});
            }
        }
    }

    // A call that this does not follow: its arguments (and what it is called on) go where their types are not
    // followed, and so does what it gives.
    Term unfollowed(std::span<const Expr> args, Term receiver = NOTHING) {
        const Term made = fresh();
        escape(made);
        escape(receiver);
        for (const Expr& each : args)
            escape(value(each));
        return made;
    }

    Term of(const Expr::Field& member) {
        const Term base = reached(*member.base, value(*member.base));
        if (shape_of(base) == Shape::Tuple && !member.name.empty() && member.name.size() < 6 &&
            std::ranges::all_of(member.name, [](char each) { return base::ascii::is_digit(each); })) {
            const Class& found = classes_[find(base.var)];
            size_t at = 0;
            for (const char digit : member.name)
                at = at * 10 + static_cast<size_t>(digit - '0');
            if (at < found.parts.size())
                return {.kind = Term::Var, .var = found.parts[at]};
        }
        if (const auto parameters = parameters_in(base)) {
            if (const Type* declared = field_of(classes_[find(base.var)].name, member.name))
                return declared_with(declared, *parameters);
        }
        // A field of a struct that is not generic is of the type that its own declaration gives it.
        if (shape_of(base) == Shape::Record && !parameters_of(classes_[find(base.var)].name)) {
            if (const Type* declared = field_of(classes_[find(base.var)].name, member.name)) {
                if (!compiler_.field_type(member.name) && names_text(*declared))
                    fields_.emplace(&member, declared);
                return of_type(declared);
            }
        }
        escape(base);
        return of_type(compiler_.field_type(member.name));
    }

    Term of(const Expr::Index& element) {
        const Type* declared = declared_type_of(*element.base);
        const Term base = reached(*element.base, value(*element.base));
        const Shape shape = shape_of(base);
        if (const auto* range = element.index->as<Expr::Range>()) {
            for (const auto* end : {&range->start, &range->end}) {
                if (*end)
                    unify(value(**end), known("usize"));
            }
            if (is_text(base))
                return known(STR);
            return shape == Shape::List ? cut(base) : (escape(base), OPAQUE);
        }
        const Term at = value(*element.index);
        if (shape == Shape::Map) {
            unify(part(base, Shape::Map, 2, 0), at);
            return part(base, Shape::Map, 2, 1);
        }
        // A range held in a binding (`v[r]`) takes a part as one written there does.
        if (shape_of(at) == Shape::Iter && shape != Shape::Record) {
            ranged_indexes_.insert(&element);
            unify(part(at, Shape::Iter, 1, 0), known("usize"));
            if (is_text(base))
                return known(STR);
            return shape == Shape::List ? cut(base) : (escape(base), OPAQUE);
        }
        if (shape != Shape::List)
            escape(base);
        // A map is indexed by a reference, a list by a usize, and the program's own type by what its `Index` takes.
        if (const auto* unary = element.index->as<Expr::Unary>();
            (unary && unary->op.starts_with('&')) || shape == Shape::Record)
            escape(at);
        else
            unify(at, known("usize"));
        if (shape == Shape::List)
            return part(base, Shape::List, 1, 0);
        const Type* held = element_in(declared);
        return held ? of_type(held) : OPAQUE;
    }

    // Reading through a reference is reading what it refers to; a `&mut` is a place of its own, not followed.
    Term of(const Expr::Unary& unary) {
        // A reference is of what it refers to here, which goes where the reference does.
        const std::optional<Term> wanted = std::exchange(wanted_, std::nullopt);
        Term operand = value_as(*unary.operand, unary.op.starts_with('&') ? wanted : std::nullopt);
        if (unary.op == "*" && shape_of(operand) == Shape::Box && derefs(classes_[find(operand.var)].name)) {
            note_shared(*unary.operand, operand, {.kind = Term::Var, .var = classes_[find(operand.var)].parts[0]});
            operand = {.kind = Term::Var, .var = classes_[find(operand.var)].parts[0]};
        }
        // A negative literal in an unsigned place is one that its type cannot hold, which the machine refuses.
        // rustc picks a `-`'s or a `!`'s impl by its operand where it meets it, which a later use does not tell
        // (E0282).
        if ((unary.op == "-" || unary.op == "!") && untold_default_now(operand))
            refused_.push_back({unary.line, base::format("'Default::default()' değerinin türünü '{}' işlecinden önce "
                                                         "hiçbir şey söylemiyor, ki rustc bunu derlemez (E0282): "
                                                         "değerin türünü yazın",
                                                         unary.op)});
        if (const auto* literal = unary.operand->as<Expr::Int>(); literal && unary.op == "-")
            negated_.insert(literal);
        else if (unary.op == "-")
            negations_.push_back({unary.line, operand});
        // A `&` of a `String` may be given where a `&str` is declared, as rustc derefs it.
        if (unary.op == "&" && is_text(operand))
            return known(TEXT);
        // What a `*` of a list reaches is the list or, of a `Vec`, its slice: of the same elements.
        if (unary.op == "*" && shape_of(operand) == Shape::List && !classes_[find(operand.var)].opaque) {
            Term reached = shaped(Shape::List, {part(operand, Shape::List, 1, 0)});
            reached.place = operand.place;
            return reached;
        }
        // A `-` or a `!` of a value of the program's own type is its `neg` or `not`, of the type that it declares.
        if ((unary.op == "-" || unary.op == "!") && shape_of(operand) == Shape::Record) {
            const std::string_view record = classes_[find(operand.var)].name;
            const auto function =
                record.empty() || compiler_.traits.contains(record)
                    ? compiler_.fns.end()
                    : compiler_.fns.find(base::format("{}::{}", record, unary.op == "-" ? "neg" : "not"));
            if (function == compiler_.fns.end())
                return OPAQUE;
            return own_function(function->second, record, operand, {}, [] { return std::vector<Term>{}; });
        }
        if (unary.op == "-" || unary.op == "!" || unary.op == "*" || unary.op == "&")
            return operand;
        // A `&mut` of a collection changes its elements in place, which keeps their type, and one of an iterator
        // walks it (`for x in &mut it`); one of a number is a place of its own, of the number's type, which a name
        // bound to it must not copy.
        const Shape shape = shape_of(operand);
        // A `&mut` of an `Rc` given where a `&mut` of what it holds is declared derefs through it.
        if (shape == Shape::Box && cause_)
            note_shared(*static_cast<const Expr*>(cause_), operand, derefed(operand));
        if (shape == Shape::List || shape == Shape::Map || shape == Shape::Set || shape == Shape::Iter)
            return operand;
        // One of a cell, which does not deref, reaches the cell's own methods (`r.borrow()`) and is given a cell.
        if (shape == Shape::Box && !derefs(classes_[find(operand.var)].name))
            return operand;
        if (shape == Shape::Unknown && operand.kind == Term::Var)
            return place_of(operand);
        // One of a text whose type a declaration gives (a field's, a result's) is a text too, where a method call
        // on it starts from the `&mut`.
        if (operand.kind == Term::Known && is_text_type(operand.type))
            return place_of(operand);
        // One of a tuple, an Option or a struct hands out its parts as places too (`r.0 += 1`).
        if (shape == Shape::Tuple || shape == Shape::Option || shape == Shape::Record) {
            std::set<uint32_t> seen;
            mark_places_within(find(operand.var), seen);
            Term place = operand;
            place.place = true;
            return place;
        }
        escape(operand);
        return OPAQUE;
    }

    void mark_places_within(uint32_t root, std::set<uint32_t>& seen) {
        if (!seen.insert(root).second)
            return;
        classes_[root].places = true;
        const std::vector<uint32_t> parts = classes_[root].parts;
        for (const uint32_t each : parts)
            mark_places_within(find(each), seen);
    }

    // `a + b` of a value of the program's own type is its `add`, and `a += b` its `add_assign`: the right side takes
    // the method's parameter type (`impl Mul<i32> for V2` makes the 2 of `v * 2` an i32), and the operator gives
    // its result. A number on the left is of the type whose impl takes the right (`impl Mul<V2> for f64`).
    std::optional<Term> own_operator(std::string_view symbol, Term left, Term right, bool assigning) {
        constexpr std::pair<std::string_view, std::string_view> METHODS[] = {
            {"+", "add"},    {"-", "sub"},   {"*", "mul"},    {"/", "div"},  {"%", "rem"},
            {"&", "bitand"}, {"|", "bitor"}, {"^", "bitxor"}, {"<<", "shl"}, {">>", "shr"},
        };
        const bool own_left = shape_of(left) == Shape::Record;
        if (!own_left && (assigning || shape_of(right) != Shape::Record || !is_number(left)))
            return std::nullopt;
        const auto found = std::ranges::find(METHODS, symbol, &std::pair<std::string_view, std::string_view>::first);
        if (found == std::end(METHODS))
            return std::nullopt;
        const std::string method = base::format("{}{}", found->second, assigning ? "_assign" : "");
        const auto argument = [&] { return std::vector{right}; };
        if (own_left) {
            const std::string_view record = classes_[find(left.var)].name;
            const auto function = compiler_.fns.find(base::format("{}::{}", record, method));
            if (record.empty() || compiler_.traits.contains(record) || function == compiler_.fns.end())
                return std::nullopt;
            return own_function(function->second, record, left, {}, argument);
        }
        const std::string_view typed = left.kind == Term::Known ? left.type : classes_[find(left.var)].type;
        const bool real = typed == "f32" || typed == "f64" || (left.kind == Term::Var && classes_[find(left.var)].real);
        const std::string_view taken = classes_[find(right.var)].name;
        const auto takes_right = [&](uint32_t function) {
            const auto parameters = compiler_.parameter_types.find(function);
            return parameters != compiler_.parameter_types.end() && parameters->second.size() == 2 &&
                   parameters->second[1] && parameters->second[1]->name() == taken;
        };
        for (const std::string_view type :
             {"i32", "i8", "i16", "i64", "i128", "isize", "u8", "u16", "u32", "u64", "u128", "usize", "f64", "f32"}) {
            const auto function = compiler_.fns.find(base::format("{}::{}", type, method));
            if (function == compiler_.fns.end() || real == is_integer(type) || (!typed.empty() && typed != type) ||
                !takes_right(function->second))
                continue;
            unify(left, known(type));
            return own_function(function->second, type, left, {}, argument);
        }
        return std::nullopt;
    }

    bool is_parameter(Term term) {
        return term.kind == Term::Var && !classes_[find(term.var)].parameter.empty() &&
               !classes_[find(term.var)].opaque;
    }

    // What a bound of a type parameter offers of an operator: the type of its right side and of its result
    // (`Add<i32, Output = T>`), where no `Rhs` is written the parameter itself, and no result where no `Output` is.
    struct Offered {
        Term right;
        std::optional<Term> output;
    };

    // The bounds of the type parameter, of this function or of its impl, that offer the operator or comparison
    // `op` (`+=` too); `Ord` and `Eq` compare a value with one of its own type, as do `PartialOrd` and `PartialEq`
    // without a parameter, and `PartialOrd<R>` brings `PartialEq<R>`.
    std::vector<Offered> offered(std::string_view parameter, std::string_view op, Term self) {
        constexpr std::pair<std::string_view, std::string_view> TRAITS[] = {
            {"+", "Add"},        {"-", "Sub"},           {"*", "Mul"},          {"/", "Div"},
            {"%", "Rem"},        {"&", "BitAnd"},        {"|", "BitOr"},        {"^", "BitXor"},
            {"+=", "AddAssign"}, {"-=", "SubAssign"},    {"*=", "MulAssign"},   {"/=", "DivAssign"},
            {"%=", "RemAssign"}, {"&=", "BitAndAssign"}, {"|=", "BitOrAssign"}, {"^=", "BitXorAssign"},
            {"==", "PartialEq"}, {"==", "PartialOrd"},   {"==", "Eq"},          {"==", "Ord"},
            {"<", "PartialOrd"}, {"<", "Ord"},
        };
        const std::string_view asked = op == "!=" ? "==" : op == ">" || op == "<=" || op == ">=" ? "<" : op;
        std::span<const std::pair<std::string, std::string>> names;
        std::span<const std::pair<std::string, Type>> written;
        if (function_ && std::ranges::contains(function_->generics, parameter)) {
            names = function_->bounds;
            written = function_->written_bounds;
        } else if (impl_ && std::ranges::contains(impl_->generics, parameter)) {
            names = impl_->bounds;
            written = impl_->written_bounds;
        }
        std::vector<Offered> found;
        for (const auto& [symbol, trait] : TRAITS) {
            if (symbol != asked)
                continue;
            const bool own_type_only = trait == "Eq" || trait == "Ord";
            size_t plain = std::ranges::count(
                names, std::pair<std::string_view, std::string_view>(parameter, trait),
                [](const auto& bound) { return std::pair<std::string_view, std::string_view>(bound); });
            for (const auto& [subject, bound] : written) {
                const auto* path = bound.as<Type::Path>();
                if (subject != parameter || !path || path->name != trait)
                    continue;
                plain -= plain > 0;
                Offered each{.right = self, .output = std::nullopt};
                for (size_t at = 0; at < path->args.size(); ++at) {
                    const std::string_view name =
                        at < path->associated.size() ? std::string_view(path->associated[at]) : std::string_view();
                    if (name == "Output")
                        each.output = of_type(&path->args[at]);
                    else if (name.empty() && !own_type_only)
                        each.right = of_type(&path->args[at]);
                }
                found.push_back(each);
            }
            for (; plain > 0; --plain)
                found.push_back({.right = self, .output = std::nullopt});
        }
        return found;
    }

    // Whether a bound of this function or its impl bounds what is no type parameter of theirs (`where i32: Mul<T>`,
    // `Self: Sized`), which may offer an operator that the bounds of the parameters do not show.
    bool bounds_other_types() const {
        const auto others = [](const auto& generics, const auto& bounds) {
            return std::ranges::any_of(
                bounds, [&](const auto& bound) { return !std::ranges::contains(generics, bound.first); });
        };
        return (function_ && others(function_->generics, function_->bounds)) ||
               (impl_ && others(impl_->generics, impl_->bounds));
    }

    // An operator or a comparison of a value of a type parameter, which only a bound of it offers: its right side is
    // of the type that the bound writes, and so is its result, as rustc types them (`x + 1` of `T: Add<i32, Output =
    // T>` adds an `i32` and makes a `T`). One that no bound offers for the other side's type is refused by the
    // operator and both types, as rustc refuses it; one whose right side is not followed, or that a bound of some
    // other type may offer, or that two bounds offer for two types, is not followed either.
    Term bounded_operator(std::string_view op, uint32_t line, Term left, Term right) {
        const bool arithmetic = !is_comparison(op);
        const auto unfollowed = [&] {
            escape(left);
            escape(right);
            return arithmetic && !op.ends_with('=') ? OPAQUE : NOTHING;
        };
        const auto described = [&](Term term) -> std::string_view {
            if (term.kind == Term::Nothing)
                return "char ya da bool";
            return term.kind == Term::Known ? term.type : kind_of(classes_[find(term.var)]);
        };
        const auto refuse = [&](std::string_view why) {
            refused_.push_back({line, base::format("'{}' işleci {} ile {} arasında yok: {}, ki rustc bunu derlemez", op,
                                                   described(left), described(right), why)});
            return NOTHING;
        };
        const auto opaque = [&](Term term) {
            return term.kind == Term::Opaque || (term.kind == Term::Var && classes_[find(term.var)].opaque);
        };
        if (opaque(left) || opaque(right) || bounds_other_types())
            return unfollowed();
        if (!is_parameter(left))
            return refuse(
                base::format("{} bir tür parametresi ve bir sınırı onu yalnız solunda alır", described(right)));
        const std::string_view parameter = classes_[find(left.var)].parameter;
        const std::vector<Offered> offers = offered(parameter, op, left);
        if (offers.empty())
            return refuse(base::format("{} türünün hiçbir sınırı bu işleci vermiyor", parameter));
        const auto same = [&](const Offered& each) {
            return each.right.kind == Term::Var && right.kind == Term::Var && find(each.right.var) == find(right.var);
        };
        // Those for a type, of which two for one type (`PartialOrd<i64> + PartialEq<i64>` for `==`) count once.
        std::vector<const Offered*> typed;
        for (const Offered& each : offers) {
            const auto alike = [&](const Offered* other) {
                return other->right.kind == Term::Known && each.right.kind == Term::Known &&
                       other->right.type == each.right.type;
            };
            if (!is_parameter(each.right) && std::ranges::none_of(typed, alike))
                typed.push_back(&each);
        }
        const Class* given = right.kind == Term::Var ? &classes_[find(right.var)] : nullptr;
        const bool open = given && given->shape == Shape::Unknown && !given->literal && !given->real &&
                          given->type.empty() && given->parameter.empty();
        const Offered* chosen = nullptr;
        if (const auto found = std::ranges::find_if(offers, same); found != offers.end())
            chosen = &*found;
        else if (typed.size() == 1)
            chosen = typed.front();
        else if (typed.size() > 1)
            return unfollowed();
        else if (open && offers.size() == 1)
            chosen = &offers.front(); // what rustc infers to be of the parameter's type
        else
            return refuse(base::format("{} türünün sınırı onu yalnız {} ile veriyor", parameter,
                                       described(offers.front().right)));
        const std::string_view before = described(right);
        const bool clean = !mismatch_;
        unify(chosen->right, right);
        if (clean && mismatch_) {
            refused_.push_back(
                {line, base::format("'{}' işleci {} ile {} arasında yok: {} türünün sınırı onu yalnız {} "
                                    "ile veriyor, ki rustc bunu derlemez",
                                    op, parameter, before, parameter,
                                    mismatch_->one == before ? mismatch_->other : mismatch_->one)});
        }
        if (!arithmetic || op.ends_with('='))
            return NOTHING;
        return chosen->output ? *chosen->output : OPAQUE;
    }

    // Whether a default that nothing has told yet is compared where rustc picks the comparison's impl by it: on the
    // left, or on the right of a text or a list, which are comparable with several types. The other operand does
    // not tell it then (E0790); a use after may, so the two meet once all else is followed (`finish`).
    bool compares_untold_default(std::string_view op, Term left, Term right) {
        if (untold_default_now(left))
            return true;
        const bool several = is_text(left) || shape_of(left) == Shape::List;
        return (op == "==" || op == "!=") && several && untold_default_now(right);
    }

    // Whether an arithmetic operator meets a default that nothing has told yet where rustc picks the operator's impl
    // by it: on the left, or on the right of a type that has several (a number's take their own type and a reference
    // to it). Neither operand tells it then, nor does the result; a use after may, so the operation is followed once
    // all else is (`finish`). A reference to it (`&d`, `r` of `let r = &d`) is told by the other operand, since only
    // a reference to a number of that type takes it. A text, a `Duration` or an `Instant` on the left takes one type
    // on its right; a record of the program's and a bound of a type parameter tell it as their impls do. `lends` says
    // which operands are references by their making. A `&` of one added to a text makes it the `str` itself, which
    // has no default (E0277), as a parameter declared `&str` does.
    bool operates_untold_default(std::string_view op, Term left, Term right, std::pair<bool, bool> lends,
                                 uint32_t line) {
        if (is_parameter(left) || is_parameter(right))
            return false;
        const bool untold_left = untold_default_now(left);
        const bool untold_right = untold_default_now(right);
        if (untold_left && untold_right)
            return true;
        if (untold_left)
            return !lends.first;
        if (!untold_right)
            return false;
        if (op == "+" && is_text(left) && lends.second) {
            if (line)
                refused_.push_back({line, "bir varsayılan değerin '&' ile metne eklenmesi onu str yapar, ama türünü "
                                          "yalnız bu söylüyor ve str'nin varsayılan değeri yok, ki rustc bunu "
                                          "derlemez (E0277): değerin türünü yazın"});
            return false;
        }
        const bool one = (op == "+" && is_text(left)) ||
                         (shape_of(left) == Shape::Record && !(op == "-" && is_time(left, "Instant")));
        return !one && !lends.second;
    }

    // A `&` of a default that nothing has told yet, given where a `&[T]` or a `&str` is declared: rustc takes the
    // default to be the slice or the `str` itself, which has none (E0277).
    void refuse_unsized_default(const Expr& argument, const Type* parameter) {
        const auto* lent = argument.as<Expr::Unary>();
        const auto* declared = parameter ? parameter->as<Type::Ref>() : nullptr;
        if (!lent || !declared || (lent->op != "&" && lent->op != "&mut"))
            return;
        const auto* slice = declared->inner->as<Type::Slice>();
        const auto* path = declared->inner->as<Type::Path>();
        if (!(slice && !slice->array) && !(path && path->name == "str" && path->args.empty()))
            return;
        const std::string* name = lent->operand->plain_name();
        const Binding* binding = name ? lookup(*name) : nullptr;
        if (binding && !binding->declared && untold_default_now(binding->term))
            refused_.push_back({lent->line, base::format("'{}' bir varsayılan değer, ama türünü yalnız {} söylüyor ve "
                                                         "onun varsayılan değeri yok, ki rustc bunu derlemez (E0277): "
                                                         "değerin türünü yazın",
                                                         *name, slice ? "[T]" : "str")});
    }

    // Whether the term is a default that nothing has told so far, or such a part of a tuple or an `Option` that a
    // default makes (`a` of `let (a, b) = Default::default()`).
    bool untold_default_now(Term term) {
        if (term.kind != Term::Var || defaults_.empty())
            return false;
        const uint32_t root = find(term.var);
        const Class& found = classes_[root];
        return found.shape == Shape::Unknown && found.type.empty() && found.name.empty() && !found.literal &&
               !found.real && !found.plain && !found.opaque && !found.conflicts && found.parameter.empty() &&
               std::ranges::any_of(defaults_, [&](const auto& each) { return holds_part(find(each.second), root, 0); });
    }
    bool holds_part(uint32_t whole, uint32_t root, int depth) {
        if (whole == root)
            return true;
        const Class& found = classes_[whole];
        if (depth > 4 || (found.shape != Shape::Tuple && found.shape != Shape::Option))
            return false;
        return std::ranges::any_of(found.parts, [&](uint32_t each) { return holds_part(find(each), root, depth + 1); });
    }

    Term of(const Expr::Binary& binary) {
        const Term left = value(*binary.lhs);
        const Term right = value(*binary.rhs);
        return operated(binary, left, right);
    }

    Term operated(const Expr::Binary& binary, Term left, Term right) {
        if (const auto own = own_operator(binary.op, left, right, false))
            return *own;
        if (is_arithmetic(binary.op) || is_comparison(binary.op))
            note_operands(left, right, is_comparison(binary.op));
        const bool shift = binary.op == "<<" || binary.op == ">>";
        if ((is_arithmetic(binary.op) || shift) && !settling_defaults_) {
            const std::pair lends{lent(*binary.lhs), lent(*binary.rhs)};
            if (operates_untold_default(binary.op, left, right, lends, binary.line)) {
                const Term result = fresh();
                operated_defaults_.push_back(
                    {&binary, nullptr, left, right, lends, result, binary.line, cause_, statement_});
                return result;
            }
        }
        if (binary.op == "<<" || binary.op == ">>")
            return left;
        // A Duration times or divided by an integer, which is a u32: the only one that the library's takes. An
        // Instant and a Duration make an Instant, and two Instants apart a Duration.
        if ((binary.op == "*" && (is_time(left) || is_time(right))) || (binary.op == "/" && is_time(left))) {
            unify(is_time(left) ? right : left, known("u32"));
            return is_time(left) ? left : right;
        }
        if ((binary.op == "+" || binary.op == "-") && (is_time(left, "Instant") || is_time(right, "Instant"))) {
            unify(right, time(binary.op == "-" && is_time(right, "Instant") ? "Instant" : "Duration"));
            return binary.op == "-" && is_time(right, "Instant") ? time("Duration") : left;
        }
        // Only a bound of a type parameter offers an operator or a comparison of its values (`T: Add<i32>`).
        if ((is_arithmetic(binary.op) || is_comparison(binary.op)) && (is_parameter(left) || is_parameter(right)))
            return bounded_operator(binary.op, binary.line, left, right);
        // A `String` and what is added to it, a `&str`, make a `String`.
        if (binary.op == "+" && is_text(left)) {
            unify_but_texts(left, right);
            return known(STRING);
        }
        // An operator on a closure's parameter that nothing has typed yet gives what the operand's type makes of
        // it, which rustc learns only once a call fixes that type: untyped integers alone leave it an i32, whose
        // result is an i32 wherever it goes.
        if (is_arithmetic(binary.op) && !binary.op.ends_with('=') && (unfixed_param(left) || unfixed_param(right))) {
            unify(left, right);
            const Term result = fresh();
            // What the result is until then: an untyped number where a literal meets the operand.
            classes_[result.var].literal = left.kind == Term::Var && classes_[find(left.var)].literal;
            classes_[result.var].real = left.kind == Term::Var && classes_[find(left.var)].real;
            open_operations_.push_back({left, result, cause_, statement_});
            return result;
        }
        if (is_arithmetic(binary.op))
            return joined(left, right);
        if (is_comparison(binary.op) && compares_untold_default(binary.op, left, right)) {
            compared_defaults_.push_back({left, right, binary.line, cause_, statement_});
            return BOOL;
        }
        if (is_comparison(binary.op))
            unify_but_texts(left, right);
        return is_comparison(binary.op) || binary.op == "&&" || binary.op == "||" ? BOOL : NOTHING;
    }

    Term of(const Expr::Assign& assign) {
        const Term target = value(*assign.target);
        const Term assigned =
            value_as(*assign.value, assign.op == "=" ? expecting(declared_type_of(*assign.target)) : std::nullopt);
        if (const std::string* name = assign.op == "=" ? assign.target->plain_name() : nullptr) {
            if (const Binding* binding = lookup(*name))
                ask(*assign.value, std::string(binding->sure));
        }
        // A field or an element, where its type is sure (`sure_type`).
        if (assign.op == "=" && assign.target->is<Expr::Field, Expr::Index>())
            ask(*assign.value, sure_type(*assign.target));
        const std::string_view op = std::string_view(assign.op).substr(0, assign.op.size() - 1);
        if (assign.op != "=") {
            const std::pair lends{lent(*assign.target), lent(*assign.value)};
            if (operates_untold_default(op, target, assigned, lends, assign.line)) {
                operated_defaults_.push_back(
                    {nullptr, &assign, target, assigned, lends, NOTHING, assign.line, cause_, statement_});
                return NOTHING;
            }
        }
        return operated(assign, target, assigned);
    }

    Term operated(const Expr::Assign& assign, Term target, Term assigned) {
        if (assign.op != "=" && own_operator(assign.op.substr(0, assign.op.size() - 1), target, assigned, true))
            return NOTHING;
        // A compound assignment to a value of the program's own type that has no such operator is refused by name
        // where it is compiled.
        if (assign.op == "<<=" || assign.op == ">>=" || (assign.op != "=" && shape_of(target) == Shape::Record))
            return NOTHING;
        if (assign.op != "=" && (is_parameter(target) || is_parameter(assigned)))
            bounded_operator(assign.op, assign.line, target, assigned);
        else if (target.kind == Term::Opaque && assign.target->is<Expr::Index, Expr::Field>())
            escape(assigned);
        else if (assign.op == "+=")
            unify_but_texts(target, assigned);
        else
            unify(target, assigned);
        return NOTHING;
    }

    // Where the whole is expected to be of a declared type, each branch is coerced to it before they meet.
    Term branches(std::span<const Term> results, std::optional<Term> wanted = std::nullopt) {
        Term whole = NOTHING;
        for (const Term& each : results) {
            if (wanted && each.kind != Term::Nothing)
                unify(*wanted, each);
            if (whole.kind == Term::Nothing) {
                whole = each;
                continue;
            }
            unify_common(whole, each);
            whole.place = whole.place || each.place;
        }
        return whole;
    }

    Term of(const Expr::If& branch) {
        const std::optional<Term> wanted = std::exchange(wanted_, std::nullopt);
        escape(value(*branch.cond));
        const Term then = block(branch.then_block, wanted);
        const Term otherwise = branch.else_branch ? value_as(*branch.else_branch, wanted) : NOTHING;
        return branches(std::array{then, otherwise}, wanted);
    }

    Term of(const Expr::IfLet& branch) {
        const Term scrutinee = value(*branch.scrutinee);
        open();
        bind_scrutinee(*branch.pat, scrutinee, *branch.scrutinee);
        bind_sure(*branch.pat, sure_type(*branch.scrutinee));
        const Term then = block(branch.then_block);
        close();
        const Term otherwise = branch.else_branch ? value(*branch.else_branch) : NOTHING;
        return branches(std::array{then, otherwise});
    }

    Term of(const Expr::Match& choice) {
        const std::optional<Term> wanted = std::exchange(wanted_, std::nullopt);
        const Term scrutinee = value(*choice.scrutinee);
        const std::string sure = sure_type(*choice.scrutinee);
        std::vector<Term> results;
        for (const Expr::Arm& arm : choice.arms) {
            open();
            bind_scrutinee(arm.pat, scrutinee, *choice.scrutinee);
            bind_sure(arm.pat, sure);
            if (arm.guard)
                escape(value(*arm.guard));
            results.push_back(value_as(arm.body, wanted));
            close();
        }
        return branches(results, wanted);
    }

    Term of(const Expr::Block& inner) { return block(inner.block, std::exchange(wanted_, std::nullopt)); }

    // A `loop` is of the values that its `break`s give it, through a label too (`break 'outer i * 10`).
    Term of(const Expr::Loop& loop) {
        loops_.push_back({loop.label, NOTHING});
        escape(block(loop.body));
        const Term made = loops_.back().value;
        if (!loops_.back().breaks.empty())
            loop_values_.emplace(&loop, std::move(loops_.back().breaks));
        loops_.pop_back();
        return made;
    }

    Term of(const Expr::While& loop) {
        loops_.push_back({loop.label, NOTHING});
        escape(value(*loop.cond));
        escape(block(loop.body));
        loops_.pop_back();
        return NOTHING;
    }

    Term of(const Expr::WhileLet& loop) {
        const Term scrutinee = value(*loop.scrutinee);
        loops_.push_back({loop.label, NOTHING});
        open();
        bind_scrutinee(*loop.pat, scrutinee, *loop.scrutinee);
        bind_sure(*loop.pat, sure_type(*loop.scrutinee));
        escape(block(loop.body));
        close();
        loops_.pop_back();
        return NOTHING;
    }

    // A loop over a range binds the type of its ends; one over a collection or an iterator its elements.
    Term of(const Expr::For& loop) {
        const auto* range = loop.iter->as<Expr::Range>();
        Term element = OPAQUE;
        if (range && range->start && loop.pat->is<Pat::Bind>()) {
            element = fresh();
            unify(element, value(*range->start));
            if (range->end)
                unify(element, value(*range->end));
            tracked_.emplace_back(&*loop.pat, element.var);
        } else {
            element = walked(value(*loop.iter));
        }
        loops_.push_back({loop.label, NOTHING});
        open();
        bind(*loop.pat, element);
        if (!range)
            bind_sure(*loop.pat, sure_items(*loop.iter));
        escape(block(loop.body));
        close();
        loops_.pop_back();
        return NOTHING;
    }

    Term of(const Expr::Break& leave) {
        if (!leave.value)
            return NOTHING;
        const Term given = value(*leave.value);
        const auto target = std::ranges::find_if(
            std::views::reverse(loops_), [&](const Loop& each) { return !leave.label || each.label == leave.label; });
        if (target == std::views::reverse(loops_).end())
            escape(given);
        else
            target->value = branches(std::array{target->value, given}), target->breaks.push_back(&*leave.value);
        return NOTHING;
    }

    // A `return` gives the result of the function, or of the closure that it stands in.
    Term of(const Expr::Return& leave) {
        if (!leave.value)
            return NOTHING;
        const Term given = value_as(*leave.value, closure_result_ ? std::nullopt : expecting(returns_));
        if (closure_result_)
            unify(*closure_result_, given);
        if (returns_ || !closure_result_) {
            held_for(closure_result_ ? nullptr : &*leave.value, returns_);
            tie(given, returns_);
            held_for(nullptr, nullptr);
        }
        ask(*leave.value, returns_);
        return NOTHING;
    }

    // A range is an iterator of the type of its ends.
    Term of(const Expr::Range& range) {
        const Term each = fresh();
        if (range.start)
            unify(each, value(*range.start));
        if (range.end)
            unify(each, value(*range.end));
        return shaped(Shape::Iter, {each});
    }

    // A struct literal's fields are of the types that its declaration gives them, in which a generic struct's
    // parameters are this value's own; with `..base`, the value is of the base's type, parameters and all.
    Term of(const Expr::StructLit& literal) {
        const std::string_view record = type_made_by(literal.path);
        // A variant with named fields of a generic enum is not followed: its fields' types are not kept here.
        const bool generic = parameters_of(record) != nullptr;
        if (generic && compiler_.find_struct(compiler_.resolve_self(literal.path))) {
            const auto parameters = fresh_parameters(record);
            for (const Expr::NamedField& field : literal.fields) {
                const Term given = value(field.value);
                const Type* declared = field_of(record, field.name);
                ask(field.value, declared);
                if (declared)
                    unify(given, declared_with(declared, parameters));
                else
                    escape(given);
            }
            const Term made = record_with(record, parameters);
            if (literal.base)
                unify(made, value(*literal.base));
            return made;
        }
        for (const Expr::NamedField& field : literal.fields) {
            const Type* declared = field_of(record, field.name);
            const Type* field_type = declared ? declared : compiler_.field_type(field.name);
            tie(value_as(field.value, expecting(field_type)), field_type);
            ask(field.value, declared);
        }
        const Term made = record.empty() || generic ? OPAQUE : shaped(Shape::Record, {}, record);
        if (literal.base)
            unify(made, value(*literal.base));
        return made;
    }

    Term of(const Expr::Tuple& elements) {
        const std::optional<Term> wanted = std::exchange(wanted_, std::nullopt);
        std::vector<Term> parts;
        for (size_t at = 0; at < elements.elems.size(); ++at) {
            wanted_ = wanted;
            const std::optional<Term> given = wanted_part(Shape::Tuple, elements.elems.size(), at);
            parts.push_back(value_as(elements.elems[at], given));
            if (given)
                unify(*given, parts.back());
        }
        return tuple(parts);
    }

    Term of(const Expr::Array& array) { return an_array(list_of(array.elems)); }

    // `[x; n]`, and as what `vec![x; n]` is made of, a `Vec`.
    Term of(const Expr::Repeat& repeat) {
        const bool in_vec = std::exchange(repeat_in_vec_, false);
        unify(value(*repeat.count), known("usize"));
        const Term made = list_of(std::span(&*repeat.value, 1));
        return in_vec ? made : an_array(made);
    }

    // The class of an untyped literal that the term is, or that the `Box` or holder that it is holds.
    std::optional<uint32_t> untyped_within(Term term) {
        if (term.kind != Term::Var)
            return std::nullopt;
        const Class& found = classes_[find(term.var)];
        const uint32_t inside = found.shape == Shape::Box && !found.parts.empty() ? found.parts[0] : term.var;
        return only_literal(inside) ? std::optional(find(inside)) : std::nullopt;
    }

    Term an_array(Term list) {
        classes_[find(list.var)].array = true;
        return list;
    }

    // A slice of a list (`&v[1..]`, `a.as_slice()`): of the list's elements, but not of its kind, which a `Vec` or
    // an array is. One of a list that is not followed is not either.
    Term cut(Term list) {
        if (classes_[find(list.var)].opaque)
            return list;
        const Term made = shaped(Shape::List, {part(list, Shape::List, 1, 0)});
        classes_[made.var].slice = true;
        return made;
    }

    Term of(const Expr::Macro& macro) {
        if (std::ranges::contains(FORMATTING_MACROS, macro.name)) {
            for (const Expr& argument : macro.args)
                value(argument);
            return macro.name == "format" ? known(STRING) : NOTHING;
        }
        if ((macro.name == "assert_eq" || macro.name == "assert_ne") && macro.args.size() >= 2) {
            unify_but_texts(value(macro.args[0]), value(macro.args[1]));
            for (const Expr& argument : std::span(macro.args).subspan(2))
                value(argument);
            return NOTHING;
        }
        if (macro.name == "vec") {
            repeat_in_vec_ = macro.repeats && macro.args.front().is<Expr::Repeat>();
            const Term made = macro.repeats ? value(macro.args.front()) : list_of(macro.args);
            if (made.kind == Term::Var && shape_of(made) == Shape::List)
                classes_[find(made.var)].vec = true;
            return made;
        }
        if (macro.name == "dbg" && macro.args.size() == 1)
            return value(macro.args.front());
        return unfollowed(macro.args);
    }

    // A closure is a node of its parameters and its result, which its calls unify with their arguments.
    Term of(const Expr::Closure& closure) {
        std::vector<Term> given = has_given_ ? std::move(given_) : std::vector<Term>{};
        has_given_ = false;
        given_.clear();
        open_closures_.push_back({names_.size()});
        open();
        const Term result = fresh();
        std::vector<uint32_t> parts{result.var};
        for (size_t at = 0; at < closure.params.size(); ++at) {
            const Type* declared =
                at < closure.param_types.size() && closure.param_types[at] ? &*closure.param_types[at] : nullptr;
            const Term param = fresh();
            if (declared)
                unify(param, of_type(declared));
            if (at < given.size())
                unify(param, given[at]);
            else if (!declared)
                open_params_.push_back(param.var);
            parts.push_back(param.var);
            bind(closure.params[at], param, declared);
            if (const auto items = closure_items_.find(&closure);
                items != closure_items_.end() && !declared && at < items->second.size())
                bind_sure(closure.params[at], items->second[at]);
        }
        const Type* outer = std::exchange(returns_, closure.ret ? &*closure.ret : nullptr);
        const auto outer_result = std::exchange(closure_result_, result);
        const Term body = value_as(*closure.body, expecting(returns_));
        if (returns_)
            tie(body, returns_);
        ask(*closure.body, returns_);
        unify(result, body);
        if (returns_)
            unify(result, of_type(returns_));
        returns_ = outer;
        closure_result_ = outer_result;
        close();
        const Term made = fresh();
        classes_[made.var].shape = Shape::Closure;
        classes_[made.var].parts = std::move(parts);
        classes_[made.var].closure = &closure;
        classes_[made.var].captures = open_closures_.back().captures;
        open_closures_.pop_back();
        return made;
    }

    Term of(const Expr::Cast& cast) {
        // A cast to a trait object of the program's (`&s as &dyn Unit`, `Box::new(s) as Box<dyn Unit>`) is a place
        // of that type, where the value meets the trait as a `let` of that type would have it meet it. What the
        // cast gives is a trait object of its own, which the value's type does not follow.
        if (names_trait(cast.ty)) {
            const Term asked = of_type(&cast.ty);
            const Term given = value_as(*cast.expr, asked);
            // An untyped literal there takes no type from the impls, as rustc's cast does not: it meets the trait
            // as an i32 (or an f64) unless a later use types it.
            if (const std::optional<uint32_t> literal = untyped_within(given))
                cast_literals_.push_back({given, asked, *literal, statement_, cause_});
            else
                unify(given, asked);
            return of_type(&cast.ty);
        }
        const Term given = value(*cast.expr);
        const std::string_view type = cast.ty.is<Type::Path>() ? named(cast.ty.name()) : std::string_view();
        // An untyped literal cast to an integer type that holds it is of that type, and one cast to a character a
        // `u8` where a `u8` holds it, as rustc types it (`9223372036854775808 as u64`). One that the type cannot
        // hold (`300 as u8`, `-1 as u8`) is the language's own cast of the number, cut to the width.
        const auto* unary = cast.expr->as<Expr::Unary>();
        const bool negative = unary && unary->op == "-";
        const auto* literal = negative ? unary->operand->as<Expr::Int>() : cast.expr->as<Expr::Int>();
        const bool character = cast.ty.is<Type::Path>() && cast.ty.name() == "char";
        const std::string_view target = character ? std::string_view("u8") : is_integer(type) ? type : "";
        if (literal && !target.empty() &&
            (literal->suffix.empty() || literal->suffix == lexer::BEYOND_I64 || literal->suffix == lexer::BEYOND_U64) &&
            given.kind == Term::Var && holds_number(target, literal->bits(), negative))
            unify(given, known(target));
        if (character)
            return CHARACTER;
        return type.empty() || is_text_type(type) ? NOTHING : known(type);
    }

    // The kind of value that a term is when the program runs, as a conversion tells its source apart; empty where
    // inference does not know it.
    std::string_view kind_of_term(Term term) {
        if (term.kind == Term::Known)
            return is_text_type(term.type) ? code::TEXT_KIND : term.type;
        if (term.kind != Term::Var)
            return {};
        const Class& found = classes_[find(term.var)];
        if (found.opaque)
            return {};
        if (found.shape == Shape::Record)
            return found.name;
        if (found.shape == Shape::List)
            return code::LIST_KIND;
        if (found.shape == Shape::Option)
            return "Option";
        if (found.shape == Shape::Result)
            return "Result";
        const std::string_view type =
            found.shape == Shape::Unknown && !found.type.empty() ? found.type : std::string_view();
        return is_text_type(type) ? code::TEXT_KIND : type;
    }

    Term of(const Expr::Try& attempt) {
        const Term inside = value(*attempt.expr);
        const Shape shape = shape_of(inside);
        if (shape == Shape::Option)
            return part(inside, Shape::Option, 1, 0);
        if (shape == Shape::Result) {
            // An error that goes through its function's `From` is of the type that the impl takes.
            const Term error = part(inside, Shape::Result, 2, 1);
            const std::string_view target = compiler_.converted_error(returns_);
            if (const auto* chosen = compiler_.conversion_from(target, kind_of_term(error)))
                tie(error, compiler_.parameter_types.at(chosen->func).front());
            else if (const std::string_view into = compiler_.declared_error(returns_);
                     !compiler_.is_own_type(into) && code::library_converts_into(into))
                library_errors_.push_back({error, into, attempt.line});
            else if (into == "Box")
                boxed_errors_.emplace_back(error, attempt.line);
            else
                escape(error);
            // A closure that declares no result converts into the error of the result that its uses give it.
            if (!returns_ && closure_result_ && closure_result_->kind == Term::Var)
                tried_.emplace_back(&attempt, closure_result_->var);
            return part(inside, Shape::Result, 2, 0);
        }
        escape(inside);
        return OPAQUE;
    }

    static const Type* element_in(const Type* type) { return type ? element_of(*type) : nullptr; }

    const Compiler& compiler_;
    base::FunctionRef<void(const parser::Func&)> enter_inner_;
    const Type* returns_;
    std::vector<std::vector<Binding>> names_{1};
    // The closures being followed, innermost last: the number of scopes around each, and whether it uses a name
    // bound in one of them, which it captures.
    struct OpenClosure {
        size_t scopes;
        bool captures = false;
    };
    mutable std::vector<OpenClosure> open_closures_;
    std::vector<std::pair<const Pat*, uint32_t>> tracked_;
    std::vector<std::pair<const Pat::Bind*, uint32_t>> tracked_bindings_;
    std::vector<std::pair<const Expr::Int*, uint32_t>> literals_;
    std::vector<std::pair<const void*, uint32_t>> targets_;
    bool repeat_in_vec_ = false;                              // the `[x; n]` met next is what a `vec![x; n]` is made of
    std::vector<std::pair<const void*, uint32_t>> defaults_;  // `Default::default()` and `unwrap_or_default`
    std::vector<std::pair<const void*, uint32_t>> converted_; // `From::from(v)`, by what its place makes
    std::vector<std::pair<const void*, uint32_t>> tried_;     // a `?` in a closure, by the closure's result
    std::vector<std::pair<const void*, uint32_t>> walked_;    // see `walked`
    struct Receiver {
        const void* call;
        std::string_view text; // its type, or empty for a tuple
        uint32_t var;          // the tuple's class
        std::string written{}; // a holder's type, as it was where the call stands
    };
    std::vector<Receiver> receivers_;   // see `note_receiver`
    std::deque<std::string> spellings_; // see `kept_spelling`
    // The names whose type is sure where they are used, and the calls of a closure (null) or of a function declared
    // in a block that a name there makes: a tail is checked once its block's scope is closed.
    std::map<const Expr::Path*, std::string_view> sure_names_;
    // Lists made empty: the kind of each, the type that it is first given, and the uses of its name before that.
    std::map<const Pat*, std::string_view> lists_;
    std::map<const Pat*, std::string_view> filled_;
    std::map<const Expr::Path*, const Pat*> unfilled_uses_;
    // What is given where a text is asked that stands on a list not yet filled, checked once the function is.
    struct Deferred {
        const Expr* given;
        std::string_view asked;
        const void* cause;
        uint32_t statement;
    };
    std::vector<Deferred> deferred_;
    std::set<const Pat*> asked_lists_; // the lists that those stand on
    bool replaying_ = false;
    std::map<const Expr::Call*, const parser::Func*> local_calls_;
    std::map<const Expr::Call*, const Expr::Closure*> closure_calls_; // a call of a closure that a `let` binds
    std::map<const void*, uint32_t> own_calls_;                       // see `own_calls`
    std::map<const Expr::MethodCall*, const Type*> trait_calls_;      // of a value known by its trait: what it declares
    std::map<const Expr::Field*, const Type*> fields_; // of a struct that inference finds: the field's declared type
    std::map<const void*, std::string_view> library_receivers_; // see `library_receivers`
    std::set<const void*> ranged_indexes_;                      // see `ranged_indexes`
    struct CloneSite {
        const void* call;
        Term receiver;
        bool untold; // what the collection holds was not told yet where the call stands
    };
    std::vector<CloneSite> clone_sites_; // see `unclonable`
    std::vector<std::pair<const void*, Term>> clones_;

    // Whether a value of a type is `Clone`, where inference tells it surely: a number, a text, and a list, a set, an
    // `Option`, a `Result`, a map or a tuple of such, or a type of the program's own that takes no type parameters,
    // by its derive or its impl. Inference gives a `&` the type of what it refers to, and a `&` is `Clone`: so a
    // value that holds what is not `Clone` is not told (`Vec<&N>` is `Clone`), nor is a list whose library type is
    // not told (a slice or an array), a holder, a character, a bool or what a type parameter or a trait stands for.
    // A list that inference does not tell from a slice is `Clone` where its elements are, as a part of a value
    // (`part`): a part is sized, so it is a `Vec`, an array or a `&` of a slice, and each of them is.
    std::optional<bool> clonable(Term term, const Compiler& compiler, std::vector<uint32_t>& within,
                                 bool part = false) {
        const auto plain_clone = [](std::string_view type) {
            return is_integer(type) || is_float(type) || type == STRING || type == STR;
        };
        if (term.kind == Term::Known)
            return plain_clone(term.type) ? std::optional(true) : std::nullopt;
        if (term.kind != Term::Var)
            return std::nullopt;
        const uint32_t var = find(term.var);
        if (std::ranges::contains(within, var))
            return std::nullopt;
        const Class& found = classes_[var];
        if (found.opaque || found.by_trait || !found.parameter.empty() || found.conflicts)
            return std::nullopt;
        within.push_back(var);
        const base::OnExit out{[&] { within.pop_back(); }};
        const auto all = [&]() -> std::optional<bool> {
            bool sure = !found.parts.empty();
            for (const uint32_t part : found.parts) {
                sure = sure && clonable(Term{.kind = Term::Var, .var = part}, compiler, within, true) == true;
            }
            return sure ? std::optional(true) : std::nullopt;
        };
        switch (found.shape) {
        case Shape::List: return found.name.empty() && !part ? std::nullopt : all();
        case Shape::Option:
        case Shape::Result:
        case Shape::Map:
        case Shape::Set:
        case Shape::Tuple: return all();
        case Shape::Record: {
            const std::string name(found.name);
            if (name.empty() || compiler.type_parameters.contains(name))
                return std::nullopt;
            if (compiler.clone_types.contains(name))
                return true;
            return compiler.structs.contains(name) || compiler.enums.contains(name) ? std::optional(false)
                                                                                    : std::nullopt;
        }
        case Shape::Unknown: {
            const std::string_view type = integer(var);
            return !found.plain && plain_clone(type) ? std::optional(true) : std::nullopt;
        }
        default: return std::nullopt;
        }
    }
    struct ListElement {
        const void* call;
        Term element;
        bool open; // only integer literals without a suffix had met it where the call stands
    };
    std::vector<ListElement> list_elements_;               // see `list_elements`
    std::vector<std::pair<const void*, Term>> capacities_; // see `capacities`
    std::vector<std::pair<const void*, uint32_t>> guards_; // see `guards`
    struct Shared {
        const void* base;
        std::string_view holder;
        uint32_t var; // what it reaches, UINT32_MAX for a cell's `get_mut`
    };
    std::vector<Shared> shared_;                        // see `note_shared`
    std::vector<std::pair<const void*, Term>> numbers_; // see `number_receivers`
    // What `abs_diff` is called on and what it gives, whose unsigned type the former's settles once it is known.
    std::vector<std::pair<Term, Term>> distances_;
    std::set<const Expr::Int*> negated_;
    std::vector<std::pair<const Expr*, uint32_t>> checked_;
    std::vector<std::pair<const Expr::Float*, uint32_t>> floats_;
    std::vector<Term> given_; // the parameters of the closure that is followed next
    std::map<const Expr::Closure*, std::vector<std::string_view>> closure_items_; // what an adapter gives each
    std::vector<uint32_t> open_params_; // closures' parameters that no type is declared or handed for
    struct OpenOperation {
        Term operand;
        Term result;
        const void* cause;
        uint32_t statement;
    };
    std::vector<OpenOperation> open_operations_; // operators on such a parameter, settled once all calls are met
    const std::map<std::string_view, Term>* generics_ = nullptr; // of the named function whose call is followed
    std::map<std::string_view, Term> bounded_;    // the type parameters of this function that a trait of ours bounds
    const parser::Func* function_ = nullptr;      // the function whose values these are
    const Compiler::GenericImpl* impl_ = nullptr; // and the impl of a generic type that it is in, where it is
    // The values of the type parameters that traits of ours bound, with the bounds, whose methods are all theirs.
    std::vector<std::pair<uint32_t, std::vector<Bound>>> bounded_values_;
    std::vector<Choice> choices_;
    std::vector<std::pair<uint32_t, Term>> negations_; // the line of each `-x` and the term of its `x`
    struct OwnNumberCall {
        uint32_t line;
        const std::string* method;
        uint32_t receiver;
    };
    std::vector<OwnNumberCall> own_number_calls_; // calls of a number's own methods, with their receivers
    struct WalkCall {
        uint32_t line;
        const std::string* method;
        std::string_view parameter;
    };
    std::vector<WalkCall> walk_calls_;      // calls of a walk's own methods on a value of a type parameter that is none
    std::vector<WalkCall> unbounded_calls_; // of the library's other methods, on one that no bound gives them
    struct WalkArgument {
        uint32_t line;
        Term given;
        std::optional<std::string> told; // what it was where it was given, where it was surely no walk there
    };
    std::vector<WalkArgument> walk_arguments_; // see `note_walk_arguments`
    struct TraitBound {
        uint32_t line;
        std::string_view trait;
        uint32_t var;
        bool sized;
        bool owned;
        bool reference;
        std::string_view list; // as `list_head_`
    };
    std::vector<TraitBound> trait_bounds_; // see `note_trait_bounds`
    struct ReferenceReceiver {
        uint32_t line;
        std::string_view trait;
        uint32_t var;
        bool reference; // surely a `&` of a value, and else not sure
    };
    std::vector<ReferenceReceiver> reference_receivers_; // see `note_reference_receiver`
    std::span<const Expr> calling_args_; // the arguments of the call of a function of the program's being followed
    // An untyped literal cast to a trait object, which meets the trait once the function is followed.
    struct CastLiteral {
        Term given;
        Term asked;
        uint32_t literal;
        uint32_t statement;
        const void* use;
    };
    std::vector<CastLiteral> cast_literals_;
    // The loops open here, innermost last, each with the values that its `break`s give.
    struct Loop {
        const parser::Label& label;
        Term value;
        std::vector<const Expr*> breaks{}; // the values that its `break`s give
    };
    std::vector<Loop> loops_;
    std::map<const Expr::Loop*, std::vector<const Expr*>> loop_values_; // of each `loop` followed, its `break`s'
    std::optional<Term> closure_result_; // of the innermost closure being followed, which its `return`s give
    // What the next value followed goes to, of a type that names a trait of the program's, and what the value being
    // followed goes to, until its form takes it.
    std::optional<Term> expected_;
    std::optional<Term> wanted_;
    // The values of the type parameters that `Into` bounds, and the `into`s of other values with what they make.
    std::vector<std::pair<uint32_t, std::string_view>> converting_;
    struct Into {
        Term receiver;
        Term made;
        uint32_t line;
        std::string_view call = "into"; // or a number's `from`
    };
    std::vector<Into> intos_;
    // Each `as_ref` of a text: the text, what the call gives, its line and the use then followed, and whether an
    // operator met what it gives while nothing had told it (`note_operands`).
    struct AsRef {
        Term receiver;
        Term made;
        uint32_t line;
        const void* cause;
        uint32_t statement;
        bool operated = false;
        const void* call = nullptr;
    };
    std::vector<AsRef> as_refs_;
    // Those of them that a use tells to be a `&[u8]`: the text's bytes, as `AsRef<[u8]>` gives them.
    std::vector<const void*> byte_views_;
    // Each comparison of a default that nothing had told, whose operands meet only at the end.
    struct ComparedDefault {
        Term left;
        Term right;
        uint32_t line;
        const void* cause;
        uint32_t statement;
    };
    std::vector<ComparedDefault> compared_defaults_;
    // Each arithmetic operation (`binary`) or compound assignment (`assign`) that met a default nothing had told, whose
    // result is followed only at the end.
    struct OperatedDefault {
        const Expr::Binary* binary;
        const Expr::Assign* assign;
        Term left;
        Term right;
        std::pair<bool, bool> lends; // which operands are references by their making
        Term result;
        uint32_t line;
        const void* cause;
        uint32_t statement;
    };
    std::vector<OperatedDefault> operated_defaults_;
    bool settling_defaults_ = false; // while `settle_operated_defaults` follows them
    bool binding_lent_ = false;      // while a pattern takes apart a reference (`bind_scrutinee`)
    // The elements (a map's keys and values) of each collection made empty by the library's `new`, `with_capacity`
    // or `default`, with the line and the collection's name.
    struct Emptied {
        uint32_t each;
        uint32_t line;
        std::string type;
    };
    std::vector<Emptied> emptied_;
    // Each `extend` of a collection whose elements nothing had told with a walk of references: its elements' class,
    // how often it had been told then, and the line.
    struct ExtendByReferences {
        uint32_t each;
        uint32_t meets;
        uint32_t line;
        bool operated; // an operator met the elements while nothing else had told them (`note_operands`)
    };
    std::vector<ExtendByReferences> extends_by_references_;
    std::vector<uint32_t> made_chars_; // what an `into` makes that can only be a character
    std::vector<Refusal> refused_;     // calls that rustc refuses whatever their values meet
    // The function being called and the line of the call, whose bounds on number types its signature notes.
    std::optional<std::pair<uint32_t, uint32_t>> calling_;
    struct NumberBound {
        uint32_t line;
        std::string_view subject; // the number type that the bound bounds (`f32` of `where f32: Add<T>`)
        std::string_view trait;
        std::optional<Term> right{}; // the trait's parameter, in what the call's type parameters stand for
        std::optional<Term> output{};
    };
    std::vector<NumberBound> number_bounds_;
    std::optional<Term> called_self_value_{}; // `Self` in the signature of a generic type's method that is called
    std::string_view called_self_;            // the type whose function that is
    // Each `?` that converts its error into one of the library's types.
    struct LibraryError {
        Term error;
        std::string_view into;
        uint32_t line;
    };
    std::vector<LibraryError> library_errors_;
    std::vector<std::pair<Term, uint32_t>> boxed_errors_; // what `?` hands on into a `Box<dyn Error>`, by line
    std::vector<std::map<std::string_view, const parser::Func*>> nested_; // the functions of the open blocks
    bool has_given_ = false;
    TraitChecks checks_;

public:
    // The first use of a value whose type lacks a trait that the library asks of it there, which rustc refuses.
    std::optional<TraitChecks::Refusal> missing_trait() { return checks_.refused(*this, compiler_.function_names); }

    // The two types that one value had to have, which rustc refuses, and the line where the second was met.
    struct Refused {
        std::string_view one;
        std::string_view other;
        uint32_t line;
    };
    std::optional<Refused> mismatch() {
        settle_closures();
        if (!mismatch_)
            return std::nullopt;
        // A use inside the statement lies on its line or below; one outside it (a `let`'s own type) above.
        return Refused{mismatch_->one, mismatch_->other, std::max(line_in(mismatch_->use), mismatch_->statement)};
    }

    // The line of a use: its expression's, or for one without a line of its own (a tuple, a block) the first of
    // what it holds; 0 where none tells.
    static uint32_t line_in(const void* use) {
        const auto line_of = [](const auto& form) -> uint32_t {
            if constexpr (requires { form.line; })
                return form.line;
            return 0;
        };
        uint32_t first = 0;
        if (use) {
            visit(*static_cast<const Expr*>(use), [&](const Expr& each) {
                const uint32_t line = std::visit(line_of, each.form);
                first = line && (!first || line < first) ? line : first;
            });
        }
        return first;
    }

    // A value whose type would hold itself, as its type and the first line of the uses that make it (0 where none
    // tells).
    std::optional<std::pair<std::string, uint32_t>> infinite_type() {
        const auto itself = holding_itself();
        if (!itself)
            return std::nullopt;
        uint32_t first = 0;
        for (const void* made : itself->made) {
            const uint32_t line = line_in(made);
            first = line && (!first || line < first) ? line : first;
        }
        return std::pair(itself->type, first);
    }
};

Outcome<void> Compiler::infer_lets(const parser::Func& func) {
    const auto enter_inner = [&](const parser::Func& inner) { register_inner_fn(inner); };
    Inference inference(*this, func.ret ? &*func.ret : nullptr, enter_inner);
    inference.bounded(func);
    inference.within(func);
    if (func.has_self)
        inference.self(func);
    for (const parser::Param& param : func.params)
        inference.parameter(param);
    inference.run(func.body);
    inferred = inference.lets(*this);
    inferred_bindings = inference.bindings();
    inferred_binding_types = inference.binding_types();
    inferred_literals = inference.literals();
    inferred_targets = inference.targets();
    inferred_walked = inference.walked_elements(*this);
    inferred_untold = inference.untold_walks();
    inferred_untold_defaults = inference.untold_defaults();
    inferred_defaults = inference.default_types();
    inferred_receivers = inference.receivers();
    inferred_guards = inference.guards();
    inferred_clones = inference.clones(*this);
    inferred_list_clones = inference.list_clones(*this);
    inferred_behind_shared = inference.behind_shared();
    inferred_numbers = inference.number_receivers();
    inferred_own_calls = inference.own_calls();
    inferred_library_receivers = inference.library_receivers();
    inferred_ranged_indexes = inference.ranged_indexes();
    inferred_unclonable = inference.unclonable(*this);
    inferred_list_elements = inference.list_elements();
    inferred_capacities = inference.capacities();
    inferred_floats = inference.floats();
    checked_f64s = inference.checked_f64s();
    if (untyped) {
        for (const std::string& literal : inference.opaque_literals())
            untyped->push_back(base::format("{}: {}", func.name, literal));
    }
    if (const auto infinite = inference.infinite_type())
        return error_on_line(infinite->second ? infinite->second : func.line,
                             base::format("bu değerin türü kendini tutuyor ({}): sonsuz boyda bir tür, ki rustc bunu "
                                          "derlemez; böyle bir zinciri Box tutan bir enum ile kurun",
                                          infinite->first));
    if (const auto refused = inference.undecided())
        return error_on_line(refused->line, refused->what);
    if (const auto mismatch = inference.mismatch()) {
        const auto is_number = [](std::string_view type) {
            return type.starts_with('{') || type == "f64" || !integer_type_named(type).empty();
        };
        return error_on_line(mismatch->line ? mismatch->line : func.line,
                             base::format("uyumsuz türler: '{}' içinde bir değer hem {} hem {} olmalı, ki rustc bunu "
                                          "derlemez{}",
                                          func.name, mismatch->one, mismatch->other,
                                          is_number(mismatch->one) && is_number(mismatch->other)
                                              ? ": birini öbürüne 'as' ile çevirin"
                                          : mismatch->one == "closure" && mismatch->other == "başka bir closure"
                                              ? ": her closure kendi türündedir; buluştukları yerin türünü yazın "
                                                "(Box::new ile Box<dyn Fn(..)>, bir şey yakalamayanlara fn(..))"
                                              : ""));
    }
    if (const auto refused = inference.missing_trait())
        return error_on_line(refused->line, refused->what);
    return {};
}

const Type* Compiler::inferred_type(const Pat& pat) {
    const auto found = inferred.find(&pat);
    return found == inferred.end() ? nullptr : found->second;
}

std::string_view Compiler::inferred_binding(const Pat::Bind& bind) const {
    const auto found = inferred_bindings.find(&bind);
    return found == inferred_bindings.end() ? std::string_view() : found->second;
}

std::string_view Compiler::inferred_literal(const Expr::Int& literal) const {
    const auto found = inferred_literals.find(&literal);
    return found == inferred_literals.end() ? std::string_view() : found->second;
}

std::string_view Compiler::inferred_float(const Expr::Float& literal) const {
    const auto found = inferred_floats.find(&literal);
    return found == inferred_floats.end() ? std::string_view() : found->second;
}

std::string_view Compiler::inferred_target(const void* call) const {
    const auto found = inferred_targets.find(call);
    return found == inferred_targets.end() ? std::string_view() : found->second;
}

const Type* Compiler::inferred_elements(const void* call) const {
    const auto found = inferred_walked.find(call);
    return found == inferred_walked.end() ? nullptr : found->second;
}

Outcome<void> Compiler::hinted(const Expr& value, const Type& declared,
                               base::FunctionRef<Outcome<void>(const Expr&)> compile) {
    const Expr copy = with_collect_hint::walk(value, declared);
    std::vector<const Expr*> originals;
    std::vector<const Expr*> copies;
    visit(value, [&](const Expr& each) { originals.push_back(&each); });
    visit(copy, [&](const Expr& each) { copies.push_back(&each); });
    // The copy lives only while it is compiled, and what it held must not be found in another node at its address.
    std::vector<std::pair<const Expr::Int*, std::string_view>> literals;
    std::vector<std::pair<const void*, std::string_view>> targets;
    std::vector<std::pair<const Pat::Bind*, std::string_view>> bindings;
    std::vector<std::pair<const Expr::Float*, std::string_view>> floats;
    std::vector<std::pair<const void*, std::string>> receivers;
    std::vector<const void*> untold;
    std::vector<const void*> defaulted;
    std::vector<const void*> ranged;
    for (size_t at = 0; at < originals.size() && originals.size() == copies.size(); ++at) {
        const Expr& original = *originals[at];
        const Expr& made = *copies[at];
        if (const auto* call = original.as<Expr::MethodCall>(); call && made.is<Expr::MethodCall>()) {
            if (const auto receiver = inferred_receivers.find(call); receiver != inferred_receivers.end())
                receivers.emplace_back(made.as<Expr::MethodCall>(), receiver->second);
        }
        if (const auto* index = original.as<Expr::Index>();
            index && made.is<Expr::Index>() && inferred_ranged_indexes.contains(index))
            ranged.push_back(made.as<Expr::Index>());
        if (const auto* literal = original.as<Expr::Int>(); literal && made.is<Expr::Int>())
            literals.emplace_back(made.as<Expr::Int>(), inferred_literal(*literal));
        else if (const auto* real = original.as<Expr::Float>(); real && made.is<Expr::Float>())
            floats.emplace_back(made.as<Expr::Float>(), inferred_float(*real));
        else if (const auto* attempt = original.as<Expr::Try>(); attempt && made.is<Expr::Try>())
            targets.emplace_back(made.as<Expr::Try>(), inferred_target(attempt));
        else if (original.is<Expr::MethodCall, Expr::Call>()) {
            const void* call = original.is<Expr::Call>() ? static_cast<const void*>(original.as<Expr::Call>())
                                                         : static_cast<const void*>(original.as<Expr::MethodCall>());
            const void* copied = made.is<Expr::Call>() ? static_cast<const void*>(made.as<Expr::Call>())
                                                       : static_cast<const void*>(made.as<Expr::MethodCall>());
            targets.emplace_back(copied, inferred_target(call));
            if (untold_default(call))
                untold.push_back(copied);
            if (const Type* type = inferred_default(call)) {
                inferred_defaults.emplace(copied, type->clone());
                defaulted.push_back(copied);
            }
        } else if (const auto* closure = original.as<Expr::Closure>()) {
            const auto& params = made.as<Expr::Closure>()->params;
            for (size_t param = 0; param < closure->params.size() && param < params.size(); ++param) {
                const auto* bind = closure->params[param].as<Pat::Bind>();
                if (bind && params[param].is<Pat::Bind>())
                    bindings.emplace_back(params[param].as<Pat::Bind>(), inferred_binding(*bind));
            }
        }
    }
    const auto lend = [](auto& into, const auto& found) {
        for (const auto& [key, type] : found) {
            if (!type.empty())
                into[key] = type;
        }
    };
    lend(inferred_literals, literals);
    lend(inferred_targets, targets);
    lend(inferred_bindings, bindings);
    lend(inferred_floats, floats);
    lend(inferred_receivers, receivers);
    inferred_untold_defaults.insert(untold.begin(), untold.end());
    inferred_ranged_indexes.insert(ranged.begin(), ranged.end());
    const base::OnExit forget{[&] {
        for (const void* key : ranged)
            inferred_ranged_indexes.erase(key);
        for (const void* key : untold)
            inferred_untold_defaults.erase(key);
        for (const void* key : defaulted)
            inferred_defaults.erase(key);
        for (const auto& [key, type] : receivers)
            inferred_receivers.erase(key);
        for (const auto& [key, type] : literals)
            inferred_literals.erase(key);
        for (const auto& [key, type] : targets)
            inferred_targets.erase(key);
        for (const auto& [key, type] : bindings)
            inferred_bindings.erase(key);
        for (const auto& [key, type] : floats)
            inferred_floats.erase(key);
    }};
    return compile(copy);
}

} // namespace kovra::zyl::compiler
