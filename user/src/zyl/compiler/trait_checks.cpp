// The traits that the library's methods ask of the types that inference found. A float is `PartialOrd` and
// `PartialEq` only, since a NaN is unordered and unequal to itself: so what orders its values (`sort`,
// `binary_search`, an iterator's `max`, a key of a `BTreeMap`) or hashes them (a key of a `HashMap` or a `HashSet`)
// refuses a float, and so a tuple, an Option, a Result or a list that holds one, as rustc refuses them. Two texts
// are added only to a `String` on the left, and an integer is compared with `cmp` to a reference. A type that
// inference leaves open, a value of the program's own type and one that only a type parameter names ask nothing.
#include "user/src/zyl/compiler/trait_checks.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "base/format.h"

namespace kovra::zyl::compiler::terms {

namespace {

using parser::Expr;

// The library's methods that order the values they are given: of a list's elements, and of an iterator's items.
constexpr std::array ORDERING_LISTS{std::string_view("sort"), std::string_view("sort_unstable"),
                                    std::string_view("binary_search")};
constexpr std::array ORDERING_ITERATORS{std::string_view("max"), std::string_view("min")};
// Those whose closure gives the key that they order by: the closure is the last argument.
constexpr std::array ORDERING_KEYS{std::string_view("sort_by_key"),        std::string_view("sort_unstable_by_key"),
                                   std::string_view("sort_by_cached_key"), std::string_view("max_by_key"),
                                   std::string_view("min_by_key"),         std::string_view("binary_search_by_key")};
// The methods of a map or a set that hash or order the key they are given or hold; `new`, `len` and the walks ask
// nothing of it.
constexpr std::array KEYED{std::string_view("insert"), std::string_view("contains"), std::string_view("contains_key"),
                           std::string_view("get"),    std::string_view("get_mut"),  std::string_view("remove"),
                           std::string_view("entry"),  std::string_view("extend")};

bool among(std::span<const std::string_view> names, std::string_view name) {
    return std::ranges::contains(names, name);
}

} // namespace

class TraitCheck {
public:
    TraitCheck(Terms& terms, std::span<const std::pair<const Expr*, Term>> met) : terms_(terms) {
        for (const auto& [expr, term] : met)
            terms_of_.emplace(expr, term);
    }

    std::optional<TraitChecks::Refusal> method(const Expr::MethodCall& call, Term result, const Names& own) {
        if (own.contains(call.method))
            return std::nullopt;
        // What a method reaches through a `Box`, an `Rc` or a borrow's guard is what it is called on.
        const std::optional<Term> receiver =
            term_of(*call.receiver).transform([&](Term term) { return terms_.derefed(term); });
        if (!receiver)
            return std::nullopt;
        const Terms::Class* held = receiver->kind == Term::Var ? &terms_.classes_[terms_.find(receiver->var)] : nullptr;
        const bool open = !held || held->opaque;
        if (!open && held->shape == Shape::List && among(ORDERING_LISTS, call.method))
            return ordered(call.line, call.method, held->parts[0]);
        if (!open && held->shape == Shape::Iter && among(ORDERING_ITERATORS, call.method) && call.args.empty())
            return ordered(call.line, call.method, held->parts[0]);
        if (!open && (held->shape == Shape::List || held->shape == Shape::Iter) && among(ORDERING_KEYS, call.method) &&
            !call.args.empty()) {
            const std::optional<Term> key = term_of(call.args.back());
            if (key && key->kind == Term::Var) {
                const Terms::Class& closure = terms_.classes_[terms_.find(key->var)];
                if (!closure.opaque && closure.shape == Shape::Closure && !closure.parts.empty())
                    return ordered(call.line, call.method, closure.parts[0]);
            }
        }
        if (!open && (held->shape == Shape::Map || held->shape == Shape::Set) && among(KEYED, call.method))
            return keyed(call.line, call.method, *held);
        if ((call.method == "cmp" || call.method == "partial_cmp") && call.args.size() == 1 && number(*receiver)) {
            if (call.method == "cmp") {
                if (auto refusal = ordered(call.line, call.method, *receiver))
                    return refusal;
            }
            if (by_value(call.args.front()))
                return TraitChecks::Refusal{
                    call.line, base::format("'{}' bir sayıyı başvuruyla alır (&x), değeriyle değil, ki rustc bunu "
                                            "derlemez",
                                            call.method)};
        }
        if (call.method == "collect" && result.kind == Term::Var) {
            const Terms::Class& made = terms_.classes_[terms_.find(result.var)];
            if (!made.opaque && (made.shape == Shape::Map || made.shape == Shape::Set))
                return keyed(call.line, call.method, made);
        }
        return std::nullopt;
    }

    // `cmp::max(a, b)` and `cmp::min` order their arguments.
    std::optional<TraitChecks::Refusal> call(const Expr::Call& call) {
        const auto* path = call.callee->as<Expr::Path>();
        if (!path || path->segments.size() < 2 || path->segments[path->segments.size() - 2] != "cmp")
            return std::nullopt;
        const std::string_view name = path->segments.back();
        if (name != "max" && name != "min")
            return std::nullopt;
        for (const Expr& argument : call.args) {
            if (const auto term = term_of(argument)) {
                if (auto refusal = ordered(call.line, base::format("cmp::{}", name), *term))
                    return refusal;
            }
        }
        return std::nullopt;
    }

    // Two texts are added only to a `String` on the left: a literal there is a `&str`, which has no `+`.
    static std::optional<TraitChecks::Refusal> added(const Expr::Binary& binary) {
        if (binary.op != "+" || !binary.lhs->is<Expr::Str>())
            return std::nullopt;
        return TraitChecks::Refusal{binary.line, "'+' bir &str ile yapılmaz (soldaki \"..\" bir &str), ki rustc bunu "
                                                 "derlemez: soldakini String yapın (\"..\".to_string() + ..)"};
    }

private:
    // Whether a value is a number, as far as inference knows it.
    bool number(Term term) {
        if (term.kind == Term::Known)
            return !term.type.empty() && term.type != "String" && term.type != "str";
        return term.kind == Term::Var && !terms_.integer(term.var).empty();
    }

    // An expression that makes a number by value, never a reference to one: a literal, a cast, arithmetic.
    static bool by_value(const Expr& expr) {
        if (const auto* unary = expr.as<Expr::Unary>())
            return unary->op == "-" && by_value(*unary->operand);
        if (const auto* binary = expr.as<Expr::Binary>())
            return std::ranges::contains(std::array<std::string_view, 5>{"+", "-", "*", "/", "%"}, binary->op);
        return expr.is<Expr::Int, Expr::Float, Expr::Cast>();
    }

    std::optional<Term> term_of(const Expr& expr) const {
        const auto found = terms_of_.find(&expr);
        return found == terms_of_.end() ? std::nullopt : std::optional(found->second);
    }

    std::optional<TraitChecks::Refusal> ordered(uint32_t line, std::string_view method, uint32_t var) {
        return ordered(line, method, Term{.kind = Term::Var, .var = var});
    }
    std::optional<TraitChecks::Refusal> ordered(uint32_t line, std::string_view method, Term term) {
        const std::string_view real = float_in(term);
        if (real.empty())
            return std::nullopt;
        return TraitChecks::Refusal{
            line, base::format("'{}' değerleri sıralar, ama {} Ord değil (bir NaN hiçbir sayıyla sıralanmaz), ki rustc "
                               "bunu derlemez: sort_by ile partial_cmp ya da total_cmp kullanın",
                               method, real)};
    }

    std::optional<TraitChecks::Refusal> keyed(uint32_t line, std::string_view method, const Terms::Class& collection) {
        if (collection.name.empty() || collection.parts.empty())
            return std::nullopt;
        const std::string_view real = float_in(Term{.kind = Term::Var, .var = collection.parts[0]});
        if (real.empty())
            return std::nullopt;
        const bool hashed = collection.name.starts_with("Hash");
        return TraitChecks::Refusal{line, base::format("'{}': {} anahtarı {}, ki {} değil, rustc bunu derlemez", method,
                                                       collection.name, real, hashed ? "Hash ve Eq" : "Ord")};
    }

    // The float that a value is or holds, as rustc names its type (`{float}` for an untyped literal's), where
    // inference knows it; empty where it holds none or its type is not known.
    std::string_view float_in(Term term) {
        if (term.kind == Term::Known)
            return Terms::is_float(term.type) ? term.type : std::string_view();
        if (term.kind != Term::Var)
            return {};
        const uint32_t root = terms_.find(term.var);
        if (terms_.classes_[root].opaque || std::ranges::contains(within_, root))
            return {};
        const Terms::Class& found = terms_.classes_[root];
        switch (found.shape) {
        case Shape::Unknown: {
            const std::string_view type = terms_.integer(root);
            return Terms::is_float(type) ? terms_.kind_of(terms_.classes_[root]) : std::string_view();
        }
        case Shape::List:
        case Shape::Option:
        case Shape::Result:
        case Shape::Tuple:
        case Shape::Box: { // a holder of a float is neither `Ord` nor `Hash`, as the float is not
            within_.push_back(root);
            std::string_view real;
            for (size_t at = 0; at < terms_.classes_[root].parts.size() && real.empty(); ++at)
                real = float_in(Term{.kind = Term::Var, .var = terms_.classes_[root].parts[at]});
            within_.pop_back();
            return real;
        }
        default: return {};
        }
    }

    Terms& terms_;
    std::map<const Expr*, Term> terms_of_;
    std::vector<uint32_t> within_; // the classes being read, which a type that holds itself meets again
};

namespace {

// The float that a declared type is or holds (in a tuple, an array, an Option, a list, behind a reference).
std::string_view float_written(const parser::Type& type) {
    using parser::Type;
    if (const auto* path = type.as<Type::Path>()) {
        if (path->callable)
            return {};
        if (path->name == "f32" || path->name == "f64")
            return path->name;
        for (const Type& argument : path->args) {
            if (const std::string_view real = float_written(argument); !real.empty())
                return real;
        }
        return {};
    }
    if (const auto* reference = type.as<Type::Ref>())
        return float_written(*reference->inner);
    if (const auto* slice = type.as<Type::Slice>())
        return float_written(*slice->elem);
    if (const auto* tuple = type.as<Type::Tuple>()) {
        for (const Type& part : tuple->elems) {
            if (const std::string_view real = float_written(part); !real.empty())
                return real;
        }
    }
    return {};
}

} // namespace

std::optional<TraitChecks::Refusal> float_derive(const parser::Item& item) {
    const auto* record = item.as<parser::Item::Struct>();
    const auto* choice = item.as<parser::Item::Enum>();
    if (!record && !choice)
        return std::nullopt;
    const auto& derives = record ? record->derives : choice->derives;
    const auto trait = std::ranges::find_if(
        derives, [](std::string_view name) { return name == "Eq" || name == "Ord" || name == "Hash"; });
    if (trait == derives.end())
        return std::nullopt;
    std::vector<const parser::Type*> fields;
    if (record) {
        for (const parser::Type& field : record->field_types)
            fields.push_back(&field);
    } else {
        for (const auto& [name, shape] : choice->variants) {
            for (const parser::Type& field : shape.field_types)
                fields.push_back(&field);
        }
    }
    for (const parser::Type* field : fields) {
        if (const std::string_view real = float_written(*field); !real.empty())
            return TraitChecks::Refusal{
                record ? record->line : choice->line,
                base::format("'{}' {} türetemez: bir alanı {} tutar, ki {} değil, rustc bunu derlemez",
                             record ? record->name : choice->name, *trait, real, *trait)};
    }
    return std::nullopt;
}

std::optional<TraitChecks::Refusal> TraitChecks::refused(Terms& terms, const Names& own) {
    TraitCheck check(terms, met_);
    for (const auto& [expr, term] : met_) {
        std::optional<Refusal> refusal;
        if (const auto* call = expr->as<Expr::MethodCall>())
            refusal = check.method(*call, term, own);
        else if (const auto* call = expr->as<Expr::Call>())
            refusal = check.call(*call);
        else if (const auto* binary = expr->as<Expr::Binary>())
            refusal = TraitCheck::added(*binary);
        if (refusal)
            return refusal;
    }
    return std::nullopt;
}

} // namespace kovra::zyl::compiler::terms
