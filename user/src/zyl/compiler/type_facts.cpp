// What the declarations tell of the types of values: the types of fields, parameters and results, which reach the
// literals and the calls of `collect`, `parse` and `sum` that make a value of such a type, and the integer type of an
// expression where the declarations alone fix it. A local keeps the type that it is declared or first given.
#include <set>

#include "base/ascii.h"
#include "base/scope.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/lexer.h"

namespace kovra::zyl::compiler {
namespace {

using parser::Type;

// A type written out, so that two declarations can be compared.
std::string spelled(const Type& type) {
    const auto list = [](const std::vector<Type>& types) {
        std::string text;
        for (const Type& each : types)
            text += spelled(each) + ",";
        return text;
    };
    return std::visit(base::Overloaded{
                          [&](const Type::Path& path) { return path.name + "<" + list(path.args) + ">"; },
                          [](const Type::Ref& reference) { return "&" + spelled(*reference.inner); },
                          [&](const Type::Tuple& tuple) { return "(" + list(tuple.elems) + ")"; },
                          [](const Type::Slice& slice) { return "[" + spelled(*slice.elem) + "]"; },
                          [](const Type::Infer&) { return std::string("_"); },
                      },
                      type.form);
}

const Type* element_in(const Type* type) {
    return type ? element_of(*type) : nullptr;
}

bool is_arithmetic(std::string_view op) {
    return op == "+" || op == "-" || op == "*" || op == "/" || op == "%" || op == "&" || op == "|" || op == "^";
}

// Methods of the library whose result has one integer type, whatever they are called on.
constexpr std::pair<std::string_view, std::string_view> LIBRARY_RESULTS[] = {
    {"len", "usize"},         {"count", "usize"},        {"count_ones", "u32"}, {"count_zeros", "u32"},
    {"leading_zeros", "u32"}, {"trailing_zeros", "u32"}, {"len_utf8", "usize"}, {"as_secs", "u64"},
    {"as_millis", "u128"},    {"as_micros", "u128"},     {"as_nanos", "u128"},  {"subsec_millis", "u32"},
    {"subsec_micros", "u32"}, {"subsec_nanos", "u32"},   {"ilog2", "u32"},      {"ilog10", "u32"},
    {"capacity", "usize"},
};

// What a type of the program's hides: how many lifetimes each takes, and those that `Self` is given. A type parameter
// of the function or of its impl shadows a type of the same name, which then hides nothing.
struct Hidden {
    const ByName<size_t>* counts = nullptr;
    const std::vector<std::string>* self = nullptr;
    std::span<const std::string> own{};
    std::span<const std::string> outer{};

    bool shadowed(const std::string& name) const {
        return std::ranges::contains(own, name) || std::ranges::contains(outer, name);
    }
};

// The lifetimes that a type writes, one that elision gives as "": those of its references and of its paths'
// arguments, and those that bound a callable (`impl Fn() + 'a`); those in the signature of a callable are its own. A
// type of the program's written without the lifetimes that it takes (`Wrap` for a `Wrap<'a>`) is given them by
// elision, and `Self` those of the impl's type, but the impl's `'_`, which is none of the signature's.
void lifetimes_in(const Type& type, std::vector<std::string>& into, const Hidden& hidden = {}) {
    const auto given = [&](const std::string& lifetime) { into.push_back(lifetime == "_" ? "" : lifetime); };
    if (const auto* reference = type.as<Type::Ref>()) {
        given(reference->lifetime);
        lifetimes_in(*reference->inner, into, hidden);
    } else if (const auto* slice = type.as<Type::Slice>()) {
        lifetimes_in(*slice->elem, into, hidden);
    } else if (const auto* tuple = type.as<Type::Tuple>()) {
        for (const Type& part : tuple->elems)
            lifetimes_in(part, into, hidden);
    } else if (const auto* path = type.as<Type::Path>()) {
        std::ranges::for_each(path->lifetimes, given);
        if (path->lifetimes.empty() && !path->callable) {
            if (path->name == "Self" && path->args.empty() && hidden.self) {
                for (const std::string& lifetime : *hidden.self) {
                    if (lifetime != "_")
                        into.push_back(lifetime);
                }
            } else if (const auto counted =
                           hidden.counts ? hidden.counts->find(path->name) : ByName<size_t>::const_iterator();
                       hidden.counts && counted != hidden.counts->end() &&
                       !(path->args.empty() && hidden.shadowed(path->name))) {
                into.insert(into.end(), counted->second, "");
            }
        }
        for (const Type& argument : path->callable ? std::span<const Type>() : std::span(path->args))
            lifetimes_in(argument, into, hidden);
    }
}

// Whether a type names a type parameter, anywhere or (`outside`) other than behind a reference.
bool names_parameter(const Type& type, std::string_view name, bool outside) {
    const auto in = [&](const Type& part) { return names_parameter(part, name, outside); };
    if (const auto* reference = type.as<Type::Ref>())
        return !outside && in(*reference->inner);
    if (const auto* slice = type.as<Type::Slice>())
        return in(*slice->elem);
    if (const auto* tuple = type.as<Type::Tuple>())
        return std::ranges::any_of(tuple->elems, in);
    const auto* path = type.as<Type::Path>();
    return path && ((path->name == name && path->args.empty()) || std::ranges::any_of(path->args, in));
}

// The tuple that a result is, or that an `Option` of it holds, whose parts a pattern takes apart.
const Type::Tuple* tuple_in(const Type& result) {
    const auto* option = result.as<Type::Path>();
    if (option && option->name == "Option" && option->args.size() == 1 && !option->owner)
        return option->args.front().as<Type::Tuple>();
    return result.as<Type::Tuple>();
}

// What a function's result borrows, by its signature alone as rustc's borrow check reads it: the arguments whose
// lifetimes the result names (or those that outlive them), elision's choice for the lifetimes that the result leaves
// out (`&self`'s, or else the one among the parameters), and an argument of a type parameter that the result holds.
// A `'static` result borrows nothing.
template <typename LentResult>
std::optional<LentResult> lent_result_of(const parser::Func& func, const Hidden& hidden) {
    if (!func.ret)
        return std::nullopt;
    using enum parser::Func::SelfParam;
    const bool self_lent = func.has_self && (func.self_param == Ref || func.self_param == MutRef);
    std::vector<std::string> given;
    lifetimes_in(*func.ret, given, hidden);
    const bool elided = std::ranges::contains(given, "");
    std::set<std::string, std::less<>> named;
    for (const std::string& lifetime : given) {
        if (!lifetime.empty() && lifetime != "static")
            named.insert(lifetime);
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [longer, shorter] : func.outlives)
            grew = (named.contains(shorter) && named.insert(longer).second) || grew;
    }
    std::vector<std::vector<std::string>> inputs(func.params.size());
    size_t count = self_lent ? 1 : 0;
    for (size_t at = 0; at < func.params.size(); ++at) {
        lifetimes_in(func.params[at].ty, inputs[at], hidden);
        count += inputs[at].size();
    }
    const bool self_tied = self_lent && (elided || named.contains(func.self_lifetime));
    std::vector<size_t> tied;
    std::vector<size_t> whole;
    for (size_t at = 0; at < func.params.size(); ++at) {
        const auto lent = [&](const std::string& lifetime) {
            return named.contains(lifetime) || (elided && !self_lent && count == 1);
        };
        const auto held = [&](const std::string& parameter) {
            return names_parameter(*func.ret, parameter, false) && names_parameter(func.params[at].ty, parameter, true);
        };
        if (std::ranges::any_of(inputs[at], lent) || std::ranges::any_of(func.generics, held))
            tied.push_back(at);
        // A parameter of a type parameter that the result holds is held whole, whatever borrow it is given.
        const auto* generic = func.params[at].ty.as<Type::Path>();
        const bool given_whole = generic && generic->args.empty() &&
                                 std::ranges::contains(func.generics, generic->name) &&
                                 names_parameter(*func.ret, generic->name, false);
        if ((!inputs[at].empty() && std::ranges::all_of(inputs[at], lent)) || given_whole)
            whole.push_back(at);
    }
    const bool self_held = func.has_self && hidden.self && std::ranges::any_of(*hidden.self, [&](const auto& lifetime) {
                               return named.contains(lifetime);
                           });
    if (!self_tied && !self_held && tied.empty())
        return std::nullopt;
    LentResult result{std::nullopt, self_tied && func.self_param == MutRef};
    if (const auto* tuple = tuple_in(*func.ret)) {
        for (const Type& part : tuple->elems) {
            std::vector<std::string> own;
            lifetimes_in(part, own, hidden);
            const bool part_elided = std::ranges::contains(own, "");
            std::set<std::string, std::less<>> part_named;
            for (const std::string& lifetime : own) {
                if (!lifetime.empty() && lifetime != "static")
                    part_named.insert(lifetime);
            }
            for (bool grew = true; grew;) {
                grew = false;
                for (const auto& [longer, shorter] : func.outlives)
                    grew = (part_named.contains(shorter) && part_named.insert(longer).second) || grew;
            }
            std::vector<size_t>& holders = result.parts.emplace_back();
            if ((self_lent && (part_elided || part_named.contains(func.self_lifetime))) ||
                (func.has_self && hidden.self && std::ranges::any_of(*hidden.self, [&](const auto& lifetime) {
                     return part_named.contains(lifetime);
                 })))
                holders.push_back(LentResult::SELF);
            for (size_t at = 0; at < func.params.size(); ++at) {
                const auto lent = [&](const std::string& lifetime) {
                    return part_named.contains(lifetime) || (part_elided && !self_lent && count == 1);
                };
                const auto held = [&](const std::string& parameter) {
                    return names_parameter(part, parameter, false) &&
                           names_parameter(func.params[at].ty, parameter, true);
                };
                if (std::ranges::any_of(inputs[at], lent) || std::ranges::any_of(func.generics, held))
                    holders.push_back(at);
            }
        }
    }
    result.whole = std::move(whole);
    result.self_lent = self_tied;
    result.self_held = self_held;
    const bool first = !self_tied && !tied.empty();
    if (first)
        result.parameter = tied.front();
    result.also.assign(tied.begin() + (first ? 1 : 0), tied.end());
    return result;
}

// The lifetimes that a type names, but those that elision gives and `'static`.
std::set<std::string, std::less<>> named_lifetimes(const Type& type, const Hidden& hidden) {
    std::vector<std::string> written;
    lifetimes_in(type, written, hidden);
    std::set<std::string, std::less<>> named;
    for (const std::string& lifetime : written) {
        if (!lifetime.empty() && lifetime != "static")
            named.insert(lifetime);
    }
    return named;
}

// Which `&mut` parameters of a function may be given to keep what others lend: those whose referent names a lifetime
// that another parameter names. An elided lifetime is its own, which nothing else is tied to.
template <typename Filled>
std::vector<Filled> filled_by(const parser::Func& func, const Hidden& hidden) {
    std::vector<std::set<std::string, std::less<>>> named(func.params.size());
    for (size_t at = 0; at < func.params.size(); ++at)
        named[at] = named_lifetimes(func.params[at].ty, hidden);
    const auto from = [&](const std::set<std::string, std::less<>>& kept, std::optional<size_t> into) {
        Filled filled{into, {}};
        for (size_t at = 0; at < func.params.size(); ++at) {
            if (at != into && std::ranges::any_of(named[at], [&](const auto& one) { return kept.contains(one); }))
                filled.from.push_back(at);
        }
        return filled;
    };
    std::vector<Filled> fills;
    if (func.has_self && func.self_param == parser::Func::SelfParam::MutRef && hidden.self) {
        std::set<std::string, std::less<>> kept;
        for (const std::string& lifetime : *hidden.self) {
            if (lifetime != "_" && !lifetime.empty() && lifetime != "static")
                kept.insert(lifetime);
        }
        if (Filled filled = from(kept, std::nullopt); !filled.from.empty())
            fills.push_back(std::move(filled));
    }
    for (size_t at = 0; at < func.params.size(); ++at) {
        const auto* reference = func.params[at].ty.as<Type::Ref>();
        if (!reference || !reference->mutable_)
            continue;
        if (Filled filled = from(named_lifetimes(*reference->inner, hidden), at); !filled.from.empty())
            fills.push_back(std::move(filled));
    }
    return fills;
}

// Of a function whose result is a `&mut` or a type parameter that it gives again, what keeps what is written through
// the result: a `&mut` parameter (or `&mut self`) whose referent names a lifetime or a type parameter that the
// result's referent names too (the invariance of `&mut` makes them one), or a parameter of that type parameter itself.
template <typename WrittenThrough>
WrittenThrough written_through_of(const parser::Func& func, const Hidden& hidden) {
    WrittenThrough written;
    std::vector<size_t>& found = written.parameters;
    if (!func.ret)
        return written;
    const auto* result = func.ret->as<Type::Ref>();
    const Type* referent = result && result->mutable_ ? &*result->inner : nullptr;
    const auto* path = func.ret->as<Type::Path>();
    const bool given = path && path->args.empty() && std::ranges::contains(func.generics, path->name);
    if (!referent && !given)
        return written;
    const auto named = referent ? named_lifetimes(*referent, hidden) : std::set<std::string, std::less<>>{};
    written.self = referent && func.has_self && func.self_param == parser::Func::SelfParam::MutRef && hidden.self &&
                   std::ranges::any_of(*hidden.self, [&](const std::string& one) { return named.contains(one); });
    for (size_t at = 0; at < func.params.size(); ++at) {
        const Type& type = func.params[at].ty;
        if (given) {
            const auto* same = type.as<Type::Path>();
            if (same && same->args.empty() && same->name == path->name)
                found.push_back(at);
            continue;
        }
        const auto* reference = type.as<Type::Ref>();
        if (!reference || !reference->mutable_)
            continue;
        const bool lifetime = std::ranges::any_of(named_lifetimes(*reference->inner, hidden),
                                                  [&](const auto& one) { return named.contains(one); });
        const bool parameter = std::ranges::any_of(func.generics, [&](const std::string& name) {
            return names_parameter(*referent, name, false) && names_parameter(*reference->inner, name, false);
        });
        if (lifetime || parameter)
            found.push_back(at);
    }
    return written;
}

} // namespace

// Whether rustc's elision finds no lifetime for a `&` that the result leaves without one (E0106): the function
// takes no `&self` and its parameters have no lifetime, or more than one, between them. Only where every type in the
// signature is one whose lifetimes are known here: references, slices, tuples, the library's numbers, texts and
// collections, the program's own types and the function's type parameters. A type whose hidden lifetimes are not
// known (a library walk, an alias, `Self`, a trait object, a callable) leaves the question to elision.
bool Compiler::elision_fails(const parser::Func& func, std::span<const std::string> outer) const {
    constexpr std::string_view KNOWN[] = {"i8",      "i16",      "i32",      "i64",    "i128",   "isize",    "u8",
                                          "u16",     "u32",      "u64",      "u128",   "usize",  "f32",      "f64",
                                          "bool",    "char",     "str",      "String", "Vec",    "VecDeque", "HashMap",
                                          "HashSet", "BTreeMap", "BTreeSet", "Option", "Result", "Box",      "Rc",
                                          "Arc",     "RefCell",  "Cell"};
    const auto known = [&](this const auto& self, const Type& type) -> bool {
        if (const auto* reference = type.as<Type::Ref>())
            return self(*reference->inner);
        if (const auto* slice = type.as<Type::Slice>())
            return self(*slice->elem);
        if (const auto* tuple = type.as<Type::Tuple>())
            return std::ranges::all_of(tuple->elems, self);
        const auto* path = type.as<Type::Path>();
        if (!path || path->callable || path->owner)
            return false;
        const bool named =
            std::ranges::contains(KNOWN, path->name) || structs.contains(path->name) || enums.contains(path->name) ||
            (path->args.empty() &&
             (std::ranges::contains(func.generics, path->name) || std::ranges::contains(outer, path->name)));
        return named && !aliases.contains(path->name) && std::ranges::all_of(path->args, self);
    };
    using enum parser::Func::SelfParam;
    if (!func.ret || func.has_self || !known(*func.ret) ||
        !std::ranges::all_of(func.params, [&](const parser::Param& param) { return known(param.ty); }))
        return false;
    const Hidden hidden{&type_lifetimes, nullptr, func.generics, outer};
    std::vector<std::string> given;
    lifetimes_in(*func.ret, given, hidden);
    if (!std::ranges::contains(given, ""))
        return false;
    size_t count = 0;
    for (const parser::Param& param : func.params) {
        std::vector<std::string> inputs;
        lifetimes_in(param.ty, inputs, hidden);
        count += inputs.size();
    }
    return count != 1;
}

void Compiler::remember_signature(uint32_t function, const parser::Func& func) {
    function_names.insert(func.name);
    std::vector<const Type*>& parameters = parameter_types[function];
    if (func.has_self)
        parameters.push_back(nullptr);
    for (const parser::Param& param : func.params)
        parameters.push_back(&kept_types.emplace_back(param.ty));
    if (func.ret)
        result_types[function] = &kept_types.emplace_back(*func.ret);
    if (!func.generics.empty())
        generic_parameters[function] = func.generics;
    if (!func.bounds.empty())
        generic_bounds[function] = func.bounds;
    for (const auto& [subject, bound] : func.written_bounds) {
        constexpr std::string_view NUMBERS[] = {"i8",  "i16", "i32", "i64",  "i128",  "isize", "u8",
                                                "u16", "u32", "u64", "u128", "usize", "f32",   "f64"};
        if (std::ranges::contains(NUMBERS, subject))
            number_bounds[function].emplace_back(subject, bound);
    }
    if (auto lent = lent_result_of<LentResult>(func, {&type_lifetimes, self_lifetimes, func.generics, impl_generics}))
        lent_results[function] = std::move(*lent);
    if (auto fills = filled_by<Filled>(func, {&type_lifetimes, self_lifetimes, func.generics, impl_generics});
        !fills.empty())
        filled_parameters[function] = std::move(fills);
    if (auto written =
            written_through_of<WrittenThrough>(func, {&type_lifetimes, self_lifetimes, func.generics, impl_generics});
        written.self || !written.parameters.empty())
        written_through[function] = std::move(written);
}

void Compiler::remember_lifetimes(const std::string& type, std::span<const Type> fields) {
    std::set<std::string, std::less<>> named;
    for (const Type& field : fields)
        named.merge(named_lifetimes(field, {}));
    if (!named.empty())
        type_lifetimes[type] = std::max(type_lifetimes[type], named.size());
}

const std::vector<Type>* Compiler::remember_fields(const std::vector<std::string>& names, std::vector<Type> types) {
    const std::vector<Type>& kept = declared_fields.emplace_back(std::move(types));
    for (size_t at = 0; at < names.size() && at < kept.size(); ++at) {
        // A tuple's fields have the same names as positional ones.
        if (base::ascii::is_digit(names[at].front()))
            continue;
        const auto [entry, is_new] = field_types.try_emplace(names[at], &kept[at]);
        if (!is_new && entry->second && spelled(*entry->second) != spelled(kept[at]))
            entry->second = nullptr;
    }
    return &kept;
}

const Type* Compiler::field_type(std::string_view name) const {
    const auto found = field_types.find(name);
    return found == field_types.end() ? nullptr : found->second;
}

const Type* Compiler::default_payload(const Expr& value) {
    const auto plain = [](const Type* type) -> const Type* {
        const auto* array = type ? type->as<Type::Slice>() : nullptr;
        if (array && array->array && array->length)
            return type; // whose length inference does not keep
        return type && type->is<Type::Path>() && (type->name() == "char" || type->name() == "bool") ? type : nullptr;
    };
    // The declared type of a local or a field, and a type argument of it.
    const auto declared = [&](const Expr& holder) -> const Type::Path* {
        const Local* local = local_named_by(holder);
        const auto* field = holder.as<Expr::Field>();
        const Type* type = local ? local->declared : field ? field_type(field->name) : nullptr;
        return type ? held(*type).as<Type::Path>() : nullptr;
    };
    const auto argument = [](const Type::Path* path, std::initializer_list<std::string_view> names, size_t at) {
        return path && path->args.size() > at && std::ranges::contains(names, path->name) ? &path->args[at] : nullptr;
    };
    const auto* call = value.as<Expr::MethodCall>();
    if (!call)
        return plain(argument(declared(value), {"Option", "Result"}, 0));
    if (call->method == "copied" || call->method == "cloned" || call->method == "ok" || call->method == "map_err")
        return default_payload(*call->receiver);
    // A typed `parse`, whose `Result` holds what its turbofish names.
    if (call->method == "parse" && call->turbofish)
        return plain(&*call->turbofish);
    if (call->method == "entry")
        return plain(argument(declared(*call->receiver), {"HashMap", "BTreeMap"}, 1));
    constexpr std::string_view TAKE_ONE[] = {"next", "next_back", "last",  "nth",  "max",       "min",     "first",
                                             "get",  "pop",       "front", "back", "pop_front", "pop_back"};
    if (!std::ranges::contains(TAKE_ONE, call->method))
        return nullptr;
    // The characters of `chars`, through the adapters that keep them, or the elements of a declared list.
    constexpr std::string_view KEEPING[] = {"rev",        "skip",       "take",   "step_by", "filter", "peekable",
                                            "skip_while", "take_while", "by_ref", "fuse",    "iter",   "into_iter"};
    const Expr* from = &*call->receiver;
    while (const auto* adapter = from->as<Expr::MethodCall>()) {
        if (adapter->method == "chars" && adapter->args.empty())
            return integer_type_node("char");
        if (!std::ranges::contains(KEEPING, adapter->method))
            return nullptr;
        from = &*adapter->receiver;
    }
    return plain(element_type_of(*from));
}

bool Compiler::is_inferred(const Type* type) const {
    const auto made = [&](const auto& nodes) { return std::ranges::contains(nodes | std::views::values, type); };
    return made(integer_type_nodes) || made(list_type_nodes);
}

const Type* Compiler::integer_type_node(std::string_view name) {
    const auto [entry, is_new] = integer_type_nodes.try_emplace(std::string(name), nullptr);
    if (is_new)
        entry->second = &kept_types.emplace_back(Type::Path{std::string(name), {}});
    return entry->second;
}

const Type* Compiler::list_type_node(std::string_view name) {
    const auto [entry, is_new] = list_type_nodes.try_emplace(std::string(name), nullptr);
    if (is_new)
        entry->second = &kept_types.emplace_back(Type::Path{"Vec", {Type(Type::Path{std::string(name), {}})}});
    return entry->second;
}

Outcome<void> Compiler::typed(const Expr& value, const Type* declared) {
    if (!declared)
        return expr(value);
    // A `&mut` of an `Rc` where a `&mut` of what it holds is declared (`add(&mut r)` for `v: &mut Vec<i32>`).
    if (const auto* lent = declared->as<Type::Ref>(); lent && lent->mutable_ && value.is<Expr::Unary>()) {
        const auto shared = inferred_behind_shared.find(&value);
        const std::string_view held = lent->inner->is<Type::Path>() ? lent->inner->name() : "";
        if (shared != inferred_behind_shared.end() && held != "Rc" && held != "Arc" &&
            (lent->inner->is<Type::Slice>() || known_access(*lent->inner)))
            return error(base::format("bir {} içindeki veri &mut olarak verilemez: {} yalnız & başvurusu verir, ki "
                                      "rustc bunu derlemez (E0596)",
                                      shared->second.holder, shared->second.holder));
    }
    const std::string_view type = integer_type(declared);
    const auto compile = [&](const Expr& made) -> Outcome<void> {
        // A literal that is the whole value is made in the type of its place where nothing else names its type.
        const auto* negated = made.as<Expr::Unary>();
        if (const Expr::Int* literal = negated ? negated_literal(*negated) : made.as<Expr::Int>()) {
            TRY(integer_literal(*literal, negated, type));
        } else {
            // The inference's own types of lists are of what a `Cell` or an `Rc` holds, and its literals are typed.
            std::vector<const Expr*> parts;
            each_placed_part(made, *declared, [&](const Expr& part, const Type& place) {
                if (!is_inferred(declared) && names_integer(place) && placed_parts.try_emplace(&part, &place).second)
                    parts.push_back(&part);
            });
            // A part that is compiled otherwise (a literal typed by the elements beside it) leaves no entry behind.
            const base::OnExit forget{[&] {
                for (const Expr* part : parts)
                    placed_parts.erase(part);
            }};
            TRY(expr(made));
        }
        carry_value_holdings(value, made);
        if (type.empty())
            TRY(declare_float_type(*declared));
        else if (!surely_of_type(made, type))
            declare_type(type);
        return {};
    };
    // The list type that inference gives a binding does not tell a `Vec` from an array, whose default differs: a
    // default is made of what inference found of its own.
    const auto* method = value.as<Expr::MethodCall>();
    const bool defaults = is_default_call(value) || (method && method->method == "unwrap_or_default");
    const bool hints = with_collect_hint::reaches(value, *declared) && !(is_inferred(declared) && defaults);
    return hints ? hinted(value, *declared, compile) : compile(value);
}

// Whether the machine gives the value that integer type whatever it holds, so that declaring it would change
// nothing: a literal of the type (by its suffix or by inference), a cast, a local of the type that only its own
// stores change, an operator with such an operand, a function that declares it as its result, or a block, `if` or
// `match` each of whose ways ends in such a value. The locals of those ways are out of scope once they are compiled,
// so a name there is not looked up: it could find another local of the same name.
bool Compiler::surely_of_type(const Expr& value, std::string_view type, bool locals_in_scope) const {
    if (type.empty())
        return true;
    const auto surely = [&](const Expr& part) { return surely_of_type(part, type, locals_in_scope); };
    const auto ends_surely = [&](const parser::Block& block) {
        return block.tail && surely_of_type(*block.tail, type, false);
    };
    if (const auto* literal = value.as<Expr::Int>())
        return literal_type(*literal) == type;
    if (const auto* cast = value.as<Expr::Cast>())
        return integer_type(&cast->ty) == type;
    if (const Local* local = locals_in_scope ? local_named_by(value) : nullptr)
        return local->type == type && !local->boxed;
    if (const auto* unary = value.as<Expr::Unary>())
        return (unary->op == "-" || unary->op == "!") && surely(*unary->operand);
    if (const auto* binary = value.as<Expr::Binary>()) {
        if (binary->op == "<<" || binary->op == ">>")
            return surely(*binary->lhs);
        return is_arithmetic(binary->op) && (surely(*binary->lhs) || surely(*binary->rhs));
    }
    if (const auto* block = value.as<Expr::Block>())
        return ends_surely(block->block);
    if (const auto* branch = value.as<Expr::If>())
        return ends_surely(branch->then_block) && branch->else_branch &&
               surely_of_type(*branch->else_branch, type, false);
    if (const auto* branch = value.as<Expr::IfLet>())
        return ends_surely(branch->then_block) && branch->else_branch &&
               surely_of_type(*branch->else_branch, type, false);
    if (const auto* match = value.as<Expr::Match>())
        return !match->arms.empty() && std::ranges::all_of(match->arms, [&](const Expr::Arm& arm) {
            return surely_of_type(arm.body, type, false);
        });
    if (const auto* call = value.as<Expr::Call>()) {
        const auto* callee = call->callee->as<Expr::Path>();
        const auto function = callee ? find_function(segs(resolve_self(callee->segments))) : std::nullopt;
        const auto result = function ? result_types.find(*function) : result_types.end();
        return result != result_types.end() && integer_type(result->second) == type;
    }
    return false;
}

Outcome<uint32_t> Compiler::typed_args(std::span<const Expr> list, std::span<const Type* const> types) {
    for (size_t at = 0; at < list.size(); ++at)
        TRY(typed(list[at], at < types.size() ? types[at] : nullptr));
    return list.size();
}

Outcome<uint32_t> Compiler::typed_args(std::span<const Expr> list, const std::vector<Type>* types) {
    for (size_t at = 0; at < list.size(); ++at)
        TRY(typed(list[at], types && at < types->size() ? &(*types)[at] : nullptr));
    return list.size();
}

Outcome<uint32_t> Compiler::elements(std::span<const Expr> list) {
    std::string_view shared;
    for (const Expr& element : list) {
        if (shared = known_integer_type(element); !shared.empty())
            break;
    }
    if (shared.empty())
        return args(list);
    const Type* type = integer_type_node(shared);
    for (const Expr& element : list)
        TRY(known_integer_type(element).empty() ? typed(element, type) : expr(element));
    return list.size();
}

void Compiler::type_by_first_value(Local& local, const Expr& value) {
    if (!local.type.empty())
        return;
    local.type = known_integer_type(value);
    if (!local.type.empty())
        local.declared = integer_type_node(local.type);
}

std::string_view Compiler::library_result(std::string_view method) const {
    const auto* library =
        std::ranges::find(LIBRARY_RESULTS, method, &std::pair<std::string_view, std::string_view>::first);
    // A script's own method of that name may give something else.
    if (library == std::end(LIBRARY_RESULTS) || function_names.contains(method))
        return {};
    return library->second;
}

const std::vector<const Type*>* Compiler::method_parameters(const Expr& receiver, std::string_view name) {
    std::string_view type_name;
    const Type* elements = nullptr;
    if (const Local* local = local_named_by(receiver)) {
        if (local->name == "self" && fn_state.around.self_type)
            type_name = *fn_state.around.self_type;
        else if (local->declared)
            type_name = held(*local->declared).name();
        elements = local->declared ? element_of(*local->declared) : nullptr;
    } else if (const auto* path = receiver.as<Expr::Path>(); path && path->segments.size() == 1) {
        type_name = path->segments.front(); // a unit struct
    }
    // What a list of a declared element type is given.
    if (elements && (name == "push" || name == "push_back" || name == "push_front" || name == "insert")) {
        const auto [entry, is_new] = list_method_parameters.try_emplace({elements, name == "insert"});
        if (is_new && name == "insert")
            entry->second = {nullptr, integer_type_node("usize"), elements};
        else if (is_new)
            entry->second = {nullptr, elements};
        return &entry->second;
    }
    if (type_name.empty() || (!structs.contains(type_name) && !enums.contains(type_name)))
        return nullptr;
    const auto function = fns.find(base::format("{}::{}", type_name, name));
    if (function == fns.end())
        return nullptr;
    const auto parameters = parameter_types.find(function->second);
    return parameters == parameter_types.end() ? nullptr : &parameters->second;
}

const Type* Compiler::element_type_of(const Expr& list) const {
    if (const auto* member = list.as<Expr::Field>())
        return element_in(field_type(member->name));
    const Local* local = local_named_by(list);
    return local ? element_in(local->declared) : nullptr;
}

bool Compiler::may_be_untyped_integer(const Expr& value) const {
    if (value.is<Expr::Str, Expr::Float, Expr::Bool, Expr::Char, Expr::Unit, Expr::StructLit, Expr::Tuple, Expr::Array,
                 Expr::Repeat, Expr::Closure, Expr::Range, Expr::Macro>())
        return false;
    return known_integer_type(value).empty();
}

std::string_view Compiler::known_integer_type(const Expr& value) const {
    const auto of_tail = [&](const parser::Block& block) {
        return block.tail ? known_integer_type(*block.tail) : std::string_view();
    };
    const auto either = [](std::string_view first, auto second) { return first.empty() ? second() : first; };

    if (const auto* literal = value.as<Expr::Int>())
        return literal->suffix.empty() ? std::string_view() : made_type(*literal, false);
    if (const auto* cast = value.as<Expr::Cast>())
        return integer_type(&cast->ty);
    if (const auto* path = value.as<Expr::Path>()) {
        if (const Local* local = path->segments.size() == 1 ? lookup(path->segments.front()) : nullptr)
            return local->type;
        if (path->segments.size() == 2 && (path->segments[1] == "MAX" || path->segments[1] == "MIN"))
            return integer_type_named(path->segments[0]);
        return {};
    }
    if (const auto* unary = value.as<Expr::Unary>())
        return unary->op == "-" || unary->op == "!" ? known_integer_type(*unary->operand) : std::string_view();
    if (const auto* binary = value.as<Expr::Binary>()) {
        if (binary->op == "<<" || binary->op == ">>")
            return known_integer_type(*binary->lhs);
        if (!is_arithmetic(binary->op))
            return {};
        return either(known_integer_type(*binary->lhs), [&] { return known_integer_type(*binary->rhs); });
    }
    if (const auto* call = value.as<Expr::Call>()) {
        const auto* callee = call->callee->as<Expr::Path>();
        const auto function = callee ? find_function(segs(resolve_self(callee->segments))) : std::nullopt;
        const auto result = function ? result_types.find(*function) : result_types.end();
        return result == result_types.end() ? std::string_view() : integer_type(result->second);
    }
    if (const auto* call = value.as<Expr::MethodCall>())
        return library_result(call->method);
    if (const auto* member = value.as<Expr::Field>())
        return integer_type(field_type(member->name));
    if (const auto* element = value.as<Expr::Index>())
        return element->index->is<Expr::Range>() ? std::string_view() : integer_type(element_type_of(*element->base));
    if (const auto* branch = value.as<Expr::If>())
        return either(of_tail(branch->then_block), [&] {
            return branch->else_branch ? known_integer_type(*branch->else_branch) : std::string_view();
        });
    if (const auto* inner = value.as<Expr::Block>())
        return of_tail(inner->block);
    if (const auto* choice = value.as<Expr::Match>()) {
        for (const Expr::Arm& arm : choice->arms) {
            if (const std::string_view found = known_integer_type(arm.body); !found.empty())
                return found;
        }
    }
    return {};
}

} // namespace kovra::zyl::compiler
