// A use of a value after it has been moved is refused, as rustc refuses it. The machine shares a value where Rust
// moves it, so such a program would run on with both names seeing one value; this check walks each function's body
// (its closures with it) along every path the code may take and stops the compilation at the first use, borrow or
// move of a binding whose value has left it, naming the line where it left.
//
// Only what is sure is refused. A binding is followed only where its type is surely not `Copy` and is a value of its
// own: its declaration writes such a type, or its first value is plainly one (`String::from`, `vec!`, a struct
// literal of a type that does not derive `Copy`, a function of the program's that declares such a result), or a
// pattern binds a part of such a value by value. A reference to such a value is followed too, never as moved itself,
// for a move out from behind it, which rustc refuses as well. Inference gives a reference the type of what it refers
// to, so the type it found is read only for a value that its making shows to be one of its own (what a `collect`
// makes, a text that a default makes, an element that a list's `remove` takes out, a clone of a reference to a type
// that inference finds `Clone`). A value of a type parameter of the function is one of its own that is not `Copy`
// unless a bound makes it so, whatever the type at a call. Anything else (a closure's result that its body does not
// show, an element that only inference types) is left unchecked, and so is a method whose way of taking `self` is
// not established here.
#include <algorithm>
#include <deque>
#include <map>
#include <ranges>
#include <set>

#include "base/format.h"
#include "base/number.h"
#include "base/scope.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/compiler/flow_walk.h"
#include "user/src/zyl/compiler/holding_forms.h"
#include "user/src/zyl/compiler/names.h"
#include "user/src/zyl/compiler/type_terms.h"

namespace kovra::zyl::compiler {

using flow::BORROWING_MACROS;
using flow::DIVERGING_CALLS;
using flow::DIVERGING_MACROS;
using flow::is_prefix;
using flow::line_of;
using flow::placeholder_names;

namespace {

// What a binding is known to hold by value, where rustc's type of it is not `Copy`; or a reference (`&` or `&mut`)
// to such a value, which is itself never followed as moved (a `&` is `Copy`, and a `&mut` passed on is reborrowed),
// but nothing may be moved out from behind it.
struct Owned {
    enum class Kind : uint8_t {
        Unknown,
        Text,
        List,
        Map,
        Set,
        Box,
        Shared,
        Cell,
        Option,
        Result,
        Tuple,
        Record,
        Ref,
        Closure,
        Walk,
        Value,    // a value of its own whose type is not known here: never a reference, so inference's type tells
                  // (with what it holds where that is an `Option`, in `parts`, where that is known)
        Parameter // of a type parameter of the checked function that no bound makes `Copy` (`record` names it):
                  // rustc checks the body once for every type, so it moves whatever the type is at a call
    };
    Kind kind = Kind::Unknown;
    std::string record{}; // of a `Record`: the program's type; of a `List`, `SLICE` or `DEQUE`; of a
                          // `Parameter`, its name
    bool once = false;    // of a `Closure`: it moves out what it took, so that a call moves it
    // Of a `Record` of a generic type, its type arguments as the checked function writes them (in its own type
    // parameters): of `Self`, what its impl writes; none where they are not known.
    std::span<const parser::Type> args{};
    // Of a `Record` of a generic type whose type arguments nothing writes, what the values it was made of show of
    // each of its type parameters, in their order (`T` of `W { v: s }` is what `s` is); none where nothing shows it.
    std::vector<Owned> shown{};
    // Of a `Tuple`, each part; of a `List` or an `Option`, its element or payload; of a `Map`, its value where that
    // is known (and its key after it, where that is known too); of a `Ref`, what it refers to; of a `Result`, what
    // `Ok` and `Err` hold; of a `Walk`, each item it gives.
    std::vector<Owned> parts{};

    // Whether the value is surely not `Copy`: an `Option` is where what it holds is, a tuple where a part is.
    bool known() const {
        if (!owns() || kind == Kind::Value)
            return false;
        if (kind == Kind::Option)
            return parts.front().known();
        return kind != Kind::Tuple || std::ranges::any_of(parts, &Owned::known);
    }
    // Whether the value is surely one of its own, of a type that is no reference, whether `Copy` or not.
    bool owns() const { return kind != Kind::Unknown && kind != Kind::Ref; }
    // A reference to such a value, or to a reference to one (`&&String`).
    static Owned reference(Owned to) {
        return to.known() || to.kind == Kind::Ref ? Owned{.kind = Kind::Ref, .parts = {std::move(to)}} : Owned{};
    }
    // A `Result` is not `Copy` where either side is not; a side that holds a reference tells nothing here.
    static Owned result(Owned ok, Owned err) {
        if (!ok.known() && !err.known())
            return {};
        return {.kind = Kind::Result,
                .parts = {ok.known() ? std::move(ok) : Owned{}, err.known() ? std::move(err) : Owned{}}};
    }
};

using Kind = Owned::Kind;

// What a `List` notes of a slice (`[T]`, behind a reference), and of a `VecDeque`.
constexpr std::string_view SLICE = "[]";
// What a `Value` notes of a number, a `char` or a bool written as such, which no type makes a reference.
constexpr std::string_view SCALAR = "scalar";
constexpr std::string_view DEQUE = "VecDeque";

// The methods of the library's types that take `self` by value, as rustc's standard library declares them.
constexpr std::string_view TEXT_CONSUMERS[] = {"into_bytes", "into_boxed_str"};
constexpr std::string_view LIST_CONSUMERS[] = {"into_iter", "into_boxed_slice"};
constexpr std::string_view MAP_CONSUMERS[] = {"into_iter", "into_keys", "into_values"};
constexpr std::string_view SET_CONSUMERS[] = {"into_iter"};
constexpr std::string_view CELL_CONSUMERS[] = {"into_inner"};
constexpr std::string_view OPTION_CONSUMERS[] = {
    "unwrap",  "expect",   "unwrap_or", "unwrap_or_else", "unwrap_or_default",
    "map",     "and_then", "ok_or",     "ok_or_else",     "into_iter",
    "filter",  "or",       "or_else",   "map_or",         "map_or_else",
    "flatten", "zip",      "xor",       "unzip"};
constexpr std::string_view RESULT_CONSUMERS[] = {
    "unwrap", "expect",  "unwrap_or", "unwrap_or_else", "unwrap_or_default", "unwrap_err", "expect_err",
    "map",    "map_err", "map_or",    "map_or_else",    "and_then",          "or_else",    "and",
    "or",     "ok",      "err",       "into_iter",      "is_ok_and",         "is_err_and", "flatten"};
// The methods of `Iterator` and `DoubleEndedIterator` that take the walk by value; `next`, `next_back`, `nth`,
// `find`, `position`, `any`, `all`, `by_ref` and a `peekable`'s `peek` take it by `&mut`.
constexpr std::string_view WALK_CONSUMERS[] = {
    "map",        "filter",   "filter_map", "skip",       "take",      "chain",     "zip",      "enumerate",
    "rev",        "peekable", "cloned",     "copied",     "fuse",      "flat_map",  "flatten",  "inspect",
    "scan",       "step_by",  "skip_while", "take_while", "map_while", "cycle",     "count",    "last",
    "collect",    "sum",      "product",    "max",        "min",       "max_by",    "min_by",   "max_by_key",
    "min_by_key", "fold",     "for_each",   "reduce",     "unzip",     "partition", "into_iter"};
constexpr std::string_view WALK_TRAITS[] = {"Iterator", "DoubleEndedIterator", "ExactSizeIterator"};
constexpr std::string_view WALK_CHANGERS[] = {"next",     "next_back", "nth",   "nth_back", "find",        "find_map",
                                              "position", "rposition", "any",   "all",      "by_ref",      "peek",
                                              "peek_mut", "next_if",   "rfind", "try_fold", "try_for_each"};

// Where a binding's value, or a part of it (`name.field`), was moved, and whether by an earlier pass of a loop.
struct Fact {
    uint32_t line;
    bool earlier_pass = false;
};
using Moved = std::map<std::pair<uint32_t, std::string>, Fact>;

} // namespace

// What is moved where the walk stands is its flow, none where no path reaches it.
class MoveCheck : flow::Paths<MoveCheck, Moved> {
public:
    MoveCheck(const Compiler& compiler, const parser::Func& func, uint32_t index, const Names& diverging)
        : compiler_(compiler), diverging_(diverging) {
        generics_.insert(func.generics.begin(), func.generics.end());
        if (const auto impl = compiler.generic_impls.find(index); impl != compiler.generic_impls.end()) {
            generics_.insert(impl->second.generics.begin(), impl->second.generics.end());
            impl_self_ = impl->second.self_type;
        }
        self_type_ = compiler.fn_state.around.self_type.value_or("");
        if (const auto found = compiler.associated_types.find(index); found != compiler.associated_types.end())
            associated_ = found->second;
        // What the bounds of its own type parameters bind their associated types to (`I: Iterator<Item = String>`);
        // a parameter bound by the library's `Iterator` and not by `Copy` is a walk.
        for (const auto& [subject, bound] : func.written_bounds) {
            const auto* path = bound.as<parser::Type::Path>();
            if (!path || path->owner || path->callable)
                continue;
            for (size_t at = 0; at < path->associated.size() && at < path->args.size(); ++at) {
                if (!path->associated[at].empty())
                    bound_types_[subject].push_back({path->name, path->associated[at], &path->args[at]});
            }
            if (!std::ranges::contains(WALK_TRAITS, path->name) || compiler.traits.contains(path->name))
                continue;
            if (std::ranges::contains(func.bounds, std::pair<std::string, std::string>(subject, "Copy")))
                copied_walks_ = true;
            else
                walk_parameters_.insert(subject);
        }
        // Its own type parameters and its impl's, but those that a bound makes `Copy`: `Copy` itself, or a trait of
        // the program's that has it among its supertraits, at any depth.
        bounds_ = func.bounds;
        if (const auto impl = compiler.generic_impls.find(index); impl != compiler.generic_impls.end())
            bounds_.insert(bounds_.end(), impl->second.bounds.begin(), impl->second.bounds.end());
        moved_parameters_ = generics_;
        for (const auto& [subject, bound] : bounds_) {
            if (copies(bound, 0))
                moved_parameters_.erase(subject);
        }
    }

    Outcome<void> run(const parser::Func& func) {
        scopes_.emplace_back();
        if (func.has_self) {
            const bool by_value = func.self_param == parser::Func::SelfParam::Value ||
                                  func.self_param == parser::Func::SelfParam::Mutable;
            const Owned self = of_type(parser::Type(parser::Type::Path{"Self"}), generics_);
            declare("self", by_value ? self : Owned::reference(self));
            refers_ = refers_ || holds_unique_elements(bindings_.back().owned);
        }
        for (const parser::Param& param : func.params) {
            declare_pattern(param.pat, of_type(param.ty, generics_));
            if (param.pat.is<Pat::Bind>() && param.pat.references == 0)
                bindings_.back().declared = &param.ty;
            if (param.pat.is<Pat::Bind>() && param.pat.references == 0 && scalar_type(param.ty))
                bindings_.back().scalar = true;
            if (param.pat.is<Pat::Bind>() && param.pat.references == 0 && unique_type(param.ty))
                bindings_.back().unique = refers_ = true;
            if (param.pat.is<Pat::Bind>() && param.pat.references == 0 && unique_payload_type(param.ty))
                bindings_.back().unique_payload = refers_ = true;
            if (param.pat.is<Pat::Bind>() && param.pat.references == 0 && unique_elements_type(param.ty))
                bindings_.back().unique_elements = refers_ = true;
            if (const auto* lent = param.ty.as<parser::Type::Ref>();
                lent && !lent->mutable_ && param.pat.is<Pat::Bind>() && param.pat.references == 0 &&
                unique_elements_type(*lent->inner, true))
                bindings_.back().unique_indexed = refers_ = true;
            refers_ = refers_ || (param.pat.is<Pat::Bind>() && holds_unique_elements(bindings_.back().owned));
        }
        flow_ = Moved{};
        TRY(block(func.body));
        return {};
    }

private:
    friend class flow::Paths<MoveCheck, Moved>;
    struct Binding {
        std::string name;
        Owned owned;
        bool open = false; // its first value was a bare `None`, of an `Option` that what is put in it shows, or a
                           // value of its own whose type nothing tells here, which a value assigned to it shows
        const parser::Stmt::Let* origin = nullptr; // the `let` that declares it, by which what it learns is kept
        bool scalar = false; // a parameter declared a number, a `char` or a bool, or a `for`'s binding of a range
        const parser::Type* declared = nullptr; // of a parameter, its type
        bool lends_scalar = false;              // a `for`'s binding of references to numbers, `char`s or bools
        // Surely a `&mut`, which is not `Copy`: given whole where no type is expected it is moved, and reborrowed
        // only where one is (a declared `&mut`, as rustc coerces there).
        bool unique = false;
        bool loose = false;       // a parameter of a closure whose type is not written
        bool told = false;        // of a loose one: its body uses it where that may tell its type
        bool told_unique = false; // of a loose one: its body gives it where a `&mut` is declared, which makes it one
        bool told_shared =
            false; // of a loose one: its body gives it to a library method by path that reads it (`Vec::len(t)`)
        bool used = false;            // a use of it has been walked that may tell the type of what it holds
        bool unique_payload = false;  // an `Option` that surely holds a `&mut` (`Some(r)`, `Option<&mut T>`)
        bool unique_elements = false; // a list or a map of `&mut`s (`Vec<&mut T>`, `vec![r]`), or a `&mut` of one
        bool unique_walk = false;     // a walk that gives `&mut`s (`let mut it = v.iter_mut();`)
        bool unique_indexed = false; // a `&` of a list or a map of `&mut`s, whose index gives one but its walk `&&mut`s
    };
    // A place that a binding holds: the binding, the fields down to it, and what is known of its value.
    struct Place {
        uint32_t binding;
        std::string path;
        Owned owned;
        bool behind = false; // it is reached through a reference
    };
    // A closure's body, which captures what it names of the bindings before `first`.
    struct ClosureFrame {
        uint32_t first;
        std::vector<Moved> returns{};
        std::map<std::pair<uint32_t, std::string>, std::pair<Place, uint32_t>> captured{}; // with its first use
        bool moves_captured = false;   // its body moves what it captured, which it then takes by value
        bool changes_captured = false; // its body changes what it captured, which it then takes by `&mut`
        Owned gives{}; // what a place of its result (its body's value, a `return`, an arm of either) is known to be
    };
    enum class Mode : uint8_t { Move, Borrow };
    // Whether an `if`, a `match` or a block is a place of the result of the closure being walked, so that each of
    // its branches, arms or its value is one too, read where what their patterns and `let`s bind is known.
    struct Wanted {
        MoveCheck& check;
        bool wanted;
        Wanted(MoveCheck& check, const Expr& whole) : check(check), wanted(&whole == check.wanted_value_) {}
        template <typename Work>
        Outcome<void> in(const parser::Block& part, Work work) const {
            if (!wanted)
                return work();
            const base::OnExit restore{[&, outer = check.wanted_value_] { check.wanted_value_ = outer; }};
            check.wanted_value_ = part.tail ? &*part.tail : nullptr;
            return work();
        }
        template <typename Work>
        Outcome<void> in(const Expr& part, Work work) const {
            if (!wanted)
                return work();
            const base::OnExit restore{[&, outer = check.wanted_value_] { check.wanted_value_ = outer; }};
            check.wanted_value_ = &part;
            TRY(work());
            check.gives(part);
            return {};
        }
    };

    static void join(Flow& into, const Flow& other) {
        if (!other)
            return;
        if (!into) {
            into = other;
            return;
        }
        for (const auto& [key, fact] : *other)
            into->try_emplace(key, fact);
    }

    // ---- types

    // Whether a bound makes what it bounds `Copy`.
    bool copies(std::string_view bound, int depth) const {
        if (bound == "Copy")
            return true;
        const auto trait = compiler_.traits.find(bound);
        return trait != compiler_.traits.end() && depth < 16 &&
               std::ranges::any_of(
                   trait->second.supertraits,
                   [&](const std::string& above) { return above != bound && copies(above, depth + 1); });
    }

    bool bounded(std::string_view parameter, std::string_view trait) const {
        return std::ranges::any_of(
            bounds_, [&](const auto& bound) { return bound.first == parameter && bound.second == trait; });
    }

    // The program's own struct or enum of that name; `Option`, `Result` and `Ordering` are the library's.
    std::optional<uint32_t> own_type(std::string_view name) const {
        if (const auto found = compiler_.structs.find(name); found != compiler_.structs.end())
            return found->second.type;
        if (const auto found = compiler_.enums.find(name);
            found != compiler_.enums.end() && found->second > code::ORDERING)
            return found->second;
        return std::nullopt;
    }

    Owned record(std::string_view name) const {
        const auto type = own_type(name);
        if (!type || compiler_.program.types[*type].copy || compiler_.copy_impls.contains(name))
            return {};
        return {.kind = Kind::Record, .record = std::string(name)};
    }

    Owned of_type(const parser::Type& type, const Names& generics, std::string_view self = {}) const {
        if (const auto* reference = type.as<parser::Type::Ref>())
            return Owned::reference(of_type(*reference->inner, generics, self));
        if (const auto* tuple = type.as<parser::Type::Tuple>()) {
            Owned owned{.kind = Kind::Tuple};
            for (const parser::Type& part : tuple->elems)
                owned.parts.push_back(scalar_type(part) ? Owned{.kind = Kind::Value, .record = std::string(SCALAR)}
                                                        : of_type(part, generics, self));
            return std::ranges::any_of(owned.parts, &Owned::known) ? owned : Owned{};
        }
        // `[T; N]`, the only form of a slice that a value of its own is declared with; `[T]` is what a reference
        // to one refers to, which no clone makes a value of.
        if (const auto* array = type.as<parser::Type::Slice>()) {
            // A slice, which only a reference reaches, may hold references (`&[&Vec<i32>]`); an array of them is
            // `Copy`.
            Owned element = of_type(*array->elem, generics, self);
            return element.known() || (!array->array && element.kind == Kind::Ref)
                       ? Owned{.kind = Kind::List,
                               .record = array->array ? "" : std::string(SLICE),
                               .parts = {std::move(element)}}
                       : Owned{};
        }
        const auto* path = type.as<parser::Type::Path>();
        if (path && path->owner &&
            (!path->owner->trait.empty() || path->owner->type == "Self" || generics.contains(path->owner->type)))
            return associated(*path->owner, path->name, generics, self);
        // A type parameter of the checked function that its bounds show to be a walk, and `impl Iterator<Item = T>`
        // (which such a parameter is read as), with what it gives.
        if (path && !path->owner && path->args.empty() && &generics == &generics_ &&
            walk_parameters_.contains(path->name))
            return {.kind = Kind::Walk, .parts = {bound_type(path->name, "", "Item")}};
        if (path && !path->owner && !path->callable && std::ranges::contains(WALK_TRAITS, path->name) &&
            !compiler_.traits.contains(path->name) && !(copied_walks_ && &generics == &generics_)) {
            const auto item = std::ranges::find(path->associated, "Item");
            const auto at = static_cast<size_t>(item - path->associated.begin());
            return {.kind = Kind::Walk,
                    .parts = {at < path->args.size() ? of_type(path->args[at], generics, self) : Owned{}}};
        }
        if (path && !path->owner && !path->callable && path->args.empty() && &generics == &generics_ &&
            moved_parameters_.contains(path->name))
            return {.kind = Kind::Parameter, .record = path->name};
        // `impl Trait` in a parameter's place is a type parameter of its own, with the bounds written there.
        if (path && path->opaque && !path->callable && &generics == &generics_ && !copies(path->name, 0) &&
            std::ranges::none_of(path->also, [&](const std::string& bound) { return copies(bound, 0); }))
            return {.kind = Kind::Parameter, .record = base::format("impl {}", path->name)};
        if (!path || path->callable || generics.contains(path->name) || compiler_.aliases.contains(path->name))
            return {};
        if (const auto* written = impl_self_ ? impl_self_->as<parser::Type::Path>() : nullptr;
            path->name == "Self" && self.empty() && written && written->name == self_type_ && &generics == &generics_)
            return of_named(self_type_, written->args, generics);
        if (path->name == "Self")
            return self.empty() ? (self_type_.empty() ? Owned{} : of_named(self_type_, {}, generics))
                                : of_named(self, {}, generics);
        return of_named(path->name, path->args, generics);
    }

    // An associated type (`Self::Item`, `<S as Iterator>::Item`), as the impl whose method names it declares it: of a
    // type parameter, or of another impl's trait, nothing is known.
    Owned associated(const parser::Type::Path::Owner& owner, std::string_view name, const Names& generics,
                     std::string_view self) const {
        if (&generics == &generics_ && bound_types_.contains(owner.type))
            return bound_type(owner.type, owner.trait, name);
        const std::string_view own = self.empty() ? std::string_view(self_type_) : self;
        const bool ours = owner.type == "Self" || (!owner.trait.empty() && owner.type == own);
        const auto* declared = associated_;
        if (!ours || !declared || (!owner.trait.empty() && owner.trait != declared->trait))
            return {};
        const auto found = std::ranges::find(declared->types, name, &std::pair<std::string, parser::Type>::first);
        if (found == declared->types.end())
            return {};
        const base::OnExit restore{[&, declared] { associated_ = declared; }};
        associated_ = nullptr; // what it is declared as names no associated type of its own
        return of_type(found->second, generics, self);
    }

    // What a bound of the checked function's type parameter binds its associated type to, where one does.
    Owned bound_type(const std::string& parameter, std::string_view trait, std::string_view name) const {
        const auto found = bound_types_.find(parameter);
        if (found == bound_types_.end())
            return {};
        for (const BoundType& bound : found->second) {
            if (bound.name == name && (trait.empty() || trait == bound.trait))
                return of_type(*bound.type, generics_);
        }
        return {};
    }

    Owned of_named(std::string_view name, std::span<const parser::Type> args, const Names& generics) const {
        if (const auto type = own_type(name)) {
            Owned owned = record(name);
            // A derived `Copy` holds only where every type argument is `Copy`.
            if (owned.kind == Kind::Unknown && compiler_.program.types[*type].copy &&
                !compiler_.copy_impls.contains(name) &&
                std::ranges::any_of(args, [&](const parser::Type& arg) { return of_type(arg, generics).known(); }))
                owned = {.kind = Kind::Record, .record = std::string(name)};
            if (owned.kind == Kind::Record && &generics == &generics_)
                owned.args = args;
            return owned;
        }
        const auto element = [&] { return args.empty() ? Owned{} : of_type(args.front(), generics); };
        if (name == "String")
            return {.kind = Kind::Text};
        if (name == "Vec" || name == "VecDeque")
            return {.kind = Kind::List, .record = std::string(name == DEQUE ? name : ""), .parts = {element()}};
        if (name == "HashMap" || name == "BTreeMap") {
            Owned value = args.size() == 2 ? of_type(args[1], generics) : Owned{};
            return value.known() ? Owned{.kind = Kind::Map, .parts = {std::move(value)}} : Owned{.kind = Kind::Map};
        }
        if (name == "HashSet" || name == "BTreeSet")
            return {.kind = Kind::Set};
        // Of a `Box`, an `Rc` and an `Arc`, what they hold.
        if (name == "Box")
            return {.kind = Kind::Box, .parts = {element()}};
        if (name == "Rc" || name == "Arc")
            return {.kind = Kind::Shared, .parts = {element()}};
        if (name == "RefCell" || name == "Cell")
            return {.kind = Kind::Cell};
        if (name == "Option") {
            Owned payload = element();
            return payload.known() ? Owned{.kind = Kind::Option, .parts = {std::move(payload)}} : Owned{};
        }
        if (name == "Result")
            return Owned::result(element(), args.size() == 2 ? of_type(args[1], generics) : Owned{});
        return {};
    }

    // What a field of a value holds, where the value's type declares it.
    Owned field_of(const Owned& owner, std::string_view name) const {
        if (owner.kind == Kind::Tuple) {
            for (size_t at = 0; at < owner.parts.size(); ++at) {
                if (name == base::format("{}", at))
                    return owner.parts[at];
            }
            return {};
        }
        if (owner.kind != Kind::Record)
            return {};
        const auto found = compiler_.structs.find(owner.record);
        if (found == compiler_.structs.end() || !found->second.field_types)
            return {};
        const auto& fields = found->second.fields;
        const auto at = std::ranges::find(fields, name);
        if (at == fields.end() || static_cast<size_t>(at - fields.begin()) >= found->second.field_types->size())
            return {};
        return of_field((*found->second.field_types)[at - fields.begin()], owner);
    }

    // What a field of that declared type holds of a value of the program's type, whose type parameters are what the
    // checked function writes for them: in a parameter's or a `let`'s type (`w: W<String>`, `w: W<T>`), in its
    // impl's type for `Self` (`impl<T> W<T>`); where nothing writes them they are not known.
    Owned of_field(const parser::Type& type, const Owned& owner) const {
        const auto declared = compiler_.type_parameters.find(owner.record);
        if (declared == compiler_.type_parameters.end())
            return of_type(type, {}, owner.record);
        return of_parameters(type, owner, declared->second);
    }

    // What a type written in the record's type parameters, named by position (`parameters`), holds of that value.
    Owned of_parameters(const parser::Type& type, const Owned& owner,
                        const std::vector<std::string>& parameters) const {
        if (owner.args.size() != parameters.size())
            return of_shown(type, owner, parameters);
        // What is made of it refers into it (`Owned::args`), and so it lives as long as the check.
        parser::Type& given = substituted_.emplace_back(type.clone());
        const auto substitute = [&](this const auto& self, parser::Type& part) -> void {
            if (auto* path = part.as<parser::Type::Path>()) {
                const auto at = std::ranges::find(parameters, path->name);
                if (!path->owner && path->args.empty() && at != parameters.end())
                    return (void)(part = owner.args[at - parameters.begin()].clone());
                for (parser::Type& arg : path->args)
                    self(arg);
            } else if (auto* reference = part.as<parser::Type::Ref>()) {
                self(*reference->inner);
            } else if (auto* tuple = part.as<parser::Type::Tuple>()) {
                for (parser::Type& each : tuple->elems)
                    self(each);
            } else if (auto* slice = part.as<parser::Type::Slice>()) {
                self(*slice->elem);
            }
        };
        substitute(given);
        return of_type(given, generics_, owner.record);
    }

    // What a field of a declared type holds where the type parameters that it names are only what the values that
    // made its owner show of them.
    Owned of_shown(const parser::Type& type, const Owned& owner, const std::vector<std::string>& parameters) const {
        if (const auto* path = type.as<parser::Type::Path>(); path && !path->owner && !path->callable) {
            const auto at = std::ranges::find(parameters, path->name);
            if (path->args.empty() && at != parameters.end())
                return static_cast<size_t>(at - parameters.begin()) < owner.shown.size()
                           ? owner.shown[at - parameters.begin()]
                           : Owned{};
            if (path->args.size() == 1 && (path->name == "Vec" || path->name == DEQUE)) {
                return {.kind = Kind::List,
                        .record = std::string(path->name == DEQUE ? DEQUE : ""),
                        .parts = {of_shown(path->args.front(), owner, parameters)}};
            }
            if (path->args.size() == 1 && path->name == "Box")
                return {.kind = Kind::Box, .parts = {of_shown(path->args.front(), owner, parameters)}};
            if (path->args.size() == 1 && path->name == "Option") {
                Owned payload = of_shown(path->args.front(), owner, parameters);
                return payload.known() ? Owned{.kind = Kind::Option, .parts = {std::move(payload)}} : Owned{};
            }
        }
        if (const auto* reference = type.as<parser::Type::Ref>())
            return Owned::reference(of_shown(*reference->inner, owner, parameters));
        if (const auto* tuple = type.as<parser::Type::Tuple>()) {
            Owned owned{.kind = Kind::Tuple};
            for (const parser::Type& part : tuple->elems)
                owned.parts.push_back(of_shown(part, owner, parameters));
            return std::ranges::any_of(owned.parts, &Owned::known) ? owned : Owned{};
        }
        const Names names(parameters.begin(), parameters.end());
        return of_type(type, names, owner.record);
    }

    // What a value given to a field of a declared type shows of one of the type parameters that it names.
    static Owned shows(const parser::Type& type, const Owned& given, std::string_view parameter) {
        if (const auto* path = type.as<parser::Type::Path>(); path && !path->owner && !path->callable) {
            if (path->args.empty())
                return path->name == parameter ? given : Owned{};
            const bool holds = (path->name == "Vec" || path->name == DEQUE) ? given.kind == Kind::List
                               : path->name == "Option"                     ? given.kind == Kind::Option
                               : path->name == "Box"                        ? given.kind == Kind::Box
                                                                            : false;
            return holds && path->args.size() == 1 && !given.parts.empty()
                       ? shows(path->args.front(), given.parts.front(), parameter)
                       : Owned{};
        }
        if (const auto* reference = type.as<parser::Type::Ref>())
            return given.kind == Kind::Ref ? shows(*reference->inner, given.parts.front(), parameter) : Owned{};
        if (const auto* tuple = type.as<parser::Type::Tuple>();
            tuple && given.kind == Kind::Tuple && given.parts.size() == tuple->elems.size()) {
            for (size_t at = 0; at < tuple->elems.size(); ++at) {
                if (Owned found = shows(tuple->elems[at], given.parts[at], parameter); found.kind != Kind::Unknown)
                    return found;
            }
        }
        return {};
    }

    // A value of the program's type made of values for its fields of declared types (by field), with what those
    // values show of its type parameters. A generic type that derives `Copy` is `Copy` only where each of its type
    // parameters is, so one of them shown to be a value that is not makes it a value of its own.
    Owned made_of(std::string_view name, const std::vector<parser::Type>* types,
                  base::FunctionRef<const Expr*(size_t)> value_of) const {
        Owned owned = record(name);
        const auto declared = compiler_.type_parameters.find(name);
        const auto type = own_type(name);
        const bool derived = owned.kind == Kind::Unknown && type && compiler_.program.types[*type].copy &&
                             !compiler_.copy_impls.contains(name);
        if (derived)
            owned = {.kind = Kind::Record, .record = std::string(name)};
        if (owned.kind != Kind::Record || !types || declared == compiler_.type_parameters.end())
            return derived ? Owned{} : owned;
        owned.shown.resize(declared->second.size());
        for (size_t field = 0; field < types->size(); ++field) {
            const Expr* value = value_of(field);
            if (!value)
                continue;
            const Owned given = of_expr(*value);
            for (size_t at = 0; at < declared->second.size(); ++at) {
                if (owned.shown[at].known())
                    continue;
                if (Owned found = shows((*types)[field], given, declared->second[at]); found.kind != Kind::Unknown)
                    owned.shown[at] = std::move(found);
            }
        }
        return !derived || std::ranges::any_of(owned.shown, &Owned::known) ? owned : Owned{};
    }

    // What a field of a variant of the program's enum holds, by the field's position or name.
    Owned variant_field(const Owned& owner, std::string_view variant, std::string_view field) const {
        const auto type = owner.kind == Kind::Record ? own_type(owner.record) : std::nullopt;
        const auto found = compiler_.variants.find(variant);
        if (!type || found == compiler_.variants.end())
            return {};
        const auto info = std::ranges::find(found->second, *type, &Compiler::VariantInfo::type);
        if (info == found->second.end() || !info->field_types ||
            info->index >= compiler_.program.types[*type].variants.size())
            return {};
        const auto& names = compiler_.program.types[*type].variants[info->index].fields;
        const auto at = static_cast<size_t>(std::ranges::find(names, field) - names.begin());
        if (at >= names.size() || at >= info->field_types->size())
            return {};
        return of_field((*info->field_types)[at], owner);
    }

    // What an expression's value is plainly known to be.
    Owned of_expr(const Expr& expr) const {
        if (const auto place = place_of(expr))
            return place->owned;
        if (const auto* path = expr.as<Expr::Path>()) {
            // A unit struct's value is written as its name.
            if (const auto unit = compiler_.structs.find(path->segments.front());
                path->segments.size() == 1 && unit != compiler_.structs.end() && !unit->second.is_tuple &&
                unit->second.fields.empty())
                return record(path->segments.front());
            return path->segments.size() == 2 ? variant_owner(path->segments) : Owned{};
        }
        if (const auto* call = expr.as<Expr::Call>())
            return walks(expr) ? walk_of(expr) : of_call(*call);
        if (const auto* call = expr.as<Expr::MethodCall>()) {
            Owned given = of_method_call(*call);
            return given.kind == Kind::Unknown && walks(expr) ? walk_of(expr) : given;
        }
        // `?` gives what `Ok` or `Some` holds.
        if (const auto* tried = expr.as<Expr::Try>()) {
            const Owned held = of_expr(*tried->expr);
            return held.kind == Kind::Result || held.kind == Kind::Option ? held.parts.front() : Owned{};
        }
        if (const auto* macro = expr.as<Expr::Macro>()) {
            if (macro->name == "format")
                return {.kind = Kind::Text};
            if (macro->name != "vec")
                return {};
            Owned element;
            if (!macro->args.empty()) {
                const auto* repeated = macro->args.front().as<Expr::Repeat>();
                const Expr& first = macro->repeats && repeated ? *repeated->value : macro->args.front();
                element = scalar(first) ? Owned{.kind = Kind::Value, .record = std::string(SCALAR)} : of_expr(first);
            }
            return {.kind = Kind::List, .parts = {std::move(element)}};
        }
        if (const auto* literal = expr.as<Expr::StructLit>()) {
            const auto field = [&](std::span<const std::string> names, size_t at) -> const Expr* {
                const auto given = at < names.size()
                                       ? std::ranges::find(literal->fields, names[at], &Expr::NamedField::name)
                                       : literal->fields.end();
                return given == literal->fields.end() ? nullptr : &given->value;
            };
            if (literal->path.size() == 1 && literal->path.front() == "Self")
                return record(self_type_);
            if (literal->path.size() == 1) {
                const auto type = compiler_.structs.find(literal->path.front());
                return type == compiler_.structs.end()
                           ? record(literal->path.front())
                           : made_of(literal->path.front(), type->second.field_types,
                                     [&](size_t at) { return field(type->second.fields, at); });
            }
            if (literal->path.size() != 2)
                return {};
            const auto* variant = variant_of(literal->path);
            return variant
                       ? made_of(compiler_.program.types[variant->type].name, variant->field_types,
                                 [&](size_t at) {
                                     return field(
                                         compiler_.program.types[variant->type].variants[variant->index].fields, at);
                                 })
                       : variant_owner(literal->path);
        }
        if (const auto* tuple = expr.as<Expr::Tuple>()) {
            Owned owned{.kind = Kind::Tuple};
            for (const Expr& part : tuple->elems)
                owned.parts.push_back(scalar(part) ? Owned{.kind = Kind::Value, .record = std::string(SCALAR)}
                                                   : of_expr(part));
            return std::ranges::any_of(owned.parts, &Owned::known) ? owned : Owned{};
        }
        // An array is `Copy` when its elements are; one of elements that are not is followed as a list is.
        if (const auto* array = expr.as<Expr::Array>()) {
            for (const Expr& element : array->elems) {
                if (Owned owned = of_expr(element); owned.known())
                    return {.kind = Kind::List, .parts = {std::move(owned)}};
            }
            return {};
        }
        if (const auto* branch = expr.as<Expr::If>())
            return of_branches(*branch);
        if (expr.is<Expr::Loop>()) {
            const auto given = loop_values_.find(&expr);
            return given == loop_values_.end() ? Owned{} : given->second;
        }
        if (const auto* closure = expr.as<Expr::Closure>()) {
            const auto made = closures_made_.find(closure);
            return made == closures_made_.end() ? Owned{} : made->second;
        }
        if (const auto* unary = expr.as<Expr::Unary>(); unary && (unary->op == "&" || unary->op == "&mut"))
            return Owned::reference(of_expr(*unary->operand));
        // What a `Box` holds, taken out of it, and what a reference refers to (`(*r).clone()` of a `&&String`).
        if (const auto* unary = expr.as<Expr::Unary>(); unary && unary->op == "*") {
            const Owned pointer = of_expr(*unary->operand);
            return pointer.kind == Kind::Box || pointer.kind == Kind::Ref ? pointer.parts.front() : Owned{};
        }
        // An element of a list or a value of a map, by its index (a range of them is a slice).
        if (const auto* index = expr.as<Expr::Index>(); index && !index->index->is<Expr::Range>()) {
            const Owned list = of_expr(*index->base);
            const Owned& held = list.kind == Kind::Ref ? list.parts.front() : list;
            return (held.kind == Kind::List || held.kind == Kind::Map) && !held.parts.empty() ? held.parts.front()
                                                                                              : Owned{};
        }
        // `+` of a `String`; an operator of the program's type is its trait's method (`impl Add for V`, `type
        // Output = V;`).
        if (const auto* binary = expr.as<Expr::Binary>()) {
            struct Operator {
                std::string_view op, method, trait;
            };
            constexpr Operator OPERATORS[] = {{"+", "add", "Add"},
                                              {"-", "sub", "Sub"},
                                              {"*", "mul", "Mul"},
                                              {"/", "div", "Div"},
                                              {"%", "rem", "Rem"}};
            const auto* found = std::ranges::find(OPERATORS, binary->op, &Operator::op);
            if (found == std::end(OPERATORS))
                return {};
            const Owned lhs = of_expr(*binary->lhs);
            if (lhs.kind == Kind::Text)
                return found->op == "+" ? lhs : Owned{};
            return own_method_result(found->method, lhs, found->trait);
        }
        return {};
    }

    // Whether an expression is surely a number, a `char` or a bool, as the compiler tells it of every value: here a
    // binding is one that a `let` gives one or declares so, a parameter so declared, a `for`'s binding of a range
    // or of a walk of such values, and a part of a tuple is one where the tuple was made with one.
    bool scalar(const Expr& expr, int depth = 0) const {
        const auto known = [&](const Expr& leaf) {
            // An element copied out of a list of numbers (`*v.first().unwrap()`).
            if (const Expr* list = compiler_.copied_element(leaf))
                return scalar_elements(*list);
            if (const auto* unary = leaf.as<Expr::Unary>()) {
                const std::string* lent = unary->operand->plain_name();
                if (const auto id = lent ? find(*lent) : std::nullopt; id && bindings_[*id].lends_scalar)
                    return true;
                const Owned referred = of_expr(*unary->operand);
                return referred.kind == Kind::Ref && !referred.parts.empty() &&
                       referred.parts.front().kind == Kind::Value && referred.parts.front().record == SCALAR;
            }
            if (const auto* field = leaf.as<Expr::Field>()) {
                const auto place = place_of(leaf);
                if (place && place->owned.kind == Kind::Value && place->owned.record == SCALAR)
                    return true;
                // A part of a tuple of numbers that a `let` makes, which is `Copy` and so not followed as a place.
                const std::string* name = field->base->plain_name();
                const auto id = name ? find(*name) : std::nullopt;
                const parser::Stmt::Let* let = id ? bindings_[*id].origin : nullptr;
                const auto* tuple = let && !let->ty && let->init && let->pat.is<Pat::Bind>() && let->pat.references == 0
                                        ? let->init->as<Expr::Tuple>()
                                        : nullptr;
                const auto at = tuple ? base::parse<size_t>(field->name) : std::nullopt;
                return at && *at < tuple->elems.size() && scalar(tuple->elems[*at], depth + 1);
            }
            const std::string* name = leaf.plain_name();
            const auto id = name ? find(*name) : std::nullopt;
            if (id && (bindings_[*id].scalar ||
                       (bindings_[*id].owned.kind == Kind::Value && bindings_[*id].owned.record == SCALAR)))
                return true;
            const parser::Stmt::Let* let = id ? bindings_[*id].origin : nullptr;
            if (!let || !let->pat.is<Pat::Bind>() || let->pat.references != 0)
                return false;
            if (let->ty)
                return scalar_type(*let->ty);
            return let->init && scalar(*let->init, depth + 1);
        };
        return compiler_.surely_plain(expr, known, [&](const Expr& base) { return record_of(base); }, depth);
    }

    // The program's record that a field's base is, by what is known of it, its `let` or its parameter's type, through
    // references; empty where none of them tells.
    std::string_view record_of(const Expr& base) const {
        Owned owned = of_expr(base);
        while (owned.kind == Kind::Ref && !owned.parts.empty())
            owned = Owned(owned.parts.front());
        if (owned.kind == Kind::Record)
            return compiler_.structs.contains(owned.record) ? compiler_.structs.find(owned.record)->first
                                                            : std::string_view();
        const std::string* name = base.plain_name();
        if (name && *name == "self")
            return self_type_;
        const auto id = name ? find(*name) : std::nullopt;
        const parser::Stmt::Let* let = id ? bindings_[*id].origin : nullptr;
        const parser::Type* type = id ? bindings_[*id].declared : nullptr;
        if (let && let->ty)
            type = &*let->ty;
        while (const auto* reference = type ? type->as<parser::Type::Ref>() : nullptr)
            type = &*reference->inner;
        if (const auto* path = type ? type->as<parser::Type::Path>() : nullptr; path && !path->owner)
            return path->name == "Self" ? std::string_view(self_type_) : std::string_view(path->name);
        const auto* literal = let && !let->ty && let->init ? let->init->as<Expr::StructLit>() : nullptr;
        if (literal && literal->path.size() == 1)
            return literal->path.front() == "Self" ? std::string_view(self_type_)
                                                   : std::string_view(literal->path.front());
        return {};
    }

    // Whether a written type is a number, a `char` or a bool.
    bool scalar_type(const parser::Type& type) const { return compiler_.plain_type(type); }

    static bool unique_type(const parser::Type& type) {
        const auto* reference = type.as<parser::Type::Ref>();
        return reference && reference->mutable_;
    }

    // Whether a written type is a list of `&mut`s (`Vec<&mut T>`, `VecDeque<&mut T>`, `[&mut T; N]`), or a `&mut`
    // of one: what its `pop` and `remove` give, and its walk by value, are `&mut`s.
    bool unique_elements_type(const parser::Type& type, bool behind = false) const {
        if (const auto* reference = type.as<parser::Type::Ref>())
            return !behind && reference->mutable_ && unique_elements_type(*reference->inner, true);
        if (const auto* slice = type.as<parser::Type::Slice>())
            return unique_type(*slice->elem);
        const auto* path = type.as<parser::Type::Path>();
        const bool library =
            !path || !path->owner ||
            (path->owner->trait.empty() && (path->owner->type == "collections" || path->owner->type == "vec"));
        if (path && library && (path->name == "HashMap" || path->name == "BTreeMap") && !own_type(path->name))
            return path->args.size() == 2 && unique_type(path->args.back());
        return path && library && (path->name == "Vec" || path->name == "VecDeque") && !own_type(path->name) &&
               path->args.size() == 1 && unique_type(path->args.front());
    }

    // What an `if` gives whose branches are each a value alone (`if c { a } else { b }`, and `else if`), where every
    // one is known to be a value of its own of the same type; a branch with statements may name what it declares.
    // The values of an `if`'s branches, in a chain of `else if`s too: a block's value where it is the block alone, or
    // a name that no `let` of the block binds.
    static std::vector<const Expr*> branch_values(const Expr::If& branch) {
        const auto value = [](const parser::Block& block) -> const Expr* {
            if (!block.tail || block.stmts.empty())
                return block.tail ? &*block.tail : nullptr;
            const auto* name = block.tail->plain_name();
            Names bound;
            for (const parser::Stmt& stmt : block.stmts)
                if (const auto* let = stmt.as<parser::Stmt::Let>())
                    pat_names(let->pat, bound);
            return name && !bound.contains(*name) ? &*block.tail : nullptr;
        };
        std::vector<const Expr*> values;
        for (const Expr::If* at = &branch; at;) {
            values.push_back(value(at->then_block));
            const Expr* otherwise = at->else_branch ? &*at->else_branch : nullptr;
            at = otherwise ? otherwise->as<Expr::If>() : nullptr;
            if (const auto* last = otherwise ? otherwise->as<Expr::Block>() : nullptr)
                values.push_back(value(last->block));
        }
        return values;
    }

    Owned of_branches(const Expr::If& branch) const {
        const auto alone = [&](const parser::Block& block) {
            return block.stmts.empty() && block.tail ? of_expr(*block.tail) : Owned{};
        };
        // A bare `None` is of the type of an `Option` beside it.
        const auto none = [&](const parser::Block& block) {
            const auto* path = block.stmts.empty() && block.tail ? block.tail->as<Expr::Path>() : nullptr;
            return path && path->segments.size() == 1 && path->segments.front() == "None" && !find("None");
        };
        const auto option = [](const Owned& owned) { return owned.kind == Kind::Option && owned.known(); };
        if (!branch.else_branch)
            return {};
        const Owned then = alone(branch.then_block);
        const auto* last = branch.else_branch->as<Expr::Block>();
        if (!then.known() && !none(branch.then_block))
            return {};
        const Owned otherwise = branch.else_branch->is<Expr::If>() ? of_expr(*branch.else_branch)
                                : last                             ? alone(last->block)
                                                                   : Owned{};
        if (!then.known())
            return option(otherwise) ? otherwise : Owned{};
        if (option(then) && last && none(last->block))
            return then;
        return otherwise.kind == then.kind && otherwise.record == then.record ? then : Owned{};
    }

    // What a method of the library gives, by its name and what it is called on. A method that the program also
    // defines may be its own, and tells nothing.
    // What a method call gives, and what a walk yields, are each asked many times within one question: each step of
    // a chain of adapters asks them of the step below, by more than one road, which would take time exponential in
    // the chain's length. Nothing that they read changes while one question is answered, so within it each answer
    // is kept, and all of them go once the outermost is given.
    enum class Asked : uint8_t { MethodCall, Items };
    template <typename Work>
    Owned remembered(Asked asked, const void* of, Work work) const {
        const std::pair key{asked, of};
        if (const auto kept = answers_.find(key); kept != answers_.end())
            return kept->second;
        ++asking_;
        Owned found = work();
        if (--asking_ == 0)
            answers_.clear();
        else
            answers_.emplace(key, found);
        return found;
    }

    Owned of_method_call(const Expr::MethodCall& call) const {
        return remembered(Asked::MethodCall, &call, [&] { return method_call_gives(call); });
    }

    Owned method_call_gives(const Expr::MethodCall& call) const {
        const bool literal = call.receiver->is<Expr::Str>();
        const Owned receiver = literal ? Owned{} : of_expr(*call.receiver);
        const Owned& held = receiver.kind == Kind::Ref ? receiver.parts.front() : receiver; // what it refers to
        if (const Owned own = own_method_result(call.method, held); own.kind != Kind::Unknown)
            return own;
        // A method of the program's that inference found the call to reach, where what it is called on is not
        // followed here (a `Copy` record): its declared result, where that does not name `Self`.
        if (const auto reached = compiler_.inferred_own_calls.find(&call);
            held.kind == Kind::Unknown && reached != compiler_.inferred_own_calls.end())
            return declared_result(reached->second, "\x01");
        // `take` and `replace` of an `Option` give what it held, an `Option` of the same type.
        if (held.kind == Kind::Option && (call.method == "take" || call.method == "replace") &&
            !is_own_method(call.method))
            return held;
        if (own_may_answer(call.method, held))
            return {};
        if (call.method == "collect")
            return call.turbofish ? with_elements(of_type(*call.turbofish, generics_), *call.receiver) : Owned{};
        // What the consumers of a walk whose items are values of their own give: one of them, in an `Option`.
        constexpr std::string_view ONE_OF_THEM[] = {"next",   "next_back",  "last",       "nth",
                                                    "find",   "max",        "min",        "max_by",
                                                    "min_by", "max_by_key", "min_by_key", "reduce"};
        if (std::ranges::contains(ONE_OF_THEM, call.method) &&
            (call.receiver->is<Expr::MethodCall>() || call.receiver->is<Expr::Call>() || held.kind == Kind::Walk ||
             (held.kind == Kind::Record && own_walk_item(held.record)))) {
            // Of a walk of references to known values, a reference in an `Option`, as `first` lends one.
            if (Owned item = held.kind == Kind::Walk ? held.parts.front() : items_of(*call.receiver);
                item.known() || item.kind == Kind::Ref)
                return {.kind = Kind::Option, .parts = {std::move(item)}};
        }
        if (call.method == "to_string" && call.args.empty())
            return {.kind = Kind::Text};
        // Of a `str` or a `String`, these make a `String`; so do all but `to_owned` (which of a `&&str` gives a `&str`)
        // of a text that inference alone found.
        constexpr std::string_view TEXT_MAKERS[] = {"to_uppercase", "to_lowercase", "replace",
                                                    "replacen",     "repeat",       "to_owned"};
        const auto inferred = compiler_.inferred_receivers.find(&call);
        const bool text = literal || receiver.kind == Kind::Text ||
                          (inferred != compiler_.inferred_receivers.end() && terms::is_text_type(inferred->second) &&
                           call.method != "to_owned");
        if (text && std::ranges::contains(TEXT_MAKERS, call.method))
            return {.kind = Kind::Text};
        // What is taken out of a collection, or of one that a `&mut` reaches, is its element by value: a list's
        // `remove` gives it as it is or in an `Option` (of a `VecDeque`), whose type inference tells.
        const bool element = held.kind == Kind::List && held.parts.front().owns();
        if (element && call.method == "swap_remove")
            return held.parts.front();
        if (element && call.method == "remove" && call.args.size() == 1) {
            if (!held.parts.front().known())
                return {.kind = Kind::Value};
            return held.record == DEQUE ? Owned{.kind = Kind::Option, .parts = {held.parts.front()}}
                                        : held.parts.front();
        }
        // What `first`, `last`, `front`, `back` and `get` (by a key, or by a number written as one) lend: a
        // reference to an element or a value, in an `Option`.
        constexpr std::string_view LENDERS[] = {"first", "last", "front", "back"};
        const bool by_number = call.method == "get" && call.args.size() == 1 && call.args.front().is<Expr::Int>();
        if (((held.kind == Kind::List &&
              (by_number || (call.args.empty() && std::ranges::contains(LENDERS, call.method)))) ||
             (held.kind == Kind::Map && !held.parts.empty() && call.method == "get" && call.args.size() == 1)) &&
            held.parts.front().known() && !own_may_answer(call.method, held))
            return {.kind = Kind::Option, .parts = {Owned::reference(held.parts.front())}};
        // `cloned` of such an `Option` gives a value of its own.
        if (receiver.kind == Kind::Option && receiver.parts.front().kind == Kind::Ref && call.method == "cloned" &&
            call.args.empty() && !own_may_answer(call.method, receiver))
            return {.kind = Kind::Option, .parts = {receiver.parts.front().parts.front()}};
        if ((element && (call.method == "pop" || call.method == "pop_front" || call.method == "pop_back")) ||
            (held.kind == Kind::Map && !held.parts.empty() && call.method == "remove"))
            return {.kind = Kind::Option, .parts = {held.parts.front()}};
        // A `String` cloned through a reference to it is a `String`; a clone through a reference to another type may
        // be the reference itself, where that type is not `Clone`. A list copied or split off through one is a list.
        if (receiver.kind == Kind::Ref && (call.method == "clone" || call.method == "to_owned") &&
            held.kind == Kind::Text)
            return held;
        // A clone of a reference to a value of a type that is `Clone`, as inference finds it, is a value of that
        // type (a list that is known to be no slice is, where its elements are); of a value, one of the same type.
        if ((call.method == "clone" || call.method == "to_owned") && call.args.empty()) {
            const auto clone = compiler_.inferred_clones.find(&call);
            const bool list =
                held.kind == Kind::List && held.record != SLICE && compiler_.inferred_list_clones.contains(&call);
            // Of a type parameter that `Clone` bounds, a value of it; of one that no bound makes `Clone`, the
            // reference.
            if (receiver.kind == Kind::Ref && held.kind == Kind::Parameter)
                return bounded(held.record, "Clone") ? held : Owned{};
            if (receiver.kind == Kind::Ref && held.record != SLICE &&
                ((clone != compiler_.inferred_clones.end() && clone->second) || list))
                return held;
            if (receiver.owns() && !receiver.known())
                return receiver;
        }
        if (receiver.kind == Kind::Ref && (call.method == "to_vec" || call.method == "split_off") &&
            (held.kind == Kind::List || (held.kind == Kind::Text && call.method == "split_off")))
            return held;
        // Only a `Result` has `map_err`, and only an `Option` has `ok_or`: what they are given makes the `Err`.
        if (call.method == "map_err" && call.args.size() == 1 && !is_own_method(call.method))
            return of_result_method(call,
                                    Owned::result(receiver.kind == Kind::Result ? receiver.parts.front() : Owned{},
                                                  receiver.kind == Kind::Result ? receiver.parts.back() : Owned{}));
        if (call.method == "ok_or" && call.args.size() == 1 && !is_own_method(call.method))
            return Owned::result(receiver.kind == Kind::Option ? receiver.parts.front() : Owned{},
                                 of_expr(call.args.front()));
        // `map` whose closure makes a value of its own that is not `Copy` gives such a value too, whatever it is
        // called on (an `Option`, an array, a walk: none of them is `Copy` then, and none is a reference), of the
        // type that inference finds; `and_then` gives what its closure gives.
        if ((call.method == "and_then" || (call.method == "map" && receiver.kind != Kind::Result)) &&
            call.args.size() == 1 && receiver.kind != Kind::Walk && !is_own_method(call.method) &&
            !compiler_.function_names.contains(call.method) && !walks(*call.receiver)) {
            const auto* closure = call.args.front().as<Expr::Closure>();
            const auto value = closure ? closure_values_.find(closure) : closure_values_.end();
            if (value != closure_values_.end() && value->second.known()) {
                if (call.method == "and_then")
                    return value->second;
                return receiver.kind == Kind::Option ? Owned{.kind = Kind::Option, .parts = {value->second}}
                                                     : Owned{.kind = Kind::Value, .parts = {value->second}};
            }
        }
        if (!receiver.owns())
            return {};
        // Copies of the receiver, or a part split off it.
        constexpr std::string_view SAME[] = {"clone", "to_owned", "to_vec", "split_off"};
        if (std::ranges::contains(SAME, call.method) && (call.method == "clone" || call.method == "to_owned" ||
                                                         receiver.kind == Kind::List || receiver.kind == Kind::Text))
            return receiver;
        constexpr std::string_view PAYLOAD[] = {"unwrap", "expect", "unwrap_or", "unwrap_or_default", "unwrap_or_else"};
        if (receiver.kind == Kind::Option && std::ranges::contains(PAYLOAD, call.method))
            return receiver.parts.front();
        if (receiver.kind == Kind::Result)
            return of_result_method(call, receiver);
        return {};
    }

    // What a method of the library gives of a `Result`: what `Ok` holds by `unwrap` and its kin, what `Err` holds by
    // `unwrap_err`, either in an `Option` by `ok` and `err`, and a `Result` by `map` and `map_err`, whose side that
    // the closure does not make is the receiver's.
    Owned of_result_method(const Expr::MethodCall& call, Owned receiver) const {
        if (receiver.kind != Kind::Result)
            receiver = {.kind = Kind::Result, .parts = {Owned{}, Owned{}}};
        constexpr std::string_view PAYLOAD[] = {"unwrap", "expect", "unwrap_or", "unwrap_or_default", "unwrap_or_else"};
        const Owned& ok = receiver.parts.front();
        const Owned& err = receiver.parts.back();
        if (std::ranges::contains(PAYLOAD, call.method))
            return ok;
        if (call.method == "unwrap_err" || call.method == "expect_err")
            return err;
        if ((call.method == "ok" || call.method == "err") && call.args.empty()) {
            const Owned& side = call.method == "ok" ? ok : err;
            return side.known() ? Owned{.kind = Kind::Option, .parts = {side}} : Owned{};
        }
        if ((call.method == "map" || call.method == "map_err") && call.args.size() == 1) {
            const auto* closure = call.args.front().as<Expr::Closure>();
            const auto value = closure ? closure_values_.find(closure) : closure_values_.end();
            const Owned made = value == closure_values_.end() ? Owned{} : value->second;
            return call.method == "map" ? Owned::result(made, err) : Owned::result(ok, made);
        }
        return {};
    }

    // Whether a method of the program's has that name, which a call of it by `.` may then reach.
    // Whether a method of the program's of the name may be what a call reaches on a value of the kind that `held`
    // is: on a text, a list, a map, a set, an `Option` or a walk of the library's only where a trait of the program's
    // gives such a type, or every type, a method of that name; the library's own comes first otherwise.
    bool own_may_answer(std::string_view method, const Owned& held) const {
        if (!compiler_.function_names.contains(method))
            return false;
        constexpr Kind LIBRARY[] = {Kind::Text, Kind::List, Kind::Map, Kind::Set, Kind::Option, Kind::Walk};
        if (!std::ranges::contains(LIBRARY, held.kind) || compiler_.library_impl_methods.contains(method))
            return true;
        return std::ranges::any_of(compiler_.generic_impls, [](const auto& entry) {
            const auto* self =
                entry.second.self_type ? entry.second.self_type->template as<parser::Type::Path>() : nullptr;
            return self && self->args.empty() && std::ranges::contains(entry.second.generics, self->name);
        });
    }

    // Whether a call by `.` of that name may reach the program's code: a type of the program's has a method of it, or
    // a trait of the program's declares one. A function of that name alone is never reached so (`.take(2)` beside a
    // `fn take`).
    bool may_reach_own(std::string_view name) const {
        return is_own_method(name) || std::ranges::any_of(compiler_.traits, [&](const auto& trait) {
                   return std::ranges::contains(trait.second.methods, name, &parser::Func::name);
               });
    }

    // Whether a call by `.` may reach the program's method of its name, by the type of what it is called on: on a
    // walk of the library's (`receiver_walks`, where that is sure) or a text, a list, a map, a set or an `Option` of
    // its own, only where an impl of the program's gives such a type, or every type, that method (`take` of
    // `v.into_iter()` beside an impl's `fn take(self)` is the library's); on anything else, where one may.
    bool reaches_own(const Expr::MethodCall& call, bool receiver_walks) const {
        if (!may_reach_own(call.method))
            return false;
        if (receiver_walks)
            return own_may_answer(call.method, Owned{.kind = Kind::Walk});
        const auto place = place_of(*call.receiver);
        if (!place)
            return true;
        const Owned& held = place->owned.kind == Kind::Ref ? place->owned.parts.front() : place->owned;
        constexpr Kind LIBRARY[] = {Kind::Text, Kind::List, Kind::Map, Kind::Set, Kind::Option, Kind::Walk};
        return !std::ranges::contains(LIBRARY, held.kind) || own_may_answer(call.method, held);
    }

    bool own_answers(const Expr::MethodCall& call) const {
        return may_reach_own(call.method) && reaches_own(call, walks(*call.receiver));
    }

    bool is_own_method(std::string_view name) const {
        if (!own_method_names_) {
            own_method_names_.emplace();
            for (const auto& [method, taken] : compiler_.own_methods)
                own_method_names_->emplace(method.substr(method.rfind(':') + 1));
        }
        return own_method_names_->contains(name);
    }

    // What a method of the program's gives, where the type it is called on is known to be one of the program's
    // and its impl (of the type or of a trait, `trait` where that is asked for) declares the method: its declared
    // result, in the associated types of that impl.
    Owned own_method_result(std::string_view method, const Owned& held, std::string_view trait = {}) const {
        if (held.kind != Kind::Record)
            return {};
        const std::string name = base::format("{}::{}", held.record, method);
        const auto function = compiler_.fns.find(name);
        if (function == compiler_.fns.end())
            return {};
        if (const auto given = compiler_.method_traits.find(name);
            !trait.empty() && (given == compiler_.method_traits.end() || given->second != trait))
            return {};
        // Of an impl of a generic type (`impl<T> B<T>`), its type parameters stand for what the value's do, by
        // their places in the impl's type; the method's own are not known.
        const auto impl = compiler_.generic_impls.find(function->second);
        const auto* written = impl == compiler_.generic_impls.end() || !impl->second.self_type
                                  ? nullptr
                                  : impl->second.self_type->as<parser::Type::Path>();
        const auto result = compiler_.result_types.find(function->second);
        if (written && written->name == held.record && !compiler_.generic_parameters.contains(function->second) &&
            result != compiler_.result_types.end() && result->second) {
            std::vector<std::string> parameters;
            for (const parser::Type& arg : written->args) {
                const auto* named = arg.as<parser::Type::Path>();
                const bool own = named && !named->owner && named->args.empty() &&
                                 std::ranges::contains(impl->second.generics, named->name);
                parameters.push_back(own ? named->name : std::string("\x01"));
            }
            const auto found = compiler_.associated_types.find(function->second);
            const base::OnExit restore{[&, outer = associated_] { associated_ = outer; }};
            associated_ = found == compiler_.associated_types.end() ? nullptr : found->second;
            return of_parameters(*result->second, held, parameters);
        }
        return declared_result(function->second, held.record);
    }

    // A function's declared result, in its type parameters and those of its impl, with `Self` as `self`.
    Owned declared_result(uint32_t function, std::string_view self) const {
        const auto result = compiler_.result_types.find(function);
        if (result == compiler_.result_types.end() || !result->second)
            return {};
        const auto found = compiler_.associated_types.find(function);
        const base::OnExit restore{[&, outer = associated_] { associated_ = outer; }};
        associated_ = found == compiler_.associated_types.end() ? nullptr : found->second;
        Names parameters;
        if (const auto own = compiler_.generic_parameters.find(function); own != compiler_.generic_parameters.end())
            parameters.insert(own->second.begin(), own->second.end());
        if (const auto impl = compiler_.generic_impls.find(function); impl != compiler_.generic_impls.end())
            parameters.insert(impl->second.generics.begin(), impl->second.generics.end());
        return of_type(*result->second, parameters, self);
    }

    // A list collected from a walk of a list's elements (`iter().cloned()`, `into_iter()`, `drain(..)`) holds those
    // elements, where the type written for it leaves them to inference (`Vec<_>`).
    Owned with_elements(Owned collected, const Expr& walk) const {
        if (collected.kind != Kind::List || collected.parts.front().kind != Kind::Unknown)
            return collected;
        const auto* cloned = walk.as<Expr::MethodCall>();
        if (cloned && cloned->method == "cloned" && cloned->args.empty() && !own_answers(*cloned)) {
            if (const Owned items = items_of(*cloned->receiver); items.kind == Kind::Ref)
                collected.parts = {items.parts.front()};
        } else if (const auto* call = walk.as<Expr::MethodCall>();
                   (call && call->method != "iter") || walk.is<Expr::Call>()) {
            if (Owned items = items_of(walk); items.known())
                collected.parts = {std::move(items)};
        }
        return collected;
    }

    // A collection or a text that a `collect`, a `join`, a `concat`, a `to_vec` or a `split_off` makes, of the type
    // that inference found for the name bound to it. Such a value is never a reference, whatever it holds; but
    // inference follows a reference and what it refers to as one class, so what it holds is not known. A text, a map
    // or a set that `unwrap_or_default`, `mem::take` or `Default::default` makes is no reference either, since a
    // reference to one has no default (a `&str` and a slice have, and inference writes them apart or not at all).
    Owned made_of_its_own(const Pat::Bind& bind, const Expr& value) const {
        const auto* call = value.as<Expr::MethodCall>();
        constexpr std::string_view MAKERS[] = {"collect", "join", "concat", "to_vec", "split_off"};
        const bool made = call && std::ranges::contains(MAKERS, call->method) && !own_answers(*call);
        const auto* path = value.is<Expr::Call>() ? value.as<Expr::Call>()->callee->as<Expr::Path>() : nullptr;
        const bool defaulted =
            (call && call->method == "unwrap_or_default" && !compiler_.function_names.contains(call->method)) ||
            (path && (segs(path->segments) == "mem::take" ||
                      (path->segments.size() == 2 && path->segments.back() == "default" &&
                       !own_type(path->segments.front()) && !generics_.contains(path->segments.front()))));
        if (!made && !defaulted && !(path && defaulted_parameter(*path)))
            return {};
        const auto found = compiler_.inferred_binding_types.find(&bind);
        if (found == compiler_.inferred_binding_types.end())
            return {};
        Owned owned = of_written(found->second);
        if (!made)
            return owned.kind == Kind::Text || owned.kind == Kind::Map || owned.kind == Kind::Set ? owned : Owned{};
        return call->method == "collect" ? with_elements(std::move(owned), *call->receiver) : owned;
    }

    // Whether a function of the program's gives a value of a type parameter that only what its result is given to
    // decides, and that is bounded by `Default` (`fn make<T: Default>() -> T`): a reference to a text, a map or a set
    // has no default, so where inference finds one of those, it is a value of its own.
    bool defaulted_parameter(const Expr::Path& callee) const {
        if (callee.turbofish || callee.segments.size() != 1 || find(callee.segments.front()))
            return false;
        const auto function = compiler_.fns.find(callee.segments.front());
        if (function == compiler_.fns.end())
            return false;
        const auto result = compiler_.result_types.find(function->second);
        const auto bounds = compiler_.generic_bounds.find(function->second);
        const auto* named = result != compiler_.result_types.end() && result->second
                                ? result->second->as<parser::Type::Path>()
                                : nullptr;
        if (!named || !named->args.empty() || bounds == compiler_.generic_bounds.end() ||
            !std::ranges::contains(bounds->second, std::pair<std::string, std::string>(named->name, "Default")))
            return false;
        const auto mentions = [&](this const auto& self, const parser::Type& type) -> bool {
            if (const auto* path = type.as<parser::Type::Path>())
                return path->name == named->name || (path->owner && path->owner->type == named->name) ||
                       std::ranges::any_of(path->args, self);
            if (const auto* reference = type.as<parser::Type::Ref>())
                return self(*reference->inner);
            if (const auto* tuple = type.as<parser::Type::Tuple>())
                return std::ranges::any_of(tuple->elems, self);
            if (const auto* slice = type.as<parser::Type::Slice>())
                return self(*slice->elem);
            return true; // what this does not read may name it
        };
        const auto declared = compiler_.parameter_types.find(function->second);
        return declared != compiler_.parameter_types.end() &&
               std::ranges::none_of(declared->second,
                                    [&](const parser::Type* type) { return !type || mentions(*type); });
    }

    // A value of its own whose type is not known here is of the type that inference found for the name bound to
    // it. Since it is no reference, that type's outer form is its own (inference gives a reference the type of what
    // it refers to, so of what it holds nothing is read that a reference may hide: an `Option` or a tuple may be
    // `Copy`); a type that inference does not tell leaves it unfollowed.
    Owned told(const Pat::Bind& bind, Owned owned) const {
        if (owned.kind != Kind::Value)
            return owned;
        const auto found = compiler_.inferred_binding_types.find(&bind);
        if (found == compiler_.inferred_binding_types.end())
            return owned;
        const std::string_view type = found->second;
        if (own_type(type))
            return record(type).known() ? record(type) : owned;
        struct Outer {
            std::string_view name;
            Kind kind;
        };
        constexpr Outer OUTER[] = {{"Vec", Kind::List},  {"VecDeque", Kind::List}, {"Box", Kind::Box},
                                   {"Rc", Kind::Shared}, {"Arc", Kind::Shared},    {"RefCell", Kind::Cell},
                                   {"Cell", Kind::Cell}};
        const std::string_view name = type.substr(0, type.find('<'));
        if (const auto* outer = std::ranges::find(OUTER, name, &Outer::name);
            outer != std::end(OUTER) && name.size() < type.size()) {
            if (outer->kind == Kind::Cell)
                return {.kind = Kind::Cell};
            return {.kind = outer->kind, .record = std::string(name == DEQUE ? name : ""), .parts = {Owned{}}};
        }
        // An `Option` whose payload is known to be a value of its own, which inference does not tell from a
        // reference to one.
        if (name == "Option" && !owned.parts.empty() && owned.parts.front().known())
            return {.kind = Kind::Option, .parts = {owned.parts.front()}};
        const Owned written = of_written(type);
        return written.kind == Kind::Text || written.kind == Kind::Map || written.kind == Kind::Set ? written : owned;
    }

    // The outer type of a type as inference writes it (`Vec<_>`, `HashMap`, `Option<String>`), with nothing known of
    // what it holds but an Option's payload.
    static Owned of_written(std::string_view type) {
        if (type == terms::STRING)
            return {.kind = Kind::Text};
        if (type == "HashMap" || type == "BTreeMap")
            return {.kind = Kind::Map};
        if (type == "HashSet" || type == "BTreeSet")
            return {.kind = Kind::Set};
        const size_t open = type.find('<');
        if (open == std::string_view::npos || !type.ends_with('>'))
            return {};
        const std::string_view name = type.substr(0, open);
        if (name == "Vec" || name == "VecDeque")
            return {.kind = Kind::List, .record = std::string(name == DEQUE ? name : ""), .parts = {Owned{}}};
        if (name != "Option")
            return {};
        Owned payload = of_written(type.substr(open + 1, type.size() - open - 2));
        return payload.known() ? Owned{.kind = Kind::Option, .parts = {std::move(payload)}} : Owned{};
    }

    // A value of an enum of the program's made by one of its variants (`Shape::Dot`).
    // The variant of the program's enum that a path names (`E::One`), where it is one of a generic enum's.
    const Compiler::VariantInfo* variant_of(const Segments& path) const {
        const auto type = own_type(path.front() == "Self" ? std::string_view(self_type_) : path.front());
        const auto found = compiler_.variants.find(path.back());
        if (!type || path.front() == "Self" || found == compiler_.variants.end())
            return nullptr;
        const auto info = std::ranges::find(found->second, *type, &Compiler::VariantInfo::type);
        return info == found->second.end() || info->index >= compiler_.program.types[*type].variants.size() ? nullptr
                                                                                                            : &*info;
    }

    Owned variant_owner(const Segments& path) const {
        const std::string_view name = path.front() == "Self" ? std::string_view(self_type_) : path.front();
        const auto type = own_type(name);
        const auto found = compiler_.variants.find(path.back());
        if (!type || found == compiler_.variants.end() ||
            !std::ranges::contains(found->second, *type, &Compiler::VariantInfo::type))
            return {};
        return record(name);
    }

    Owned of_call(const Expr::Call& call) const {
        const auto* callee = call.callee->as<Expr::Path>();
        if (!callee)
            return {};
        const Segments& segments = callee->segments;
        // `mem::take(&mut a)` and `mem::replace(&mut a, b)` give a value of a's type (or b's).
        if (const std::string key = segs(segments);
            (key == "mem::take" || key == "mem::replace") && !call.args.empty()) {
            const auto* lent = call.args.front().as<Expr::Unary>();
            const Owned owned = lent && lent->op == "&mut" ? of_expr(*lent->operand) : Owned{};
            return owned.kind == Kind::Unknown && key == "mem::replace" && call.args.size() == 2 ? of_expr(call.args[1])
                                                                                                 : owned;
        }
        if (segments.size() == 1) {
            const std::string& name = segments.front();
            if (const auto id = find(name)) {
                const auto result = closure_results_.find(*id);
                const Owned given = result == closure_results_.end() ? Owned{} : result->second;
                const auto bound = closures_bound_.find(*id);
                return bound == closures_bound_.end() || given.known() ? given
                                                                       : forwarded(*bound->second, call.args, given);
            }
            // A function of a block around gives what a top-level one of its signature gives.
            if (const parser::Func* inner = nested_fn(name)) {
                const auto index = compiler_.inner_fns.find(inner);
                if (index == compiler_.inner_fns.end())
                    return {};
                if (Owned given = generic_result(call, *callee, index->second); given.kind != Kind::Unknown)
                    return given;
                return declared_result(index->second, "\x01");
            }
            if (name == "Some" && call.args.size() == 1) {
                Owned payload = of_expr(call.args.front());
                return payload.known() ? Owned{.kind = Kind::Option, .parts = {std::move(payload)}} : Owned{};
            }
            // Either side of a `Result` that is not `Copy` makes it not `Copy`, whatever the other holds.
            if ((name == "Ok" || name == "Err") && call.args.size() == 1 && !compiler_.fns.contains(name))
                return name == "Ok" ? Owned::result(of_expr(call.args.front()), {})
                                    : Owned::result({}, of_expr(call.args.front()));
            if (const auto found = compiler_.structs.find(name); found != compiler_.structs.end())
                return found->second.is_tuple ? made_of(name, found->second.field_types,
                                                        [&](size_t at) -> const Expr* {
                                                            return at < call.args.size() ? &call.args[at] : nullptr;
                                                        })
                                              : Owned{};
        }
        const std::string_view owner =
            segments.size() >= 2 ? std::string_view(segments[segments.size() - 2]) : std::string_view();
        const std::string_view type = owner == "Self" ? std::string_view(self_type_) : owner;
        // `T::default()` of a type parameter that `Default` bounds makes a value of that parameter.
        if (segments.size() == 2 && segments.back() == "default" && call.args.empty() && !callee->turbofish &&
            moved_parameters_.contains(type) && bounded(type, "Default"))
            return {.kind = Kind::Parameter, .record = std::string(type)};
        // `Trait::name(&x)` is the method of x's impl of the program's trait.
        if (segments.size() == 2 && compiler_.traits.contains(type) && !call.args.empty()) {
            const Owned receiver = of_expr(call.args.front());
            return own_method_result(segments.back(), receiver.kind == Kind::Ref ? receiver.parts.front() : receiver,
                                     type);
        }
        if (segments.size() >= 2 && !own_type(type)) {
            constexpr std::string_view MAKERS[] = {"new", "with_capacity", "from", "default"};
            if (!std::ranges::contains(MAKERS, segments.back()))
                return {};
            if (segments.back() == "from" && (type == "Box" || type == "Rc" || type == "Arc"))
                return {};
            Owned made = of_named(type, {}, {});
            if ((made.kind == Kind::Box || made.kind == Kind::Shared) && call.args.size() == 1)
                made.parts = {of_expr(call.args.front())};
            // `Default::default()` makes a value of its own, which only its place types: a reference to a text
            // or a slice has a default too, but inference writes those apart, and no other reference has one.
            if (made.kind == Kind::Unknown && segs(segments) == "Default::default" && call.args.empty() &&
                !compiler_.traits.contains(type))
                return {.kind = Kind::Value};
            return made;
        }
        if (const auto* variant = segments.size() == 2 ? variant_of(segments) : nullptr)
            return made_of(compiler_.program.types[variant->type].name, variant->field_types,
                           [&](size_t at) -> const Expr* { return at < call.args.size() ? &call.args[at] : nullptr; });
        if (segments.size() == 2 && variant_owner(segments).known())
            return variant_owner(segments);
        const std::string key = segments.size() == 1 ? segments.front() : base::format("{}::{}", type, segments.back());
        const auto function = compiler_.fns.find(key);
        // A struct that derives `Default` makes one of its own by `T::default()`.
        if (const auto derived = compiler_.structs.find(type);
            function == compiler_.fns.end() && segments.size() == 2 && segments.back() == "default" &&
            derived != compiler_.structs.end() && derived->second.derives_default)
            return record(type);
        if (function == compiler_.fns.end())
            return {};
        if (Owned given = generic_result(call, *callee, function->second); given.kind != Kind::Unknown)
            return given;
        if (defaulted_parameter(*callee))
            return {.kind = Kind::Value};
        // `Self` names nothing outside an impl.
        return declared_result(function->second, segments.size() == 1 ? std::string_view("\x01") : type);
    }

    // What a call of a closure gives whose body's value is made of its parameters alone, as they are, in a tuple,
    // `Some`, `Ok` or `Err` (`|s| s`, `|a, b| (b, a)`, `|s| Some(s)`), where inference alone types them: that made of
    // what the call hands it there, which is a value of its own exactly where the argument is one. A name that a
    // `let` of the body binds without a type to such a value, or to a name bound so (`|s| { let t = s; t }`), is of
    // its type, which no later value given to it changes; any other that a `let` declares, a parameter's name too,
    // is not known. `given` is what its body shows without the call.
    Owned forwarded(const Expr::Closure& closure, const std::vector<Expr>& args, const Owned& given) const {
        const auto* body = closure.body->as<Expr::Block>();
        const Expr* value = !body ? &*closure.body : body->block.tail ? &*body->block.tail : nullptr;
        std::map<std::string, Owned, std::less<>> declared; // by the lets before the place being read
        // What a `let` binds, by value, of what its value is made of: a name all of it, a tuple's pattern its parts.
        const auto bound = [&](this const auto& self, const Pat& pat, const Owned& made,
                               std::map<std::string, Owned, std::less<>>& into) -> void {
            const auto* bind = pat.as<Pat::Bind>();
            const auto* tuple = pat.as<Pat::Tuple>();
            if (bind && pat.references == 0 && bind->taken == Pat::Taken::Value)
                return (void)into.insert_or_assign(bind->name, made);
            if (tuple && pat.references == 0 && !tuple->slice && made.kind == Kind::Tuple &&
                made.parts.size() == tuple->elems.size() &&
                std::ranges::none_of(tuple->elems, [](const Pat& each) { return each.is<Pat::Rest>(); })) {
                for (size_t at = 0; at < tuple->elems.size(); ++at)
                    self(tuple->elems[at], made.parts[at], into);
                return;
            }
            Names names;
            pat_names(pat, names);
            for (const std::string& name : names)
                into.insert_or_assign(name, Owned{});
        };
        // What a `let` binds, read in the names as they stood before it.
        const auto bind_let = [&](const parser::Stmt::Let& let, const auto& handed) {
            std::map<std::string, Owned, std::less<>> binds;
            bound(let.pat, !let.ty && let.init && !let.else_block ? handed(*let.init) : Owned{}, binds);
            for (auto& [name, made] : binds)
                declared.insert_or_assign(name, std::move(made));
        };
        // What a `match` gives by the first arm that tells it (read by `read`), where what each arm's pattern binds
        // by value of the whole or of a tuple's parts is what the scrutinee is made of there; any other name it binds
        // is not known.
        const auto by_arms = [&](const Expr::Match& match, const Owned& scrutinee, const auto& read) -> Owned {
            for (const Expr::Arm& arm : match.arms) {
                std::map<std::string, Owned, std::less<>> binds;
                bound(arm.pat, scrutinee, binds);
                const auto outer = declared;
                for (auto& [name, made] : binds)
                    declared.insert_or_assign(name, std::move(made));
                Owned made = read(arm.body);
                declared = outer;
                if (made.kind != Kind::Unknown)
                    return made;
            }
            return Owned{};
        };
        const auto handed = [&](this const auto& self, const Expr& part) -> Owned {
            if (const auto* path = part.as<Expr::Path>(); path && path->segments.size() == 1) {
                if (const auto alias = declared.find(path->segments.front()); alias != declared.end())
                    return alias->second;
                for (size_t at = 0; at < closure.params.size(); ++at) {
                    const auto* bind = closure.params[at].as<Pat::Bind>();
                    if (!bind || bind->name != path->segments.front())
                        continue;
                    const bool typed = at < closure.param_types.size() && closure.param_types[at];
                    return typed || closure.params[at].references != 0 || bind->taken != Pat::Taken::Value ||
                                   at >= args.size()
                               ? Owned{}
                               : of_expr(args[at]);
                }
                return {};
            }
            if (const auto* tuple = part.as<Expr::Tuple>()) {
                Owned made{.kind = Kind::Tuple};
                for (const Expr& each : tuple->elems)
                    made.parts.push_back(self(each));
                return std::ranges::any_of(made.parts, &Owned::known) ? made : Owned{};
            }
            // A block's value, read in the names that its `let`s declare, and an `if`'s, whose branches are all of
            // one type: that of any branch that tells it.
            const auto alone = [&](const parser::Block& block) -> Owned {
                if (!block.tail)
                    return {};
                const auto outer = declared;
                for (const parser::Stmt& stmt : block.stmts) {
                    if (const auto* let = stmt.as<parser::Stmt::Let>())
                        bind_let(*let, self);
                }
                Owned made = self(*block.tail);
                declared = outer;
                return made;
            };
            if (const auto* inner = part.as<Expr::Block>())
                return alone(inner->block);
            if (const auto* branch = part.as<Expr::If>()) {
                Owned then = alone(branch->then_block);
                if (!branch->else_branch)
                    return {};
                return then.kind != Kind::Unknown ? then : self(*branch->else_branch);
            }
            // A `match`'s, of any arm that tells it.
            if (const auto* match = part.as<Expr::Match>())
                return by_arms(*match, self(*match->scrutinee), self);
            if (const auto* given = part.as<Expr::Return>())
                return given->value ? self(*given->value) : Owned{};
            const auto* call = part.as<Expr::Call>();
            const auto* callee = call ? call->callee->as<Expr::Path>() : nullptr;
            if (!callee || callee->segments.size() != 1 || call->args.size() != 1 ||
                compiler_.fns.contains(callee->segments.front()))
                return {};
            const std::string& name = callee->segments.front();
            if (name == "Some") {
                Owned payload = self(call->args.front());
                return payload.known() ? Owned{.kind = Kind::Option, .parts = {std::move(payload)}} : Owned{};
            }
            if (name == "Ok" || name == "Err")
                return name == "Ok" ? Owned::result(self(call->args.front()), {})
                                    : Owned::result({}, self(call->args.front()));
            return {};
        };
        // What a `return` within a statement gives, through the branches, arms and blocks around it.
        const auto returned = [&](this const auto& self, const Expr& part) -> Owned {
            const auto within = [&](const parser::Block& block) -> Owned {
                const auto outer = declared;
                Owned made;
                for (const parser::Stmt& stmt : block.stmts) {
                    if (const auto* let = stmt.as<parser::Stmt::Let>())
                        bind_let(*let, handed);
                    else if (const auto* line = stmt.as<parser::Stmt::Expr>(); line && made.kind == Kind::Unknown)
                        made = self(line->expr);
                }
                if (block.tail && made.kind == Kind::Unknown)
                    made = self(*block.tail);
                declared = outer;
                return made;
            };
            if (part.is<Expr::Return>())
                return handed(part);
            if (const auto* inner = part.as<Expr::Block>())
                return within(inner->block);
            if (const auto* branch = part.as<Expr::If>()) {
                Owned then = within(branch->then_block);
                return then.kind != Kind::Unknown || !branch->else_branch ? then : self(*branch->else_branch);
            }
            if (const auto* match = part.as<Expr::Match>())
                return by_arms(*match, handed(*match->scrutinee), self);
            return {};
        };
        Owned found;
        for (const parser::Stmt& stmt : body ? std::span(body->block.stmts) : std::span<const parser::Stmt>()) {
            if (const auto* line = stmt.as<parser::Stmt::Expr>(); line && found.kind == Kind::Unknown)
                found = returned(line->expr);
            if (const auto* let = stmt.as<parser::Stmt::Let>())
                bind_let(*let, handed);
        }
        if (value && found.kind == Kind::Unknown)
            found = handed(*value);
        if (value && found.kind == Kind::Unknown)
            found = returned(*value);
        return found.kind == Kind::Unknown ? given : found;
    }

    // What a generic function gives where its declared result is one of its own type parameters (`fn id<T>(x: T) ->
    // T`), or an `Option` or a `Vec` of one: the type that a turbofish names for it, or that an argument shows for
    // it, where the argument is known to be a value of its own or to hold such values where its parameter's type
    // writes the parameter (`x: T`, `&T`, `&[T]`, `Vec<T>`, `&Vec<T>`, `Option<T>`, `Box<T>`, a tuple of them).
    Owned generic_result(const Expr::Call& call, const Expr::Path& callee, uint32_t function) const {
        const auto result = compiler_.result_types.find(function);
        const auto own = compiler_.generic_parameters.find(function);
        if (result == compiler_.result_types.end() || !result->second || own == compiler_.generic_parameters.end())
            return {};
        const auto* named = result->second->as<parser::Type::Path>();
        if (!named || named->callable || named->owner)
            return {};
        // `Option<T>` and `Vec<T>` give what `T` is, inside them.
        const bool wrapped = named->args.size() == 1 && (named->name == "Option" || named->name == "Vec");
        const auto* parameter = wrapped ? named->args.front().as<parser::Type::Path>() : named;
        if ((!wrapped && !named->args.empty()) || !parameter || parameter->callable || !parameter->args.empty() ||
            parameter->owner)
            return {};
        const auto at = std::ranges::find(own->second, parameter->name);
        if (at == own->second.end())
            return {};
        const auto wrap = [&](Owned given) -> Owned {
            if (!given.known() || !wrapped)
                return given;
            return {.kind = named->name == "Option" ? Kind::Option : Kind::List, .parts = {std::move(given)}};
        };
        if (callee.turbofish && callee.generics_after == callee.segments.size()) {
            const auto index = static_cast<size_t>(at - own->second.begin());
            return index < callee.generics.size() ? wrap(of_type(callee.generics[index], generics_)) : Owned{};
        }
        const auto declared = compiler_.parameter_types.find(function);
        if (declared == compiler_.parameter_types.end())
            return {};
        // An argument that is a value of its own whose type only inference tells shows no more than that: so is
        // the result, of the type that inference finds for it.
        Owned shown;
        for (size_t index = 0; index < declared->second.size() && index < call.args.size(); ++index) {
            const parser::Type* type = declared->second[index];
            if (!type)
                continue;
            Owned given = shown_for(*type, of_expr(call.args[index]), parameter->name);
            if (given.known())
                return wrap(std::move(given));
            if (given.kind == Kind::Value && !wrapped)
                shown = std::move(given);
        }
        return shown;
    }

    // What a value known to be `given`, of the declared type `type`, shows its type parameter `name` to be.
    Owned shown_for(const parser::Type& type, const Owned& given, std::string_view name) const {
        if (const auto* reference = type.as<parser::Type::Ref>())
            return given.kind == Kind::Ref ? shown_for(*reference->inner, given.parts.front(), name) : Owned{};
        if (const auto* slice = type.as<parser::Type::Slice>())
            return given.kind == Kind::List ? shown_for(*slice->elem, given.parts.front(), name) : Owned{};
        if (const auto* tuple = type.as<parser::Type::Tuple>()) {
            if (given.kind != Kind::Tuple || given.parts.size() != tuple->elems.size())
                return {};
            for (size_t at = 0; at < tuple->elems.size(); ++at) {
                if (Owned part = shown_for(tuple->elems[at], given.parts[at], name); part.known())
                    return part;
            }
            return {};
        }
        const auto* path = type.as<parser::Type::Path>();
        if (!path || path->callable || path->owner)
            return {};
        if (path->args.empty())
            return path->name == name && (given.known() || given.kind == Kind::Value) ? given : Owned{};
        struct Holder {
            std::string_view name;
            Kind kind;
        };
        constexpr Holder HOLDERS[] = {
            {"Vec", Kind::List}, {"VecDeque", Kind::List}, {"Option", Kind::Option}, {"Box", Kind::Box}};
        const auto* holder = std::ranges::find(HOLDERS, path->name, &Holder::name);
        if (holder == std::end(HOLDERS) || path->args.size() != 1 || given.kind != holder->kind || given.parts.empty())
            return {};
        return shown_for(path->args.front(), given.parts.front(), name);
    }

    // ---- bindings and places

    std::optional<uint32_t> find(std::string_view name) const {
        for (const auto& scope : std::views::reverse(scopes_)) {
            for (const uint32_t id : std::views::reverse(scope)) {
                if (bindings_[id].name == name)
                    return id;
            }
        }
        return std::nullopt;
    }

    uint32_t declare(const std::string& name, Owned owned) {
        const auto id = static_cast<uint32_t>(bindings_.size());
        bindings_.push_back({name, std::move(owned), false});
        scopes_.back().push_back(id);
        return id;
    }

    void declare_names(const Pat& pat) {
        Names names;
        pat_names(pat, names);
        for (const std::string& name : names)
            declare(name, {});
    }

    // The name of the type of a value of its own, where it is a text, a collection or of the program's type.
    static std::string type_name(const Owned& owned) {
        switch (owned.kind) {
        case Kind::Text: return "String";
        case Kind::List: return "Vec";
        case Kind::Map: return "HashMap";
        case Kind::Set: return "HashSet";
        case Kind::Record: return owned.record;
        default: return "";
        }
    }

    // Whether a value of its own is made of texts, numbers written as such and the program's records alone, in
    // collections, `Option`s, `Result`s, `Box`es and tuples of them, with the records it holds; a part not known may be
    // a reference.
    static bool made_plainly(const Owned& owned, std::vector<std::string>& records) {
        const auto each = [&](const Owned& part) { return made_plainly(part, records); };
        switch (owned.kind) {
        case Kind::Text: return true;
        case Kind::Record: records.push_back(owned.record); return true;
        case Kind::List: return owned.record != SLICE && !owned.parts.empty() && each(owned.parts.front());
        case Kind::Set:
        case Kind::Option:
        case Kind::Box: return !owned.parts.empty() && each(owned.parts.front());
        case Kind::Result:
        case Kind::Tuple: return !owned.parts.empty() && std::ranges::all_of(owned.parts, each);
        case Kind::Value: return owned.record == SCALAR;
        case Kind::Map: return owned.parts.size() == 2 && each(owned.parts.front()) && each(owned.parts.back());
        default: return false;
        }
    }

    void note_owning(const Pat::Bind& bind, const Owned& owned) const {
        compiler_.owning_bindings[&bind] = type_name(owned);
        if (std::vector<std::string> records; made_plainly(owned, records))
            compiler_.owning_plainly[&bind] = std::move(records);
        // Of a map, its values apart from its keys, which may be references where its values are not
        // (`w.insert("k", s)`).
        if (std::vector<std::string> records;
            owned.kind == Kind::Map && owned.parts.size() == 1 && made_plainly(owned.parts.front(), records))
            compiler_.values_plainly[&bind] = std::move(records);
    }

    // The names that a pattern binds, each by value with what is known of the part that it takes where the value
    // matched is known; any other by reference or as not known.
    void declare_pattern(const Pat& pat, const Owned& owned) {
        const auto* bind = pat.as<Pat::Bind>();
        if (bind && pat.references == 0 && bind->taken == Pat::Taken::Value) {
            const Owned made = told(*bind, owned);
            if (made.known())
                note_owning(*bind, made);
            return (void)declare(bind->name, made);
        }
        if (pat.references > 0 || !owned.owns())
            return declare_names(pat);
        if (bind) {
            declare(bind->name, {});
        } else if (const auto* tuple = pat.as<Pat::Tuple>(); tuple && !tuple->slice && owned.kind == Kind::Tuple) {
            const auto rest = std::ranges::find_if(tuple->elems, [](const Pat& each) { return each.is<Pat::Rest>(); });
            const size_t before = rest - tuple->elems.begin();
            for (size_t at = 0; at < tuple->elems.size(); ++at) {
                const size_t part = at < before ? at : owned.parts.size() - (tuple->elems.size() - at);
                declare_pattern(tuple->elems[at],
                                at != before && part < owned.parts.size() ? owned.parts[part] : Owned{});
            }
        } else if (const auto* variant = pat.as<Pat::TupleStruct>()) {
            const bool some = payload_of(owned, *variant) != nullptr;
            const bool record = owned.kind == Kind::Record && compiler_.structs.contains(owned.record);
            for (size_t at = 0; at < variant->elems.size(); ++at) {
                const std::string field = base::format("{}", at);
                declare_pattern(variant->elems[at], some     ? *payload_of(owned, *variant)
                                                    : record ? field_of(owned, field)
                                                             : variant_field(owned, variant->path.back(), field));
            }
        } else if (const auto* fields = pat.as<Pat::Struct>()) {
            const bool record = compiler_.structs.contains(owned.record);
            for (const Pat::NamedField& field : fields->fields)
                declare_pattern(field.pat, record ? field_of(owned, field.name)
                                                  : variant_field(owned, fields->path.back(), field.name));
        } else if (const auto* alternatives = pat.as<Pat::Or>(); alternatives && !alternatives->alts.empty()) {
            declare_pattern(alternatives->alts.front(), owned); // each binds the same names, of the same types
        } else {
            declare_names(pat);
        }
    }

    // What `Some(x)`, `Ok(x)` or `Err(x)` binds of an `Option` or a `Result` of the library.
    static const Owned* payload_of(const Owned& owned, const Pat::TupleStruct& variant) {
        if (variant.path.size() != 1 || variant.elems.size() != 1)
            return nullptr;
        const std::string& name = variant.path.front();
        if (owned.kind == Kind::Option && name == "Some")
            return &owned.parts.front();
        if (owned.kind == Kind::Result && (name == "Ok" || name == "Err"))
            return name == "Ok" ? &owned.parts.front() : &owned.parts.back();
        return nullptr;
    }

    std::optional<Place> place_of(const Expr& expr) const {
        if (const auto* name = expr.plain_name()) {
            const auto id = find(*name);
            if (!id)
                return std::nullopt;
            return Place{*id, "", bindings_[*id].owned};
        }
        if (const auto* field = expr.as<Expr::Field>()) {
            auto place = place_of(*field->base);
            if (!place)
                return std::nullopt;
            // Nothing is ever moved out of a binding that is not followed, so its fields need no path.
            if (bindings_[place->binding].owned.kind == Kind::Unknown)
                return place;
            place->path = place->path.empty() ? field->name : base::format("{}.{}", place->path, field->name);
            if (place->owned.kind == Kind::Ref) {
                place->behind = true;
                place->owned = field_of(place->owned.parts.front(), field->name);
            } else {
                place->owned = field_of(place->owned, field->name);
            }
            return place;
        }
        return std::nullopt;
    }

    std::string written(const Place& place) const {
        const std::string& name = bindings_[place.binding].name;
        return place.path.empty() ? name : base::format("{}.{}", name, place.path);
    }

    // ---- uses and moves

    // A value given where no type is expected: to a `let` that writes none, as a statement, to a parameter of a
    // type parameter of its own (`fn id<T>(t: T)`, `impl Trait`, `drop`), to a closure's parameter that nothing
    // typed before, as a `for`'s walk or a `match`'s scrutinee; and what gives such a value (`Some`, a tuple, an
    // array, `vec!`, a block's value, a branch, an arm). rustc reborrows a `&mut` only where it is coerced to a
    // `&mut` that is expected there, so a `&mut` binding given here whole is moved on and may not be used after
    // (E0382); given where a `&mut` is declared, it is reborrowed.
    void untyped(const Expr& value) {
        // Nothing is marked before a `&mut` binding or a closure's parameter that it may be is declared, but a
        // closure's body, whose parameters are declared after.
        refers_ = refers_ || value.is<Expr::Closure>();
        if (!refers_)
            return;
        untyped_.insert(&value);
        const auto tail = [&](const parser::Block& block) {
            if (block.tail)
                untyped(*block.tail);
        };
        if (const auto* parts = value.as<Expr::Tuple>()) {
            for (const Expr& part : parts->elems)
                untyped(part);
        } else if (const auto* parts = value.as<Expr::Array>()) {
            for (const Expr& part : parts->elems)
                untyped(part);
        } else if (const auto* made = value.as<Expr::Macro>(); made && made->name == "vec") {
            for (const Expr& part : made->args)
                untyped(part);
        } else if (const auto* inner = value.as<Expr::Block>()) {
            tail(inner->block);
        } else if (const auto* branch = value.as<Expr::If>()) {
            tail(branch->then_block);
            if (branch->else_branch)
                untyped(*branch->else_branch);
        } else if (const auto* branch = value.as<Expr::IfLet>()) {
            tail(branch->then_block);
            if (branch->else_branch)
                untyped(*branch->else_branch);
        } else if (const auto* choice = value.as<Expr::Match>()) {
            // An arm's value alone is coerced to the type of the arms before it, which reborrows a `&mut`; a block's
            // value is not.
            for (const Expr::Arm& arm : choice->arms) {
                if (&arm == &choice->arms.front() || arm.body.is<Expr::Block>())
                    untyped(arm.body);
            }
        } else if (const auto* closure = value.as<Expr::Closure>(); closure && !closure->ret) {
            untyped(*closure->body); // of a closure that a `let` binds: its result's type is what its body gives
        }
    }

    // The arguments of a call that are given where no type is expected: to a generic parameter of the program's
    // function that its result does not name (or does, where the call itself is given where none is expected), to
    // `drop`, to `Some`, `Ok`, `Err` or `Box::new` given so, and to a parameter of a closure that a binding holds
    // whose type is not written and that its body does not tell, at its first call, which types it for the later:
    // a `&mut` there makes it a `&mut`, to which a later `&` is not coerced (E0308).
    Outcome<void> untyped_arguments(const Expr& whole, const Expr::Call& call) {
        const auto* callee = call.callee->as<Expr::Path>();
        if (!callee || callee->turbofish)
            return {};
        const Segments& segments = callee->segments;
        if (const auto local =
                segments.size() == 1 && !closures_bound_.empty() ? find(segments.front()) : std::nullopt) {
            const auto bound = closures_bound_.find(*local);
            const auto free = bound == closures_bound_.end() ? free_params_.end() : free_params_.find(bound->second);
            if (free == free_params_.end())
                return {};
            const bool first = typed_closures_.insert(bound->second).second;
            for (size_t at = 0; at < free->second.size() && at < call.args.size(); ++at) {
                // The argument cannot be both what it is and what the parameter's first use made it.
                const auto mismatched = [&](std::string_view both, std::string_view made, std::string_view remedy) {
                    return error_on_line(call.line,
                                         base::format("uyumsuz türler: '{}' çağrısında {}. argüman hem {} olmalı, ki "
                                                      "rustc bunu derlemez: türü yazılmayan parametreyi gövdesi ya da "
                                                      "ilk çağrısı {} yaptı; {}",
                                                      segments.front(), at + 1, both, made, remedy));
                };
                const auto* lent = call.args[at].as<Expr::Unary>();
                if (lent && lent->op == "&" && unique_params_.contains({bound->second, at}))
                    return mismatched("&mut hem &", "&mut", "türünü yazın ya da &mut verin");
                // A value of its own is no reference at all, whichever the parameter is.
                const Owned given = of_expr(call.args[at]);
                if (given.owns() && given.kind != Kind::Value && given.kind != Kind::Parameter &&
                    (unique_params_.contains({bound->second, at}) || shared_params_.contains({bound->second, at})))
                    return mismatched("bir başvuru hem bir değer", "başvuru", "& ya da &mut verin");
                if (first && free->second[at]) {
                    untyped(call.args[at]);
                    if (unique_value(call.args[at]))
                        unique_params_.emplace(bound->second, at);
                }
            }
            return {};
        }
        if (std::ranges::none_of(call.args, [&](const Expr& arg) { return may_give_reference(arg); }) ||
            (segments.size() == 1 && find(segments.front())))
            return {};
        const std::string key = segs(segments);
        // The library's method by its path takes its receiver as that method does (`Vec::push(t, 1)` a `&mut`).
        if (const auto* name =
                call.args.empty() || own_type(segments.front()) ? nullptr : call.args.front().plain_name();
            const auto id = name ? find(*name) : std::nullopt) {
            const PathReceiver taken = bindings_[*id].loose ? library_method_by_path(segments) : PathReceiver::None;
            bindings_[*id].told_unique = bindings_[*id].told_unique || taken == PathReceiver::Unique;
            bindings_[*id].told_shared = bindings_[*id].told_shared || taken == PathReceiver::Shared;
        }
        if (const auto function = compiler_.fns.find(key); function != compiler_.fns.end()) {
            untyped_parameters(whole, function->second, call.args);
            return {};
        }
        if (segments.size() == 1) {
            if (const auto record = compiler_.structs.find(key);
                record != compiler_.structs.end() && record->second.is_tuple && untyped_.contains(&whole)) {
                for (size_t at = 0; at < call.args.size(); ++at)
                    untyped_field(key, at, call.args[at]);
                return {};
            }
        }
        const bool maker = key == "Some" || key == "Ok" || key == "Err" || key == "Box::new";
        if (call.args.size() == 1 &&
            (key == "drop" || key == "mem::drop" || key == "std::mem::drop" || (maker && untyped_.contains(&whole))))
            untyped(call.args.front());
        return {};
    }

    // Of a method call of the program's method, found by the type of what it is called on.
    void untyped_method_arguments(const Expr& whole, const Expr::MethodCall& call) {
        if (call.turbofish || std::ranges::none_of(call.args, [&](const Expr& arg) { return may_give_reference(arg); }))
            return;
        if (first_put(call)) {
            for (const Expr& arg : call.args)
                untyped(arg);
            return;
        }
        const Owned receiver = of_expr(*call.receiver);
        const Owned& held = receiver.kind == Kind::Ref ? receiver.parts.front() : receiver;
        // A unit struct written as a value is one of its type, which derives `Copy` or not.
        const auto* unit = call.receiver->as<Expr::Path>();
        const std::string record = held.kind == Kind::Record ? held.record
                                   : unit && unit->segments.size() == 1 && !find(unit->segments.front()) &&
                                           compiler_.structs.contains(unit->segments.front())
                                       ? unit->segments.front()
                                       : std::string();
        if (record.empty())
            return;
        if (const auto function = compiler_.fns.find(base::format("{}::{}", record, call.method));
            function != compiler_.fns.end())
            untyped_parameters(whole, function->second, call.args, true);
    }

    // The arguments given to a parameter declared a type parameter of the function's own (not its impl's, which the
    // receiver tells) or `impl Trait`: where its result names it, only where the call is given so itself.
    // `receiver`: the arguments follow `self`, which the declared types list first, as none.
    void untyped_parameters(const Expr& whole, uint32_t function, std::span<const Expr> args, bool receiver = false) {
        const auto declared = compiler_.parameter_types.find(function);
        const auto own = compiler_.generic_parameters.find(function);
        if (declared == compiler_.parameter_types.end())
            return;
        std::span<const parser::Type* const> types = declared->second;
        if (receiver) {
            if (types.empty() || types.front())
                return;
            types = types.subspan(1);
        }
        const auto result = compiler_.result_types.find(function);
        const parser::Type* gives = result == compiler_.result_types.end() ? nullptr : result->second;
        for (size_t at = 0; at < types.size() && at < args.size(); ++at) {
            if (types[at] && unique_type(*types[at]))
                told_unique(args[at]);
            const auto* path = types[at] ? types[at]->as<parser::Type::Path>() : nullptr;
            if (path && path->opaque) {
                untyped(args[at]);
                continue;
            }
            if (!path || !path->args.empty() || path->callable || path->owner)
                continue;
            const bool parameter =
                own != compiler_.generic_parameters.end() && std::ranges::contains(own->second, path->name);
            if (parameter && (!gives || !names_type(*gives, path->name) || untyped_.contains(&whole)))
                untyped(args[at]);
        }
    }

    // A field of a record literal given where no type is expected, declared as a type parameter of the record.
    void untyped_field(std::string_view record, std::variant<size_t, std::string_view> field, const Expr& value) {
        const auto found = compiler_.structs.find(record);
        const auto own = compiler_.type_parameters.find(record);
        if (found == compiler_.structs.end() || own == compiler_.type_parameters.end() || !found->second.field_types)
            return;
        const auto& names = found->second.fields;
        const size_t at =
            std::holds_alternative<size_t>(field)
                ? std::get<size_t>(field)
                : static_cast<size_t>(std::ranges::find(names, std::get<std::string_view>(field)) - names.begin());
        if (at >= found->second.field_types->size())
            return;
        const auto* path = (*found->second.field_types)[at].as<parser::Type::Path>();
        if (path && path->args.empty() && !path->callable && !path->owner &&
            std::ranges::contains(own->second, path->name))
            untyped(value);
    }

    // Whether a written type names a type parameter, at any depth.
    static bool names_type(const parser::Type& type, std::string_view name) {
        const auto each = [&](const auto& parts) {
            return std::ranges::any_of(parts, [&](const parser::Type& part) { return names_type(part, name); });
        };
        if (const auto* path = type.as<parser::Type::Path>())
            return path->name == name || (path->owner && path->owner->type == name) || each(path->args);
        if (const auto* reference = type.as<parser::Type::Ref>())
            return names_type(*reference->inner, name);
        if (const auto* tuple = type.as<parser::Type::Tuple>())
            return each(tuple->elems);
        if (const auto* slice = type.as<parser::Type::Slice>())
            return names_type(*slice->elem, name);
        return false;
    }

    // Whether a pattern binds what it matches whole by value, which takes a `&mut` matched itself.
    static bool takes_whole(const Pat& pat) {
        const auto* bind = pat.as<Pat::Bind>();
        return pat.references == 0 && (pat.is<Pat::At>() || (bind && bind->taken == Pat::Taken::Value));
    }

    // Whether a pattern binds by value what `Some` holds (`Some(x)`, `Some(x @ ..)`), alone or among alternatives.
    static bool takes_payload(const Pat& pat) {
        if (const auto* alternatives = pat.references == 0 ? pat.as<Pat::Or>() : nullptr)
            return std::ranges::any_of(alternatives->alts, takes_payload);
        const auto* some = pat.references == 0 ? pat.as<Pat::TupleStruct>() : nullptr;
        return some && some->path.size() == 1 && some->path.front() == "Some" && some->elems.size() == 1 &&
               takes_whole(some->elems.front());
    }

    // A closure's parameter whose type is not written, given where a `&mut` is declared, is one.
    void told_unique(const Expr& value) {
        const std::string* name = value.plain_name();
        if (const auto id = name ? find(*name) : std::nullopt; id && bindings_[*id].loose)
            bindings_[*id].told_unique = true;
    }

    // A `&mut` binding given whole where a reference is expected is reborrowed, not moved: the borrow check holds it
    // borrowed while what is made of it is used.
    void reborrowed(const Expr& whole) const { compiler_.reborrowed_bindings.insert(&whole); }

    // The first value given to a binding declared without a value or a type (`let t; t = r;`) is given where no
    // type is expected, as a `let`'s that writes none; those after it are of the type it gave.
    void first_value(const Expr& whole, const Expr::Assign& assign) {
        const std::string* name = assign.op == "=" ? assign.target->plain_name() : nullptr;
        const auto id = name ? find(*name) : std::nullopt;
        const parser::Stmt::Let* let = id ? bindings_[*id].origin : nullptr;
        if (!let || let->ty || let->init || first_values_.try_emplace(let, &whole).first->second != &whole)
            return;
        untyped(*assign.value);
        if (unique_value(*assign.value))
            bindings_[*id].unique = refers_ = true;
    }

    // Whether a call puts the first element, key or payload into a collection or an `Option` that a `let` without a
    // type makes empty (`Vec::new()`, `VecDeque::with_capacity(n)`, `HashMap::new()`, `None`) and that nothing used
    // before: its element's type is not known there yet.
    bool first_put(const Expr::MethodCall& call) const {
        const std::string* name = call.receiver->plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        const parser::Stmt::Let* let = id && !bindings_[*id].used ? bindings_[*id].origin : nullptr;
        if (!let || let->ty || !let->init)
            return false;
        const size_t given = call.args.size();
        if (const auto* none = let->init->as<Expr::Path>())
            return none->segments.size() == 1 && none->segments.front() == "None" && !find("None") && given == 1 &&
                   (call.method == "insert" || call.method == "replace" || call.method == "get_or_insert");
        const auto* listed = let->init->as<Expr::Macro>();
        const bool empty_vec = listed && listed->name == "vec" && listed->args.empty();
        const auto* made = let->init->as<Expr::Call>();
        const auto* maker = made ? made->callee->as<Expr::Path>() : nullptr;
        if (!empty_vec && (!maker || maker->turbofish || maker->segments.size() < 2))
            return false;
        const std::string type = empty_vec ? "Vec" : maker->segments[maker->segments.size() - 2];
        if (own_type(type))
            return false;
        const std::string& how = empty_vec ? "new" : maker->segments.back();
        if (how != "new" && how != "with_capacity" && how != "default")
            return false;
        if (type == "Vec" || type == "VecDeque")
            return (given == 1 && (call.method == "push") == (type == "Vec") &&
                    (call.method == "push" || call.method == "push_back" || call.method == "push_front")) ||
                   (given == 2 && call.method == "insert");
        if (type == "HashMap" || type == "BTreeMap")
            return given == 2 && call.method == "insert";
        return (type == "HashSet" || type == "BTreeSet") && given == 1 && call.method == "insert";
    }

    // The first put of a `&mut` into a list or an `Option` that it leaves open makes it one of `&mut`s.
    void first_unique_put(const Expr::MethodCall& call) {
        constexpr std::string_view PUTS[] = {"push", "push_back", "push_front", "insert", "replace", "get_or_insert"};
        if (call.args.empty() || !std::ranges::contains(PUTS, call.method) || !first_put(call) ||
            !unique_value(call.args.back()))
            return;
        const uint32_t id = *find(*call.receiver->plain_name());
        if (bindings_[id].origin->init->is<Expr::Path>())
            bindings_[id].unique_payload = refers_ = true;
        else if (const Kind kind = of_expr(*call.receiver).kind; kind == Kind::List || kind == Kind::Map)
            bindings_[id].unique_elements = refers_ = true;
    }

    // Whether an assignment gives the first value to an `Option` that a `let` without a type makes `None` and that
    // nothing used before (`o = Some(r)`): what it holds is not known there yet.
    bool first_payload(const Expr::Assign& assign) const {
        const std::string* name = assign.op == "=" ? assign.target->plain_name() : nullptr;
        const auto id = name ? find(*name) : std::nullopt;
        const parser::Stmt::Let* let = id && !bindings_[*id].used ? bindings_[*id].origin : nullptr;
        const auto* none = let && !let->ty && let->init ? let->init->as<Expr::Path>() : nullptr;
        return none && none->segments.size() == 1 && none->segments.front() == "None" && !find("None");
    }

    // Whether a call by `.` on a binding tells nothing of the type of what it holds: the library's queries of a
    // list's, a map's or an `Option`'s own state (`vs.len()`, `m.is_empty()`, `o.is_none()`, `vs.clear()`) leave
    // an element that nothing put yet open, so that the first put is still given where no type is expected.
    bool untelling(const Expr::MethodCall& call) const {
        constexpr std::string_view QUERIES[] = {"len",           "is_empty", "clear",   "capacity", "reserve",
                                                "reserve_exact", "truncate", "is_some", "is_none",  "shrink_to_fit"};
        const std::string* name = call.receiver->plain_name();
        if (!name || call.turbofish || !std::ranges::contains(QUERIES, call.method) ||
            call.args.size() !=
                (call.method == "reserve" || call.method == "reserve_exact" || call.method == "truncate" ? 1u : 0u))
            return false;
        // Only what no use has told yet is asked about.
        const auto id = find(*name);
        return id && !bindings_[*id].used && bindings_[*id].origin && !may_reach_own(call.method);
    }

    // A name that a pattern binds to a `&mut` matched whole is one too.
    // So is one that `Some(x)` binds whole of an `Option` that holds one.
    void bound_whole(const Pat& pat, const Expr& scrutinee) {
        if (pat.is<Pat::Bind>() && takes_whole(pat) && unique_value(scrutinee))
            bindings_.back().unique = refers_ = true;
        const auto* some = pat.references == 0 ? pat.as<Pat::TupleStruct>() : nullptr;
        if (some && some->path.size() == 1 && some->path.front() == "Some" && some->elems.size() == 1 &&
            takes_whole(some->elems.front()) && unique_payload(scrutinee)) {
            const auto& name = some->elems.front().as<Pat::Bind>();
            if (const auto id = name ? find(name->name) : std::nullopt)
                bindings_[*id].unique = refers_ = true;
        }
    }

    // Whether a value is an `Option` that surely holds a `&mut`: `Some` of one, or a binding known so.
    bool unique_payload(const Expr& value) const {
        // What the program's own `Iterator` of `&mut`s gives next.
        if (const auto* call = value.as<Expr::MethodCall>();
            call && call->args.empty() && call->method == "next" && own_walk_item(*call->receiver))
            return unique_type(*own_walk_item(*call->receiver));
        // What a walk of `&mut`s gives next, and what a list of them gives up (`vs.pop()`, a deque's `remove(i)`).
        constexpr std::string_view GIVERS[] = {"next", "next_back", "pop", "pop_front", "pop_back", "remove"};
        if (const auto* call = value.as<Expr::MethodCall>();
            call && call->args.size() == (call->method == "remove" ? 1u : 0u) &&
            std::ranges::contains(GIVERS, call->method) && !may_reach_own(call->method)) {
            if (call->method == "next" || call->method == "next_back")
                return unique_items(*call->receiver);
            return (call->method != "remove" || deque(*call->receiver)) && unique_elements(*call->receiver);
        }
        if (const auto* made = value.as<Expr::Call>()) {
            const auto* maker = made->callee->as<Expr::Path>();
            return maker && maker->segments.size() == 1 && maker->segments.front() == "Some" && !find("Some") &&
                   made->args.size() == 1 && unique_value(made->args.front());
        }
        const auto* name = value.plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        return id && bindings_[*id].unique_payload;
    }

    static bool unique_payload_type(const parser::Type& type) {
        const auto* option = type.as<parser::Type::Path>();
        return option && option->name == "Option" && option->args.size() == 1 && unique_type(option->args.front());
    }

    bool unique_whole(const Place& place) const { return place.path.empty() && bindings_[place.binding].unique; }
    // An `Option` that holds a `&mut` is not `Copy` either, and no coercion reborrows it: given by value, or its
    // `&mut` taken out by a pattern, it is moved.
    bool unique_option(const Place& place) const {
        return place.path.empty() && bindings_[place.binding].unique_payload;
    }

    // Whether a value may be a `&mut` binding given whole, or may give one (`Some(r)`, a tuple, a block), which is
    // all that `untyped` marks for: the walk asks no more of a call's arguments otherwise.
    bool may_give_reference(const Expr& value) const {
        if (const auto* name = value.plain_name()) {
            const auto id = find(*name);
            return id && (bindings_[*id].unique || bindings_[*id].loose);
        }
        return value.is<Expr::Tuple, Expr::Array, Expr::Macro, Expr::Call, Expr::StructLit, Expr::Block, Expr::If,
                        Expr::IfLet, Expr::Match>() ||
               unique_element(value);
    }

    // Whether a value is an element of a list or a map of `&mut`s by its index (`vs[0]`, `m[&k]`), which is one too.
    bool unique_element(const Expr& value) const {
        const auto* index = value.as<Expr::Index>();
        return index && !index->index->is<Expr::Range>() &&
               (unique_elements(*index->base) || unique_indexed(*index->base) || unique_elements_field(*index->base));
    }

    // Whether a value is a `&` of a list or a map of `&mut`s that a binding holds (`let r = &vs;`, `vs: &[&mut T]`).
    bool unique_indexed(const Expr& value) const {
        const std::string* name = value.plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        return id && bindings_[*id].unique_indexed;
    }

    // Whether a value is a record of the program's, or a reference to one, with a field that its type declares a list
    // or a map of `&mut`s, which its index gives.
    bool holds_unique_elements(const Owned& held) const {
        const Owned& owner = held.kind == Kind::Ref && !held.parts.empty() ? held.parts.front() : held;
        const auto found = owner.kind == Kind::Record ? compiler_.structs.find(owner.record) : compiler_.structs.end();
        return found != compiler_.structs.end() && found->second.field_types &&
               std::ranges::any_of(*found->second.field_types,
                                   [&](const parser::Type& type) { return unique_elements_type(type); });
    }

    // Whether a value is a field of a record of the program's that its type declares a list or a map of `&mut`s
    // (`self.items` of `items: Vec<&'a mut T>`), of a binding or of what a reference binding refers to.
    bool unique_elements_field(const Expr& value) const {
        const auto* field = value.as<Expr::Field>();
        const auto place = field ? place_of(*field->base) : std::nullopt;
        if (!place)
            return false;
        const Owned& owner =
            place->owned.kind == Kind::Ref && !place->owned.parts.empty() ? place->owned.parts.front() : place->owned;
        const auto found = owner.kind == Kind::Record ? compiler_.structs.find(owner.record) : compiler_.structs.end();
        if (found == compiler_.structs.end() || !found->second.field_types)
            return false;
        const auto& fields = found->second.fields;
        const auto at = static_cast<size_t>(std::ranges::find(fields, field->name) - fields.begin());
        return at < found->second.field_types->size() && unique_elements_type((*found->second.field_types)[at]);
    }

    // Whether a value is surely a `&mut`: one made there (`&mut v`, `&mut *r`) or a binding that surely is one.
    bool unique_value(const Expr& value) const {
        if (const auto* lent = value.as<Expr::Unary>())
            return lent->op == "&mut";
        if (lent_unique(value) || gives_unique(value))
            return true;
        // What a list of `&mut`s gives up by `remove(i)` and `swap_remove(i)`.
        if (const auto* call = value.as<Expr::MethodCall>();
            call && call->args.size() == 1 && (call->method == "remove" || call->method == "swap_remove"))
            return !may_reach_own(call->method) && unique_elements(*call->receiver) && !deque(*call->receiver);
        const auto* name = value.plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        return id && bindings_[*id].unique;
    }

    // Whether a value is a call of the program's function or method declared to give a `&mut` (`fn pick(..) -> &mut
    // T`), the method found by the type of what it is called on.
    bool gives_unique(const Expr& value) const {
        if (const auto* method = value.as<Expr::MethodCall>(); method && is_own_method(method->method)) {
            const Owned receiver = of_expr(*method->receiver);
            const Owned& held = receiver.kind == Kind::Ref ? receiver.parts.front() : receiver;
            const auto* unit = method->receiver->as<Expr::Path>();
            const std::string record = held.kind == Kind::Record ? held.record
                                       : unit && unit->segments.size() == 1 && !find(unit->segments.front()) &&
                                               compiler_.structs.contains(unit->segments.front())
                                           ? unit->segments.front()
                                           : std::string();
            const auto function = record.empty() ? compiler_.fns.end()
                                                 : compiler_.fns.find(base::format("{}::{}", record, method->method));
            if (function == compiler_.fns.end())
                return false;
            const auto result = compiler_.result_types.find(function->second);
            return result != compiler_.result_types.end() && result->second && unique_type(*result->second);
        }
        const auto* call = value.as<Expr::Call>();
        const auto* callee = call ? call->callee->as<Expr::Path>() : nullptr;
        if (!callee || (callee->segments.size() == 1 && find(callee->segments.front())))
            return false;
        const auto function = compiler_.fns.find(segs(callee->segments));
        if (function == compiler_.fns.end())
            return false;
        const auto result = compiler_.result_types.find(function->second);
        return result != compiler_.result_types.end() && result->second && unique_type(*result->second);
    }

    // Whether a value is a list or a map of the library's, or a reference to one.
    bool library_collection(const Expr& value) const {
        const Owned held = of_expr(value);
        const Owned& whole = held.kind == Kind::Ref ? held.parts.front() : held;
        return whole.kind == Kind::List || whole.kind == Kind::Map;
    }

    // Whether a walk surely gives `&mut`s of the elements of a list: `iter_mut` of one, `&mut` of one.
    // So does a list of `&mut`s walked by value, a map's `values_mut`, a walk that a binding holds of such items
    // (also by `&mut it` and `by_ref`), and the adapters that hand such items on.
    bool unique_items(const Expr& iterated, int depth = 0) const {
        if (depth > 8)
            return false;
        if (const parser::Type* item = own_walk_item(iterated))
            return unique_type(*item);
        if (const auto* name = iterated.plain_name()) {
            const auto id = find(*name);
            return id &&
                   (bindings_[*id].unique_walk || (bindings_[*id].unique_elements && !keyed(bindings_[*id].owned)));
        }
        if (const auto* lent = iterated.as<Expr::Unary>()) {
            if (lent->op != "&mut")
                return false;
            const std::string* name = lent->operand->plain_name();
            const auto id = name ? find(*name) : std::nullopt;
            return (id && bindings_[*id].unique_walk) ||
                   (library_collection(*lent->operand) && of_expr(*lent->operand).kind != Kind::Map);
        }
        constexpr std::string_view HANDED_ON[] = {"rev",      "skip",   "take",       "step_by",
                                                  "fuse",     "filter", "skip_while", "take_while",
                                                  "peekable", "by_ref", "into_iter"};
        const auto* call = iterated.as<Expr::MethodCall>();
        if (!call ||
            (!std::ranges::contains(HANDED_ON, call->method) && call->method != "iter_mut" &&
             call->method != "values_mut" && call->method != "drain" && call->method != "into_values") ||
            may_reach_own(call->method))
            return false;
        if (call->args.empty() && call->method == "iter_mut")
            return library_collection(*call->receiver) && of_expr(*call->receiver).kind != Kind::Map;
        if (call->args.empty() && call->method == "values_mut")
            return of_expr(*call->receiver).kind == Kind::Map ||
                   (of_expr(*call->receiver).kind == Kind::Ref && library_collection(*call->receiver));
        if ((call->args.empty() && call->method == "into_iter") || (call->args.size() == 1 && call->method == "drain"))
            return unique_elements(*call->receiver) && !keyed(of_expr(*call->receiver));
        if (call->args.empty() && call->method == "into_values")
            return unique_elements(*call->receiver) && keyed(of_expr(*call->receiver));
        return std::ranges::contains(HANDED_ON, call->method) && call->args.size() <= 1 &&
               unique_items(*call->receiver, depth + 1);
    }

    // Whether a value is a list or a map of `&mut`s that a binding holds.
    bool unique_elements(const Expr& value) const {
        const std::string* name = value.plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        return id && bindings_[*id].unique_elements;
    }

    // Whether a value is a `&mut` of a list or a map of `&mut`s that a binding holds (`&mut vs`), which gives them as
    // the list does; a `&` of one gives `&&mut`s, which are `Copy`.
    bool unique_elements_lent(const Expr& value) const {
        const auto* lent = value.as<Expr::Unary>();
        return lent && lent->op == "&mut" && unique_elements(*lent->operand);
    }

    // Whether a value is a list or an array literal of `&mut`s alone (`vec![r, &mut w]`).
    bool unique_literal(const Expr& value) const {
        const auto* listed = value.as<Expr::Macro>();
        const auto* array = value.as<Expr::Array>();
        const std::vector<Expr>* elems = listed && listed->name == "vec" && !listed->repeats ? &listed->args
                                         : array                                             ? &array->elems
                                                                                             : nullptr;
        return elems && !elems->empty() &&
               std::ranges::all_of(*elems, [&](const Expr& each) { return unique_value(each); });
    }

    // Whether a value is a list that a walk of `&mut`s collects, of the type written for it (`let vs: Vec<_> =
    // v.iter_mut().collect();`, `collect::<Vec<_>>()`).
    bool unique_collected(const Expr& value, const parser::Type* written) const {
        const auto* call = value.as<Expr::MethodCall>();
        if (!call || call->method != "collect" || !call->args.empty() || own_answers(*call))
            return false;
        const parser::Type* type = written ? written : call->turbofish ? &*call->turbofish : nullptr;
        const auto* list = type ? type->as<parser::Type::Path>() : nullptr;
        return list && !list->owner && (list->name == "Vec" || list->name == "VecDeque") && !own_type(list->name) &&
               list->args.size() == 1 &&
               (list->args.front().is<parser::Type::Infer>() || unique_type(list->args.front())) &&
               unique_items(*call->receiver);
    }

    // Whether a list of `&mut`s is a `VecDeque`, or a map of them, whose `remove` gives an `Option`.
    bool deque(const Expr& list) const {
        const Owned held = of_expr(list);
        const Owned& whole = held.kind == Kind::Ref && !held.parts.empty() ? held.parts.front() : held;
        return whole.record == DEQUE || whole.kind == Kind::Map;
    }

    // Whether a value is a map, or a reference to one, whose walk gives pairs.
    static bool keyed(const Owned& held) {
        return (held.kind == Kind::Ref && !held.parts.empty() ? held.parts.front() : held).kind == Kind::Map;
    }

    // Whether a value is what the library's lenders of a `&mut` to an element give once `unwrap` or `expect` takes
    // it out (`v.last_mut().unwrap()`, `m.get_mut(&k).unwrap()`, `v.iter_mut().next().unwrap()`).
    bool lent_unique(const Expr& value) const {
        const auto* taken = value.as<Expr::MethodCall>();
        if (!taken || taken->args.size() != (taken->method == "expect" ? 1u : 0u) ||
            (taken->method != "unwrap" && taken->method != "expect") || may_reach_own(taken->method))
            return false;
        if (unique_payload(*taken->receiver))
            return true;
        const auto* lent = taken->receiver->as<Expr::MethodCall>();
        if (!lent || may_reach_own(lent->method))
            return false;
        if (lent->method == "next" && lent->args.empty())
            return unique_items(*lent->receiver);
        constexpr std::string_view LENDERS[] = {"first_mut", "last_mut", "front_mut", "back_mut"};
        return ((std::ranges::contains(LENDERS, lent->method) && lent->args.empty()) ||
                (lent->method == "get_mut" && lent->args.size() == 1)) &&
               library_collection(*lent->receiver);
    }

    Outcome<void> use(const Place& place, uint32_t line, Mode mode) {
        if (!flow_)
            return {};
        if (!quiet_use_)
            bindings_[place.binding].told = true;
        if (!untelling_)
            bindings_[place.binding].used = true;
        if (!closures_.empty() && place.binding < closures_.back().first)
            closures_.back().captured.try_emplace({place.binding, place.path}, place, line);
        for (auto at = flow_->lower_bound({place.binding, ""}); at != flow_->end() && at->first.first == place.binding;
             ++at) {
            const std::string& moved = at->first.second;
            if (!is_prefix(moved, place.path) && !is_prefix(place.path, moved))
                continue;
            const bool partly = moved.size() > place.path.size();
            const std::string_view what = mode == Mode::Move ? "kullanılıyor" : "ödünç alınıyor";
            const std::string who = moved.empty() ? bindings_[place.binding].name
                                                  : base::format("{}.{}", bindings_[place.binding].name, moved);
            const std::string where = at->second.earlier_pass
                                          ? base::format("{}. satırda, döngünün önceki geçişinde", at->second.line)
                                          : base::format("{}. satırda", at->second.line);
            const std::string used = written(place);
            const std::string moved_where = who == used ? base::format("'{}' {} taşındı", used, where)
                                                        : base::format("'{}' ('{}' {} taşındı)", used, who, where);
            if (moved.empty() && bindings_[place.binding].unique)
                return error_on_line(line, base::format("taşınmış değer {}: {}, ki rustc bunu derlemez: bir &mut "
                                                        "Copy değildir, &mut beklenmeyen bir yere verilince taşınır; "
                                                        "yeniden ödünç verin (&mut *{})",
                                                        what, moved_where, bindings_[place.binding].name));
            if (moved.empty() && bindings_[place.binding].unique_payload)
                return error_on_line(line, base::format("taşınmış değer {}: {}, ki rustc bunu derlemez: bir &mut "
                                                        "tutan Option Copy değildir; içindekini ödünç alın "
                                                        "({}.as_mut())",
                                                        what, moved_where, bindings_[place.binding].name));
            return error_on_line(line, base::format("{}taşınmış değer {}: {}, ki rustc bunu derlemez; ikisi de "
                                                    "gerekiyorsa önce bir kopyasını alın (clone)",
                                                    partly ? "kısmen " : "", what, moved_where));
        }
        return {};
    }

    void move(const Place& place, uint32_t line) {
        if (!flow_ || (!place.owned.known() && !unique_whole(place) && !unique_option(place)) || place.behind)
            return;
        flow_->insert_or_assign({place.binding, place.path}, Fact{line});
        for (ClosureFrame& closure : closures_) {
            if (place.binding < closure.first)
                closure.moves_captured = true;
        }
    }

    // A place given a new value is whole again, with all that is inside it.
    void restore(const Place& place) {
        if (!flow_)
            return;
        std::erase_if(*flow_, [&](const auto& entry) {
            return entry.first.first == place.binding && is_prefix(place.path, entry.first.second);
        });
    }

    bool consumes(const Expr::MethodCall& call) const {
        const auto place = place_of(*call.receiver);
        if (place && unique_option(*place) && !place->owned.known())
            return std::ranges::contains(OPTION_CONSUMERS, call.method) && !may_reach_own(call.method);
        if (!place || !place->owned.known())
            return false;
        // `Into::into` takes `self` by value for every type, where the program's own method does not answer first.
        if (call.method == "into" &&
            (place->owned.kind != Kind::Record || !compiler_.own_methods.contains(place->owned.record + "::into")))
            return true;
        const auto among = [&](std::span<const std::string_view> names) {
            return std::ranges::contains(names, call.method);
        };
        switch (place->owned.kind) {
        case Kind::Text: return among(TEXT_CONSUMERS) || own_consumer(code::TEXT_KIND, call.method);
        case Kind::List: return among(LIST_CONSUMERS) || own_consumer(code::LIST_KIND, call.method);
        case Kind::Map: return among(MAP_CONSUMERS);
        case Kind::Set: return among(SET_CONSUMERS);
        case Kind::Cell: return among(CELL_CONSUMERS);
        case Kind::Option: return among(OPTION_CONSUMERS);
        case Kind::Result: return among(RESULT_CONSUMERS);
        case Kind::Walk: return among(WALK_CONSUMERS);
        case Kind::Record: return takes_self(base::format("{}::{}", place->owned.record, call.method));
        default: return false;
        }
    }

    // Whether a method of the program's ("Type::name") takes the value it is called on by value: an impl for a
    // reference (`impl Eat for &W`) takes the reference.
    bool takes_self(const std::string& function) const {
        const auto method = compiler_.own_methods.find(function);
        return method != compiler_.own_methods.end() && !compiler_.reference_impls.contains(function) &&
               (method->second == parser::Func::SelfParam::Value || method->second == parser::Func::SelfParam::Mutable);
    }

    // Whether `.method` of a text or a list calls a method of the program's trait for it that takes `self` by value:
    // the machine finds such a method by its name only where the library has none of that name.
    bool own_consumer(std::string_view kind, std::string_view method) const {
        if (!compiler_.library_impl_methods.contains(method))
            return false;
        bool found = false;
        for (const code::Method& listed : compiler_.program.methods) {
            if (listed.type != kind || listed.method != method)
                continue;
            if (!takes_self(compiler_.program.funcs[listed.func].name))
                return false;
            found = true;
        }
        return found;
    }

    // What a pattern that matches a place binds of it by value, each as the place's path down to it.
    void pattern_moves(const Pat& pat, const Owned& owned, const std::string& path,
                       std::vector<std::pair<std::string, Owned>>& moved) const {
        if (pat.references > 0 || !owned.known())
            return;
        const auto inner = [&](std::string_view field) {
            return path.empty() ? std::string(field) : base::format("{}.{}", path, field);
        };
        if (const auto* bind = pat.as<Pat::Bind>()) {
            if (bind->taken == Pat::Taken::Value)
                moved.emplace_back(path, owned);
        } else if (pat.is<Pat::At>()) {
            moved.emplace_back(path, owned);
        } else if (const auto* alternatives = pat.as<Pat::Or>()) {
            for (const Pat& alternative : alternatives->alts)
                pattern_moves(alternative, owned, path, moved);
        } else if (const auto* tuple = pat.as<Pat::Tuple>(); tuple && !tuple->slice && owned.kind == Kind::Tuple) {
            const auto rest = std::ranges::find_if(tuple->elems, [](const Pat& each) { return each.is<Pat::Rest>(); });
            const size_t before = rest - tuple->elems.begin();
            for (size_t at = 0; at < tuple->elems.size(); ++at) {
                if (at == before)
                    continue;
                const size_t part = at < before ? at : owned.parts.size() - (tuple->elems.size() - at);
                if (part < owned.parts.size())
                    pattern_moves(tuple->elems[at], owned.parts[part], inner(base::format("{}", part)), moved);
            }
        } else if (const auto* variant = pat.as<Pat::TupleStruct>()) {
            if (const Owned* held = payload_of(owned, *variant)) {
                std::vector<std::pair<std::string, Owned>> payload;
                pattern_moves(variant->elems.front(), *held, path, payload);
                if (!payload.empty())
                    moved.emplace_back(path, owned);
            } else if (owned.kind == Kind::Record) {
                // A variant's payload moved leaves the enum's value moved as a whole.
                const bool record = compiler_.structs.contains(owned.record);
                for (size_t at = 0; at < variant->elems.size(); ++at) {
                    const std::string field = base::format("{}", at);
                    pattern_moves(variant->elems[at],
                                  record ? field_of(owned, field) : variant_field(owned, variant->path.back(), field),
                                  record ? inner(field) : path, moved);
                }
            }
        } else if (const auto* fields = pat.as<Pat::Struct>(); fields && owned.kind == Kind::Record) {
            const bool record = compiler_.structs.contains(owned.record);
            for (const Pat::NamedField& field : fields->fields)
                pattern_moves(field.pat,
                              record ? field_of(owned, field.name)
                                     : variant_field(owned, fields->path.back(), field.name),
                              record ? inner(field.name) : path, moved);
        }
    }

    // A value matched against a pattern (`let`, `match`, `if let`, `while let`): a place is read and what the
    // pattern binds of it by value moves; any other value is made first, moving what it is made of.
    Outcome<std::vector<std::pair<std::string, Owned>>> matched(const Expr& value, std::span<const Pat* const> pats) {
        std::vector<std::pair<std::string, Owned>> moved;
        const auto place = matched_place(value);
        if (!place) {
            // Another place (`v[i]`, `*r`) is only read, unless the pattern takes it whole by value.
            const bool whole = std::ranges::any_of(pats, [](const Pat* pat) {
                const auto* bind = pat->as<Pat::Bind>();
                return pat->references == 0 && (pat->is<Pat::At>() || (bind && bind->taken == Pat::Taken::Value));
            });
            const bool other_place =
                value.is<Expr::Index, Expr::Field>() || (value.is<Expr::Unary>() && value.as<Expr::Unary>()->op == "*");
            TRY(expr(value, other_place && !whole ? Mode::Borrow : Mode::Move));
            return moved;
        }
        // `let _ = a;` and `match a { _ => .. }` do not read `a` at all.
        if (std::ranges::all_of(pats, [](const Pat* pat) { return pat->is<Pat::Wild>(); }))
            return moved;
        for (const Pat* pat : pats)
            pattern_moves(*pat, place->owned, place->path, moved);
        if (unique_option(*place) && !place->owned.known() &&
            std::ranges::any_of(pats, [&](const Pat* pat) { return takes_whole(*pat) || takes_payload(*pat); }))
            moved.emplace_back("", Owned{});
        const bool given = untyped_.contains(&value) && place->path.empty() &&
                           std::ranges::any_of(pats, [](const Pat* pat) { return takes_whole(*pat); });
        if (given && bindings_[place->binding].unique)
            moved.emplace_back("", Owned{});
        else if (place->path.empty() && value.plain_name() && bindings_[place->binding].unique &&
                 std::ranges::any_of(pats, [](const Pat* pat) { return takes_whole(*pat); }))
            reborrowed(value);
        if (place->behind && !moved.empty())
            return behind(value.is<Expr::Unary>() ? "*" + written(*place) : written(*place), line_of(value));
        const base::OnExit loud{[&, outer = quiet_use_] { quiet_use_ = outer; }};
        quiet_use_ = given;
        TRY(use(*place, line_of(value), moved.empty() ? Mode::Borrow : Mode::Move));
        return moved;
    }

    // The place whose parts a pattern takes: a place, or what a `Box` or a reference that a place holds points to
    // (`*pair`). A part bound by value moves out of the box, leaving the box moved as far as the part goes; from
    // behind a reference it may not move at all.
    std::optional<Place> matched_place(const Expr& value) const {
        const auto* deref = value.as<Expr::Unary>();
        if (!deref || deref->op != "*")
            return place_of(value);
        auto place = place_of(*deref->operand);
        if (!place || (place->owned.kind != Kind::Box && place->owned.kind != Kind::Ref) ||
            !place->owned.parts.front().known())
            return std::nullopt;
        place->behind = place->behind || place->owned.kind == Kind::Ref;
        place->owned = Owned(place->owned.parts.front());
        return place;
    }

    void apply(const Expr& value, const std::vector<std::pair<std::string, Owned>>& moved) {
        const auto place = matched_place(value);
        if (!place)
            return;
        for (const auto& [path, owned] : moved)
            move({place->binding, path, owned}, line_of(value));
    }

    // ---- expressions

    Outcome<void> each(std::span<const Expr> values, Mode mode) {
        for (const Expr& value : values)
            TRY(expr(value, mode));
        return {};
    }

    Outcome<void> expr(const Expr& expr, Mode mode) {
        if (!flow_)
            return {};
        return std::visit([&](const auto& form) { return node(expr, form, mode); }, expr.form);
    }

    template <typename Form>
    Outcome<void> node(const Expr&, const Form&, Mode) {
        return {};
    }

    Outcome<void> node(const Expr& whole, const Expr::Path&, Mode mode) { return at_place(whole, mode); }
    Outcome<void> node(const Expr& whole, const Expr::Field& field, Mode mode) {
        if (!place_of(whole))
            return expr(*field.base, Mode::Borrow);
        return at_place(whole, mode);
    }

    // A value that is not `Copy` cannot be moved out from behind a reference (rustc's E0507).
    Failure behind(std::string_view what, uint32_t line) const {
        return error_on_line(line, base::format("'{}' bir başvurunun (&) ardında: dışına taşınamaz, ki rustc bunu "
                                                "derlemez; ödünç alın (&) ya da bir kopyasını alın (clone)",
                                                what));
    }

    Outcome<void> at_place(const Expr& whole, Mode mode) {
        const auto place = place_of(whole);
        if (!place)
            return {};
        if (mode == Mode::Move && place->behind && place->owned.known())
            return behind(written(*place), line_of(whole));
        if (const auto bound = closures_bound_.find(place->binding); bound != closures_bound_.end())
            typed_closures_.insert(bound->second); // given on, what it is given to may type its parameters
        const bool untyped = mode == Mode::Move && untyped_.contains(&whole);
        {
            const base::OnExit loud{[&, outer = quiet_use_] { quiet_use_ = outer; }};
            quiet_use_ = untyped && place->path.empty();
            TRY(use(*place, line_of(whole), mode));
        }
        if (mode == Mode::Move && (!unique_whole(*place) || untyped))
            move(*place, line_of(whole));
        else if (mode == Mode::Move && whole.plain_name())
            reborrowed(whole);
        return {};
    }

    Outcome<void> node(const Expr& whole, const Expr::Index& index, Mode mode) {
        const auto place = place_of(*index.base);
        if (place) {
            TRY(use(*place, index.line, Mode::Borrow));
            // A map's index is a reference to its value, as a list's is to its element. A `&mut` element is not
            // `Copy` either: given where no `&mut` is expected it would be moved out, not reborrowed.
            const Owned& list = place->owned.kind == Kind::Ref ? place->owned.parts.front() : place->owned;
            if (mode == Mode::Move && (((list.kind == Kind::List || list.kind == Kind::Map) && !list.parts.empty() &&
                                        list.parts.front().known()) ||
                                       (untyped_.contains(&whole) && unique_element(whole))))
                return error_on_line(index.line,
                                     base::format("dizinle erişilen öğe '{}' içinden taşınamaz, ki rustc bunu "
                                                  "derlemez: '&' ile ödünç alın ya da bir kopyasını alın (clone)",
                                                  written(*place)));
        } else {
            TRY(expr(*index.base, Mode::Borrow));
        }
        return expr(*index.index, Mode::Move);
    }

    Outcome<void> node(const Expr& whole, const Expr::Call& call, Mode) {
        TRY(untyped_arguments(whole, call));
        // Calling a closure that moves out what it took moves the closure.
        const auto* callee = call.callee->as<Expr::Path>();
        if (!callee || callee->segments.size() == 1)
            TRY(expr(*call.callee, of_expr(*call.callee).once ? Mode::Move : Mode::Borrow));
        // `mem::swap(&mut a, &mut b)` and `mem::replace(&mut a, b)` take values of one type.
        if (const std::string key = callee && open_values_ ? segs(callee->segments) : std::string();
            (key == "mem::swap" || key == "mem::replace") && call.args.size() == 2 && !compiler_.fns.contains(key)) {
            const auto lent = [](const Expr& arg) -> const Expr* {
                const auto* unary = arg.as<Expr::Unary>();
                return unary && unary->op == "&mut" ? &*unary->operand : nullptr;
            };
            const Expr* values[] = {lent(call.args[0]), key == "mem::swap" ? lent(call.args[1]) : &call.args[1]};
            meet(values);
        }
        if (callee && open_values_ && !find(callee->segments.front())) {
            std::vector<const Expr*> values;
            for (const Expr& arg : call.args)
                values.push_back(&arg);
            const auto record = callee->segments.size() == 1 ? compiler_.structs.find(callee->segments.front())
                                                             : compiler_.structs.end();
            if (record != compiler_.structs.end() && record->second.is_tuple)
                meet_as_fields(callee->segments.front(), record->second.field_types, values);
            else if (const auto* variant = callee->segments.size() == 2 ? variant_of(callee->segments) : nullptr)
                meet_as_fields(callee->segments.front(), variant->field_types, values);
            const parser::Func* inner = callee->segments.size() == 1 ? nested_fn(callee->segments.front()) : nullptr;
            const auto index = inner ? compiler_.inner_fns.find(inner) : compiler_.inner_fns.end();
            const auto function = compiler_.fns.find(segs(callee->segments));
            if (index != compiler_.inner_fns.end())
                meet_as_parameters(index->second, call.args, 0);
            else if (!inner && function != compiler_.fns.end())
                meet_as_parameters(function->second, call.args, 0);
        }
        TRY(each(call.args, Mode::Move));
        if (callee && (std::ranges::contains(DIVERGING_CALLS, segs(callee->segments)) ||
                       (!find(callee->segments.back()) && diverging_.contains(callee->segments.back()))))
            flow_.reset();
        return {};
    }

    Outcome<void> node(const Expr& whole, const Expr::MethodCall& call, Mode) {
        untyped_method_arguments(whole, call);
        if (!closures_.empty() && changes(call))
            note_change(*call.receiver);
        first_unique_put(call);
        {
            const base::OnExit told{[&, outer = untelling_] { untelling_ = outer; }};
            untelling_ = untelling(call);
            TRY(expr(*call.receiver, consumes(call) ? Mode::Move : Mode::Borrow));
        }
        given_item(call);
        if (open_values_)
            meet_as_parameters(call);
        TRY(each(call.args, Mode::Move));
        learn_from(call);
        if (diverging_.contains(call.method))
            flow_.reset();
        return {};
    }

    // The closure that an adapter or a consumer of a known walk is given takes each item, by value or by `&`, as
    // the library's `Iterator` declares it.
    void given_item(const Expr::MethodCall& call) {
        constexpr std::string_view BY_VALUE[] = {"map", "for_each", "filter_map", "flat_map", "any",
                                                 "all", "position", "find_map",   "map_while"};
        constexpr std::string_view BY_REFERENCE[] = {"filter",  "find",       "take_while", "skip_while",
                                                     "inspect", "max_by_key", "min_by_key"};
        const bool by_value = std::ranges::contains(BY_VALUE, call.method);
        const auto* closure = call.args.size() == 1 ? call.args.front().as<Expr::Closure>() : nullptr;
        if ((!by_value && !std::ranges::contains(BY_REFERENCE, call.method)) || !closure ||
            closure->params.size() != 1 || !walks(*call.receiver) || reaches_own(call, true))
            return;
        const Owned items = items_of(*call.receiver);
        given_items_[closure] = by_value ? items : Owned::reference(items);
    }

    // A collection holds values of one type, so one whose elements its making does not show (`Vec::new()`,
    // `HashMap::new()`, `vec![]`) shows them by a value of its own that is put into it: `push`, `push_back`,
    // `push_front`, a list's `insert` and `resize`, a map's `insert` and `entry(k).or_insert(v)`, and an assignment
    // to an element (`v[i] = s`). What is put in is never a reference where it is known to be a value of its own,
    // and no coercion makes one of it. A binding that refers to the collection learns what it refers to.
    void learn_element(const Expr& collection, const Expr& value, bool keyed, const Expr* key = nullptr) {
        learn_element(collection, of_expr(value), keyed, key);
    }
    void learn_element(const Expr& collection, Owned element, bool keyed, const Expr* key = nullptr) {
        const auto* name = collection.plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        if (!id)
            return;
        if (!element.owns() || element.kind == Kind::Closure)
            return;
        Owned& owned = bindings_[*id].owned;
        Owned& held = owned.kind == Kind::Ref ? owned.parts.front() : owned;
        // A value of its own whose type is not known here tells only that the elements are no references.
        const auto open = [&](const Owned& part) {
            return part.kind == Kind::Unknown || (part.kind == Kind::Value && element.kind != Kind::Value);
        };
        if ((!keyed && held.kind == Kind::List && open(held.parts.front())) ||
            (keyed && held.kind == Kind::Map && (held.parts.empty() || open(held.parts.front())))) {
            held.parts = {std::move(element)};
            // A map's key, after its value, where it is known to be a value of its own too.
            const Owned of_key = !key           ? Owned{}
                                 : scalar(*key) ? Owned{.kind = Kind::Value, .record = std::string(SCALAR)}
                                                : of_expr(*key);
            if (keyed && (of_key.known() || of_key.record == SCALAR))
                held.parts.push_back(of_key);
            ++learned_;
            if (bindings_[*id].origin)
                learned_at_[bindings_[*id].origin] = owned;
        }
    }

    // An `Option` first given a bare `None` is shown by a value of its own put into it: by an assignment of
    // `Some(v)` or of another such `Option`, or by its `replace`, `insert` or `get_or_insert`. So is a value of its
    // own whose type only inference tells (`Default::default()`), by any value of its own assigned to it, or by the
    // declared type of a binding that it is given to: a binding's type is one, and no coercion makes a reference of
    // such a value. A binding declared without a value or a type is shown by the first value of its own assigned to
    // it.
    void learn_option(const Expr& target, Owned given, bool assigned = false) {
        const auto* name = target.plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        const Kind held = id ? bindings_[*id].owned.kind : Kind::Unknown;
        const parser::Stmt::Let* let = id ? bindings_[*id].origin : nullptr;
        const bool undeclared = let && !let->init && !let->ty && assigned && given.known();
        if (!id || !bindings_[*id].open ||
            !(held == Kind::Unknown ? given.kind == Kind::Option || undeclared
                                    : held == Kind::Value && assigned && given.known()))
            return;
        bindings_[*id].owned = std::move(given);
        bindings_[*id].open = false;
        ++learned_;
        if (bindings_[*id].origin)
            learned_at_[bindings_[*id].origin] = bindings_[*id].owned;
    }

    // Values that must be of one type (the elements of one `vec!` or array, the branches of one `if`, a value and
    // the place it is assigned to or the list it is pushed into): a value of its own whose type nothing here tells
    // (`Default::default()`, which a `&[T]` has too where inference does not tell a slice from a list) is of the
    // type of such another that is known to be a value of its own, and so is the binding that a `let` gave it from.
    void meet(std::span<const Expr* const> values, Owned known = {}) {
        if (!open_values_ || std::ranges::none_of(values, [&](const Expr* value) { return open_within(value, 0); }))
            return;
        for (const Expr* value : values) {
            if (known.known())
                break;
            if (value)
                known = of_expr(*value);
        }
        if (!known.known())
            return;
        for (const Expr* value : values)
            meet_parts(value, known, 0);
    }
    // The arguments that a generic function of the program's takes as one of its type parameters by value
    // (`fn same<T>(a: T, b: T)`) are values of one type; `skip` is the number of parameters in front of those that
    // `args` give (a method's `self`).
    void meet_as_parameters(uint32_t function, std::span<const Expr> args, size_t skip,
                            std::span<const std::string> generics = {}, const Owned* held = nullptr) {
        const auto own = compiler_.generic_parameters.find(function);
        const auto declared = compiler_.parameter_types.find(function);
        if (declared == compiler_.parameter_types.end())
            return;
        const auto given_as = [&](std::string_view parameter) {
            std::vector<const Expr*> values;
            for (size_t at = 0; at < args.size() && at + skip < declared->second.size(); ++at) {
                const parser::Type* type = declared->second[at + skip];
                const auto* path = type ? type->as<parser::Type::Path>() : nullptr;
                if (path && path->name == parameter && path->args.empty() && !path->owner && !path->callable)
                    values.push_back(&args[at]);
            }
            return values;
        };
        if (own != compiler_.generic_parameters.end()) {
            for (const std::string& parameter : own->second) {
                if (const auto values = given_as(parameter); values.size() > 1)
                    meet(values);
            }
        }
        // A type parameter of a generic type's impl stands for what the value it is called on shows of it.
        for (size_t place = 0; held && place < generics.size(); ++place) {
            const Owned known = place < held->shown.size()  ? held->shown[place]
                                : place < held->args.size() ? of_type(held->args[place], generics_)
                                                            : Owned{};
            if (known.known())
                meet(given_as(generics[place]), known);
        }
    }
    // The values given to the fields of a generic type that its declaration types by one of its type parameters
    // (`W { a: vec![1], b: d }` of `struct W<T> { a: T, b: T }`, a tuple struct's or a variant's too) are of one
    // type; `values` has the value of each field in its place, or null.
    void meet_as_fields(std::string_view type, const std::vector<parser::Type>* declared,
                        std::span<const Expr* const> values) {
        const auto parameters = compiler_.type_parameters.find(type);
        if (!declared || parameters == compiler_.type_parameters.end())
            return;
        for (const std::string& parameter : parameters->second) {
            std::vector<const Expr*> given;
            for (size_t at = 0; at < values.size() && at < declared->size(); ++at) {
                const auto* path = (*declared)[at].as<parser::Type::Path>();
                if (values[at] && path && path->name == parameter && path->args.empty() && !path->owner &&
                    !path->callable)
                    given.push_back(values[at]);
            }
            if (given.size() > 1)
                meet(given);
        }
    }

    // A method of the program's called on a value of its own type.
    void meet_as_parameters(const Expr::MethodCall& call) {
        Owned held = of_expr(*call.receiver);
        while (held.kind == Kind::Ref)
            held = Owned(held.parts.front());
        if (held.kind != Kind::Record)
            return;
        const auto function = compiler_.fns.find(base::format("{}::{}", held.record, call.method));
        if (function == compiler_.fns.end())
            return;
        // The impl's type parameters by their places in the type it is for (`impl<T> W<T>`).
        std::vector<std::string> generics;
        const auto impl = compiler_.generic_impls.find(function->second);
        const auto* written = impl == compiler_.generic_impls.end() || !impl->second.self_type
                                  ? nullptr
                                  : impl->second.self_type->as<parser::Type::Path>();
        for (size_t place = 0; written && written->name == held.record && place < written->args.size(); ++place) {
            const auto* named = written->args[place].as<parser::Type::Path>();
            const bool own = named && !named->owner && named->args.empty() &&
                             std::ranges::contains(impl->second.generics, named->name);
            generics.push_back(own ? named->name : std::string("\x01"));
        }
        meet_as_parameters(function->second, call.args, 1, generics, &held);
    }

    // Whether a value is, or is written with (in a tuple or a `Some`), a binding whose type a value it meets shows.
    bool open_within(const Expr* value, int depth) const {
        if (!value || depth > 8)
            return false;
        if (const auto* tuple = value->as<Expr::Tuple>())
            return std::ranges::any_of(tuple->elems, [&](const Expr& part) { return open_within(&part, depth + 1); });
        if (const auto* call = value->as<Expr::Call>())
            return call->args.size() == 1 && open_within(&call->args.front(), depth + 1);
        const auto* name = value->plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        return id && bindings_[*id].open && bindings_[*id].owned.kind == Kind::Value;
    }

    // A tuple written there meets it part by part, and a `Some` by its payload.
    void meet_parts(const Expr* value, const Owned& known, int depth) {
        if (!value || depth > 8)
            return;
        if (const auto* tuple = value->as<Expr::Tuple>()) {
            if (known.kind == Kind::Tuple && known.parts.size() == tuple->elems.size())
                for (size_t at = 0; at < tuple->elems.size(); ++at)
                    meet_parts(&tuple->elems[at], known.parts[at], depth + 1);
            return;
        }
        if (const auto* call = value->as<Expr::Call>()) {
            const auto* callee = call->callee->as<Expr::Path>();
            if (known.kind == Kind::Option && callee && callee->segments.size() == 1 &&
                callee->segments.front() == "Some" && !find("Some") && call->args.size() == 1)
                meet_parts(&call->args.front(), known.parts.front(), depth + 1);
            return;
        }
        const auto* name = value->plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        if (!id || !bindings_[*id].open || bindings_[*id].owned.kind != Kind::Value || !known.known())
            return;
        learn_option(*value, known, true);
        const parser::Stmt::Let* let = bindings_[*id].origin;
        meet_parts(let && !let->ty && let->init ? &*let->init : nullptr, known, depth + 1);
    }
    void meet(const Expr& value, const Owned& known) {
        const Expr* values[] = {&value};
        meet(values, known);
    }

    void learn_from(const Expr::MethodCall& call) {
        constexpr std::string_view PUTTERS[] = {"replace", "insert", "get_or_insert"};
        if (std::ranges::contains(PUTTERS, call.method) && call.args.size() == 1) {
            if (Owned payload = of_expr(call.args.front()); payload.known())
                learn_option(*call.receiver, {.kind = Kind::Option, .parts = {std::move(payload)}});
        }
        constexpr std::string_view PUSHERS[] = {"push", "push_back", "push_front"};
        if (std::ranges::contains(PUSHERS, call.method) && call.args.size() == 1) {
            if (const Owned list = of_expr(*call.receiver); list.kind == Kind::List)
                meet(call.args.front(), list.parts.front());
            return learn_element(*call.receiver, call.args.front(), false);
        }
        // `extend` puts in what a `for` over its argument would bind.
        if (call.method == "extend" && call.args.size() == 1 && !own_answers(call))
            return learn_element(*call.receiver, items_of(call.args.front()), false);
        if ((call.method == "insert" || call.method == "resize") && call.args.size() == 2) {
            if (const Owned held = of_expr(*call.receiver);
                (held.kind == Kind::List || held.kind == Kind::Map) && !held.parts.empty())
                meet(call.args.back(), held.parts.front());
            const auto place = place_of(*call.receiver);
            const bool keyed =
                place && (place->owned.kind == Kind::Map ||
                          (place->owned.kind == Kind::Ref && place->owned.parts.front().kind == Kind::Map));
            if (call.method == "insert" || !keyed)
                return learn_element(*call.receiver, call.args[1], keyed, keyed ? &call.args[0] : nullptr);
        }
        if (const auto* entry = call.receiver->as<Expr::MethodCall>();
            call.method == "or_insert" && call.args.size() == 1 && entry && entry->method == "entry")
            learn_element(*entry->receiver, call.args.front(), true,
                          entry->args.size() == 1 ? &entry->args.front() : nullptr);
    }

    Outcome<void> node(const Expr& whole, const Expr::Unary& unary, Mode mode) {
        if (unary.op == "&mut" && !closures_.empty())
            note_change(*unary.operand);
        if (unary.op == "*" && mode == Mode::Move) {
            const Owned pointer = of_expr(*unary.operand);
            if ((pointer.kind == Kind::Ref && pointer.parts.front().known()) || referred_by(*unary.operand).known()) {
                TRY(expr(*unary.operand, Mode::Borrow));
                return flow_ ? behind(base::format("*{}", describe(*unary.operand)), line_of(whole)) : Outcome<void>{};
            }
            // What a `Box` holds is moved out of it with the box, which may not be used after; an `Rc` or an `Arc`
            // shares what it holds, which only a clone may take.
            if (pointer.kind == Kind::Box && pointer.parts.front().known())
                return expr(*unary.operand, Mode::Move);
            if (pointer.kind == Kind::Shared && pointer.parts.front().known()) {
                TRY(expr(*unary.operand, Mode::Borrow));
                return flow_ ? error_on_line(line_of(whole),
                                             base::format("'*{}' bir Rc'nin (ya da Arc'ın) ardında: dışına taşınamaz, "
                                                          "ki rustc bunu derlemez; ödünç alın (&) ya da bir kopyasını "
                                                          "alın (clone)",
                                                          describe(*unary.operand)))
                             : Outcome<void>{};
            }
        }
        return expr(*unary.operand, Mode::Borrow);
    }

    // What the reference that a method of the library gives refers to, where that is a value that is not `Copy`:
    // an element of a list or a map's value that `first`, `last` or `get` lends and `unwrap` or `expect` takes out
    // of its `Option`.
    Owned referred_by(const Expr& value) const {
        const auto* unwrapped = value.as<Expr::MethodCall>();
        if (!unwrapped || (unwrapped->method != "unwrap" && unwrapped->method != "expect"))
            return {};
        const auto* lent = unwrapped->receiver->as<Expr::MethodCall>();
        constexpr std::string_view LENDERS[] = {"first",   "last",  "get",  "first_mut", "last_mut",
                                                "get_mut", "front", "back", "front_mut", "back_mut"};
        if (!lent || !std::ranges::contains(LENDERS, lent->method) ||
            compiler_.function_names.contains(unwrapped->method) || compiler_.function_names.contains(lent->method))
            return {};
        const Owned receiver = of_expr(*lent->receiver);
        const Owned& held = receiver.kind == Kind::Ref ? receiver.parts.front() : receiver;
        const bool keyed = lent->method.starts_with("get");
        if ((held.kind == Kind::List || (held.kind == Kind::Map && keyed)) && !held.parts.empty())
            return held.parts.front();
        return {};
    }

    // An expression as a complaint names it: a place as written, a chain of method calls on one with their names,
    // anything else as "…".
    std::string describe(const Expr& expr) const {
        if (const auto* call = expr.as<Expr::MethodCall>())
            return base::format("{}.{}({})", describe(*call->receiver), call->method, call->args.empty() ? "" : "…");
        const auto place = place_of(expr);
        return place ? written(*place) : "…";
    }

    Outcome<void> node(const Expr&, const Expr::Binary& binary, Mode) {
        if (binary.op == "&&" || binary.op == "||") {
            TRY(expr(*binary.lhs, Mode::Borrow));
            const Flow skipped = flow_;
            TRY(expr(*binary.rhs, Mode::Borrow));
            join(flow_, skipped);
            return {};
        }
        // The operators' traits take their operands by value; comparisons take references.
        constexpr std::string_view COMPARISONS[] = {"==", "!=", "<", ">", "<=", ">="};
        const Mode mode = std::ranges::contains(COMPARISONS, binary.op) ? Mode::Borrow : Mode::Move;
        TRY(expr(*binary.lhs, mode));
        return expr(*binary.rhs, mode);
    }

    // A closure that changes what it captured holds a `&mut` of it, and so is not `Copy`: an assignment to a part of
    // a binding from outside it, a `&mut` of one, or a method of the library's collections and texts that changes
    // one, or of the program's that takes `&mut self`.
    void note_change(const Expr& target) {
        const auto* name = target.place_root({.derefs = true}).plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        for (ClosureFrame& closure : closures_) {
            if (id && *id < closure.first)
                closure.changes_captured = true;
        }
    }

    bool changes(const Expr::MethodCall& call) const {
        const auto place = place_of(*call.receiver);
        if (!place)
            return false;
        switch (place->owned.kind) {
        case Kind::Text:
        case Kind::List:
        case Kind::Map:
        case Kind::Set: return changes_receiver(call.method) && !is_own_method(call.method);
        case Kind::Walk: return std::ranges::contains(WALK_CHANGERS, call.method);
        case Kind::Record: {
            const auto method = compiler_.own_methods.find(base::format("{}::{}", place->owned.record, call.method));
            return method != compiler_.own_methods.end() && method->second == parser::Func::SelfParam::MutRef;
        }
        default: return false;
        }
    }

    Outcome<void> node(const Expr& whole, const Expr::Assign& assign, Mode) {
        if (!closures_.empty())
            note_change(*assign.target);
        first_value(whole, assign);
        if (first_payload(assign)) {
            untyped(*assign.value);
            if (unique_payload(*assign.value))
                bindings_[*find(*assign.target->plain_name())].unique_payload = refers_ = true;
        }
        TRY(expr(*assign.value, Mode::Move));
        if (const auto* element = assign.target->as<Expr::Index>();
            element && assign.op == "=" && !element->index->is<Expr::Range>())
            learn_element(*element->base, *assign.value, false);
        if (assign.op == "=") {
            learn_option(*assign.target, of_expr(*assign.value), true);
            meet(*assign.value, of_expr(*assign.target));
        }
        if (assign.op != "=") {
            const auto place = place_of(*assign.target);
            return place ? use(*place, line_of(*assign.target), Mode::Borrow) : expr(*assign.target, Mode::Borrow);
        }
        return assignee(*assign.target);
    }

    // What an assignment gives a value to: a place, or the parts of a tuple or an array that it takes apart.
    Outcome<void> assignee(const Expr& target) {
        if (const auto* parts = target.as<Expr::Tuple>()) {
            for (const Expr& part : parts->elems)
                TRY(assignee(part));
            return {};
        }
        if (const auto* parts = target.as<Expr::Array>()) {
            for (const Expr& part : parts->elems)
                TRY(assignee(part));
            return {};
        }
        const auto place = place_of(target);
        if (!place)
            return expr(target, Mode::Borrow);
        // Assigning to a field of a value that has been moved as a whole is refused; the field is whole again.
        if (!place->path.empty() && flow_) {
            for (const auto& [key, fact] : *flow_) {
                if (key.first == place->binding && key.second.size() < place->path.size() &&
                    is_prefix(key.second, place->path))
                    return use({place->binding, key.second, {}}, line_of(target), Mode::Borrow);
            }
        }
        restore(*place);
        return {};
    }

    // The two ways on from a test: `then` where it holds, and the `else`, if there is one, from `otherwise`.
    Outcome<void> branches(base::FunctionRef<Outcome<void>()> then, const parser::Box<Expr>& else_branch,
                           Flow otherwise, const Wanted& wanted) {
        return Paths::branches(
            then,
            [&] {
                return else_branch ? wanted.in(*else_branch, [&] { return expr(*else_branch, Mode::Move); })
                                   : Outcome<void>{};
            },
            std::move(otherwise));
    }

    Outcome<void> node(const Expr& whole, const Expr::If& branch, Mode) {
        TRY(expr(*branch.cond, Mode::Borrow));
        if (open_values_)
            meet(branch_values(branch));
        const Wanted wanted{*this, whole};
        return branches([&] { return wanted.in(branch.then_block, [&] { return block(branch.then_block); }); },
                        branch.else_branch, flow_, wanted);
    }

    Outcome<void> node(const Expr& whole, const Expr::IfLet& branch, Mode) {
        const Pat* pats[] = {&*branch.pat};
        untyped(*branch.scrutinee);
        const auto moved = TRY(matched(*branch.scrutinee, pats));
        Flow unmatched = flow_;
        apply(*branch.scrutinee, moved);
        const Wanted wanted{*this, whole};
        const auto then = [&]() -> Outcome<void> {
            scopes_.emplace_back();
            declare_pattern(*branch.pat, of_expr(*branch.scrutinee));
            bound_whole(*branch.pat, *branch.scrutinee);
            TRY(wanted.in(branch.then_block, [&] { return block(branch.then_block); }));
            scopes_.pop_back();
            return {};
        };
        return branches(then, branch.else_branch, std::move(unmatched), wanted);
    }

    Outcome<void> node(const Expr& whole, const Expr::Match& match, Mode) {
        std::vector<const Pat*> pats;
        for (const Expr::Arm& arm : match.arms)
            pats.push_back(&arm.pat);
        const Owned scrutinee = of_expr(*match.scrutinee);
        // An arm's value that is a name its pattern does not bind meets the other arms' values.
        if (open_values_) {
            std::vector<const Expr*> values;
            for (const Expr::Arm& arm : match.arms) {
                Names bound;
                pat_names(arm.pat, bound);
                const auto* name = arm.body.plain_name();
                values.push_back(name && bound.contains(*name) ? nullptr : &arm.body);
            }
            meet(values);
        }
        untyped(*match.scrutinee);
        TRY(matched(*match.scrutinee, pats));
        const Flow before = flow_;
        Flow after;
        const Wanted wanted{*this, whole};
        for (const Expr::Arm& arm : match.arms) {
            flow_ = before;
            std::vector<std::pair<std::string, Owned>> moved;
            if (const auto place = matched_place(*match.scrutinee)) {
                pattern_moves(arm.pat, place->owned, place->path, moved);
                if ((unique_whole(*place) && takes_whole(arm.pat)) ||
                    (unique_option(*place) && !place->owned.known() &&
                     (takes_whole(arm.pat) || takes_payload(arm.pat))))
                    moved.emplace_back("", Owned{});
            }
            apply(*match.scrutinee, moved);
            scopes_.emplace_back();
            declare_pattern(arm.pat, scrutinee);
            bound_whole(arm.pat, *match.scrutinee);
            if (arm.guard)
                TRY(expr(*arm.guard, Mode::Borrow));
            TRY(wanted.in(arm.body, [&] { return expr(arm.body, Mode::Move); }));
            scopes_.pop_back();
            join(after, flow_);
        }
        flow_ = std::move(after);
        return {};
    }

    Outcome<void> node(const Expr& whole, const Expr::Block& inner, Mode) {
        return Wanted{*this, whole}.in(inner.block, [&] { return block(inner.block); });
    }

    // A loop's body is walked with what is moved before it, and once more with what a pass leaves moved at its end
    // or at a `continue`, as moved by an earlier pass, or where a pass showed what a collection holds (a `pop` at
    // the top of the body, a `push` at its end). `top` walks what each pass begins with and gives what is moved
    // where the loop may end there (none where it cannot); `items` is what the pattern binds, as known at each pass.
    Outcome<void> loop(const parser::Label& label, base::FunctionRef<Outcome<Flow>()> top, const Pat* pat,
                       base::FunctionRef<Owned()> items, const parser::Block& body, const Expr* valued = nullptr,
                       const Names& scalars = {}, const Names& lent_scalars = {}, const Names& uniques = {}) {
        breakable_.push_back({&label, valued});
        const base::OnExit left{[&] { breakable_.pop_back(); }};
        size_t learned = learned_;
        const auto pass = [&]() -> Outcome<Flow> {
            learned = learned_;
            const Flow ended = TRY(top());
            scopes_.emplace_back();
            const size_t declared = bindings_.size();
            if (pat)
                declare_pattern(*pat, items());
            for (size_t id = declared; id < bindings_.size(); ++id) {
                bindings_[id].scalar = bindings_[id].scalar || scalars.contains(bindings_[id].name);
                bindings_[id].lends_scalar = lent_scalars.contains(bindings_[id].name);
                if (uniques.contains(bindings_[id].name))
                    bindings_[id].unique = refers_ = true;
            }
            TRY(block(body));
            scopes_.pop_back();
            return ended;
        };
        const auto widen = [&](Moved& entry, Moved& back) -> Outcome<bool> {
            bool grew = learned != learned_;
            for (const auto& [key, fact] : back)
                grew = entry.try_emplace(key, Fact{fact.line, true}).second || grew;
            return grew;
        };
        return Paths::loop(label, pass, widen);
    }

    Outcome<void> node(const Expr& whole, const Expr::Loop& form, Mode) {
        // What its `break`s give is of one type, where none names what the loop binds.
        if (open_values_) {
            const Names inside = bound_inside(whole);
            std::vector<const Expr*> values;
            for (const Expr* leave : break_values(whole, form.label)) {
                const Expr& value = *leave->as<Expr::Break>()->value;
                if (std::ranges::none_of(expr_names(value), [&](const auto& name) { return inside.contains(name); }))
                    values.push_back(&value);
            }
            meet(values);
        }
        return loop(
            form.label, [] -> Outcome<Flow> { return std::nullopt; }, nullptr, [] { return Owned{}; }, form.body,
            &whole);
    }

    Outcome<void> node(const Expr&, const Expr::While& form, Mode) {
        const auto top = [&]() -> Outcome<Flow> {
            TRY(expr(*form.cond, Mode::Borrow));
            return flow_;
        };
        return loop(form.label, top, nullptr, [] { return Owned{}; }, form.body);
    }

    // The pattern's moves happen on the way into the body only, where the loop goes on.
    Outcome<void> node(const Expr&, const Expr::WhileLet& form, Mode) {
        const Pat* pats[] = {&*form.pat};
        untyped(*form.scrutinee);
        const auto top = [&]() -> Outcome<Flow> {
            const auto moved = TRY(matched(*form.scrutinee, pats));
            Flow unmatched = flow_;
            apply(*form.scrutinee, moved);
            return unmatched;
        };
        // What `Some(x)` binds of an `Option` that holds a `&mut` is one.
        Names uniques;
        const auto* some = form.pat->references == 0 ? form.pat->as<Pat::TupleStruct>() : nullptr;
        if (some && some->path.size() == 1 && some->path.front() == "Some" && some->elems.size() == 1 &&
            takes_whole(some->elems.front()) && unique_payload(*form.scrutinee)) {
            if (const auto* bind = some->elems.front().as<Pat::Bind>())
                uniques.insert(bind->name);
        }
        return loop(
            form.label, top, &*form.pat, [&] { return of_expr(*form.scrutinee); }, form.body, nullptr, {}, {}, uniques);
    }

    // What the pattern binds is known as the loop begins: the walk holds what it iterates from there.
    Outcome<void> node(const Expr&, const Expr::For& form, Mode) {
        untyped(*form.iter);
        TRY(expr(*form.iter, Mode::Move));
        if (!flow_)
            return {};
        const Owned items = items_of(*form.iter);
        // The bindings that take numbers, `char`s or bools: the whole item where the walk surely gives one (`&x` of
        // a walk of references to them), and the count that `enumerate` gives beside its items.
        Names scalars;
        Names lent;
        const auto* whole = form.pat->as<Pat::Bind>();
        if (whole && whole->taken == Pat::Taken::Value &&
            (form.pat->references == 0 ? scalar_items(*form.iter)
                                       : form.pat->references == 1 && lent_scalars(*form.iter)))
            scalars.insert(whole->name);
        else if (whole && whole->taken == Pat::Taken::Value && form.pat->references == 0 && lent_scalars(*form.iter))
            lent.insert(whole->name);
        const auto* parts = form.pat->as<Pat::Tuple>();
        const auto* numbered = form.iter->as<Expr::MethodCall>();
        if (parts && parts->elems.size() == 2 && form.pat->references == 0 && numbered &&
            numbered->method == "enumerate" && numbered->args.empty() && !may_reach_own("enumerate")) {
            for (size_t at = 0; at < 2; ++at) {
                const auto* bind = parts->elems[at].as<Pat::Bind>();
                if (bind && parts->elems[at].references == 0 && bind->taken == Pat::Taken::Value &&
                    (at == 0 || scalar_items(*numbered->receiver)))
                    scalars.insert(bind->name);
            }
        }
        // The bindings that take a `&mut` of an element whole: the item of `iter_mut` or `&mut v`, or the one that
        // `enumerate` of such a walk gives beside its count.
        Names uniques;
        if (whole && whole->taken == Pat::Taken::Value && form.pat->references == 0 && unique_items(*form.iter))
            uniques.insert(whole->name);
        if (parts && parts->elems.size() == 2 && form.pat->references == 0 && numbered &&
            numbered->method == "enumerate" && numbered->args.empty() && !may_reach_own("enumerate") &&
            unique_items(*numbered->receiver)) {
            const auto* bind = parts->elems[1].as<Pat::Bind>();
            if (bind && parts->elems[1].references == 0 && bind->taken == Pat::Taken::Value)
                uniques.insert(bind->name);
        }
        return loop(
            form.label, [&]() -> Outcome<Flow> { return flow_; }, &*form.pat, [&] { return items; }, form.body, nullptr,
            scalars, lent, uniques);
    }

    // Whether a walk surely gives numbers, `char`s or bools by value: a range of them, a list of them made there,
    // a binding's list of them, what `copied` and `cloned` give of references to them, and the adapters that hand
    // such items on.
    bool scalar_items(const Expr& iterated, int depth = 0) const {
        if (depth > 8)
            return false;
        if (const auto* range = iterated.as<Expr::Range>())
            return (range->start && scalar(*range->start)) || (range->end && scalar(*range->end));
        if (const Owned items = items_of(iterated); items.kind == Kind::Value && items.record == SCALAR)
            return true;
        if (iterated.is<Expr::Array, Expr::Macro>())
            return scalar_elements(iterated);
        const auto* call = iterated.as<Expr::MethodCall>();
        if (!call || may_reach_own(call->method))
            return false;
        if ((call->method == "copied" || call->method == "cloned") && call->args.empty())
            return lent_scalars(*call->receiver, depth + 1);
        if (call->method == "into_iter" && call->args.empty())
            return scalar_items(*call->receiver, depth + 1);
        constexpr std::string_view HANDING_ON[] = {"skip",       "take",    "filter",   "rev", "skip_while",
                                                   "take_while", "step_by", "peekable", "fuse"};
        return std::ranges::contains(HANDING_ON, call->method) && scalar_items(*call->receiver, depth + 1);
    }

    // Whether a walk gives references to numbers, `char`s or bools: `iter` of a list of them, `&` of one, and the
    // adapters that hand them on.
    bool lent_scalars(const Expr& iterated, int depth = 0) const {
        if (depth > 8)
            return false;
        if (const Owned items = items_of(iterated); items.kind == Kind::Ref && !items.parts.empty() &&
                                                    items.parts.front().kind == Kind::Value &&
                                                    items.parts.front().record == SCALAR)
            return true;
        if (const auto* lent = iterated.as<Expr::Unary>(); lent && lent->op == "&")
            return scalar_elements(*lent->operand);
        const auto* call = iterated.as<Expr::MethodCall>();
        if (!call || may_reach_own(call->method))
            return false;
        if (call->method == "iter" && call->args.empty())
            return scalar_elements(*call->receiver);
        constexpr std::string_view HANDING_ON[] = {"skip",       "take",    "filter",   "rev", "skip_while",
                                                   "take_while", "step_by", "peekable", "fuse"};
        return std::ranges::contains(HANDING_ON, call->method) && lent_scalars(*call->receiver, depth + 1);
    }

    // Whether a list made there (`[1, 2]`, `vec![1, 2]`, `[0; 4]`) or one that a binding holds is of numbers, `char`s
    // or bools: rustc makes every element of the first one's type.
    bool scalar_elements(const Expr& list) const {
        const auto* array = list.as<Expr::Array>();
        const auto* macro = list.as<Expr::Macro>();
        if ((array && !array->elems.empty()) || (macro && macro->name == "vec" && !macro->args.empty())) {
            const Expr& first = array ? array->elems.front() : macro->args.front();
            const auto* repeated = macro && macro->repeats ? first.as<Expr::Repeat>() : nullptr;
            return scalar(repeated ? *repeated->value : first);
        }
        if (const auto* repeat = list.as<Expr::Repeat>())
            return scalar(*repeat->value);
        // A binding's list that its `let` makes so, of the type that the literal gives it.
        const std::string* name = list.plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        const parser::Stmt::Let* let = id ? bindings_[*id].origin : nullptr;
        if (let && !let->ty && let->init && let->pat.is<Pat::Bind>() && let->pat.references == 0 &&
            let->init->is<Expr::Array, Expr::Macro, Expr::Repeat>())
            return scalar_elements(*let->init);
        const auto place = place_of(list);
        const Owned* held = place ? &place->owned : nullptr;
        if (held && held->kind == Kind::Ref && !held->parts.empty())
            held = &held->parts.front();
        return held && held->kind == Kind::List && !held->parts.empty() && held->parts.front().kind == Kind::Value &&
               held->parts.front().record == SCALAR;
    }

    // What a `for` takes from a list of values that are not `Copy`: each by value, or a reference to each.
    // The item that a type of the program's gives as its own `Iterator`: its `type Item`, or what its `next`
    // declares in an `Option`; none for an impl of a generic type, whose item its value would tell.
    const parser::Type* own_walk_item(const std::string& record) const {
        const std::string next = base::format("{}::next", record);
        const auto function = compiler_.fns.find(next);
        const auto trait = compiler_.method_traits.find(next);
        if (function == compiler_.fns.end() || trait == compiler_.method_traits.end() || trait->second != "Iterator" ||
            compiler_.generic_impls.contains(function->second))
            return nullptr;
        if (const auto named = compiler_.iterator_items.find(record); named != compiler_.iterator_items.end())
            return named->second;
        const auto result = compiler_.result_types.find(function->second);
        const auto* declared = result == compiler_.result_types.end() || !result->second
                                   ? nullptr
                                   : result->second->as<parser::Type::Path>();
        return declared && declared->name == "Option" && declared->args.size() == 1 ? &declared->args.front() : nullptr;
    }

    // The item of a value of the program's own `Iterator` type, or of a `&mut` of one.
    const parser::Type* own_walk_item(const Expr& walked) const {
        const auto* lent = walked.as<Expr::Unary>();
        const Expr& value = lent && lent->op == "&mut" ? *lent->operand : walked;
        if (const auto* made = value.as<Expr::StructLit>())
            return made->path.size() == 1 && compiler_.structs.contains(made->path.front())
                       ? own_walk_item(made->path.front())
                       : nullptr;
        const auto place = place_of(value);
        return place && place->owned.kind == Kind::Record ? own_walk_item(place->owned.record) : nullptr;
    }

    Owned items_of(const Expr& iterated) const {
        return remembered(Asked::Items, &iterated, [&] { return items_given(iterated); });
    }

    Owned items_given(const Expr& iterated) const {
        // Of a map, each pair: its key (not followed) and its value.
        const auto element = [&](const Expr& list) {
            const auto place = place_of(list);
            if (!place)
                return Owned{};
            const Owned& owned = place->owned.kind == Kind::Ref ? place->owned.parts.front() : place->owned;
            if (owned.kind == Kind::Map && !owned.parts.empty())
                return Owned{.kind = Kind::Tuple, .parts = {Owned{}, owned.parts.front()}};
            return owned.kind == Kind::List ? owned.parts.front() : Owned{};
        };
        if (const auto place = place_of(iterated);
            place && (place->owned.kind == Kind::List || place->owned.kind == Kind::Map))
            return element(iterated);
        // A value of the program's own `Iterator` type gives its item, by `for x in it` and `for x in &mut it`.
        if (const parser::Type* item = own_walk_item(iterated))
            return of_type(*item, {});
        // A walk that a binding holds gives its items, by `for x in it` and `for x in &mut it` alike.
        if (const auto place = place_of(iterated); place && place->owned.kind == Kind::Walk)
            return place->owned.parts.front();
        if (const auto* lent = iterated.as<Expr::Unary>(); lent && (lent->op == "&" || lent->op == "&mut")) {
            if (const auto place = place_of(*lent->operand); place && place->owned.kind == Kind::Walk)
                return lent->op == "&mut" ? place->owned.parts.front() : Owned{};
            return Owned::reference(element(*lent->operand));
        }
        // A list made there gives its elements.
        if (iterated.is<Expr::Macro, Expr::Array>()) {
            const Owned list = of_expr(iterated);
            return list.kind == Kind::List && !list.parts.empty() ? list.parts.front() : Owned{};
        }
        // `env::args()` gives the program's arguments as texts; a function of the program's what its declared
        // result gives: a walk (`impl Iterator<Item = String>`) its items, a list its elements, a map its pairs.
        if (const auto* made = iterated.as<Expr::Call>()) {
            const auto* callee = made->callee->as<Expr::Path>();
            if (callee && segs(callee->segments) == "env::args" && !compiler_.fns.contains("args"))
                return {.kind = Kind::Text};
            if (const auto items = callee ? library_walk_items(*callee, made->args) : std::nullopt)
                return *items;
            const Owned given = of_call(*made);
            if (given.kind == Kind::Walk || (given.kind == Kind::List && given.record != SLICE))
                return given.parts.front();
            return given.kind == Kind::Map && !given.parts.empty()
                       ? Owned{.kind = Kind::Tuple, .parts = {Owned{}, given.parts.front()}}
                       : Owned{};
        }
        const auto* call = iterated.as<Expr::MethodCall>();
        if (!call)
            return {};
        // A method of the program's that declares a walk gives its items.
        if (const Owned made = of_method_call(*call); made.kind == Kind::Walk)
            return made.parts.front();
        if (own_answers(*call))
            return {};
        // The adapters that hand on what they are given, as it is.
        constexpr std::string_view HANDING_ON[] = {"skip",       "take",    "filter",   "rev",  "skip_while",
                                                   "take_while", "step_by", "peekable", "fuse", "by_ref"};
        if (std::ranges::contains(HANDING_ON, call->method))
            return items_of(*call->receiver);
        // `enumerate` gives each item after its count.
        if (call->method == "enumerate" && call->args.empty()) {
            Owned item = items_of(*call->receiver);
            return item.known() || item.kind == Kind::Ref
                       ? Owned{.kind = Kind::Tuple,
                               .parts = {Owned{.kind = Kind::Value, .record = std::string(SCALAR)}, std::move(item)}}
                       : Owned{};
        }
        // `chain` gives the items of both sides, which are of one type.
        if (call->method == "chain" && call->args.size() == 1) {
            const Owned first = items_of(*call->receiver);
            return first.kind != Kind::Unknown ? first : items_of(call->args.front());
        }
        // `cloned` of a walk of references gives the values they refer to.
        if (call->method == "cloned" && call->args.empty()) {
            const Owned lent = items_of(*call->receiver);
            return lent.kind == Kind::Ref ? lent.parts.front() : Owned{};
        }
        if (call->args.empty() && (call->method == "iter" || call->method == "iter_mut"))
            return Owned::reference(element(*call->receiver));
        // `into_iter` of a list gives its elements, and of a reference to one references to them; `drain` gives them
        // by value either way.
        const auto place = place_of(*call->receiver);
        // A list made there gives its elements by value.
        if (call->args.empty() && call->method == "into_iter" && call->receiver->is<Expr::Macro, Expr::Array>())
            return items_of(*call->receiver);
        if (call->args.empty() && call->method == "into_iter" && place)
            return place->owned.kind == Kind::Ref ? Owned::reference(element(*call->receiver))
                                                  : element(*call->receiver);
        if (call->method == "drain" && place)
            return element(*call->receiver);
        if (call->args.empty() && call->method == "into_values" && place && place->owned.kind == Kind::Map &&
            !place->owned.parts.empty())
            return place->owned.parts.front();
        // A list that a method makes (`v.clone()`, `to_vec`, a turbofish `collect`) gives its elements.
        if (const Owned made = of_method_call(*call); made.kind == Kind::List)
            return made.parts.front();
        return mapped(*call);
    }

    // What a walk that one of the library's makers of `iter` makes gives, or nothing where the call is not one:
    // `once`, `repeat` and `repeat_n` the value they are given (or copies of it), `repeat_with` what its closure gives,
    // `from_fn` what its closure gives in a `Some`, `successors` what its first `Option` holds and what its closure
    // gives in a `Some`, which are of one type. A maker's name alone (`use std::iter::from_fn;`) is the library's
    // where no binding or function of the program's has it.
    std::optional<Owned> library_walk_items(const Expr::Path& callee, std::span<const Expr> args) const {
        const std::string path = segs(callee.segments);
        const bool alone = callee.segments.size() == 1;
        if (alone ? find(path) || std::ranges::contains(nested_, path, &parser::Func::name)
                  : !path.starts_with("iter::"))
            return std::nullopt;
        if (compiler_.fns.contains(path))
            return std::nullopt;
        const std::string_view maker = std::string_view(path).substr(alone ? 0 : 6);
        const auto payload = [](const Owned& option) {
            return option.kind == Kind::Option ? option.parts.front() : Owned{};
        };
        if ((maker == "repeat" || maker == "once") && args.size() == 1)
            return of_expr(args.front());
        if (maker == "repeat_n" && args.size() == 2)
            return of_expr(args.front());
        if (maker == "repeat_with" && args.size() == 1)
            return closure_gives(args.front());
        if (maker == "from_fn" && args.size() == 1)
            return payload(closure_gives(args.front()));
        if (maker == "successors" && args.size() == 2) {
            const Owned first = payload(of_expr(args.front()));
            return first.known() ? first : payload(closure_gives(args[1]));
        }
        return std::nullopt;
    }

    // What a closure given as an argument, written there or bound to a name, is known to give once walked.
    Owned closure_gives(const Expr& given) const {
        if (const auto* closure = given.as<Expr::Closure>()) {
            const auto value = closure_values_.find(closure);
            return value == closure_values_.end() ? Owned{} : value->second;
        }
        const auto* path = given.as<Expr::Path>();
        const auto id = path && path->segments.size() == 1 ? find(path->segments.front()) : std::nullopt;
        const auto result = id ? closure_results_.find(*id) : closure_results_.end();
        return result == closure_results_.end() ? Owned{} : result->second;
    }

    // Whether a value is surely a walk of the library's: `iter`, `iter_mut`, `into_iter`, `drain` or `into_values`
    // of a list, a map or a set that is known, or of a reference to one; `env::args()`; a binding that holds one;
    // and an adapter of one. A walk is not `Copy`, whatever it gives.
    bool walks(const Expr& value) const {
        if (const auto place = place_of(value))
            return place->owned.kind == Kind::Walk;
        if (const auto* made = value.as<Expr::Call>()) {
            const auto* callee = made->callee->as<Expr::Path>();
            if (!callee || (callee->segments.size() == 1 && find(callee->segments.front())))
                return false;
            if ((segs(callee->segments) == "env::args" && !compiler_.fns.contains("args")) ||
                library_walk_items(*callee, made->args))
                return true;
            // A function of the program's that declares a walk (`-> impl Iterator<Item = String>`), read without its
            // arguments.
            const auto function =
                compiler_.fns.find(callee->segments.size() == 1 ? callee->segments.front() : segs(callee->segments));
            return function != compiler_.fns.end() && callee->segments.size() <= 2 &&
                   declared_result(function->second, callee->segments.size() == 1
                                                         ? std::string_view("\x01")
                                                         : std::string_view(callee->segments.front()))
                           .kind == Kind::Walk;
        }
        const auto* call = value.as<Expr::MethodCall>();
        if (!call)
            return false;
        constexpr std::string_view ADAPTERS[] = {
            "skip",     "take",    "filter",  "rev",  "skip_while", "take_while", "step_by", "peekable",
            "fuse",     "cloned",  "copied",  "map",  "filter_map", "enumerate",  "zip",     "chain",
            "flat_map", "flatten", "inspect", "scan", "map_while",  "cycle"};
        const bool adapter = std::ranges::contains(ADAPTERS, call->method);
        const bool receiver_walks = adapter && walks(*call->receiver);
        if (reaches_own(*call, receiver_walks))
            return is_own_method(call->method) && of_method_call(*call).kind == Kind::Walk;
        if (adapter)
            return receiver_walks;
        constexpr std::string_view MAKERS[] = {"iter", "iter_mut", "into_iter", "drain", "into_values"};
        const auto place = place_of(*call->receiver);
        if (!std::ranges::contains(MAKERS, call->method) || !place)
            return false;
        const Owned& held = place->owned.kind == Kind::Ref ? place->owned.parts.front() : place->owned;
        if (call->method == "into_values")
            return held.kind == Kind::Map && place->owned.kind != Kind::Ref;
        return held.kind == Kind::List || held.kind == Kind::Map || held.kind == Kind::Set;
    }

    Owned walk_of(const Expr& value) const { return {.kind = Kind::Walk, .parts = {items_of(value)}}; }

    // What a walk's `map` gives, where its closure, once walked, is known to give a value of its own whatever it is
    // given (`map(|w| w.to_string())`); the library's `map` calls it once for each element and yields what it gives.
    Owned mapped(const Expr::MethodCall& call) const {
        if (call.method != "map" || call.args.size() != 1 || own_answers(call))
            return {};
        // A function of the library that makes a text of each (`map(String::from)`).
        if (const auto* path = call.args.front().as<Expr::Path>()) {
            constexpr std::string_view TEXT_MAKERS[] = {"String::from",  "str::to_string",    "ToString::to_string",
                                                        "str::to_owned", "str::to_uppercase", "str::to_lowercase"};
            return std::ranges::contains(TEXT_MAKERS, segs(path->segments)) ? Owned{.kind = Kind::Text} : Owned{};
        }
        const auto* closure = call.args.front().as<Expr::Closure>();
        const auto value = closure ? closure_values_.find(closure) : closure_values_.end();
        return value == closure_values_.end() || !value->second.known() ? Owned{} : value->second;
    }

    Outcome<void> node(const Expr&, const Expr::Break& form, Mode) {
        if (form.value)
            TRY(expr(*form.value, Mode::Move));
        // What a `loop`'s `break` gives is its value, read where it stands: the first that tells it.
        const auto target = std::ranges::find_if(std::views::reverse(breakable_), [&](const Breakable& each) {
            return !form.label || (*each.label && **each.label == *form.label);
        });
        if (form.value && target != std::views::reverse(breakable_).end() && target->loop) {
            Owned& kept = loop_values_[target->loop];
            if (Owned found = of_expr(*form.value);
                found.kind != Kind::Unknown && (kept.kind == Kind::Unknown || (!kept.known() && found.known())))
                kept = std::move(found);
        }
        leave(form.label, true);
        return {};
    }

    Outcome<void> node(const Expr&, const Expr::Continue& form, Mode) {
        leave(form.label, false);
        return {};
    }

    Outcome<void> node(const Expr&, const Expr::Return& form, Mode) {
        if (form.value)
            TRY(expr(*form.value, Mode::Move));
        if (form.value && !closures_.empty())
            gives(*form.value);
        if (!closures_.empty() && flow_)
            closures_.back().returns.push_back(*flow_);
        flow_.reset();
        return {};
    }

    Outcome<void> node(const Expr&, const Expr::Try& form, Mode) { return expr(*form.expr, Mode::Move); }
    Outcome<void> node(const Expr&, const Expr::Cast& form, Mode) { return expr(*form.expr, Mode::Borrow); }

    Outcome<void> node(const Expr&, const Expr::Range& range, Mode) {
        if (range.start)
            TRY(expr(*range.start, Mode::Move));
        if (range.end)
            TRY(expr(*range.end, Mode::Move));
        return {};
    }

    Outcome<void> node(const Expr& whole, const Expr::StructLit& literal, Mode) {
        if (const auto found = literal.path.size() == 1 && open_values_ ? compiler_.structs.find(literal.path.front())
                                                                        : compiler_.structs.end();
            found != compiler_.structs.end() && !found->second.is_tuple) {
            std::vector<const Expr*> values(found->second.fields.size());
            for (const Expr::NamedField& field : literal.fields) {
                if (const auto at = std::ranges::find(found->second.fields, field.name);
                    at != found->second.fields.end())
                    values[at - found->second.fields.begin()] = &field.value;
            }
            meet_as_fields(literal.path.front(), found->second.field_types, values);
        }
        if (literal.path.size() == 1 && untyped_.contains(&whole)) {
            for (const Expr::NamedField& field : literal.fields)
                untyped_field(literal.path.front(), std::string_view(field.name), field.value);
        }
        for (const Expr::NamedField& field : literal.fields)
            TRY(expr(field.value, Mode::Move));
        if (literal.base)
            TRY(struct_base(literal));
        return {};
    }

    // `..base` moves each field that the literal does not write out of base, and copies those that are `Copy`.
    Outcome<void> struct_base(const Expr::StructLit& literal) {
        const auto base = place_of(*literal.base);
        const auto type =
            literal.path.size() == 1
                ? compiler_.structs.find(literal.path.front() == "Self" ? self_type_ : literal.path.front())
                : compiler_.structs.end();
        if (!base || type == compiler_.structs.end() || base->owned.kind == Kind::Unknown)
            return expr(*literal.base, Mode::Borrow);
        const bool lent = base->owned.kind == Kind::Ref;
        const Owned& owner = lent ? base->owned.parts.front() : base->owned;
        bool taken = false;
        for (const std::string& name : type->second.fields) {
            if (std::ranges::contains(literal.fields, name, &Expr::NamedField::name))
                continue;
            taken = true;
            const Place field{base->binding, base->path.empty() ? name : base->path + "." + name, field_of(owner, name),
                              base->behind || lent};
            if (field.behind && field.owned.known())
                return behind(written(field), literal.line);
            TRY(use(field, literal.line, field.owned.known() ? Mode::Move : Mode::Borrow));
            move(field, literal.line);
        }
        return taken ? Outcome<void>{} : expr(*literal.base, Mode::Borrow);
    }

    Outcome<void> node(const Expr&, const Expr::Tuple& tuple, Mode) { return each(tuple.elems, Mode::Move); }
    Outcome<void> node(const Expr&, const Expr::Array& array, Mode) {
        meet_all(array.elems);
        return each(array.elems, Mode::Move);
    }

    void meet_all(std::span<const Expr> values) {
        if (!open_values_)
            return;
        std::vector<const Expr*> each;
        for (const Expr& value : values)
            each.push_back(&value);
        meet(each);
    }

    Outcome<void> node(const Expr&, const Expr::Repeat& repeat, Mode) {
        TRY(expr(*repeat.value, Mode::Move));
        return expr(*repeat.count, Mode::Borrow);
    }

    Outcome<void> node(const Expr&, const Expr::Macro& macro, Mode) {
        if (macro.name == "vec" && !macro.repeats)
            meet_all(macro.args);
        if (macro.name == "vec" || macro.name == "dbg")
            return each(macro.args, Mode::Move);
        const auto* borrowing =
            std::ranges::find(BORROWING_MACROS, macro.name, &std::pair<std::string_view, size_t>::first);
        const bool formats = borrowing != std::end(BORROWING_MACROS) && borrowing->second < macro.args.size() &&
                             macro.args[borrowing->second].is<Expr::Str>();
        for (size_t at = 0; at < macro.args.size(); ++at) {
            // What is only formatted tells nothing of its type: `{:?}` of a `Vec<_>` leaves its element open.
            const base::OnExit told{[&, outer = untelling_] { untelling_ = outer; }};
            untelling_ = formats && at > borrowing->second && macro.args[at].plain_name();
            TRY(expr(macro.args[at], Mode::Borrow));
        }
        if (formats) {
            const base::OnExit told{[&, outer = untelling_] { untelling_ = outer; }};
            untelling_ = true;
            for (const std::string& name : placeholder_names(macro.args[borrowing->second].as<Expr::Str>()->value)) {
                if (const auto id = find(name))
                    TRY(use({*id, "", bindings_[*id].owned}, macro.line, Mode::Borrow));
            }
        }
        if (std::ranges::contains(DIVERGING_MACROS, macro.name))
            flow_.reset();
        return {};
    }

    // A closure takes what it names when it is made: a `move` closure all of it by value, another by value what
    // its body moves, and the rest by reference, which is a use there.
    Outcome<void> node(const Expr&, const Expr::Closure& closure, Mode) {
        const Flow before = flow_;
        std::vector<LoopFrame> outer_loops = std::exchange(loops_, {});
        std::vector<Breakable> outer_breakable = std::exchange(breakable_, {});
        closures_.push_back({static_cast<uint32_t>(bindings_.size())});
        scopes_.emplace_back();
        for (size_t at = 0; at < closure.params.size(); ++at) {
            const Pat& param = closure.params[at];
            // The written type itself, not a copy: what `of_type` makes of it keeps views of its arguments.
            const parser::Type* type =
                at < closure.param_types.size() && closure.param_types[at] ? &*closure.param_types[at] : nullptr;
            const auto given = given_items_.find(&closure);
            declare_pattern(param, type                          ? of_type(*type, generics_)
                                   : given != given_items_.end() ? given->second
                                                                 : Owned{});
            if (param.is<Pat::Bind>() && param.references == 0) {
                bindings_.back().unique = type && unique_type(*type);
                bindings_.back().loose = !type;
                refers_ = true;
            }
        }
        // What the closure gives: its declared result, or what its body's value is known to be.
        const auto* body = closure.body->as<Expr::Block>();
        const Expr* value = body ? (body->block.tail ? &*body->block.tail : nullptr) : &*closure.body;
        const Expr* outer_value = std::exchange(wanted_value_, value);
        const auto outcome = expr(*closure.body, Mode::Move);
        wanted_value_ = outer_value;
        if (!body && outcome)
            gives(*value);
        if (closure.ret)
            closure_values_[&closure] = of_type(*closure.ret, generics_);
        else
            closure_values_[&closure] = closures_.back().gives;
        if (std::vector<std::string> records; made_plainly(closure_values_[&closure], records))
            compiler_.closures_plainly[&closure] = std::move(records);
        // Which parameters nothing typed: neither a written type nor a use in the body that may tell it.
        std::vector<bool>& free = free_params_[&closure];
        free.assign(closure.params.size(), false);
        for (size_t at = 0, id = closures_.back().first; at < closure.params.size() && id < bindings_.size(); ++at) {
            const Pat& param = closure.params[at];
            if (!param.is<Pat::Bind>() || param.references != 0)
                break; // the bindings of a pattern of parts are not counted here
            free[at] = bindings_[id].loose && !bindings_[id].told;
            if (bindings_[id].loose && bindings_[id].told_unique)
                unique_params_.emplace(&closure, at);
            if (bindings_[id].loose && bindings_[id].told_shared)
                shared_params_.emplace(&closure, at);
            ++id;
        }
        scopes_.pop_back();
        ClosureFrame frame = std::move(closures_.back());
        closures_.pop_back();
        loops_ = std::move(outer_loops);
        breakable_ = std::move(outer_breakable);
        TRY(outcome);
        for (const Moved& returned : frame.returns)
            join(flow_, returned);
        join(flow_, before);
        // A `move` closure takes each place that it names (edition 2021 captures places, not whole bindings). A closure
        // that takes a value that is not `Copy` is not `Copy` itself.
        bool takes = frame.moves_captured || (frame.changes_captured && !closure.moves);
        if (closure.moves) {
            for (const auto& [place, use] : frame.captured) {
                move(use.first, use.second);
                takes = takes || (use.first.owned.known() && !use.first.behind);
            }
        }
        if (takes)
            closures_made_[&closure] = Owned{.kind = Kind::Closure, .once = frame.moves_captured};
        // What an enclosing closure captures, this one captured from it.
        if (!closures_.empty()) {
            for (const auto& [place, use] : frame.captured) {
                if (place.first < closures_.back().first)
                    closures_.back().captured.try_emplace(place, use);
            }
        }
        return {};
    }

    // What a place of the closure's result gives, read where it stands: the first that tells it, since all are of
    // one type.
    void gives(const Expr& value) {
        Owned& kept = closures_.back().gives;
        if (kept.kind == Kind::Unknown || !kept.known())
            if (Owned found = of_expr(value);
                found.kind != Kind::Unknown && (kept.kind == Kind::Unknown || found.known()))
                kept = std::move(found);
    }

    // ---- statements

    Outcome<void> block(const parser::Block& body) {
        scopes_.emplace_back();
        TRY(statements(
            body, [&](const parser::Stmt& stmt) { return statement(stmt); },
            [&](const Expr& value) -> Outcome<void> {
                TRY(expr(value, Mode::Move));
                if (&value == wanted_value_)
                    gives(value);
                return {};
            }));
        scopes_.pop_back();
        return {};
    }

    Outcome<void> statement(const parser::Stmt& stmt) {
        if (const auto* line = stmt.as<parser::Stmt::Expr>()) {
            untyped(line->expr);
            return expr(line->expr, Mode::Move);
        }
        const auto* let = stmt.as<parser::Stmt::Let>();
        if (!let)
            return {};
        const auto* bind = let->pat.as<Pat::Bind>();
        const bool by_value = bind && bind->taken == Pat::Taken::Value && let->pat.references == 0;
        // What a closure takes, and what it gives (`map(|w| w.to_string())`), is known once it has been walked.
        Owned owned;
        if (by_value && let->ty)
            owned = of_type(*let->ty, generics_);
        if (let->init && !let->ty)
            untyped(*let->init);
        if (let->init && let->ty && unique_type(*let->ty))
            told_unique(*let->init);
        if (let->init) {
            const Pat* pats[] = {&let->pat};
            const auto moved = TRY(matched(*let->init, pats));
            if (let->else_block) {
                const Flow matched_flow = flow_;
                TRY(block(*let->else_block));
                flow_ = matched_flow;
            }
            apply(*let->init, moved);
            if (by_value && !let->ty)
                owned = of_expr(*let->init);
            if (by_value && owned.kind == Kind::Unknown)
                owned = made_of_its_own(*bind, *let->init);
            if (by_value)
                owned = told(*bind, std::move(owned));
            // `let v: Vec<_> = walk.collect();` holds what the walk gives.
            if (const auto* call = let->init->as<Expr::MethodCall>();
                by_value && let->ty && call && call->method == "collect" && !own_answers(*call))
                owned = with_elements(std::move(owned), *call->receiver);
            // A value of its own given whole to a binding of a declared type is of that type.
            if (by_value && let->ty && owned.known())
                learn_option(*let->init, owned, true);
        }
        if (by_value) {
            const uint32_t id = declare(bind->name, std::move(owned));
            bindings_[id].origin = let;
            if (let->ty ? unique_type(*let->ty) : let->init && unique_value(*let->init))
                bindings_[id].unique = refers_ = true;
            if (let->ty ? unique_payload_type(*let->ty) : let->init && unique_payload(*let->init))
                bindings_[id].unique_payload = refers_ = true;
            if (let->ty ? unique_elements_type(*let->ty) || (let->init && unique_collected(*let->init, &*let->ty))
                        : let->init && (unique_literal(*let->init) || unique_collected(*let->init, nullptr) ||
                                        unique_elements_lent(*let->init)))
                bindings_[id].unique_elements = refers_ = true;
            if (let->init && !let->ty && let->init->is<Expr::MethodCall>() && unique_items(*let->init))
                bindings_[id].unique_walk = refers_ = true;
            if (const auto* lent = let->init && !let->ty ? let->init->as<Expr::Unary>() : nullptr;
                lent && lent->op == "&" && (unique_elements(*lent->operand) || unique_indexed(*lent->operand)))
                bindings_[id].unique_indexed = refers_ = true;
            refers_ = refers_ || holds_unique_elements(bindings_[id].owned);
            if (const auto* none = let->init && !let->ty ? let->init->as<Expr::Path>() : nullptr;
                none && none->segments.size() == 1 && none->segments.front() == "None" && !find("None"))
                bindings_[id].open = true;
            // One declared without a value or a type is of the type of the first value given it (`let x;`).
            if (bindings_[id].owned.kind == Kind::Value || (!let->init && !let->ty))
                bindings_[id].open = true;
            open_values_ = open_values_ || bindings_[id].owned.kind == Kind::Value;
            // What a later put showed, on an earlier walk of the whole function, holds from the start: a
            // collection's or an `Option`'s type is one throughout.
            if (const auto seed = shown_.find(let);
                seed != shown_.end() && (bindings_[id].open ? bindings_[id].owned.kind == Kind::Unknown ||
                                                                  bindings_[id].owned.kind == Kind::Value
                                                            : bindings_[id].owned.kind == seed->second.kind)) {
                bindings_[id].owned = seed->second;
                bindings_[id].open = false;
            }
            if (bindings_[id].owned.known())
                note_owning(*bind, bindings_[id].owned);
            restore({id, "", {}});
            if (const auto* closure = let->init && !let->ty ? let->init->as<Expr::Closure>() : nullptr) {
                if (const auto value = closure_values_.find(closure); value != closure_values_.end())
                    closure_results_[id] = value->second;
                closures_bound_[id] = closure;
            }
        } else {
            declare_pattern(let->pat, let->ty     ? of_type(*let->ty, generics_)
                                      : let->init ? of_expr(*let->init)
                                                  : Owned{});
        }
        return {};
    }

public:
    // What the puts into each collection and each `Option` first given `None` showed of it, anywhere in the
    // function; the walk that is given them knows it from their `let`, before the first put.
    std::map<const parser::Stmt::Let*, Owned> learned_at_;
    std::map<const parser::Stmt::Let*, Owned> shown_;

private:
    struct BoundType {
        std::string_view trait, name;
        const parser::Type* type;
    };
    const Compiler& compiler_;
    const Names& diverging_;
    Names generics_;
    std::map<std::string, std::vector<BoundType>, std::less<>> bound_types_;
    Names walk_parameters_;
    bool copied_walks_ = false; // a parameter bounded by `Iterator` is bounded by `Copy` too
    std::vector<std::pair<std::string, std::string>> bounds_; // of its own type parameters and its impl's
    Names moved_parameters_;                                  // those of them that no bound makes `Copy`
    const parser::Type* impl_self_ = nullptr;                 // the type that its impl is of, as the impl writes it
    std::string self_type_;
    mutable std::deque<parser::Type> substituted_; // the field types written with a record's type arguments
    std::vector<Binding> bindings_;
    size_t learned_ = 0;       // how often a collection has shown what it holds (`learn_element`)
    bool open_values_ = false; // whether a binding has been given a value of its own whose type nothing tells yet
    std::vector<std::vector<uint32_t>> scopes_;
    std::vector<ClosureFrame> closures_;
    std::map<const Expr::Closure*, Owned> closures_made_; // those that are not `Copy`, once they are walked
    // What each closure gives, once it is walked, and so each binding of one; the value of a closure's body being
    // walked, and what it was found to be.
    std::map<const Expr::Closure*, Owned> closure_values_;
    std::map<uint32_t, Owned> closure_results_;
    std::map<uint32_t, const Expr::Closure*> closures_bound_; // the closure that a `let` binds, by the binding
    std::map<const Expr::Closure*, Owned> given_items_;       // what the closure given to a walk's method takes
    const Expr* wanted_value_ = nullptr;                      // a place of the result of the closure being walked
    std::set<const Expr*> untyped_;                           // what is given where no type is expected (`untyped`)
    bool quiet_use_ = false; // the use being checked is such a giving, which tells nothing of a type
    bool untelling_ = false; // the use being checked tells nothing of the type of what the binding holds
    bool refers_ = false;    // a `&mut` binding or a closure's untyped parameter has been declared
    // Of each closure, which parameters nothing types before its first call, and those that a call or a giving has
    // typed since.
    std::map<const Expr::Closure*, std::vector<bool>> free_params_;
    std::set<const Expr::Closure*> typed_closures_;
    std::map<const parser::Stmt::Let*, const Expr*> first_values_;    // of a `let x;`, the assignment that types it
    std::set<std::pair<const Expr::Closure*, size_t>> unique_params_; // those that their first call made a `&mut`
    std::set<std::pair<const Expr::Closure*, size_t>> shared_params_; // those that their body makes a `&`
    // The loops around the walk, innermost last, with the `loop` whose value a `break` gives; what each gave.
    struct Breakable {
        const parser::Label* label;
        const Expr* loop;
    };
    std::vector<Breakable> breakable_;
    std::map<const Expr*, Owned> loop_values_;
    mutable std::optional<Names> own_method_names_; // made when first asked
    // The associated types of the impl whose function's types are being read: at first the checked function's.
    mutable const Compiler::AssociatedTypes* associated_ = nullptr;
    // The answers kept within one question (`remembered`), and how deep in it the asking is.
    mutable std::map<std::pair<Asked, const void*>, Owned> answers_;
    mutable uint32_t asking_ = 0;
};

Outcome<void> Compiler::check_moves(const parser::Func& func, uint32_t index, const Names& diverging) const {
    MoveCheck first(*this, func, index, diverging);
    TRY(first.run(func));
    if (first.learned_at_.empty())
        return {};
    MoveCheck again(*this, func, index, diverging);
    again.shown_ = std::move(first.learned_at_);
    return again.run(func);
}

} // namespace kovra::zyl::compiler
