// A binding may not be changed, moved or assigned while a borrow of it is still to be used, nor used at all while a
// `&mut` borrow of it is, as rustc refuses it (E0502, E0499, E0506, E0505). The machine shares values where Rust
// borrows them, so such a program would run on, its borrow seeing the change. A borrow lives, by Rust's
// non-lexical lifetimes, from where it is made up to the last use of what holds it on any path from there; so this
// check walks each function's body (its closures with it) along every path the code may take, marks a borrow broken
// where its binding is touched against it, and stops the compilation where a broken borrow is used again, naming the
// binding and the lines of the borrow, the change and the use.
//
// Only what is sure is followed. A borrow is held by a binding that is given one plainly: `&x`, `&mut x`, a part of
// `x` lent so, a method of the library that lends from its receiver (`iter`, `first`, `get`, `as_str`, `keys`, ..,
// and what their iterators' `max`, `next` and their options' `unwrap` give), a function of the program's whose result
// elision ties to one reference that it is given, another binding that holds one, a `for` loop's iterator for the
// loop's whole body, and a closure that surely captures by reference. A value read out by copy holds nothing. Only a
// binding that holds a value of its own, or a `&mut`, is checked against its borrows: a `&` lets nothing change
// through it, and of a binding whose making is not seen nothing is refused.
#include <algorithm>
#include <charconv>
#include <compare>
#include <map>
#include <ranges>
#include <set>

#include "base/ascii.h"
#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/compiler/flow_walk.h"
#include "user/src/zyl/compiler/holding_forms.h"
#include "user/src/zyl/compiler/lending.h"
#include "user/src/zyl/compiler/names.h"
#include "user/src/zyl/compiler/type_terms.h"

namespace kovra::zyl::compiler {

namespace {

using flow::is_prefix;
using namespace library_lending;

// How an expression touches a place. `Read` is surely through a reference (formatting, comparing, indexing, a method
// that takes `&self`); `Value` takes it by value, which is a move of a value that is not `Copy` and a copy of one that
// is; `Unsure` reads it by one of the two ways, which this check does not know.
enum class Touch : uint8_t { Read, Unsure, Value, Borrow, MutBorrow, Change, Assign, Move };

// What a binding holds, which decides what its borrows forbid.
enum class Holds : uint8_t { Unknown, Own, MutRef, SharedRef };
// What kind of value a binding holds, where that decides which of the library's methods lend from it.
enum class Kind : uint8_t { Unknown, Text, List, Map, Set, Record, Iterator, Option };

// The form of a value that holds a borrow, which tells what its methods lend on: a reference, an `Option` of one,
// an iterator, or something else that holds one.
enum class Shape : uint8_t { None, Ref, Option, Iter, Other };

// A sequence of the library's whose element is changed in place through `&mut` of the whole, taken before the index
// or the arguments are worked out: a `Vec` and a `VecDeque` by `IndexMut`, a `Vec` and an array to reach a slice's
// changing method.
enum class Sequence : uint8_t { None, Vec, Deque, Array };

// Walks that lend from their receiver, whatever it is; those of `WALKS_VALUES` lend only their own borrow, not
// their items.
bool lends_walk(std::string_view method) {
    return std::ranges::contains(LENDS_WALK, method) || std::ranges::contains(LENDS_PIECES, method) ||
           std::ranges::contains(WALKS_VALUES, method);
}

// The library's methods that take their receiver by `&self` for every type that has them.
constexpr std::string_view BY_REFERENCE[] = {
    "len",       "is_empty",  "iter",         "contains",     "contains_key", "get",    "first",    "keys",
    "values",    "chars",     "bytes",        "lines",        "trim",         "as_str", "as_slice", "starts_with",
    "ends_with", "to_string", "to_uppercase", "to_lowercase", "clone",        "to_vec", "capacity", "split_whitespace"};

// Whether a borrow is of a binding's own storage, not through a reference that the binding holds: `&w`, `&w[0]` of
// a `Vec`, `w.iter()`. It is a mark on the value that leaves a scope, not part of the borrow's identity, so that the
// flows of borrows compare as they did without it.
struct OwnStorage {
    bool on = false;
    // `&w` of a binding that owns its value, which no deref gets through to a reference that it holds (a list, a map,
    // a tuple, an `Option`, a record of the program's without `Deref`): whatever type is asked for, it borrows `w`.
    bool whole = false;
    // A walk or an `Option` that such a borrow is, held in a tuple, a record, `Some` or a list, which no coercion
    // reaches either.
    bool wrapped = false;
    // Handed to a binding in a form that no type asked for derefs (a walk, an `Option`, or `whole`), so that the
    // drop of the binding it borrows ends it.
    bool sealed = false;
    // A walk of the values of a map whose values are its own, whatever its keys are (`w.insert("k", s)`), and what
    // is reached through it: the drop of the map ends it.
    bool values = false;
    auto operator<=>(const OwnStorage&) const { return std::strong_ordering::equal; }
    bool operator==(const OwnStorage&) const { return true; }
};

// An `Option`'s methods that take it by `&mut self`: each changes it, or lends a `&mut` into it, where it is called.
// Those of a `Cell` or a `RefCell` of the same names (`take`, `replace`) take `&self`, so they are changes only where
// the receiver is known to be an `Option`.
constexpr std::string_view OPTION_CHANGES[] = {
    "take",   "take_if",      "replace",      "insert",   "get_or_insert", "get_or_insert_with",
    "as_mut", "as_deref_mut", "as_mut_slice", "iter_mut", "clone_from"};

// The library's functions and methods that take a `&mut` given them by value (moved, or reborrowed `&mut` where a
// `&mut` is asked for), which breaks what was lent through it; the others may take it as a `&`.
constexpr std::string_view MOVING_CALLS[] = {"drop",        "Some",           "Ok",        "Err",
                                             "Box::new",    "std::mem::drop", "mem::drop", "std::mem::swap",
                                             "mem::swap",   "std::mem::take", "mem::take", "std::mem::replace",
                                             "mem::replace"};
constexpr std::string_view MOVING_METHODS[] = {"push",   "push_back", "push_front", "insert",
                                               "append", "extend",    "read_line"};
// An `Option`'s methods that take their argument by value (`o.replace(x)`), where the receiver is known to be one.
constexpr std::string_view OPTION_MOVING[] = {"replace", "get_or_insert"};

// A borrow of `owner`'s place `path` held by `holder`, made on `line`.
struct Loan {
    uint32_t holder;
    uint32_t owner;
    std::string path;
    uint32_t line;
    bool unique;
    std::string part{};  // where in the holder it is held, as `place_at` writes it
    bool itself = false; // `&x` of a binding whole, which borrows the binding whatever it holds, a reference too
    OwnStorage direct{};
    auto operator<=>(const Loan&) const = default;
};
// Where a borrow was broken, and how; none (line 0) while it is whole.
struct Broken {
    uint32_t line = 0;
    Touch how = Touch::Read;
    std::string path{};   // the place touched, within the borrowed binding
    bool dropped = false; // the borrowed binding was dropped where its scope ended
};
using Loans = std::map<Loan, Broken>;

// What a value lends: the borrows that it holds (their holder not yet set), and its form.
struct Lent {
    Shape form = Shape::None;
    bool items = false;   // of an iterator: its items hold its borrows too
    bool indexed = false; // of an iterator of pairs made by `enumerate`: the first of each holds none
    std::vector<std::pair<Loan, Broken>> loans{};
    std::vector<Loan> walk_only{}; // of an iterator: those of its loans that its items do not hold

    // Of an iterator whose items hold borrows, the loans that they hold.
    std::vector<std::pair<Loan, Broken>> item_loans() const {
        std::vector<std::pair<Loan, Broken>> held;
        std::ranges::copy_if(loans, std::back_inserter(held),
                             [&](const auto& loan) { return !std::ranges::contains(walk_only, loan.first); });
        return held;
    }
};

} // namespace

// The borrows held where the walk stands are its flow, none where no path reaches it.
class BorrowCheck : flow::Paths<BorrowCheck, Loans> {
public:
    BorrowCheck(const Compiler& compiler, const Names& diverging) : compiler_(compiler), diverging_(diverging) {
        self_type_ = compiler.fn_state.around.self_type.value_or("");
    }

    Outcome<void> run(const parser::Func& func) {
        scopes_.emplace_back();
        bindings_.reserve(64);
        line_ = func.line;
        if (func.has_self) {
            using enum parser::Func::SelfParam;
            const Holds holds = func.self_param == Ref      ? Holds::SharedRef
                                : func.self_param == MutRef ? Holds::MutRef
                                                            : Holds::Own;
            declare("self", holds, self_type_.empty() ? Kind::Unknown : Kind::Record, self_type_);
        }
        for (const parser::Param& param : func.params) {
            const auto* bind = param.pat.as<Pat::Bind>();
            if (bind && bind->taken == Pat::Taken::Value && param.pat.references == 0) {
                const auto [kind, record] = kind_of_type(param.ty);
                const uint32_t id = declare(bind->name, holds_of_type(param.ty), kind, record);
                note_scalar(id, &param.ty, nullptr);
                bindings_[id].parameter = &param.ty;
                bindings_[id].plain = no_reference(param.ty);
                bindings_[id].sequence = sequence_of_type(param.ty);
                bindings_[id].not_copy = of_a_parameter_not_copy(func, param.ty);
            } else {
                declare_names(param.pat);
            }
        }
        flow_ = Loans{};
        body_first_ = static_cast<uint32_t>(bindings_.size());
        const Open body(endings_, {Ends::Body});
        TRY(block(func.body, "işlevin"));
        // Its tail's temporaries are dropped after its bindings, as it returns.
        if (const auto tail = tails_made_.find(&func.body); tail != tails_made_.end() && flow_)
            TRY(leaves_scope(tail->second, body_first_, "işlevin", kept_.contains(&func.body), ending_of(Ends::Body)));
        for (const auto& [id, path, line] : untold_clones_) {
            if (path.empty() ? bindings_[id].unclonable : unclonable_places_.contains({id, path}))
                return error_on_line(line, base::format("bu 'clone' '{}' içindekilerin Clone olmasını ister, ama ona "
                                                        "sonra verilen değer Clone değil, ki rustc bunu derlemez "
                                                        "(E0277): türünü clone'dan önce yazın ya da o türe Clone "
                                                        "türetin",
                                                        written_place(bindings_[id].name, path)));
        }
        return kept_by_parameters();
    }

private:
    // Whether a parameter's type is one of the function's type parameters that its bounds do not make `Copy`: each
    // of them a trait of the library's that does not ask for it, so that the value given may be any other.
    static bool of_a_parameter_not_copy(const parser::Func& func, const parser::Type& type) {
        constexpr std::string_view NOT_COPY[] = {"Debug",      "Display", "Clone", "PartialEq", "Eq",
                                                 "PartialOrd", "Ord",     "Hash",  "Default",   "Sized"};
        const auto* path = type.as<parser::Type::Path>();
        if (!path || !path->args.empty() || path->callable || !std::ranges::contains(func.generics, path->name))
            return false;
        return std::ranges::all_of(func.bounds, [&](const auto& bound) {
            return bound.first != path->name || std::ranges::contains(NOT_COPY, bound.second);
        });
    }

    struct Binding {
        std::string name;
        Holds holds = Holds::Unknown;
        Kind kind = Kind::Unknown;
        std::string record{}; // of a `Record`, the program's type
        Shape form = Shape::None;
        bool items = false;
        std::vector<Loan> walk_only{};
        // A `let`'s binding, whose holding and kind are worked out from it when they are first asked for, with the
        // shape of what its value lends.
        const parser::Stmt::Let* let = nullptr;
        Shape lends = Shape::None;
        Sequence sequence = Sequence::None;
        const parser::Type* declared = nullptr;  // the type that its `let` writes
        const Expr* init = nullptr;              // the value that its `let` gives it
        const parser::Type* parameter = nullptr; // the type that a parameter is declared with
        bool plain = false;      // its value surely holds no reference, so that a borrow of any part of it is one of it
        bool unclonable = false; // it was given an element or a value that is surely not `Clone`
        // The name that a `let` or a pattern binds, by which what inference and the move check found of it is read:
        // its type, and where its making does not tell it, what it holds, once it is first asked for (`learnt`).
        const Pat::Bind* bind = nullptr;
        bool learnt = false;
        bool not_copy = false; // the move check found it a value of its own that is not `Copy`
        // Its kind is the one that inference found, which tells a list from an array (`Copy` where its elements are)
        // only where it names the `Vec`, and a `String` from a `&str` only where it names the `String`: whether it
        // names them, so that a value of its own of that kind is not `Copy`.
        bool kind_inferred = false;
        bool inferred_moves = false;
        bool taken_out = false; // its `let` gives it what is taken out of a value that holds no reference
        // It binds a scrutinee's temporary by reference, which it holds as a value of its own that its drop ends
        // (`borrow_temporary`); a copy of it is not a move.
        bool borrower = false;
        // A closure's parameter declared as a `&` whose lifetime elision gives each call its own, where no call that
        // the closure is given to tells its type: what it lends lives no longer than the call.
        bool call_local = false;
    };
    // A loop around the walk: where the bindings of its body begin, and whether it is a statement of its own, whose
    // value nothing takes.
    struct LoopScope {
        const parser::Label* label;
        const parser::Block* body;
        uint32_t first;
        bool discarded;
    };
    // A scope that ends the temporaries made in it: a statement, or an arm's body, a branch, a loop's pass (whose
    // loop has its place in `loop_scopes_`) or a closure's or a function's body.
    enum class Ends : uint8_t { Statement, Branch, Pass, Body };
    struct Ending {
        Ends kind;
        size_t loop = 0;
    };
    // One such scope open while the walk is in it.
    class Open {
    public:
        Open(std::vector<Ending>& endings, Ending ending) : endings_(endings) { endings_.push_back(ending); }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
        ~Open() { endings_.pop_back(); }

    private:
        std::vector<Ending>& endings_;
    };
    // What a closure's body names of the bindings made before it, and how.
    struct ClosureFrame {
        uint32_t first;
        std::vector<std::tuple<uint32_t, std::string, Touch>> captured{};
        bool kept = false; // its result keeps the type that its body gives it
    };

    friend class flow::Paths<BorrowCheck, Loans>;

    // Where paths meet, a borrow is held if it is on either, and broken if it is broken on either.
    static void join(Flow& into, const Flow& other) {
        if (!other)
            return;
        if (!into) {
            into = other;
            return;
        }
        for (const auto& [loan, broken] : *other) {
            const auto [at, added] = into->try_emplace(loan, broken);
            if (!added && !at->second.line)
                at->second = broken;
        }
    }

    // ---- types

    std::optional<uint32_t> own_type(std::string_view name) const {
        if (const auto found = compiler_.structs.find(name); found != compiler_.structs.end())
            return found->second.type;
        if (const auto found = compiler_.enums.find(name);
            found != compiler_.enums.end() && found->second > code::ORDERING)
            return found->second;
        return std::nullopt;
    }

    static Kind kind_named(std::string_view name) {
        if (name == "String" || name == "str")
            return Kind::Text;
        if (name == "Vec" || name == "VecDeque")
            return Kind::List;
        if (name == "HashMap" || name == "BTreeMap")
            return Kind::Map;
        if (name == "HashSet" || name == "BTreeSet")
            return Kind::Set;
        if (name == "Option")
            return Kind::Option;
        return Kind::Unknown;
    }

    std::pair<Kind, std::string> kind_of_type(const parser::Type& type) const {
        if (const auto* reference = type.as<parser::Type::Ref>())
            return kind_of_type(*reference->inner);
        if (type.is<parser::Type::Slice>())
            return {Kind::List, ""};
        const auto* path = type.as<parser::Type::Path>();
        if (!path || path->callable || compiler_.aliases.contains(path->name))
            return {Kind::Unknown, ""};
        const std::string name = path->name == "Self" ? self_type_ : path->name;
        if (own_type(name))
            return {Kind::Record, name};
        return {kind_named(name), ""};
    }

    Holds holds_of_type(const parser::Type& type) const {
        if (const auto* reference = type.as<parser::Type::Ref>())
            return reference->mutable_ ? Holds::MutRef : Holds::SharedRef;
        const auto* path = type.as<parser::Type::Path>();
        if (path && compiler_.aliases.contains(path->name))
            return Holds::Unknown;
        return Holds::Own;
    }

    // Whether a value of the binding's is surely not `Copy`, so that taking it by value moves it.
    bool moves(const Binding& binding) const {
        if (binding.borrower)
            return false;
        // An array declared of `&`s, numbers or `Copy` records (or arrays of them) is `Copy`.
        const parser::Type* written = binding.declared ? binding.declared : binding.parameter;
        if (const auto* array = written ? written->as<parser::Type::Slice>() : nullptr; array && array->array) {
            const auto copy = [&](this const auto& self, const parser::Type& type) -> bool {
                if (const auto* inner = type.as<parser::Type::Slice>())
                    return inner->array && self(*inner->elem);
                const auto* path = type.as<parser::Type::Path>();
                if (shared_reference(&type) || !path || !path->args.empty() || compiler_.aliases.contains(path->name))
                    return shared_reference(&type);
                if (const auto own = own_type(path->name))
                    return compiler_.program.types[*own].copy || compiler_.copy_impls.contains(path->name);
                return std::ranges::contains(holding_forms::PLAIN_TYPES, path->name);
            };
            if (copy(*array->elem))
                return false;
        }
        if (binding.not_copy)
            return binding.holds == Holds::Own;
        if (binding.kind_inferred && (binding.kind == Kind::List || binding.kind == Kind::Text))
            return binding.inferred_moves && binding.holds == Holds::Own;
        if (const auto* closure = binding.init ? binding.init->as<Expr::Closure>() : nullptr;
            closure && binding.holds == Holds::Own)
            return owning_closures_.contains(closure);
        if (binding.kind == Kind::Text || binding.kind == Kind::List || binding.kind == Kind::Map ||
            binding.kind == Kind::Set)
            return binding.holds == Holds::Own;
        if (binding.kind != Kind::Record || binding.holds != Holds::Own)
            return false;
        const auto type = own_type(binding.record);
        return type && !compiler_.program.types[*type].copy && !compiler_.copy_impls.contains(binding.record);
    }

    // What a binding made by a `let` holds, by what it is given.
    std::pair<Holds, std::pair<Kind, std::string>> made_by(const Pat::Bind& bind, const Expr& value,
                                                           Shape lends) const {
        const auto inferred = [&]() -> std::pair<Kind, std::string> {
            const auto found = compiler_.inferred_binding_types.find(&bind);
            if (found == compiler_.inferred_binding_types.end())
                return {Kind::Unknown, ""};
            const std::string_view type = found->second;
            const std::string_view name = type.substr(0, type.find('<'));
            if (own_type(name))
                return {Kind::Record, std::string(name)};
            return {terms::is_text_type(type) ? Kind::Text : kind_named(name), ""};
        };
        const auto own = [&](Kind kind = Kind::Unknown, std::string record = {}) {
            return std::pair{Holds::Own, kind == Kind::Unknown ? inferred() : std::pair{kind, std::move(record)}};
        };
        if (value.is<Expr::Int, Expr::Float, Expr::Bool, Expr::Char, Expr::Unit, Expr::Tuple, Expr::Array, Expr::Repeat,
                     Expr::Closure, Expr::Binary, Expr::Cast>())
            return own();
        if (value.is<Expr::Str>())
            return {Holds::SharedRef, {Kind::Text, ""}};
        if (const auto* unary = value.as<Expr::Unary>()) {
            if (unary->op == "&" || unary->op == "&mut") {
                // A reference to a place is of the place's kind where inference does not tell it, so that the
                // library's lenders called through it lend from it.
                auto kind = inferred();
                const auto* through = unary->operand->as<Expr::Unary>();
                // A reborrow (`&mut *r`) is of the kind of what `r` refers to.
                const Expr& referent = through && through->op == "*" ? *through->operand : *unary->operand;
                if (const auto place = kind.first == Kind::Unknown ? place_of(referent) : std::nullopt)
                    kind = kind_of_place(place->first, place->second);
                else if (const auto* index = kind.first == Kind::Unknown ? unary->operand->as<Expr::Index>() : nullptr)
                    kind = element_kind(*index);
                return {unary->op == "&" ? Holds::SharedRef : Holds::MutRef, std::move(kind)};
            }
            return unary->op == "*" ? std::pair{Holds::Unknown, std::pair{Kind::Unknown, std::string()}} : own();
        }
        if (const auto* macro = value.as<Expr::Macro>()) {
            if (macro->name == "vec")
                return own(Kind::List);
            if (macro->name == "format")
                return own(Kind::Text);
        }
        if (const auto* literal = value.as<Expr::StructLit>()) {
            const std::string name = literal->path.front() == "Self" ? self_type_ : literal->path.front();
            return own_type(name) ? own(Kind::Record, name) : own();
        }
        if (const auto* call = value.as<Expr::Call>()) {
            const auto* callee = call->callee->as<Expr::Path>();
            if (!callee || find(callee->segments.front()))
                return {};
            const Segments& path = callee->segments;
            if (path.size() == 1 && (path.front() == "Some" || path.front() == "Ok") &&
                !compiler_.fns.contains(path.front()))
                return own(path.front() == "Some" ? Kind::Option : Kind::Unknown);
            const std::string owner =
                path.size() >= 2 ? (path[path.size() - 2] == "Self" ? self_type_ : path[path.size() - 2]) : "";
            constexpr std::string_view MAKERS[] = {"new", "with_capacity", "from", "default"};
            if (path.size() >= 2 && !own_type(owner) && std::ranges::contains(MAKERS, path.back()))
                return own(kind_named(owner));
            const auto function =
                compiler_.fns.find(path.size() == 1 ? path.front() : base::format("{}::{}", owner, path.back()));
            if (function == compiler_.fns.end())
                return made_by_constructor(path);
            const auto result = compiler_.result_types.find(function->second);
            if (compiler_.generic_parameters.contains(function->second) ||
                compiler_.generic_impls.contains(function->second))
                return result == compiler_.result_types.end() ? std::pair<Holds, std::pair<Kind, std::string>>{}
                                                              : generic_made(*result->second, owner);
            if (result == compiler_.result_types.end() || !result->second)
                return own();
            const parser::Type& type = *result->second;
            if (const auto* named = type.as<parser::Type::Path>(); named && named->name == "Self")
                return own_type(owner) ? own(Kind::Record, owner)
                                       : std::pair{Holds::Unknown, std::pair{Kind::Unknown, std::string()}};
            return {holds_of_type(type), kind_of_type(type)};
        }
        // What an `if`, a `match` or a block without statements gives is a value of its own where each branch's is.
        std::vector<const Expr*> branches;
        const auto tail = [&](const parser::Block& block) {
            branches.push_back(block.stmts.empty() && block.tail ? &*block.tail : nullptr);
        };
        if (const auto* branch = value.as<Expr::If>(); branch && branch->else_branch) {
            tail(branch->then_block);
            branches.push_back(&*branch->else_branch);
        } else if (const auto* form = value.as<Expr::IfLet>(); form && form->else_branch) {
            tail(form->then_block);
            branches.push_back(&*form->else_branch);
        } else if (const auto* block = value.as<Expr::Block>()) {
            tail(block->block);
        } else if (const auto* match = value.as<Expr::Match>()) {
            for (const Expr::Arm& arm : match->arms)
                branches.push_back(&arm.body);
        }
        if (!branches.empty()) {
            std::optional<std::pair<Kind, std::string>> kind;
            for (const Expr* given : branches) {
                auto made = given ? made_by(bind, *given, Shape::None) : decltype(made_by(bind, value, lends)){};
                if (made.first != Holds::Own)
                    return {};
                kind = !kind || *kind == made.second ? std::optional(made.second)
                                                     : std::optional(std::pair{Kind::Unknown, std::string()});
            }
            return own(kind->first, kind->second);
        }
        if (const auto* path = value.as<Expr::Path>()) {
            if (makes_option(value))
                return own(Kind::Option);
            return find(path->segments.front()) ? std::pair<Holds, std::pair<Kind, std::string>>{}
                                                : made_by_constructor(path->segments, true);
        }
        if (const auto* call = value.as<Expr::MethodCall>()) {
            const auto place = place_of(*call->receiver);
            const Kind kind = place ? kind_of_place(place->first, place->second).first : Kind::Unknown;
            // A method of the program's of the name is not reached from the library's collections.
            const bool library = kind == Kind::Text || kind == Kind::List || kind == Kind::Map || kind == Kind::Set ||
                                 kind == Kind::Option;
            if (compiler_.function_names.contains(call->method) && !(library && library_method(kind, call->method)))
                return made_by_own_method(*call);
            if (call->method == "to_string" || call->method == "collect")
                return own(call->method == "to_string" ? Kind::Text : Kind::Unknown);
            constexpr std::string_view NUMBERS[] = {"len", "count", "sum", "product", "capacity"};
            if (std::ranges::contains(NUMBERS, call->method))
                return own();
            if (lends == Shape::Iter)
                return {Holds::Own, {Kind::Iterator, ""}};
            // The library's lenders that give an `Option` of a borrow give one of its own (`v.first()`,
            // `o.as_ref()`), which a borrow of it borrows, whatever it holds.
            const auto among = [&](std::span<const std::string_view> names) {
                return std::ranges::contains(names, call->method);
            };
            const bool collection = kind == Kind::Text || kind == Kind::List || kind == Kind::Map || kind == Kind::Set;
            if ((collection && (among(LENDS_ONE) || among(LENDS_ONE_MUT))) ||
                (kind == Kind::Option && (among(LENDS_PAYLOAD) || among(LENDS_PAYLOAD_MUT))))
                return own(Kind::Option);
        }
        return {};
    }

    // Whether a clone of a value of the type is one of its own, not the reference that the type may be: of a
    // `String`, a record that is `Clone`, and the library's collections of such values, numbers and references.
    bool clones_to_own(const parser::Type& type) const {
        if (const auto* reference = type.as<parser::Type::Ref>())
            return !reference->mutable_;
        const auto* path = concrete_path(type);
        if (!path)
            return false;
        if (is_plain(*path))
            return path->args.empty();
        if (const auto found = compiler_.structs.find(path->name); found != compiler_.structs.end())
            return path->args.empty() &&
                   (found->second.derives_clone || compiler_.program.types[found->second.type].copy);
        return std::ranges::contains(COLLECTIONS, path->name) && !path->args.empty() &&
               std::ranges::all_of(path->args, [&](const parser::Type& part) { return clones_to_own(part); });
    }

    // The library's collections, which hold values of the types that they name.
    static constexpr std::string_view COLLECTIONS[] = {"Vec", "VecDeque", "HashSet", "BTreeSet", "HashMap", "BTreeMap"};

    // The path of a type that names a type itself: not a callable's, an alias's or a type parameter's.
    const parser::Type::Path* concrete_path(const parser::Type& type) const {
        const auto* path = type.as<parser::Type::Path>();
        const bool concrete = path && !path->callable && !compiler_.aliases.contains(path->name) &&
                              !compiler_.type_parameters.contains(path->name);
        return concrete ? path : nullptr;
    }

    // A `String`, or a number, a `char` or a bool.
    static bool is_plain(const parser::Type::Path& path) {
        return path.name == "String" || std::ranges::contains(holding_forms::PLAIN_TYPES, path.name);
    }

    // The binding that a name, or a part of one through fields and indexes, is of.
    std::optional<uint32_t> part_root(const Expr& value) const {
        const std::string* name = value.place_root().plain_name();
        return name ? find(*name) : std::nullopt;
    }

    // Whether a value of the type surely holds no reference anywhere: a number, a `String`, a record of such fields
    // and the library's collections, `Option` and `Box` of such values.
    bool no_reference(const parser::Type& type, int depth = 0) const {
        if (depth > 8)
            return false;
        if (const auto* parts = type.as<parser::Type::Tuple>())
            return std::ranges::all_of(parts->elems,
                                       [&](const parser::Type& part) { return no_reference(part, depth + 1); });
        if (const auto* slice = type.as<parser::Type::Slice>())
            return slice->array && no_reference(*slice->elem, depth + 1);
        const auto* path = concrete_path(type);
        if (!path)
            return false;
        if (is_plain(*path))
            return path->args.empty();
        if (const auto found = compiler_.structs.find(path->name); found != compiler_.structs.end())
            return path->args.empty() && found->second.field_types &&
                   std::ranges::all_of(*found->second.field_types,
                                       [&](const parser::Type& field) { return no_reference(field, depth + 1); });
        const bool holder =
            std::ranges::contains(COLLECTIONS, path->name) || path->name == "Option" || path->name == "Box";
        return holder && !path->args.empty() &&
               std::ranges::all_of(path->args, [&](const parser::Type& part) { return no_reference(part, depth + 1); });
    }

    // Whether a `let`'s value surely holds no reference, by how it is made: a number, a text made anew, a list, a
    // tuple or a record of such values, a function's result of such a type, and a copy of a binding that holds none.
    bool plain_value(const Expr& value) const {
        const auto all_plain = [&](std::span<const Expr> parts) {
            return std::ranges::all_of(parts, [&](const Expr& part) { return plain_value(part); });
        };
        if (value.is<Expr::Int, Expr::Float, Expr::Bool, Expr::Char, Expr::Unit, Expr::Cast, Expr::Binary>())
            return true;
        if (const auto* range = value.as<Expr::Range>())
            return (!range->start || plain_value(*range->start)) && (!range->end || plain_value(*range->end));
        if (const auto* parts = value.as<Expr::Tuple>())
            return all_plain(parts->elems);
        if (const auto* parts = value.as<Expr::Array>())
            return all_plain(parts->elems);
        if (const auto* repeat = value.as<Expr::Repeat>())
            return plain_value(*repeat->value);
        if (const auto* macro = value.as<Expr::Macro>())
            return macro->name == "format" ||
                   (macro->name == "vec" && !macro->args.empty() &&
                    (macro->repeats ? plain_value(macro->args.front()) : all_plain(macro->args)));
        if (const auto* literal = value.as<Expr::StructLit>()) {
            const std::string name = literal->path.front() == "Self" ? self_type_ : literal->path.front();
            const auto found = compiler_.structs.find(name);
            return literal->path.size() == 1 && found != compiler_.structs.end() &&
                   !compiler_.type_parameters.contains(name) && found->second.field_types &&
                   std::ranges::all_of(*found->second.field_types,
                                       [&](const parser::Type& field) { return no_reference(field); });
        }
        // An element copied out of a collection (`*v.first().unwrap()`), which rustc allows only where it is `Copy`:
        // it holds what the collection's elements hold.
        if (const Expr* collection = compiler_.copied_element(value))
            return plain_value(*collection);
        if (value.plain_name() || value.is<Expr::Field, Expr::Index>()) {
            // A binding's value, or a part of it, copied or moved out.
            const auto id = part_root(value);
            return id && bindings_[*id].plain;
        }
        if (const auto* call = value.as<Expr::Call>()) {
            const auto* callee = call->callee->as<Expr::Path>();
            if (!callee || find(callee->segments.front()))
                return false;
            const std::string path = segs(callee->segments);
            if (path == "String::from" || path == "String::new" || path == "String::with_capacity")
                return !compiler_.fns.contains(path);
            if ((path == "Box::new" || path == "Some" || path == "Ok" || path == "Err") && call->args.size() == 1)
                return !compiler_.fns.contains(path) && plain_value(call->args.front());
            // A collection of the library's made from such values (`VecDeque::from(vec![..])`).
            const Segments& named = callee->segments;
            const bool library =
                named.size() == 2 || (named.size() == 4 && named[0] == "std" && named[1] == "collections");
            if (library && named.back() == "from" && call->args.size() == 1 &&
                std::ranges::contains(COLLECTIONS, named[named.size() - 2]))
                return !compiler_.fns.contains(path) && plain_value(call->args.front());
            const auto function = compiler_.fns.find(path);
            if (function == compiler_.fns.end() || compiler_.generic_parameters.contains(function->second) ||
                compiler_.generic_impls.contains(function->second))
                return false;
            const auto result = compiler_.result_types.find(function->second);
            return result != compiler_.result_types.end() && result->second && no_reference(*result->second);
        }
        const auto* call = value.as<Expr::MethodCall>();
        if (!call || compiler_.function_names.contains(call->method))
            return false;
        if (const auto referent = clone_of_lent(*call))
            return bindings_[*referent].plain;
        constexpr std::string_view TEXTS[] = {"to_string", "to_uppercase", "to_lowercase", "repeat", "replace"};
        const std::string* name = call->receiver->plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        if (call->method == "to_string" ||
            (id && facts(*id).kind == Kind::Text && std::ranges::contains(TEXTS, call->method)))
            return true;
        // An element taken out of a list of its own that holds no reference (`st.pop()`).
        constexpr std::string_view TAKES_OUT[] = {"pop", "pop_front", "pop_back"};
        if (id && std::ranges::contains(TAKES_OUT, call->method) && call->args.empty())
            return bindings_[*id].plain && facts(*id).holds == Holds::Own && facts(*id).kind == Kind::List;
        // A walk by value of such a value, and what it and an `Option` of such a value give: the items themselves
        // (`v.into_iter()`, `v.drain(..)`, `it.next()`, `o.unwrap()`), not references into it.
        constexpr std::string_view BY_VALUE[] = {"into_iter", "into_values", "into_keys", "drain",
                                                 "next",      "next_back",   "rev",       "skip",
                                                 "take",      "unwrap",      "expect",    "unwrap_or_default"};
        if (std::ranges::contains(BY_VALUE, call->method) && (call->method != "drain" || call->args.size() == 1))
            return plain_value(*call->receiver);
        // The adapters that hand on such a walk's items as they are, or number them (`enumerate`), or join them with
        // those of another such walk (`zip`, `chain`).
        if (std::ranges::contains(PASSES_WALK, call->method) || call->method == "enumerate")
            return plain_value(*call->receiver);
        // A `map` that gives each item back as it is (`map(|w| w)`).
        if (call->method == "map" && call->args.size() == 1 && gives_back(call->args.front()))
            return plain_value(*call->receiver);
        // A `map` whose closure the move check found to give values of their own that hold no reference, whatever
        // the walk's items were (`map(|w| { w })`, `map(|w| w.to_uppercase())`).
        if (const auto* closure =
                call->method == "map" && call->args.size() == 1 ? call->args.front().as<Expr::Closure>() : nullptr) {
            const auto owning = compiler_.closures_plainly.find(closure);
            if (owning != compiler_.closures_plainly.end() &&
                std::ranges::all_of(owning->second, [&](const std::string& name) {
                    return compiler_.structs.contains(name) && own_type(name) &&
                           no_reference(parser::Type(parser::Type::Path{name, {}}));
                }))
                return true;
        }
        if (std::ranges::contains(JOINS_WALKS, call->method) && call->args.size() == 1)
            return plain_value(*call->receiver) && plain_value(call->args.front());
        // A number, a `char` or a bool that the library's method gives, as the move check sees it too.
        if (compiler_.surely_plain(
                value, [&](const Expr& leaf) { return plain_value(leaf); },
                [&](const Expr& base) -> std::string_view {
                    const auto id = part_root(base);
                    return id && base.plain_name() && facts(*id).kind == Kind::Record ? facts(*id).record
                                                                                      : std::string_view();
                }))
            return true;
        if (!id || (call->method != "clone" && call->method != "to_vec" && call->method != "to_owned"))
            return false;
        // A copy of what a binding holds, which a parameter's type tells through its `&`, or its `let` as a `&` of
        // a binding that holds none.
        const Binding& receiver = bindings_[*id];
        const parser::Type* type = receiver.parameter ? receiver.parameter : receiver.declared;
        if (const auto* reference = type ? type->as<parser::Type::Ref>() : nullptr)
            type = &*reference->inner;
        const auto referent = lent_whole(*id);
        return receiver.plain || (type && no_reference(*type)) ||
               (referent && bindings_[*referent].plain && clones_lent(*referent));
    }

    // Whether a value is a closure that gives its one parameter back as it is (`|w| w`).
    static bool gives_back(const Expr& value) {
        const auto* closure = value.as<Expr::Closure>();
        const auto* bind = closure && closure->params.size() == 1 && closure->params.front().references == 0
                               ? closure->params.front().as<Pat::Bind>()
                               : nullptr;
        const std::string* given = bind && bind->taken == Pat::Taken::Value ? closure->body->plain_name() : nullptr;
        return given && *given == bind->name;
    }

    // The binding whose `&` a clone is called on (`(&v).clone()`), where that copies its value, which is surely
    // `Clone`.
    std::optional<uint32_t> clone_of_lent(const Expr::MethodCall& call) const {
        const auto* borrow = call.receiver->as<Expr::Unary>();
        const std::string* name = borrow && borrow->op == "&" && call.method == "clone" && call.args.empty() &&
                                          !compiler_.function_names.contains("clone")
                                      ? borrow->operand->plain_name()
                                      : nullptr;
        const auto referent = name ? find(*name) : std::nullopt;
        return referent && clones_lent(*referent) ? referent : std::nullopt;
    }

    // The binding that a binding's `let` lends whole (`let r = &v;`), where that is still the one in sight.
    std::optional<uint32_t> lent_whole(uint32_t id) const {
        const Binding& binding = bindings_[id];
        const auto* borrow = binding.init && !binding.declared ? binding.init->as<Expr::Unary>() : nullptr;
        const std::string* name = borrow && borrow->op == "&" ? borrow->operand->plain_name() : nullptr;
        const auto referent = name ? find(*name) : std::nullopt;
        return referent && *referent < id ? referent : std::nullopt;
    }

    // Whether a clone of a `&` of the binding copies its value, which is surely `Clone`, rather than the `&`.
    bool clones_lent(uint32_t referent) const {
        const Binding& held = bindings_[referent];
        if (facts(referent).kind == Kind::Text && held.holds == Holds::Own)
            return true; // a `String`
        const parser::Type* type = held.declared ? held.declared : held.parameter;
        const Holding holding = type ? compiler_.holding_of_type(*type)
                                : held.init && !held.init->is<Expr::Path>()
                                    ? compiler_.holding_before_compiling(*held.init)
                                    : Holding{};
        if (holding.kind == holding_forms::Kind::Owned && compiler_.surely_clone(holding) == true)
            return true;
        // Of a value that holds no reference, by the type that inference finds (`Vec<String>`).
        const auto found = held.plain && held.bind ? compiler_.inferred_binding_types.find(held.bind)
                                                   : compiler_.inferred_binding_types.end();
        return found != compiler_.inferred_binding_types.end() && clones_written(found->second);
    }

    // What a `let` of a copy of a binding's value makes, worked out where the binding is in sight: the same as that
    // of a binding moved or copied whole (`let w = x;`); a value of its own of a `clone` of a `String`, of a
    // collection or of a record that is `Clone` (or of a `&` of one, by its declared type), a `to_vec` of a list, a
    // `String`'s `to_owned` and the texts that a text's methods make.
    std::optional<std::pair<Holds, std::pair<Kind, std::string>>> copy_made(const Expr& value) const {
        using Made = std::pair<Holds, std::pair<Kind, std::string>>;
        // A part of a value of its own that holds no reference, copied or moved out of it, is one of its own too.
        if (value.is<Expr::Field, Expr::Index>()) {
            const auto id = part_root(value);
            if (!id || !bindings_[*id].plain || facts(*id).holds != Holds::Own)
                return std::nullopt;
            const auto place = value.is<Expr::Field>() ? place_of(value) : std::nullopt;
            return Made{Holds::Own, place ? kind_of_place(place->first, place->second)
                                          : std::pair<Kind, std::string>{Kind::Unknown, ""}};
        }
        if (const std::string* name = value.plain_name()) {
            const auto id = find(*name);
            if (!id)
                return std::nullopt;
            const Binding& moved = facts(*id);
            if (moved.holds == Holds::Unknown)
                return std::nullopt;
            return Made{moved.holds, {moved.kind, moved.record}};
        }
        const auto* call = value.as<Expr::MethodCall>();
        if (const auto referent = call ? clone_of_lent(*call) : std::nullopt;
            referent && facts(*referent).holds == Holds::Own)
            return Made{Holds::Own, {facts(*referent).kind, facts(*referent).record}};
        const std::string* name = call ? call->receiver->plain_name() : nullptr;
        const auto id = name ? find(*name) : std::nullopt;
        if (!id || compiler_.function_names.contains(call->method))
            return std::nullopt;
        constexpr std::string_view TEXTS[] = {"to_uppercase", "to_lowercase", "repeat", "replace"};
        const Binding& receiver = facts(*id);
        if (call->method == "to_vec" && call->args.empty() && receiver.kind == Kind::List)
            return Made{Holds::Own, {Kind::List, ""}};
        if (receiver.kind == Kind::Text && std::ranges::contains(TEXTS, call->method))
            return Made{Holds::Own, {Kind::Text, ""}};
        if (!call->args.empty())
            return std::nullopt;
        if (call->method == "to_owned" && receiver.kind == Kind::Text && receiver.holds == Holds::Own)
            return Made{Holds::Own, {Kind::Text, ""}};
        if (call->method != "clone")
            return std::nullopt;
        const parser::Type* type = receiver.parameter ? receiver.parameter : receiver.declared;
        const bool library = receiver.kind == Kind::Text || receiver.kind == Kind::List || receiver.kind == Kind::Map ||
                             receiver.kind == Kind::Set;
        const auto record =
            receiver.kind == Kind::Record ? compiler_.structs.find(receiver.record) : compiler_.structs.end();
        const bool clonable = record != compiler_.structs.end() &&
                              !compiler_.type_parameters.contains(receiver.record) &&
                              (record->second.derives_clone || copied(*id));
        if (receiver.holds == Holds::Own && (library || clonable))
            return Made{Holds::Own, {receiver.kind, receiver.record}};
        const auto* reference = type ? type->as<parser::Type::Ref>() : nullptr;
        if (receiver.holds != Holds::Unknown && (reference || (type && receiver.holds == Holds::Own)) &&
            clones_to_own(reference ? *reference->inner : *type))
            return Made{Holds::Own, kind_of_type(*type)};
        // Of a `&` that its `let` makes of a binding whose value is surely `Clone`: a copy of that value.
        if (const auto referent = lent_whole(*id);
            referent && receiver.holds == Holds::SharedRef && clones_lent(*referent)) {
            const Binding& held = facts(*referent);
            if (held.holds == Holds::Own)
                return Made{Holds::Own, {held.kind, held.record}};
        }
        return std::nullopt;
    }

    // What a tuple struct's or an enum variant's constructor gives, or a unit struct or variant named alone (`N(1)`,
    // `E::A(3)`, `U`, `E::B`): a value of the program's type, of its own like a struct literal's.
    std::pair<Holds, std::pair<Kind, std::string>> made_by_constructor(const Segments& path, bool unit = false) const {
        if (path.size() == 1) {
            const std::string name = path.front() == "Self" ? self_type_ : path.front();
            const auto found = compiler_.structs.find(name);
            if (found == compiler_.structs.end() || !own_type(name) ||
                (unit ? !found->second.fields.empty() : !found->second.is_tuple))
                return {};
            return {Holds::Own, {Kind::Record, name}};
        }
        const std::string owner = path[path.size() - 2] == "Self" ? self_type_ : path[path.size() - 2];
        const auto type = compiler_.enums.contains(owner) ? own_type(owner) : std::nullopt;
        if (!type || !std::ranges::contains(compiler_.program.types[*type].variants, path.back(), &code::Variant::name))
            return {};
        return {Holds::Own, {Kind::Record, owner}};
    }

    // What a method of the program's gives where its receiver is a binding of the program's type that declares it,
    // by its declared result, as a function's.
    std::pair<Holds, std::pair<Kind, std::string>> made_by_own_method(const Expr::MethodCall& call) const {
        const auto place = place_of(*call.receiver);
        if (!place)
            return {};
        const auto [kind, record] = kind_of_place(place->first, place->second);
        const auto function = kind == Kind::Record ? compiler_.fns.find(base::format("{}::{}", record, call.method))
                                                   : compiler_.fns.end();
        if (function == compiler_.fns.end() || library_method(kind, call.method) ||
            compiler_.generic_parameters.contains(function->second) ||
            compiler_.generic_impls.contains(function->second))
            return {};
        const auto result = compiler_.result_types.find(function->second);
        if (result == compiler_.result_types.end() || !result->second)
            return {Holds::Own, {Kind::Unknown, ""}};
        const parser::Type& type = *result->second;
        if (const auto* named = type.as<parser::Type::Path>(); named && named->name == "Self")
            return {Holds::Own, {Kind::Record, record}};
        return {holds_of_type(type), kind_of_type(type)};
    }

    // What a generic function gives, known only where it is a value of the program's own type (`Self`,
    // `Stack<T>`): one of its type parameters may stand for a reference.
    std::pair<Holds, std::pair<Kind, std::string>> generic_made(const parser::Type& type,
                                                                std::string_view owner) const {
        const auto* path = type.as<parser::Type::Path>();
        const std::string name = !path ? "" : path->name == "Self" ? std::string(owner) : path->name;
        if (!own_type(name))
            return {};
        return {Holds::Own, {Kind::Record, name}};
    }

    // Whether a method of that name called on a value of the library's kind is the library's: the program declares
    // none, or only methods of its own types, which such a value cannot reach.
    bool library_method(Kind kind, std::string_view method) const {
        if (!compiler_.function_names.contains(method))
            return true;
        if (kind == Kind::Unknown || kind == Kind::Record)
            return false;
        auto& [counted, others] = compiler_.methods_of_other_types;
        if (counted != compiler_.own_methods.size()) {
            counted = compiler_.own_methods.size();
            others.clear();
            for (const auto& [name, self] : compiler_.own_methods) {
                const size_t colons = name.rfind("::");
                if (colons != std::string::npos && !own_type(std::string_view(name).substr(0, colons)))
                    others.insert(name.substr(colons + 2));
            }
        }
        return !others.contains(method);
    }

    // ---- bindings and places

    // A binding with what it holds, worked out now where a `let` left it to be.
    const Binding& facts(uint32_t id) const {
        Binding& binding = bindings_[id];
        if (const parser::Stmt::Let* let = std::exchange(binding.let, nullptr)) {
            std::pair<Holds, std::pair<Kind, std::string>> holds;
            if (let->ty)
                holds = {holds_of_type(*let->ty), kind_of_type(*let->ty)};
            else if (let->init)
                holds = made_by(*let->pat.as<Pat::Bind>(), *let->init, binding.lends);
            binding.holds = holds.first == Holds::Unknown && binding.taken_out ? Holds::Own : holds.first;
            binding.kind = holds.second.first;
            binding.record = std::move(holds.second.second);
        }
        if (binding.bind && !std::exchange(binding.learnt, true))
            learn(binding, *binding.bind);
        return binding;
    }

    // What a binding holds, where its making left it unknown, by what the move check found of it: a value of its own
    // that is not `Copy`; and its kind by the type that inference found, which is that of what a reference refers
    // to as well, so that it tells which of the library's methods lend from it, not whether it owns its value.
    void learn(Binding& binding, const Pat::Bind& bind) const {
        if (const auto owning = compiler_.owning_bindings.find(&bind);
            (binding.holds == Holds::Unknown || binding.holds == Holds::Own) &&
            owning != compiler_.owning_bindings.end()) {
            binding.holds = Holds::Own;
            binding.not_copy = true;
            if (binding.kind == Kind::Unknown && own_type(owning->second)) {
                binding.kind = Kind::Record;
                binding.record = owning->second;
            } else if (binding.kind == Kind::Unknown) {
                binding.kind = kind_named(owning->second);
            }
        }
        const auto found = compiler_.inferred_binding_types.find(&bind);
        if (binding.kind != Kind::Unknown || found == compiler_.inferred_binding_types.end())
            return;
        const std::string_view type = found->second;
        const std::string_view name = type.substr(0, type.find('<'));
        binding.kind_inferred = true;
        binding.inferred_moves = type == "String" || type.starts_with("Vec<") || type.starts_with("VecDeque<");
        if (own_type(name)) {
            binding.kind = Kind::Record;
            binding.record = std::string(name);
        } else {
            binding.kind = terms::is_text_type(type) ? Kind::Text
                           : type.starts_with('[')   ? Kind::List
                                                     : kind_named(name);
        }
    }

    // Whether a value of the type that inference writes (`[i32]` for a list, `(String, P)`, `HashMap<u8, [P]>`) is
    // surely `Clone` and holds no reference: numbers, `String`s and the program's types that are `Clone`, in the
    // library's collections, `Option`s, `Box`es and tuples. A text that may be a `&str` is none.
    bool clones_written(std::string_view type) const {
        if (type.empty() || type.find('&') != std::string_view::npos)
            return false;
        constexpr std::string_view HOLDERS[] = {"String",  "Vec",      "VecDeque", "HashMap", "BTreeMap",
                                                "HashSet", "BTreeSet", "Option",   "Box"};
        for (size_t at = 0; at < type.size();) {
            const auto word = [](char c) {
                return base::ascii::is_alphanumeric(static_cast<unsigned char>(c)) || c == '_';
            };
            if (!word(type[at])) {
                ++at;
                continue;
            }
            size_t end = at;
            while (end < type.size() && word(type[end]))
                ++end;
            const std::string_view name = type.substr(at, end - at);
            at = end;
            if (std::ranges::contains(holding_forms::PLAIN_TYPES, name) || std::ranges::contains(HOLDERS, name))
                continue;
            const auto own = own_type(name);
            if (!own || compiler_.type_parameters.contains(name) ||
                (!compiler_.clone_types.contains(name) && !compiler_.program.types[*own].copy &&
                 !compiler_.copy_impls.contains(name)))
                return false;
        }
        return true;
    }

    // How a value reaches into a binding whose value holds no reference, as far as that is sure: 0 for a place
    // within it (by fields and by indexes that are no ranges, whose slices are not `Clone`) or a value copied or
    // moved out of one, 1 for a reference to such a place, never a reference to a reference. `payload` is that of
    // what an `Option` that the library's methods give holds (`v.first()`, `it.next()`, `o.copied()`), and `items`
    // that of what a walk gives (`v.iter()`, `.copied()`, `.rev()`).
    std::optional<int> reach(const Expr& value) const {
        // A value made there of numbers, texts made anew and records of such values.
        if (!value.plain_name() && !value.is<Expr::Field, Expr::Index, Expr::MethodCall>() && plain_value(value))
            return 0;
        if (const auto* index = value.as<Expr::Index>()) {
            const auto base = index->index->is<Expr::Range>() ? std::nullopt : reach(*index->base);
            return base ? std::optional(0) : std::nullopt;
        }
        if (const auto* field = value.as<Expr::Field>())
            return reach(*field->base) ? std::optional(0) : std::nullopt;
        if (const std::string* name = value.plain_name()) {
            const auto id = find(*name);
            return id && bindings_[*id].plain && facts(*id).holds == Holds::Own ? std::optional(0) : std::nullopt;
        }
        if (const auto* unary = value.as<Expr::Unary>(); unary && unary->op == "*")
            return reach(*unary->operand) == 1 ? std::optional(0) : std::nullopt;
        // What a tuple, an array, `vec!`, `Some`, `Ok` or `Err` makes of such values.
        const auto made_of = [&](std::span<const Expr> parts) {
            const bool made = std::ranges::all_of(parts, [&](const Expr& part) { return reach(part) == 0; });
            return made ? std::optional(0) : std::nullopt;
        };
        if (const auto* parts = value.as<Expr::Tuple>())
            return made_of(parts->elems);
        if (const auto* parts = value.as<Expr::Array>())
            return made_of(parts->elems);
        if (const auto* macro = value.as<Expr::Macro>(); macro && macro->name == "vec" && !macro->repeats)
            return made_of(macro->args);
        if (const auto* made = value.as<Expr::Call>()) {
            const auto* callee = made->callee->as<Expr::Path>();
            const bool wraps = callee && callee->segments.size() == 1 && made->args.size() == 1 &&
                               std::ranges::contains(std::initializer_list<std::string_view>{"Some", "Ok", "Err"},
                                                     callee->segments.front()) &&
                               !compiler_.fns.contains(callee->segments.front());
            if (wraps)
                return made_of(made->args);
            return callee && !find(callee->segments.front()) ? generic_reach(*made, segs(callee->segments))
                                                             : std::nullopt;
        }
        const auto* call = library_call(value);
        constexpr std::string_view OPTIONS[] = {"unwrap", "expect"};
        if (call && std::ranges::contains(OPTIONS, call->method))
            return payload(*call->receiver);
        // A clone of what is `Clone` is a value of its own; of what is not, the reference that it is called on.
        const auto clone = call ? compiler_.inferred_clones.find(call) : compiler_.inferred_clones.end();
        if (call && call->method == "clone" && call->args.empty() && clone != compiler_.inferred_clones.end() &&
            clone->second && reach(*call->receiver))
            return 0;
        return std::nullopt;
    }
    // A function of the program's whose result is one of its type parameters, given as a parameter of that type
    // a value that holds no reference, gives a value of that type: one of its own (`id(P { a: 1 })`).
    std::optional<int> generic_reach(const Expr::Call& call, const std::string& path) const {
        const auto function = compiler_.fns.find(path);
        if (function == compiler_.fns.end())
            return std::nullopt;
        const auto generics = compiler_.generic_parameters.find(function->second);
        const auto result = compiler_.result_types.find(function->second);
        const auto parameters = compiler_.parameter_types.find(function->second);
        const auto* named = result != compiler_.result_types.end() && result->second
                                ? result->second->as<parser::Type::Path>()
                                : nullptr;
        if (!named || !named->args.empty() || generics == compiler_.generic_parameters.end() ||
            !std::ranges::contains(generics->second, named->name) || parameters == compiler_.parameter_types.end() ||
            parameters->second.size() != call.args.size())
            return std::nullopt;
        for (size_t at = 0; at < call.args.size(); ++at) {
            const auto* given = parameters->second[at] ? parameters->second[at]->as<parser::Type::Path>() : nullptr;
            if (given && given->name == named->name && given->args.empty() && reach(call.args[at]) == 0)
                return 0;
        }
        return std::nullopt;
    }

    std::optional<int> payload(const Expr& value) const {
        if (value.plain_name() || value.is<Expr::Field, Expr::Index>())
            return reach(value) == 0 ? std::optional(0) : std::nullopt;
        const auto* call = library_call(value);
        if (!call)
            return std::nullopt;
        constexpr std::string_view ELEMENTS[] = {"first", "last", "get"};
        constexpr std::string_view ITEMS[] = {"next",       "next_back",  "last",   "nth",    "max", "min",
                                              "max_by_key", "min_by_key", "max_by", "min_by", "find"};
        if (std::ranges::contains(ELEMENTS, call->method) && reach(*call->receiver))
            return 1;
        if (std::ranges::contains(ITEMS, call->method))
            return items(*call->receiver);
        if ((call->method == "copied" || call->method == "cloned") && payload(*call->receiver) == 1)
            return 0;
        return std::nullopt;
    }
    std::optional<int> items(const Expr& value) const {
        const auto* call = library_call(value);
        if (!call)
            return std::nullopt;
        // A map's walk gives pairs of references, which are no reference to a place themselves.
        const auto place = call->method == "iter" ? place_of(*call->receiver) : std::nullopt;
        Kind kind = place ? kind_of_place(place->first, place->second).first : Kind::Unknown;
        if (const auto inferred = compiler_.inferred_library_receivers.find(call);
            place && kind == Kind::Unknown && inferred != compiler_.inferred_library_receivers.end())
            kind = kind_named(inferred->second);
        if (kind == Kind::List || kind == Kind::Set)
            return reach(*call->receiver) ? std::optional(1) : std::nullopt;
        if (call->method == "copied" || call->method == "cloned")
            return items(*call->receiver) == 1 ? std::optional(0) : std::nullopt;
        constexpr std::string_view HANDING_ON[] = {"rev", "skip", "take"};
        return std::ranges::contains(HANDING_ON, call->method) ? items(*call->receiver) : std::nullopt;
    }

    // A call of the library's method that no method of the program's of that name may stand for, and whose
    // arguments are no ranges, which would take a slice.
    const Expr::MethodCall* library_call(const Expr& value) const {
        const auto* call = value.as<Expr::MethodCall>();
        if (!call || std::ranges::any_of(call->args, [](const Expr& arg) { return arg.is<Expr::Range>(); }))
            return nullptr;
        if (!compiler_.function_names.contains(call->method))
            return call;
        // The program has a method of that name, which a receiver of the library's kind reaches only where none of
        // its traits gives it to the library's types. The kind is the place's, or where that is not known, what
        // inference found the receiver, whatever it is (`v.first().unwrap().clone()`).
        const auto place = place_of(*call->receiver);
        Kind kind = place ? kind_of_place(place->first, place->second).first : Kind::Unknown;
        if (const auto inferred = compiler_.inferred_library_receivers.find(call);
            kind == Kind::Unknown && inferred != compiler_.inferred_library_receivers.end())
            kind = kind_named(inferred->second);
        return (collection(kind) || kind == Kind::Option) && library_method(kind, call->method) ? call : nullptr;
    }

    // What is copied or moved out of a value that holds no reference, by a place or by the library's methods that
    // give one of its elements (`*v.first().unwrap()`, `v.iter().copied().max().unwrap()`, `o.unwrap()`), and what
    // a `clone` makes of such a place or of a reference to one, where inference finds it of a type that is `Clone`
    // (not the reference that a clone of what is not `Clone` gives): a value of its own.
    std::optional<std::pair<Holds, std::pair<Kind, std::string>>> taken_out(const Pat::Bind& bind,
                                                                            const Expr& value) const {
        const auto made = std::pair{Holds::Own, std::pair{Kind::Unknown, std::string()}};
        if (reach(value) == 0)
            return made;
        const auto* call = value.as<Expr::MethodCall>();
        const auto found = compiler_.inferred_binding_types.find(&bind);
        if (!call || call->method != "clone" || !call->args.empty() || compiler_.function_names.contains("clone") ||
            found == compiler_.inferred_binding_types.end() || !clones_written(found->second) ||
            !reach(*call->receiver))
            return std::nullopt;
        return made;
    }

    std::optional<uint32_t> find(std::string_view name) const {
        for (const auto& scope : std::views::reverse(scopes_)) {
            for (const uint32_t id : std::views::reverse(scope)) {
                if (bindings_[id].name == name)
                    return id;
            }
        }
        return std::nullopt;
    }

    // A scope left: what its bindings hold can no longer be used, and a borrow of one that holds a value of its own,
    // held by a binding from outside, is broken by its drop.
    void close_scope() {
        if (flow_ && !flow_->empty()) {
            const uint32_t first =
                scopes_.back().empty() ? static_cast<uint32_t>(bindings_.size()) : scopes_.back().front();
            std::erase_if(*flow_, [&](const auto& entry) { return entry.first.holder >= first; });
            drop_owners(first);
        }
        scopes_.pop_back();
    }

    // The bindings from `first` on are dropped here: the borrows of those that own their value are broken. One that
    // borrows a scrutinee's temporary goes where its statement ends (`end_temporaries`).
    void drop_owners(uint32_t first) {
        if (!flow_)
            return;
        for (auto& [loan, broken] : *flow_) {
            if (loan.owner >= first && !broken.line && (owns_storage(loan) || loan.direct.sealed) &&
                !held_to_statement_.contains(loan.owner))
                broken = {.line = line_, .path = {}, .dropped = true};
        }
    }

    // The temporaries of the statements from the place `from` on among `endings_` are dropped here, where they end
    // or a `break` or `continue` leaves them: the borrows of what binds them are broken, and where they end (`close`)
    // those bindings are gone.
    void end_temporaries(size_t from, bool close) {
        if (flow_) {
            for (auto& [loan, broken] : *flow_) {
                const auto held = held_to_statement_.find(loan.owner);
                if (held != held_to_statement_.end() && held->second >= from && !broken.line)
                    broken = {.line = line_, .path = {}, .dropped = true};
            }
        }
        if (close)
            std::erase_if(held_to_statement_, [&](const auto& held) { return held.second >= from; });
    }

    // The place among `endings_` of the innermost pass of the loop at `loop` in `loop_scopes_`, or of the innermost
    // body; none outside them.
    size_t ending_of(Ends kind, size_t loop = 0) const {
        for (size_t at = endings_.size(); at-- > 0;) {
            if (endings_[at].kind == kind && (kind != Ends::Pass || endings_[at].loop == loop))
                return at;
            if (endings_[at].kind == Ends::Body)
                break;
        }
        return SIZE_MAX;
    }

    // A `break` or a `continue` out of a loop leaves the statements inside its pass.
    void leave_temporaries(const LoopScope& scope) {
        if (const size_t pass = ending_of(Ends::Pass, &scope - loop_scopes_.data()); pass != SIZE_MAX)
            end_temporaries(pass, false);
    }

    // A scrutinee that is a temporary holding no reference (`it.next()`, `make()`, and what a `&` of one borrows:
    // `&st.pop()`), which is dropped where the innermost statement, arm, branch, pass or body around it ends; none
    // of a place (`o`, `v[0]`) or of what may hold a reference (`v.first()`, `Some("x")`).
    const Expr* temporary_scrutinee(const Expr& scrutinee) const {
        const auto* borrow = scrutinee.as<Expr::Unary>();
        const Expr& temporary = borrow && borrow->op == "&" ? *borrow->operand : scrutinee;
        return is_place(temporary) || temporary.is<Expr::Index>() || !plain_value(temporary) || constant(temporary)
                   ? nullptr
                   : &temporary;
    }

    // Whether a value is made of literals alone, through operators, casts, tuples, arrays, records and variants
    // (`&[1, 2, 3]`, `&Some(7)`, `(1, 2)`): rustc makes what borrows it a `'static` of its own, not a temporary.
    bool constant(const Expr& value) const {
        const auto all = [&](std::span<const Expr> parts) {
            return std::ranges::all_of(parts, [&](const Expr& part) { return constant(part); });
        };
        if (value.is<Expr::Int, Expr::Float, Expr::Bool, Expr::Char, Expr::Str, Expr::Unit>())
            return true;
        if (const auto* unary = value.as<Expr::Unary>())
            return (unary->op == "-" || unary->op == "!") && constant(*unary->operand);
        if (const auto* binary = value.as<Expr::Binary>())
            return constant(*binary->lhs) && constant(*binary->rhs);
        if (const auto* cast = value.as<Expr::Cast>())
            return constant(*cast->expr);
        if (const auto* parts = value.as<Expr::Tuple>())
            return all(parts->elems);
        if (const auto* parts = value.as<Expr::Array>())
            return all(parts->elems);
        if (const auto* repeat = value.as<Expr::Repeat>())
            return constant(*repeat->value) && constant(*repeat->count);
        if (const auto* literal = value.as<Expr::StructLit>())
            return !literal->base && std::ranges::all_of(literal->fields, [&](const Expr::NamedField& field) {
                return constant(field.value);
            });
        if (value.is<Expr::Path>())
            return !(value.plain_name() && find(*value.plain_name()));
        const auto* call = value.as<Expr::Call>();
        const auto* callee = call ? call->callee->as<Expr::Path>() : nullptr;
        if (!callee || !all(call->args))
            return false;
        const std::string name = segs(callee->segments);
        if (compiler_.fns.contains(name))
            return false;
        return name == "Some" || name == "Ok" || name == "Err" || compiler_.structs.contains(name) ||
               (callee->segments.size() == 2 && compiler_.enums.contains(callee->segments.front()));
    }

    // The bindings from `first` on that the pattern of a `while let`, an `if let` or an arm binds by `ref` or through
    // a `&` of a scrutinee's temporary borrow it: they hold it as a value of their own, dropped where it is, at the
    // end of the innermost statement, arm, branch, pass or body around the scrutinee (`let t = match it.next() {
    // Some(ref w) => w.as_str(), .. };`, a `while let`'s pass).
    void borrow_temporary(const Pat& pat, const Expr& scrutinee, uint32_t first) {
        const Expr* temporary = temporary_scrutinee(scrutinee);
        if (!temporary)
            return;
        const bool through = temporary != &scrutinee;
        std::set<std::string> borrowers;
        each_binding(pat, [&](const std::string& name, const Pat::Bind* bind) {
            if (through || (bind && bind->taken != Pat::Taken::Value))
                borrowers.insert(name);
        });
        for (uint32_t id = first; id < bindings_.size(); ++id) {
            Binding& binding = bindings_[id];
            if (binding.let || !borrowers.contains(binding.name) ||
                (binding.holds != Holds::Unknown && binding.holds != Holds::SharedRef))
                continue;
            binding.holds = Holds::Own;
            binding.plain = true;
            binding.borrower = true;
            of_temporaries_.insert(id);
            if (!endings_.empty())
                held_to_statement_[id] = endings_.size() - 1;
        }
    }

    // An arm, a branch or a pass ends here, with the temporaries made in it outside its statements: what its value
    // lends of them may not leave it (rustc: E0716), unless a statement throws the value away.
    Outcome<void> end_branch(const Lent* value, std::string_view scope) {
        const size_t level = endings_.size() - 1;
        for (const auto& [loan, broken] : value ? value->loans : std::vector<std::pair<Loan, Broken>>{}) {
            if (const auto held = held_to_statement_.find(loan.owner);
                held != held_to_statement_.end() && held->second >= level)
                return error_on_line(loan.line, temporary_dropped(loan.owner, base::format("{} dışında", scope)));
        }
        end_temporaries(level, true);
        return {};
    }
    // What a branch gives, where a statement does not throw it away.
    std::optional<Lent> given_by(const Expr& branch) const {
        const parser::Block* block = nullptr;
        if (const auto* inner = branch.as<Expr::Block>())
            block = &inner->block;
        else if (const auto* choice = branch.as<Expr::If>())
            block = &choice->then_block;
        else if (const auto* choice = branch.as<Expr::IfLet>())
            block = &choice->then_block;
        if (block && discarded_.contains(block))
            return std::nullopt;
        return lent(branch);
    }

    // The temporary that a `for` loop walks by a `&` of it or its `iter`, where it holds no reference.
    const Expr* walked_temporary(const Expr& iterable) const {
        const Expr* walked = nullptr;
        if (const auto* borrow = iterable.as<Expr::Unary>(); borrow && borrow->op.starts_with('&'))
            walked = &*borrow->operand;
        else if (const auto* call = iterable.as<Expr::MethodCall>();
                 call && call->args.empty() && (call->method == "iter" || call->method == "iter_mut") &&
                 !compiler_.function_names.contains(call->method))
            walked = &*call->receiver;
        return walked && temporary_scrutinee(*walked) == walked ? walked : nullptr;
    }

    std::string temporary_dropped(uint32_t owner, std::string_view later) const {
        if (bindings_[owner].name == "\x02")
            return base::format("for döngüsünün yürüdüğü geçici değer deyiminin sonunda bırakılıyor, ama ondan ödünç "
                                "alınan {} kullanılıyor, ki rustc bunu derlemez: geçici değeri önce kendi değişkenine "
                                "bağlayın",
                                later);
        return base::format("'{}' eşlendiği geçici bir değerden ödünç alıyor, ama o değer deyiminin ya da döngü "
                            "geçişinin sonunda bırakılıyor: ödünç {} kullanılıyor, ki rustc bunu derlemez; geçici "
                            "değeri önce kendi değişkenine bağlayın",
                            bindings_[owner].name, later);
    }

    // Whether a binding surely holds a value of its own, which its drop ends, and no reference in it: a borrow of
    // it, or of any part of it, then cannot leave its scope.
    bool owns_itself(uint32_t id) const { return bindings_[id].plain && facts(id).holds == Holds::Own; }
    // Whether a borrow is of storage that the drop of its owner ends, whatever derefs it: of a binding that owns its
    // value and holds no reference, or of the own values of a map reached by a walk.
    bool owns_storage(const Loan& loan) const { return owns_itself(loan.owner) || loan.direct.values; }

    // Whether `&` of a place borrows the storage of the binding that it is rooted in, not what a reference held
    // there points to: the binding whole, whatever it holds, and of one that holds a value of its own, an element of
    // its list, array or map, or a field of its tuple or of its record of the program's.
    bool own_storage(const Expr& place, uint32_t owner) const {
        if (place.plain_name())
            return true;
        const Binding& binding = facts(owner);
        if (binding.holds != Holds::Own)
            return false;
        if (const auto* index = place.as<Expr::Index>(); index && index->base->plain_name())
            return binding.kind == Kind::List || binding.kind == Kind::Map ||
                   (binding.init && !binding.declared && binding.init->is<Expr::Array, Expr::Repeat>());
        const auto* field = place.as<Expr::Field>();
        if (!field || !field->base->plain_name())
            return false;
        if (binding.kind == Kind::Record) {
            const auto found = compiler_.structs.find(binding.record);
            return found != compiler_.structs.end() && std::ranges::contains(found->second.fields, field->name) &&
                   !compiler_.fns.contains(base::format("{}::deref", binding.record));
        }
        if (binding.declared || binding.init)
            return binding.declared ? binding.declared->is<parser::Type::Tuple>()
                                    : binding.init && binding.init->is<Expr::Tuple>();
        // A pattern's, of its own by what it is bound to: a tuple where inference finds one.
        const auto found =
            binding.bind ? compiler_.inferred_binding_types.find(binding.bind) : compiler_.inferred_binding_types.end();
        return found != compiler_.inferred_binding_types.end() && found->second.starts_with('(');
    }

    // Whether `&w` of a binding borrows its storage whatever type is asked for: it owns a list, a map, a set, an
    // `Option`, a tuple or a record of the program's that has no `Deref`, none of which derefs to a reference that it
    // holds (`&Vec<&str>` goes only as far as `&[&str]`), where a `Box` of a reference or a reference would.
    bool sealed_whole(uint32_t owner) const {
        const Binding& binding = facts(owner);
        if (binding.holds != Holds::Own)
            return false;
        if (binding.kind == Kind::List || binding.kind == Kind::Map || binding.kind == Kind::Set ||
            binding.kind == Kind::Option)
            return true;
        if (binding.kind == Kind::Record)
            return compiler_.structs.contains(binding.record) &&
                   !compiler_.fns.contains(base::format("{}::deref", binding.record));
        if (binding.declared)
            return binding.declared->is<parser::Type::Tuple>();
        return binding.init && binding.init->is<Expr::Tuple>();
    }

    // What a value lends, none of it marked as of a binding's own storage: where it may have been dereferenced. A
    // borrow of a binding whole that no deref gets through (`whole`) keeps its mark, unless `all`.
    static Lent undirected(Lent made, bool all = true) {
        for (auto& [loan, broken] : made.loans) {
            if (all || !loan.direct.whole)
                loan.direct = {.values = loan.direct.values};
        }
        return made;
    }

    // What is reached through a borrow of a binding whole (its walk, its elements, an `Option` of one) borrows the
    // storage still, but no longer whole: an element may be dereferenced.
    static Lent parted(Lent made) {
        for (auto& [loan, broken] : made.loans)
            loan.direct.whole = false;
        return made;
    }

    // Whether a borrow of a binding's own storage surely keeps its type on the way out of the binding's scope: its
    // value keeps its type there (`kept`), is a walk or an `Option`, which no coercion derefs, or borrows the binding
    // whole where no deref gets through.
    static bool undereferenced(const Loan& loan, Shape form, bool kept) {
        return loan.direct.on &&
               (kept || loan.direct.whole || loan.direct.wrapped || form == Shape::Iter || form == Shape::Option);
    }

    // ---- the depth of `&` of a type

    // How many `&` a written type begins with, where what they refer to is surely no reference: a type of the
    // library's or the program's own, not a parameter or an alias, which may be one.
    std::optional<size_t> depth_of(const parser::Type& type) const {
        if (const auto* reference = type.as<parser::Type::Ref>()) {
            const auto inner = depth_of(*reference->inner);
            return inner ? std::optional(*inner + 1) : std::nullopt;
        }
        if (type.is<parser::Type::Tuple, parser::Type::Slice>())
            return 0;
        const auto* path = type.as<parser::Type::Path>();
        constexpr std::string_view LIBRARY[] = {"String",   "str",      "Vec",    "VecDeque", "HashMap", "HashSet",
                                                "BTreeMap", "BTreeSet", "Option", "Result",   "Box"};
        if (!path || path->callable || compiler_.aliases.contains(path->name))
            return std::nullopt;
        if (std::ranges::contains(LIBRARY, path->name) ||
            std::ranges::contains(holding_forms::PLAIN_TYPES, path->name) ||
            (own_type(path->name) && !compiler_.type_parameters.contains(path->name)))
            return 0;
        return std::nullopt;
    }

    // The type of the elements of a list or an array (the values of a map) that a written type names, through the
    // references to it.
    static const parser::Type* element_of(const parser::Type& type) {
        if (const auto* reference = type.as<parser::Type::Ref>())
            return element_of(*reference->inner);
        if (const auto* slice = type.as<parser::Type::Slice>())
            return &*slice->elem;
        const auto* path = type.as<parser::Type::Path>();
        if (path && (path->name == "HashMap" || path->name == "BTreeMap") && path->args.size() == 2)
            return &path->args[1];
        return path && (path->name == "Vec" || path->name == "VecDeque") && path->args.size() == 1 ? &path->args[0]
                                                                                                   : nullptr;
    }

    // How many `&` the type of a value begins with, where the value shows it: a literal, a library method that gives
    // a `&str`, a binding, an element or a field of one and a `&` of those, by what is written of the binding or
    // what its `let` gives it. The bindings named must be older than `before`, so that the one named where that
    // value was made is the one seen.
    // `unique` is told whether the outermost of those `&` is a `&mut`.
    std::optional<size_t> depth_of(const Expr& value, uint32_t before, int steps = 8, bool* unique = nullptr) const {
        const auto typed = [&](const parser::Type& type) {
            if (unique)
                *unique = type.is<parser::Type::Ref>() && type.as<parser::Type::Ref>()->mutable_;
            return depth_of(type);
        };
        if (unique)
            *unique = false;
        if (steps == 0)
            return std::nullopt;
        if (value.is<Expr::Str>())
            return 1;
        if (value.is<Expr::Int, Expr::Float, Expr::Bool, Expr::Char>())
            return 0;
        if (const auto* unary = value.as<Expr::Unary>(); unary && unary->op.starts_with('&')) {
            const auto inner = depth_of(*unary->operand, before, steps - 1);
            if (unique)
                *unique = unary->op == "&mut";
            return inner ? std::optional(*inner + 1) : std::nullopt;
        }
        if (const auto* call = value.as<Expr::MethodCall>()) {
            constexpr std::string_view GIVE_STR[] = {"as_str", "trim", "trim_start", "trim_end"};
            return call->args.empty() && std::ranges::contains(GIVE_STR, call->method) &&
                           !compiler_.function_names.contains(call->method)
                       ? std::optional<size_t>(1)
                       : std::nullopt;
        }
        const Expr* base = &value;
        if (const auto* index = value.as<Expr::Index>(); index && !index->index->is<Expr::Range>())
            base = &*index->base;
        const auto* field = value.as<Expr::Field>();
        if (field)
            base = &*field->base;
        const std::string* name = base->plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        if (!id || *id >= before)
            return std::nullopt;
        const Binding& binding = bindings_[*id];
        const parser::Type* written = binding.declared ? binding.declared : binding.parameter;
        if (base == &value)
            return written        ? typed(*written)
                   : binding.init ? depth_of(*binding.init, *id, steps - 1, unique)
                                  : std::nullopt;
        if (!field)
            return element_depth(*id, steps, unique);
        // A field of a tuple, by what its `let` gives or writes it, or of a record of the program's, by its
        // declaration.
        size_t at = 0;
        const bool numbered =
            std::from_chars(field->name.data(), field->name.data() + field->name.size(), at).ec == std::errc{};
        if (const auto* tuple = written ? written->as<parser::Type::Tuple>() : nullptr; tuple && numbered)
            return at < tuple->elems.size() ? typed(tuple->elems[at]) : std::nullopt;
        if (const auto* tuple = !written && binding.init ? binding.init->as<Expr::Tuple>() : nullptr; tuple && numbered)
            return at < tuple->elems.size() ? depth_of(tuple->elems[at], *id, steps - 1, unique) : std::nullopt;
        const Binding& facts_of = facts(*id);
        const auto found =
            facts_of.kind == Kind::Record ? compiler_.structs.find(facts_of.record) : compiler_.structs.end();
        if (found == compiler_.structs.end() || !found->second.field_types ||
            compiler_.type_parameters.contains(facts_of.record))
            return std::nullopt;
        const auto& fields = found->second.fields;
        const auto place = static_cast<size_t>(std::ranges::find(fields, field->name) - fields.begin());
        return place < fields.size() && place < found->second.field_types->size()
                   ? typed((*found->second.field_types)[place])
                   : std::nullopt;
    }

    // How many `&` the type of the elements of a binding's list, array or map begins with, by its written type or
    // by its `let`'s `vec!` or array.
    std::optional<size_t> element_depth(uint32_t id, int steps, bool* unique = nullptr) const {
        if (unique)
            *unique = false;
        const Binding& binding = bindings_[id];
        if (const parser::Type* written = binding.declared ? binding.declared : binding.parameter) {
            const parser::Type* element = element_of(*written);
            if (unique && element)
                *unique = element->is<parser::Type::Ref>() && element->as<parser::Type::Ref>()->mutable_;
            return element ? depth_of(*element) : std::nullopt;
        }
        const Expr* init = binding.init;
        if (const auto* macro = init ? init->as<Expr::Macro>() : nullptr; macro && macro->name == "vec")
            return macro->args.empty() ? std::nullopt
                   : macro->repeats
                       ? (macro->args.front().is<Expr::Repeat>()
                              ? depth_of(*macro->args.front().as<Expr::Repeat>()->value, id, steps - 1, unique)
                              : std::nullopt)
                       : depth_of(macro->args.front(), id, steps - 1, unique);
        if (const auto* array = init ? init->as<Expr::Array>() : nullptr; array && !array->elems.empty())
            return depth_of(array->elems.front(), id, steps - 1, unique);
        return values_own(id) ? std::optional<size_t>(0) : std::nullopt;
    }

    // Whether a binding owns a map whose values the move check found to hold no reference, whatever its keys are
    // (`w.insert("k", s)`): a borrow of one of them is one of the binding's own storage.
    bool values_own(uint32_t id) const {
        const Pat::Bind* bind = bindings_[id].bind;
        if (!bind || bind->taken != Pat::Taken::Value || facts(id).kind != Kind::Map || facts(id).holds != Holds::Own)
            return false;
        const auto values = compiler_.values_plainly.find(bind);
        return values != compiler_.values_plainly.end() &&
               std::ranges::all_of(values->second, [&](const std::string& name) {
                   return compiler_.structs.contains(name) && own_type(name) &&
                          no_reference(parser::Type(parser::Type::Path{name, {}}));
               });
    }

    // Whether a value is given where the type asked for is its own: as many `&` as its type begins with, which no
    // deref coercion then takes off (`let x: &&str = { ..; &w[0] }` of a `Vec<&str>`), where rustc would deref it to
    // what a reference in it borrows were there fewer (`let x: &str`).
    bool asked_as_it_is(std::optional<size_t> asked, const Expr& value) const {
        if (!asked)
            return false;
        const auto own = depth_of(value, static_cast<uint32_t>(bindings_.size()));
        return own && *own == *asked;
    }
    bool asked_as_it_is(const void* giver, const Expr& value) const {
        const auto found = asked_.find(giver);
        return found != asked_.end() && asked_as_it_is(depth_of(*found->second), value);
    }

    // A value that leaves the scope whose bindings start at `first` (a block's tail, an arm's or a closure's value,
    // a `break`'s or a `return`'s) may not hold a borrow of one of them that its drop there ends (rustc: E0597, or
    // E0515 of a function's or a closure's result). Of a binding that may hold references, only a borrow of its own
    // storage is ended so, and only where nothing derefs it on the way (`undereferenced`): one given where a type is
    // asked for may be dereferenced on the way out to what a reference in it borrows (`let x: &str = { ..; &w[0] }`).
    // A binding from outside given such a borrow (`r = w.first()`, `out.push(&w)`) holds it sealed so, which the
    // drop of the binding that it borrows breaks (`drop_owners`).
    // A binding that borrows a scrutinee's temporary until its statement or body ends (`held_to_statement_`) goes
    // with the value unless that lies inside the scope at `leaving` among `endings_` (a pass that a `break` leaves, a
    // body that a `return` or its tail leaves), or that scope itself.
    Outcome<void> leaves_scope(const Lent& value, uint32_t first, std::string_view scope, bool kept = false,
                               size_t leaving = SIZE_MAX) const {
        for (const auto& [loan, broken] : value.loans) {
            if (loan.owner < first || (!owns_storage(loan) && !undereferenced(loan, value.form, kept)))
                continue;
            if (const auto held = held_to_statement_.find(loan.owner);
                held != held_to_statement_.end() && held->second < leaving)
                continue;
            if (of_temporaries_.contains(loan.owner))
                return error_on_line(loan.line, temporary_dropped(loan.owner, base::format("{} dışında", scope)));
            return error_on_line(loan.line,
                                 base::format("'{}' {} sonunda bırakılıyor, ama {} verdiği değer ondan ödünç alıyor, "
                                              "ki rustc bunu derlemez: değeri {} dışında bağlayın ya da kendi "
                                              "değerini verin (clone, to_string, to_vec)",
                                              bindings_[loan.owner].name, scope, scope, scope));
        }
        return {};
    }

    // What a `&mut` parameter refers to outlives the body, so a borrow of one of the body's bindings that it is
    // given and that the body's end drops may not stay there (rustc: E0597): `out.push(w.first())`.
    Outcome<void> kept_by_parameters() const {
        if (!flow_)
            return {};
        for (const auto& [loan, broken] : *flow_) {
            if (loan.holder < body_first_ && loan.owner >= body_first_ && broken.dropped &&
                facts(loan.holder).holds == Holds::MutRef)
                return error_on_line(loan.line,
                                     base::format("'{}' işlevin sonunda bırakılıyor, ama '{}' ondan ödünç alınanı "
                                                  "saklıyor, ki rustc bunu derlemez: kendi değerini verin (clone, "
                                                  "to_string, to_vec)",
                                                  bindings_[loan.owner].name, bindings_[loan.holder].name));
        }
        return {};
    }

    // What a closure captures outlives each call of it, so a borrow of one of the closure's own bindings (its
    // parameters, its body's) that a binding from outside is given there may not stay there as the call returns and
    // drops them (rustc: E0597, E0521): `v.into_iter().for_each(|w| out.push(w.as_str()))`.
    // An assignment to a captured binding is not followed as the closure's flow, so it is checked where it is made.
    Outcome<void> kept_by_captures(uint32_t first) const {
        for (const auto& [loan, broken] : *flow_) {
            if (loan.holder < first && loan.owner >= first &&
                (owns_storage(loan) || loan.direct.sealed || bindings_[loan.owner].call_local))
                return escapes_call(loan, loan.holder);
        }
        return {};
    }
    Outcome<void> escapes_call(const Loan& loan, uint32_t holder) const {
        return error_on_line(loan.line, base::format("'{}' kapanışın sonunda bırakılıyor, ama '{}' ondan ödünç "
                                                     "alınanı saklıyor, ki rustc bunu derlemez: kendi değerini verin "
                                                     "(clone, to_string, to_vec)",
                                                     bindings_[loan.owner].name, bindings_[holder].name));
    }

    // Whether a touch of a place can matter: some borrow is held, or a closure's captures are being gathered.
    bool watching() const { return (flow_ && !flow_->empty()) || !closures_.empty(); }

    uint32_t declare(std::string name, Holds holds = Holds::Unknown, Kind kind = Kind::Unknown,
                     std::string record = {}) {
        const auto id = static_cast<uint32_t>(bindings_.size());
        bindings_.push_back({std::move(name), holds, kind, std::move(record)});
        scopes_.back().push_back(id);
        return id;
    }

    // A binding noted as a number, a `char` or a `bool` where its declared or inferred type says so, or the literal
    // or cast that it is given.
    void note_scalar(uint32_t id, const parser::Type* declared, const Pat::Bind* bind, const Expr* value = nullptr) {
        if (!declared && value && value->is<Expr::Int, Expr::Float, Expr::Bool, Expr::Char, Expr::Cast>()) {
            scalars_.insert(id);
            return;
        }
        std::string_view type;
        if (const auto* path = declared ? declared->as<parser::Type::Path>() : nullptr)
            type = path->name;
        else if (const auto found = bind && !declared ? compiler_.inferred_binding_types.find(bind)
                                                      : compiler_.inferred_binding_types.end();
                 found != compiler_.inferred_binding_types.end())
            type = found->second;
        if (!type.empty() && std::ranges::contains(holding_forms::PLAIN_TYPES, type))
            scalars_.insert(id);
    }

    // Whether a binding surely holds a `Copy` value of its own: a number, a `char`, a `bool` or a record so derived.
    bool copied(uint32_t id) const {
        const Binding& binding = facts(id);
        if (scalars_.contains(id))
            return true;
        if (binding.kind != Kind::Record || binding.holds != Holds::Own)
            return false;
        const auto type = own_type(binding.record);
        return type && (compiler_.program.types[*type].copy || compiler_.copy_impls.contains(binding.record));
    }

    void declare_names(const Pat& pat) {
        Names names;
        pat_names(pat, names);
        const auto first = static_cast<uint32_t>(bindings_.size());
        for (const std::string& name : names)
            declare(name);
        each_binding(pat, [&](const std::string& name, const Pat::Bind* bind) {
            for (uint32_t id = first; bind && id < bindings_.size(); ++id) {
                if (bindings_[id].name == name && !bindings_[id].bind)
                    bindings_[id].bind = bind;
            }
        });
    }

    // A binding and the fields down to a place, where the expression names one: `x`, `x.a.b`.
    std::optional<std::pair<uint32_t, std::string>> place_of(const Expr& expr) const {
        if (const auto* name = expr.plain_name()) {
            const auto id = find(*name);
            return id ? std::optional(std::pair{*id, std::string()}) : std::nullopt;
        }
        if (const auto* field = expr.as<Expr::Field>()) {
            auto place = place_of(*field->base);
            if (place)
                place->second = place->second.empty() ? field->name : base::format("{}.{}", place->second, field->name);
            return place;
        }
        return std::nullopt;
    }

    // Whether an expression is written as a place: a name and the fields down from it.
    static bool is_place(const Expr& expr) {
        const Expr* root = &expr;
        while (const auto* field = root->as<Expr::Field>())
            root = &*field->base;
        return root->plain_name();
    }

    // Whether an expression is an element of an indexed place, or a field down from one of a binding whose value
    // holds no reference, which no deref of a reference there gets through: `v[0]`, `v[0].0.name`.
    bool through_index(const Expr& expr) const {
        const Expr* part = &expr;
        while (const auto* field = part->as<Expr::Field>())
            part = &*field->base;
        if (part == &expr || !part->is<Expr::Index>())
            return part->is<Expr::Index>();
        const auto root = part_root(*part);
        return root && owns_itself(*root);
    }

    // The place that a borrow of an expression borrows: through an index, the indexed place; through `*r`, `r`.
    std::optional<std::pair<uint32_t, std::string>> lent_place(const Expr& expr) const {
        if (const auto* index = expr.as<Expr::Index>())
            return lent_place(*index->base);
        if (const auto* unary = expr.as<Expr::Unary>(); unary && unary->op == "*")
            return place_of(*unary->operand);
        if (const auto* field = expr.as<Expr::Field>(); field && !place_of(expr)) {
            auto place = lent_place(*field->base);
            return place;
        }
        return place_of(expr);
    }

    // The kind of a binding's place, through the fields of the program's own types.
    // Whether a place surely holds a `Copy` value: a binding so, or a field declared a number, a `char`, a `bool` or
    // a record so derived.
    bool copied_place(uint32_t binding, std::string_view path) const {
        if (path.empty())
            return copied(binding);
        const size_t dot = path.rfind('.');
        const auto [kind, record] =
            kind_of_place(binding, dot == std::string_view::npos ? std::string_view() : path.substr(0, dot));
        const std::string_view name = dot == std::string_view::npos ? path : path.substr(dot + 1);
        const auto found = kind == Kind::Record ? compiler_.structs.find(record) : compiler_.structs.end();
        if (found == compiler_.structs.end() || !found->second.field_types ||
            compiler_.type_parameters.contains(record))
            return false;
        const auto& fields = found->second.fields;
        const auto at = static_cast<size_t>(std::ranges::find(fields, name) - fields.begin());
        if (at >= fields.size() || at >= found->second.field_types->size())
            return false;
        const auto* type = (*found->second.field_types)[at].as<parser::Type::Path>();
        if (!type || !type->args.empty())
            return false;
        if (std::ranges::contains(holding_forms::PLAIN_TYPES, type->name))
            return true;
        const auto own = own_type(type->name);
        return own && (compiler_.program.types[*own].copy || compiler_.copy_impls.contains(type->name));
    }

    // The kind of an indexed list's element, where the list's declared or inferred type tells it.
    std::pair<Kind, std::string> element_kind(const Expr::Index& index) const {
        const auto place = place_of(*index.base);
        if (!place)
            return {Kind::Unknown, ""};
        if (const parser::Type* type = declared_type(place->first, place->second)) {
            if (const auto* reference = type->as<parser::Type::Ref>())
                type = &*reference->inner;
            if (const auto* slice = type->as<parser::Type::Slice>())
                return kind_of_type(*slice->elem);
            const auto* path = concrete_path(*type);
            if (path && (path->name == "Vec" || path->name == "VecDeque") && path->args.size() == 1 &&
                !own_type(path->name))
                return kind_of_type(path->args.front());
            return {Kind::Unknown, ""};
        }
        const Binding& binding = bindings_[place->first];
        const auto found = place->second.empty() && binding.bind ? compiler_.inferred_binding_types.find(binding.bind)
                                                                 : compiler_.inferred_binding_types.end();
        if (found == compiler_.inferred_binding_types.end())
            return {Kind::Unknown, ""};
        std::string_view element = found->second;
        for (const std::string_view list : {"Vec<", "VecDeque<", "["}) {
            if (element.starts_with(list)) {
                element.remove_prefix(list.size());
                if (element.starts_with('['))
                    return {Kind::List, ""};
                const std::string_view name = element.substr(0, element.find_first_of("<>;]"));
                if (own_type(name))
                    return {Kind::Record, std::string(name)};
                return {terms::is_text_type(name) ? Kind::Text : kind_named(name), ""};
            }
        }
        return {Kind::Unknown, ""};
    }

    std::pair<Kind, std::string> kind_of_place(uint32_t binding, std::string_view path) const {
        const Binding& owner = facts(binding);
        std::pair<Kind, std::string> kind{owner.kind, owner.record};
        for (bool first = true; !path.empty(); first = false) {
            const size_t dot = path.find('.');
            const std::string_view name = path.substr(0, dot);
            path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
            if (first && kind.first != Kind::Record) {
                kind = kind_of_part(binding, name);
                continue;
            }
            const auto found =
                kind.first == Kind::Record ? compiler_.structs.find(kind.second) : compiler_.structs.end();
            if (found == compiler_.structs.end() || !found->second.field_types ||
                compiler_.type_parameters.contains(kind.second))
                return {Kind::Unknown, ""};
            const auto& fields = found->second.fields;
            const auto at = static_cast<size_t>(std::ranges::find(fields, name) - fields.begin());
            if (at >= fields.size() || at >= found->second.field_types->size())
                return {Kind::Unknown, ""};
            kind = kind_of_type((*found->second.field_types)[at]);
        }
        return kind;
    }

    // The kind of a part of a binding's tuple (`w.0`) that holds a value of its own there, by the tuple type that it
    // is declared with, or that inference finds for one that holds no reference (inference writes a reference as
    // what it refers to).
    std::pair<Kind, std::string> kind_of_part(uint32_t binding, std::string_view name) const {
        size_t at = 0;
        if (std::from_chars(name.data(), name.data() + name.size(), at).ptr != name.data() + name.size())
            return {Kind::Unknown, ""};
        const Binding& owner = bindings_[binding];
        const parser::Type* type = owner.declared ? owner.declared : owner.parameter;
        if (const auto* reference = type ? type->as<parser::Type::Ref>() : nullptr)
            type = &*reference->inner;
        if (const auto* tuple = type ? type->as<parser::Type::Tuple>() : nullptr)
            return at < tuple->elems.size() && !tuple->elems[at].is<parser::Type::Ref>()
                       ? kind_of_type(tuple->elems[at])
                       : std::pair{Kind::Unknown, std::string()};
        const auto found = !type && owner.plain && owner.bind ? compiler_.inferred_binding_types.find(owner.bind)
                                                              : compiler_.inferred_binding_types.end();
        if (found == compiler_.inferred_binding_types.end() || !found->second.starts_with('('))
            return {Kind::Unknown, ""};
        // The part's type, counted by the commas outside its brackets.
        std::string_view parts = std::string_view(found->second).substr(1);
        size_t depth = 0, begin = 0, index = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            const char c = parts[i];
            depth += c == '<' || c == '(' || c == '[';
            if ((c == '>' || c == ')' || c == ']') && depth > 0) {
                --depth;
                continue;
            }
            if ((c == ',' || c == ')') && depth == 0) {
                if (index++ == at) {
                    std::string_view part = parts.substr(begin, i - begin);
                    while (part.starts_with(' '))
                        part.remove_prefix(1);
                    const std::string_view named = part.substr(0, part.find_first_of("<>;]"));
                    if (part.starts_with('&') || part.starts_with('(') || part.starts_with('['))
                        return {part.starts_with('[') ? Kind::List : Kind::Unknown, ""};
                    if (own_type(named))
                        return {Kind::Record, std::string(named)};
                    return {terms::is_text_type(named) ? Kind::Text : kind_named(named), ""};
                }
                begin = i + 1;
            }
        }
        return {Kind::Unknown, ""};
    }

    // A place as rustc names it: what a `&mut` binding refers to as `*r`.
    std::string written(uint32_t binding, std::string_view path) const {
        const Binding& named = facts(binding);
        if (path.empty())
            return named.holds == Holds::MutRef ? base::format("*{}", named.name) : named.name;
        return base::format("{}.{}", named.name, path);
    }

    // ---- what values lend

    // The borrows that a binding holds, to be held by what is made of it.
    std::vector<std::pair<Loan, Broken>> held_by(uint32_t holder) const {
        std::vector<std::pair<Loan, Broken>> held;
        if (!flow_)
            return held;
        for (const auto& [loan, broken] : *flow_) {
            if (loan.holder != holder)
                continue;
            // What the holder took as it was, by a `let` without a type or in a walk or an `Option`, it still lends as
            // a borrow of the storage; anything else it may have taken dereferenced.
            auto& [copy, _] = held.emplace_back(loan, broken);
            if (!copy.direct.sealed)
                copy.direct = {.values = copy.direct.values};
        }
        return held;
    }

    // A borrow of a binding's place made here, with those that the binding holds itself.
    Lent lending(Shape form, uint32_t owner, std::string path, bool unique) const {
        // What the binding holds is reached through it, dereferenced; but a walk or an `Option` of a binding that
        // borrows another whole (`let x = &w; x.iter()`) lends from that one's storage as `(&w).iter()` would.
        Lent held = held_at(owner, path);
        const bool through = path.empty() && (form == Shape::Iter || form == Shape::Option);
        Lent made{.form = form,
                  .loans =
                      through ? parted(undirected(std::move(held), false)).loans : undirected(std::move(held)).loans};
        made.loans.emplace_back(Loan{0, owner, std::move(path), line_, unique}, Broken{});
        return made;
    }

    Lent lent(const Expr& value) const {
        if (Lent parts = held_in_parts(value); !parts.loans.empty())
            return parts;
        if (const auto* unary = value.as<Expr::Unary>()) {
            if (unary->op != "&" && unary->op != "&mut")
                return {};
            const auto place = lent_place(*unary->operand);
            if (!place)
                return {};
            Lent made = lending(Shape::Ref, place->first, place->second, unary->op == "&mut");
            made.loans.back().first.itself = unary->operand->plain_name() != nullptr;
            made.loans.back().first.direct.on = own_storage(*unary->operand, place->first);
            made.loans.back().first.direct.whole = unary->operand->plain_name() && sealed_whole(place->first);
            return made;
        }
        if (const auto* name = value.plain_name()) {
            // A binding of a scrutinee's temporary by reference is a borrow of it, as `&w` is.
            if (const auto id = flow_ && !of_temporaries_.empty() ? find(*name) : std::nullopt;
                id && bindings_[*id].borrower) {
                Lent made = lending(Shape::Ref, *id, "", false);
                made.loans.back().first.itself = true;
                made.loans.back().first.direct.on = true;
                return made;
            }
            if (!flow_)
                return {};
            // A `&mut` binding given whole where a reference is expected is reborrowed there, as `&mut *x` (or
            // `&*x`) is: what is made of it holds the binding itself borrowed, besides what the binding holds,
            // though nothing else is borrowed yet (a parameter given on).
            if (compiler_.reborrowed_bindings.contains(&value)) {
                if (const auto id = find(*name)) {
                    Lent made = lending(Shape::Ref, *id, "", !shared_given_.contains(&value));
                    std::ranges::move(held_by(*id), std::back_inserter(made.loans));
                    return made;
                }
            }
            if (flow_->empty())
                return {};
            const auto id = find(*name);
            if (!id || bindings_[*id].form == Shape::None)
                return {};
            return {.form = bindings_[*id].form,
                    .items = bindings_[*id].items,
                    .loans = held_by(*id),
                    .walk_only = bindings_[*id].walk_only};
        }
        if (const auto* call = value.as<Expr::MethodCall>())
            return lent_by_method(*call);
        if (const auto* call = value.as<Expr::Call>())
            return undirected(lent_by_call(*call), false);
        // `dbg!` gives back what it is given.
        if (const auto* macro = value.as<Expr::Macro>(); macro && macro->name == "dbg" && macro->args.size() == 1)
            return lent(macro->args.front());
        if (const auto* closure = value.as<Expr::Closure>()) {
            const auto made = closures_made_.find(closure);
            return made == closures_made_.end() ? Lent{} : made->second;
        }
        return lent_by_branches(value);
    }

    // What a block's value lends: as worked out where its tail was walked, with what the block and the pattern
    // around it bind still in sight, or (of a block not walked yet) its tail's if it binds nothing of its own.
    Lent lent_by_block(const parser::Block& block, bool binds) const {
        if (const auto found = tails_made_.find(&block); found != tails_made_.end())
            return found->second;
        return !binds && block.stmts.empty() && block.tail ? lent(*block.tail) : Lent{};
    }
    Lent lent_by_branch(const Expr& branch, bool binds) const {
        if (const auto* block = branch.as<Expr::Block>())
            return lent_by_block(block->block, binds);
        return binds ? Lent{} : lent(branch);
    }

    // What a value chosen among branches lends (`if c { &v[0] } else { &w[0] }`, `match`, a block): what each
    // branch's value lends.
    Lent lent_by_branches(const Expr& value) const {
        std::vector<Lent> values;
        if (const auto* choice = value.as<Expr::If>()) {
            values.push_back(lent_by_block(choice->then_block, false));
            if (choice->else_branch)
                values.push_back(lent_by_branch(*choice->else_branch, false));
        } else if (const auto* choice = value.as<Expr::IfLet>()) {
            Names bound;
            pat_names(*choice->pat, bound);
            values.push_back(lent_by_block(choice->then_block, !bound.empty()));
            if (choice->else_branch)
                values.push_back(lent_by_branch(*choice->else_branch, false));
        } else if (const auto* choice = value.as<Expr::Match>()) {
            for (const Expr::Arm& arm : choice->arms) {
                if (const auto found = arms_made_.find(&arm.body); found != arms_made_.end()) {
                    values.push_back(found->second);
                    continue;
                }
                Names bound;
                pat_names(arm.pat, bound);
                values.push_back(lent_by_branch(arm.body, !bound.empty()));
            }
        } else if (const auto* block = value.as<Expr::Block>()) {
            values.push_back(lent_by_block(block->block, false));
        } else if (const auto* loop = value.as<Expr::Loop>()) {
            if (const auto found = breaks_made_.find(&loop->body); found != breaks_made_.end())
                values = found->second;
        }
        Lent made;
        for (Lent& part : values) {
            if (part.loans.empty())
                continue;
            made.form = made.form == Shape::None || made.form == part.form ? part.form : Shape::Other;
            made.items = made.items || part.items;
            made.indexed = made.indexed || part.indexed;
            std::ranges::move(part.loans, std::back_inserter(made.loans));
        }
        return made;
    }

    // What a function of the program's gives that its signature ties to some of its arguments, or to its receiver.
    Shape form_of_result(const parser::Type& type, uint32_t function) const {
        if (type.is<parser::Type::Ref>())
            return Shape::Ref;
        const auto* path = type.as<parser::Type::Path>();
        if (path && path->name == "Option" && path->args.size() == 1 && path->args.front().is<parser::Type::Ref>())
            return Shape::Option;
        if (path && (path->name == "Iterator" || path->name == "DoubleEndedIterator"))
            return Shape::Iter;
        // A type parameter given again has the form of what it is given.
        const auto generics = compiler_.generic_parameters.find(function);
        if (path && path->args.empty() && generics != compiler_.generic_parameters.end() &&
            std::ranges::contains(generics->second, path->name))
            return Shape::None;
        return Shape::Other;
    }

    // What the result of a call borrows of its arguments, as the function's signature ties them to it; `receiver`
    // is what it borrows of its receiver, and `shift` the place of its first parameter other than `self` among
    // `args`.
    Lent lent_through(uint32_t function, const Compiler::LentResult& lends, Lent receiver, std::span<const Expr> args,
                      size_t shift) const {
        Lent made = std::move(receiver);
        std::vector<size_t> tied(lends.also);
        if (lends.parameter)
            tied.insert(tied.begin(), *lends.parameter);
        // Of a tuple, each part holds what the parameters that it names lend, the receiver's first; where in a part
        // that is a tuple again is not told.
        std::vector<std::pair<Loan, Broken>> parted;
        const parser::Type& result = *compiler_.result_types.at(function);
        const auto* option = result.as<parser::Type::Path>();
        const bool in_option = option && option->name == "Option" && option->args.size() == 1;
        const auto* tuple = (in_option ? option->args.front() : result).as<parser::Type::Tuple>();
        const auto into_parts = [&](std::span<const std::pair<Loan, Broken>> loans, size_t from) {
            for (size_t part = 0; part < lends.parts.size() && tuple; ++part) {
                if (!std::ranges::contains(lends.parts[part], from))
                    continue;
                for (auto [loan, broken] : loans) {
                    loan.part = base::format("{}{}{}", in_option ? "0." : "", part,
                                             tuple->elems[part].is<parser::Type::Tuple>() ? ".?" : "");
                    parted.emplace_back(std::move(loan), broken);
                }
            }
        };
        if (!lends.parts.empty())
            into_parts(made.loans, Compiler::LentResult::SELF);
        for (const size_t at : tied) {
            if (at + shift >= args.size())
                continue;
            // A borrow of a binding whole stays one where the result borrows every lifetime of the parameter.
            Lent argument = undirected(lent(args[at + shift]), !std::ranges::contains(lends.whole, at));
            if (argument.form == Shape::None)
                continue;
            if (made.form == Shape::None)
                made.form = argument.form;
            if (!lends.parts.empty())
                into_parts(argument.loans, at);
            std::ranges::move(argument.loans, std::back_inserter(made.loans));
        }
        if (made.form == Shape::None)
            return {};
        if (!lends.parts.empty())
            made.loans = std::move(parted);
        const Shape form = form_of_result(*compiler_.result_types.at(function), function);
        if (form != Shape::None)
            made.form = form;
        if (form == Shape::Iter) {
            const auto& path = *compiler_.result_types.at(function)->as<parser::Type::Path>();
            made.items = !path.args.empty() && path.args.front().is<parser::Type::Ref>();
        } else if (form != Shape::None) {
            made.items = false;
        }
        made.indexed = false;
        return made;
    }

    // The program's function that a call calls by its path.
    std::optional<uint32_t> called(const Expr::Call& call) const {
        const auto* callee = call.callee->as<Expr::Path>();
        if (!callee || find(callee->segments.front()))
            return std::nullopt;
        const Segments& path = callee->segments;
        // A function of a block around is found as a top-level one, by the index that it was given.
        if (const parser::Func* inner = nested_fn(path.back())) {
            const auto index = path.size() == 1 ? compiler_.inner_fns.find(inner) : compiler_.inner_fns.end();
            return index == compiler_.inner_fns.end() ? std::nullopt : std::optional(index->second);
        }
        const std::string key = path.size() == 1 ? path.front()
                                : path.size() == 2
                                    ? base::format("{}::{}", path[0] == "Self" ? self_type_ : path[0], path[1])
                                    : std::string();
        const auto function = compiler_.fns.find(key);
        return function == compiler_.fns.end() ? std::nullopt : std::optional(function->second);
    }

    Lent lent_by_call(const Expr::Call& call) const {
        // `std::iter::once(&x)`, `iter::repeat(&x)`: a walk whose items are what it is given.
        if (const auto* callee = call.callee->as<Expr::Path>(); callee && call.args.size() == 1) {
            const Segments& path = callee->segments;
            const bool library = path.size() == 3   ? path[0] == "std" && path[1] == "iter"
                                 : path.size() == 2 ? path[0] == "iter"
                                                    : !compiler_.fns.contains(path[0]) && !find(path[0]);
            if (library && std::ranges::contains(WALKS_GIVEN, path.back())) {
                Lent given = lent(call.args.front());
                if (given.form != Shape::Ref && given.form != Shape::Option)
                    return {};
                return {.form = Shape::Iter, .items = true, .loans = std::move(given.loans)};
            }
        }
        // A `Box` of a closure, or of another value that holds borrows other than as a reference, a walk or an
        // `Option` (which a coercion may deref), holds them (`Box::new(|| w.len())`).
        if (const auto* callee = call.callee->as<Expr::Path>(); callee && call.args.size() == 1 &&
                                                                segs(callee->segments) == "Box::new" &&
                                                                !compiler_.fns.contains("Box::new") && !find("Box")) {
            if (Lent given = lent(call.args.front()); given.form == Shape::Other)
                return given;
            return {};
        }
        // A closure that a `let` binds, called by its name.
        if (const auto* callee = call.callee->as<Expr::Path>(); callee && callee->segments.size() == 1) {
            const auto id = find(callee->segments.front());
            const Expr* init = id ? bindings_[*id].init : nullptr;
            if (const auto* closure = init ? init->as<Expr::Closure>() : nullptr)
                return lent_by_closure_call(*closure, call.args);
        }
        const auto function = compiler_.lent_results.empty() ? std::nullopt : called(call);
        if (!function)
            return {};
        const auto lends = compiler_.lent_results.find(*function);
        if (lends == compiler_.lent_results.end())
            return {};
        // A method called by its path is given its receiver first (`Bag::first(&b)`).
        const auto parameters = compiler_.parameter_types.find(*function);
        const bool method =
            parameters != compiler_.parameter_types.end() && !parameters->second.empty() && !parameters->second.front();
        Lent receiver;
        if (method && !lends->second.parameter && lends->second.self_lent && !call.args.empty())
            receiver = lent(call.args.front());
        return lent_through(*function, lends->second, std::move(receiver), call.args, method ? 1 : 0);
    }

    // Whether a method of the library of that name may give what holds a borrow.
    static bool may_lend(std::string_view method) {
        const auto among = [&](std::span<const std::string_view> names) {
            return std::ranges::contains(names, method);
        };
        return method == "peek" || method == "enumerate" || lends_walk(method) || among(LENDS_WALK_MUT) ||
               among(LENDS_PART) || among(LENDS_ONE) || among(LENDS_ONE_MUT) || among(PASSES_WALK) ||
               among(REMAKES_ITEMS) || among(GIVES_ONE_ITEM) || among(TAKES_PAYLOAD) || among(LENDS_PAYLOAD) ||
               among(LENDS_PAYLOAD_MUT) || among(FINDS_BY_CLOSURE) || among(PAYLOAD_BY_CLOSURE) ||
               among(LENDS_PART_IF_ANY) || among(PUTS_PAYLOAD_MUT);
    }

    // Whether a binding is a `&` (`unique`: a `&mut`), by its written type or by the `&` that its `let` gives it.
    bool refers_shared(const Expr& value, bool unique = false) const {
        const std::string* name = value.plain_name();
        const auto id = name ? find(*name) : std::nullopt;
        if (!id)
            return false;
        const Binding& binding = bindings_[*id];
        const parser::Type* type = binding.parameter ? binding.parameter : binding.declared;
        if (const auto* lent = type ? type->as<parser::Type::Ref>() : nullptr)
            return lent->mutable_ == unique;
        const auto* borrow = !type && binding.init ? binding.init->as<Expr::Unary>() : nullptr;
        return borrow && borrow->op == (unique ? "&mut" : "&");
    }

    // Whether a `clone` is of a `&` (written there, or that a binding's `let` gives it: `let r = &v;`) of a binding
    // whose `let` tells that it holds what is not `Clone` (`let v = vec![N(1)];`, `let v: Vec<N>`): rustc clones the
    // `&` itself.
    bool clones_referent(const Expr::MethodCall& call) const {
        if ((call.method != "clone" && call.method != "to_owned") || !call.args.empty() ||
            compiler_.function_names.contains(call.method))
            return false;
        const auto written = [&](const Expr& value) -> const Binding* {
            const std::string* name = value.plain_name();
            const auto id = name ? find(*name) : std::nullopt;
            return id ? &bindings_[*id] : nullptr;
        };
        const Expr* reference = &*call.receiver;
        // A `&` of a slice, by its written type or by the range that its `let` takes it of: a slice is never `Clone`.
        const auto slice = [](const parser::Type* type) {
            const auto* lent = type ? type->as<parser::Type::Ref>() : nullptr;
            const auto* of = lent ? lent->inner->as<parser::Type::Slice>() : nullptr;
            return of && !of->array;
        };
        const auto ranged = [](const Expr& value) {
            const auto* borrow = value.as<Expr::Unary>();
            const auto* index = borrow && borrow->op == "&" ? borrow->operand->as<Expr::Index>() : nullptr;
            return index && index->index->is<Expr::Range>();
        };
        if (ranged(*reference))
            return true;
        if (const Binding* binding = written(*reference)) {
            if (slice(binding->parameter ? binding->parameter : binding->declared) ||
                (binding->init && !binding->declared && ranged(*binding->init)))
                return true;
        }
        if (const Binding* binding = written(*reference); binding && binding->init && !binding->declared)
            reference = binding->init;
        const auto* borrow = reference->as<Expr::Unary>();
        const Binding* referent = borrow && borrow->op == "&" ? written(*borrow->operand) : nullptr;
        if (!referent || referent->unclonable)
            return referent != nullptr;
        // A `&` of a `&` clones into that `&`: a `&` is `Clone`; of a `&mut`, which is not, into the `&` itself.
        if (refers_shared(*borrow->operand) || refers_shared(*borrow->operand, true))
            return true;
        const Holding held = referent->declared ? compiler_.holding_of_type(*referent->declared)
                             : referent->init && !referent->init->is<Expr::Path>()
                                 ? compiler_.holding_before_compiling(*referent->init)
                                 : Holding{};
        return held.kind == holding_forms::Kind::Owned && compiler_.surely_clone(held) == false;
    }

    Lent lent_by_method(const Expr::MethodCall& call) const {
        const std::string& method = call.method;
        // A `clone` of a `&` of what is not `Clone`, or of a `&` of a `&`, is a `&` that borrows what the receiver
        // does.
        if (compiler_.clones_reference(call) || clones_referent(call)) {
            // Of a `&` of a `&`, the clone is that `&`, which lends what it does.
            const auto* borrow = call.receiver->as<Expr::Unary>();
            if (borrow && borrow->op == "&" && refers_shared(*borrow->operand))
                return lent(*borrow->operand);
            return lent(*call.receiver);
        }
        if (!may_lend(method) && !compiler_.function_names.contains(method))
            return {};
        const auto place = place_of(*call.receiver);
        const auto [kind, record] =
            place ? kind_of_place(place->first, place->second) : std::pair{Kind::Unknown, std::string()};
        if (!library_method(kind, method)) {
            const auto function = own_method_of(call);
            if (!function)
                return {};
            const auto lends = compiler_.lent_results.find(*function);
            if (lends == compiler_.lent_results.end())
                return {};
            Lent receiver;
            if (place && !lends->second.parameter && lends->second.self_lent)
                receiver = lending(Shape::Ref, place->first, place->second, lends->second.unique);
            if (Lent held = lends->second.self_held ? lent(*call.receiver) : Lent{}; !held.loans.empty()) {
                receiver.form = receiver.form == Shape::None ? held.form : receiver.form;
                std::ranges::move(held.loans, std::back_inserter(receiver.loans));
            }
            return undirected(lent_through(*function, lends->second, std::move(receiver), call.args, 0));
        }
        const auto among = [&](std::span<const std::string_view> names) {
            return std::ranges::contains(names, method);
        };
        // Of an element, a field or a tuple part that is itself a `&`, a method that lends from its receiver reborrows
        // through that `&`: what it gives lives as long as what the `&` refers to, not the list or the record that
        // holds it (`v[0].trim()` of a `Vec<&str>`, `p.name.trim()` of a field `&'a str`). Where the part's type is not
        // seen to be a `&`, it lends from its holder, as an owned part does.
        if (Lent through = reborrowed(call); through.form != Shape::None)
            return through;
        // A method called on a place: the library's that lend from what they are called on.
        Lent receiver;
        if (place) {
            const Binding& binding = bindings_[place->first];
            // A list, a map, a set or an `Option` of a binding's own lends from its storage, whatever it holds.
            const bool storage = place->second.empty() && facts(place->first).holds == Holds::Own &&
                                 (kind == Kind::List || kind == Kind::Map || kind == Kind::Set || kind == Kind::Option);
            const auto lending = [&](Shape form, uint32_t owner, std::string path, bool unique) {
                Lent made = this->lending(form, owner, std::move(path), unique);
                made.loans.back().first.direct.on = storage;
                return made;
            };
            // A reader's `lines` and `bytes` take it by value.
            const bool reads = (method == "lines" || method == "bytes") && kind != Kind::Text;
            // What an `Option`'s lenders give borrows the `Option` whole, so that a new value in it breaks that.
            const auto whole_option = [&](Lent made) {
                made.loans.back().first.itself = storage && kind == Kind::Option;
                return made;
            };
            if ((lends_walk(method) && !reads) || among(LENDS_WALK_MUT)) {
                Lent made = whole_option(lending(Shape::Iter, place->first, place->second, among(LENDS_WALK_MUT)));
                made.items = !among(WALKS_VALUES);
                made.loans.back().first.direct.values =
                    (method == "values" || method == "values_mut") && kind == Kind::Map && values_own(place->first);
                return made;
            }
            if (among(LENDS_PART))
                return whole_option(lending(Shape::Ref, place->first, place->second, false));
            if (among(LENDS_PAYLOAD) || among(LENDS_PAYLOAD_MUT))
                return whole_option(lending(kind == Kind::Text || kind == Kind::List ? Shape::Ref : Shape::Option,
                                            place->first, place->second, among(LENDS_PAYLOAD_MUT)));
            if (among(LENDS_PART_IF_ANY))
                return lending(Shape::Option, place->first, place->second, false);
            if (kind == Kind::Option && among(PUTS_PAYLOAD_MUT) && call.args.size() == 1)
                return whole_option(lending(Shape::Ref, place->first, place->second, true));
            const bool collection = kind == Kind::Text || kind == Kind::List || kind == Kind::Map || kind == Kind::Set;
            if (collection && (among(LENDS_ONE) || among(LENDS_ONE_MUT)))
                return lending(Shape::Option, place->first, place->second, among(LENDS_ONE_MUT));
            // An iterator that a binding holds lends what it lends; its `peek` lends it as well.
            if (!place->second.empty() || binding.form != Shape::Iter)
                return {};
            if (method == "peek")
                return lending(Shape::Option, place->first, "", true);
            receiver = {.form = Shape::Iter,
                        .items = binding.items,
                        .loans = held_by(place->first),
                        .walk_only = binding.walk_only};
        } else if (const auto element = through_index(*call.receiver) && !compiler_.function_names.contains(method)
                                            ? lent_place(*call.receiver)
                                            : std::nullopt;
                   element && (among(LENDS_PART) || among(LENDS_PAYLOAD) || among(LENDS_PAYLOAD_MUT) ||
                               among(LENDS_PART_IF_ANY) || (lends_walk(method) && !among(WALKS_VALUES)) ||
                               ((among(LENDS_ONE) || among(LENDS_ONE_MUT)) && owns_itself(element->first)) ||
                               puts_payload(call))) {
            // The library's method of an element, or of a field of one, lends from the collection (`v[1].as_str()`,
            // `v[0].iter()`, `v[0].as_ref()`, `v[0].0.trim()`); so does a collection's lender of an element of a
            // value that holds no reference (`v[0].first()`).
            if (among(LENDS_PART)) {
                Lent made = lending(Shape::Ref, element->first, element->second, false);
                made.loans.back().first.direct.on = values_own(element->first);
                return made;
            }
            if (among(PUTS_PAYLOAD_MUT))
                return lending(Shape::Ref, element->first, element->second, true);
            if (among(LENDS_PAYLOAD) || among(LENDS_PAYLOAD_MUT) || among(LENDS_PART_IF_ANY) || among(LENDS_ONE) ||
                among(LENDS_ONE_MUT))
                return lending(Shape::Option, element->first, element->second,
                               among(LENDS_PAYLOAD_MUT) || among(LENDS_ONE_MUT));
            Lent made = lending(Shape::Iter, element->first, element->second, false);
            made.items = true;
            return made;
        } else {
            receiver = lent(*call.receiver);
        }
        return handed_on(std::move(receiver), call);
    }

    // Whether a call puts a value into an `Option` that is not a binding's place (an element, a field of one) and
    // lends its payload then (`v[0].get_or_insert(2)`). A set's `insert` of the same name lends nothing, so `insert`
    // lends only where the element is known to be an `Option`.
    bool puts_payload(const Expr::MethodCall& call) const {
        return std::ranges::contains(PUTS_PAYLOAD_MUT, call.method) && call.args.size() == 1 &&
               (call.method != "insert" ||
                holding_forms::target(compiler_.holding_before_compiling(*call.receiver)).holder ==
                    holding_forms::Holder::Option);
    }

    // The binding whose element a value is, unwrapped from the `Option` that the library's `first`, `last`, `front`
    // or `back` of it gives, or its `get` by a number written there (of a map, by any key): `u.first().unwrap()`.
    std::optional<uint32_t> unwrapped_element(const Expr& value) const {
        const auto* unwrap = value.as<Expr::MethodCall>();
        if (!unwrap || !((unwrap->method == "unwrap" && unwrap->args.empty()) ||
                         (unwrap->method == "expect" && unwrap->args.size() == 1)))
            return std::nullopt;
        const auto* one = unwrap->receiver->as<Expr::MethodCall>();
        const std::string* name = one ? one->receiver->plain_name() : nullptr;
        const auto id = name ? find(*name) : std::nullopt;
        if (!id || !library_method(kind_of_place(*id, "").first, one->method) ||
            !library_method(Kind::Option, unwrap->method))
            return std::nullopt;
        constexpr std::string_view ENDS[] = {"first", "last", "front", "back"};
        const bool end = one->args.empty() && std::ranges::contains(ENDS, one->method);
        const bool got = one->method == "get" && one->args.size() == 1 &&
                         (one->args.front().is<Expr::Int>() || kind_of_place(*id, "").first == Kind::Map);
        return end || got ? id : std::nullopt;
    }

    // What a shared lender of the library called on a part of a place that is surely a `&` (not a `&mut`) gives: what
    // the place holds, since the part is one of the references it holds; nothing-shaped where the part is not such.
    Lent reborrowed(const Expr::MethodCall& call) const {
        const std::string& method = call.method;
        const auto among = [&](std::span<const std::string_view> names) {
            return std::ranges::contains(names, method);
        };
        const bool ref = among(LENDS_PART) || among(LENDS_PAYLOAD) || among(LENDS_PART_IF_ANY);
        const bool option = among(LENDS_ONE) || among(LENDS_PAYLOAD) || among(LENDS_PART_IF_ANY);
        // A reader's `lines` and `bytes` take the `&` itself by value, which lends no more than it does.
        const bool walk = lends_walk(method);
        if ((!ref && !option && !walk) || compiler_.function_names.contains(method))
            return {};
        bool unique = false;
        const auto before = static_cast<uint32_t>(bindings_.size());
        std::optional<size_t> depth;
        std::optional<std::pair<uint32_t, std::string>> owner;
        if (call.receiver->is<Expr::Index, Expr::Field>()) {
            depth = depth_of(*call.receiver, before, 8, &unique);
            owner = lent_place(*call.receiver);
        } else if (const auto id = unwrapped_element(*call.receiver)) {
            depth = element_depth(*id, 8, &unique);
            owner = std::pair{*id, std::string()};
        }
        // A value of a map whose values hold no reference, lent by its own method (`w.get("k").unwrap().as_str()`),
        // borrows the map's own storage.
        if (depth == 0 && owner && among(LENDS_PART) && !call.receiver->is<Expr::Index, Expr::Field>() &&
            values_own(owner->first)) {
            Lent made = lending(Shape::Ref, owner->first, owner->second, false);
            made.loans.back().first.direct.on = true;
            return made;
        }
        if (!depth || *depth == 0 || unique || !owner)
            return {};
        Lent held = held_at(owner->first, owner->second);
        if (walk)
            return {
                .form = Shape::Iter, .items = !among(WALKS_VALUES), .loans = parted(undirected(std::move(held))).loans};
        if (among(LENDS_PART))
            return {.form = Shape::Ref, .loans = undirected(std::move(held)).loans};
        return {.form = Shape::Option, .loans = parted(undirected(std::move(held))).loans};
    }

    // What a method of the library called on a value that lends `receiver` (not a place) hands on of it.
    // What a method of the library gives of what its receiver lends. A method called on a reference derefs it, so
    // that what it gives borrows no binding's own storage through it, and what its arguments and its closure's
    // values lend is marked so nowhere: they may be dereferenced where their types are asked for.
    Lent handed_on(Lent receiver, const Expr::MethodCall& call) const {
        return hands_on(receiver.form == Shape::Ref ? undirected(std::move(receiver), false) : std::move(receiver),
                        call);
    }

    // Whether a closure gives back the item it is called with, as it is (`|x| x`), so that what the item borrows
    // keeps its type.
    static bool gives_item_back(const Expr& function) {
        const auto* closure = function.as<Expr::Closure>();
        if (!closure || closure->params.size() != 1 || closure->ret)
            return false;
        const auto* bind = closure->params.front().as<Pat::Bind>();
        if (!bind || bind->taken != Pat::Taken::Value || closure->params.front().references != 0)
            return false;
        const Expr* body = &*closure->body;
        while (const auto* block = body->as<Expr::Block>()) {
            if (!block->block.stmts.empty() || !block->block.tail)
                return false;
            body = &*block->block.tail;
        }
        const auto* name = body->plain_name();
        return name && *name == bind->name;
    }
    Lent hands_on(Lent receiver, const Expr::MethodCall& call) const {
        const std::string& method = call.method;
        const auto among = [&](std::span<const std::string_view> names) {
            return std::ranges::contains(names, method);
        };
        // A walk that nothing here lends (`(0..n)`) lends what its closure's items lend (`|i| &v[i]`).
        if (receiver.form == Shape::None && among(ITEMS_BY_CLOSURE) && call.args.size() == 1) {
            Lent given = given_by_closure(call.args.front(), receiver);
            if (given.loans.empty())
                return {};
            return {.form = Shape::Iter, .items = true, .loans = std::move(given.loans)};
        }
        switch (receiver.form) {
        case Shape::Iter:
            if (among(PASSES_WALK))
                return receiver;
            if (method == "enumerate") {
                receiver.indexed = !receiver.indexed && receiver.items;
                receiver.items = receiver.indexed;
                return receiver;
            }
            if (among(ITEMS_BY_CLOSURE) && call.args.size() == 1) {
                // The walk still borrows what it borrowed; its items hold only what the closure's values hold.
                const bool back = gives_item_back(call.args.front());
                Lent given = given_by_closure(call.args.front(), receiver);
                if (!back)
                    given = undirected(std::move(given));
                receiver.items = !given.loans.empty();
                receiver.indexed = false;
                receiver.walk_only.clear();
                for (auto& [loan, broken] : receiver.loans) {
                    if (std::ranges::none_of(given.loans, [&](const auto& held) { return held.first == loan; }))
                        receiver.walk_only.push_back(loan);
                    else if (!back)
                        loan.direct = {};
                }
                std::ranges::move(given.loans, std::back_inserter(receiver.loans));
                return receiver;
            }
            if (among(JOINS_WALKS) && call.args.size() == 1) {
                // The walk borrows what the other borrows; its items are references where both walks' are.
                Lent items = items_lent(call.args.front());
                const bool both = receiver.items && !receiver.indexed && !items.loans.empty();
                receiver.items = method == "chain" ? receiver.items && !receiver.indexed : both;
                receiver.indexed = false;
                std::ranges::move(undirected(lent(call.args.front())).loans, std::back_inserter(receiver.loans));
                std::ranges::move(undirected(std::move(items)).loans, std::back_inserter(receiver.loans));
                return receiver;
            }
            if (among(REMAKES_ITEMS)) {
                receiver.items = false;
                receiver.indexed = false;
                return receiver;
            }
            if (among(GIVES_ONE_ITEM) && receiver.items && !receiver.indexed)
                return {.form = Shape::Option, .loans = receiver.item_loans()};
            if (among(FINDS_BY_CLOSURE) && call.args.size() == 1) {
                Lent given = given_by_closure(call.args.front(), receiver);
                return given.loans.empty() ? Lent{} : Lent{.form = Shape::Option, .loans = std::move(given.loans)};
            }
            return {};
        case Shape::Option:
            if (among(TAKES_PAYLOAD)) {
                // `unwrap_or` and `unwrap_or_else` may give their default instead, which lends what it lends.
                if (method == "unwrap_or" && call.args.size() == 1)
                    std::ranges::move(undirected(lent(call.args.front())).loans, std::back_inserter(receiver.loans));
                if (method == "unwrap_or_else" && call.args.size() == 1)
                    std::ranges::move(undirected(given_by_closure(call.args.front(), {})).loans,
                                      std::back_inserter(receiver.loans));
                return {.form = Shape::Ref, .loans = std::move(receiver.loans)};
            }
            if (among(LENDS_PAYLOAD) || among(LENDS_PAYLOAD_MUT))
                return receiver;
            // An `Option`'s `map` to a reference into its payload (`|s| s.as_str()`) or into what it captures.
            if (among(PAYLOAD_BY_CLOSURE) && call.args.size() == 1) {
                Lent given = undirected(given_by_closure(
                    call.args.front(), {.form = Shape::Iter, .items = true, .loans = std::move(receiver.loans)}));
                return given.loans.empty() ? Lent{} : Lent{.form = Shape::Option, .loans = std::move(given.loans)};
            }
            return {};
        case Shape::Ref:
            if (lends_walk(method) || among(LENDS_WALK_MUT))
                return {.form = Shape::Iter, .items = !among(WALKS_VALUES), .loans = parted(std::move(receiver)).loans};
            if (among(LENDS_PART))
                return receiver;
            if (among(LENDS_PAYLOAD) || among(LENDS_PAYLOAD_MUT) || among(LENDS_PART_IF_ANY))
                return {.form = Shape::Option, .loans = parted(std::move(receiver)).loans};
            return {};
        default: return {};
        }
    }

    // What the items that a closure (or a method named by its path, `String::as_str`) gives lend, as an adapter of
    // `walk` calls it on each of the walk's items: a reference into the item, where the walk's items are references
    // (`|s| s.as_str()`, `|p| &p.name`, `|(k, _)| k`, `|s| s.split(' ')`), or into what the closure captures
    // (`|i| &v[i]`). A value of its own (`|s| s.len()`, `|s| s.to_string()`, `|x| *x`) lends nothing.
    Lent given_by_closure(const Expr& function, const Lent& walk) const {
        const bool items = walk.form == Shape::Iter && walk.items;
        if (const auto* path = function.as<Expr::Path>()) {
            const Segments& segments = path->segments;
            const std::string& method = segments.back();
            const bool lends = std::ranges::contains(LENDS_PART, method) ||
                               std::ranges::contains(LENDS_PAYLOAD, method) || lends_walk(method);
            if (!items || segments.size() != 2 || !lends ||
                compiler_.fns.contains(base::format("{}::{}", segments[0], method)))
                return {};
            return {.form = Shape::Ref, .loans = walk.item_loans()};
        }
        const auto* closure = function.as<Expr::Closure>();
        if (closure && closure->params.empty())
            return given_by(*closure->body, Given{});
        if (!closure || closure->params.size() != 1)
            return {};
        // Of the pairs that `enumerate` makes, only the second holds the borrows.
        Names holding;
        Names others;
        const Pat& param = closure->params.front();
        const auto* pair = param.as<Pat::Tuple>();
        if (!items || param.references != 0) {
            pat_names(param, others);
        } else if (walk.indexed && pair && pair->elems.size() == 2 && !pair->slice) {
            pat_names(pair->elems[0], others);
            pat_names(pair->elems[1], pair->elems[1].references == 0 ? holding : others);
        } else if (walk.indexed) {
            pat_names(param, others);
        } else {
            pat_names(param, holding);
        }
        Given names{.others = std::move(others)};
        for (const std::string& name : holding)
            names.holding.emplace(name, Lent{.form = Shape::Ref, .loans = walk.item_loans()});
        return given_by(*closure->body, names);
    }

    // The names in sight of a closure's body while its value is walked: those that hold a borrow with what each
    // lends (a parameter given one, or a binding of the body given one) and those that hold none. Any other name is
    // one that the closure captures.
    struct Given {
        std::map<std::string, Lent, std::less<>> holding;
        Names others;
        const Lent* captured = nullptr; // what the closure holds of what it captures, where it was made

        void bind(const std::string& name, Lent made) {
            holding.erase(name);
            others.erase(name);
            if (made.loans.empty())
                others.insert(name);
            else
                holding.emplace(name, std::move(made));
        }
    };

    // What a closure's value lends: a reference into a name that holds a borrow, a method of the library called on
    // one, a reference into what the closure captures, or a tuple, a struct, `Some`, `Ok` or `Err` holding one; a
    // block's with what its `let`s bind in sight, and a branch's, an arm's or a `return`'s.
    Lent given_by(const Expr& value, const Given& names) const {
        if (const auto* block = value.as<Expr::Block>())
            return given_by_block(block->block, names);
        if (const auto* leave = value.as<Expr::Return>())
            return leave->value ? given_by(*leave->value, names) : Lent{};
        // Of a value chosen among branches, what each gives; what a pattern binds of the value that it matches holds
        // what that value lends.
        const auto matched = [&](const Pat& pat, const Expr& scrutinee) {
            Given inner = names;
            Names bound;
            pat_names(pat, bound);
            const Lent whole = given_by(scrutinee, names);
            const bool reference =
                whole.form == Shape::Ref || whole.form == Shape::Option || whole.form == Shape::Other;
            for (const std::string& name : bound)
                inner.bind(name,
                           reference && pat.references == 0 ? Lent{.form = Shape::Ref, .loans = whole.loans} : Lent{});
            return inner;
        };
        std::vector<Lent> branches;
        if (const auto* choice = value.as<Expr::If>()) {
            branches.push_back(given_by_block(choice->then_block, names));
            if (choice->else_branch)
                branches.push_back(given_by(*choice->else_branch, names));
        } else if (const auto* choice = value.as<Expr::IfLet>()) {
            branches.push_back(given_by_block(choice->then_block, matched(*choice->pat, *choice->scrutinee)));
            if (choice->else_branch)
                branches.push_back(given_by(*choice->else_branch, names));
        } else if (const auto* choice = value.as<Expr::Match>()) {
            for (const Expr::Arm& arm : choice->arms)
                branches.push_back(given_by(arm.body, matched(arm.pat, *choice->scrutinee)));
        }
        if (!branches.empty()) {
            Lent made;
            for (Lent& branch : branches) {
                if (branch.loans.empty())
                    continue;
                made.form = made.form == Shape::None || made.form == branch.form ? branch.form : Shape::Other;
                std::ranges::move(branch.loans, std::back_inserter(made.loans));
            }
            return made.loans.empty() ? Lent{} : made;
        }
        if (Lent parts = given_in_parts(value, names); !parts.loans.empty())
            return parts;
        const auto* unary = value.as<Expr::Unary>();
        const bool reference = unary && (unary->op == "&" || unary->op == "&mut");
        const auto* call = value.as<Expr::MethodCall>();
        if (!reference && !call && !value.plain_name())
            return {};
        // The name that a place, or a chain of method calls on one, is rooted at.
        const std::string* root =
            (reference ? *unary->operand : value).place_root({.derefs = true, .calls = true}).plain_name();
        if (!root)
            return {};
        const auto held = names.holding.find(*root);
        if (held == names.holding.end())
            return names.others.contains(*root) ? Lent{} : captured_lent(value, names.captured);
        if (!call)
            return value.plain_name() ? held->second : Lent{.form = Shape::Ref, .loans = held->second.loans};
        // A method of the library called on what holds a borrow, or on a part of it, hands on what that lends.
        const Expr& receiver = *call->receiver;
        Lent item = receiver.is<Expr::MethodCall>() ? given_by(receiver, names)
                    : receiver.plain_name()         ? held->second
                                                    : Lent{.form = Shape::Ref, .loans = held->second.loans};
        if (item.loans.empty() || compiler_.function_names.contains(call->method))
            return {};
        return handed_on(std::move(item), *call);
    }

    // What a value rooted at what a closure captures lends, its borrows made where the closure took them.
    Lent captured_lent(const Expr& value, const Lent* captured) const {
        Lent made = lent(value);
        if (!captured)
            return made;
        for (auto& [loan, broken] : made.loans) {
            for (const auto& [taken, _] : captured->loans) {
                if (taken.owner == loan.owner && is_prefix(taken.path, loan.path)) {
                    loan.line = taken.line;
                    break;
                }
            }
        }
        return made;
    }

    // What a block of a closure's body gives: its tail's, each `let` before it binding what its value lends.
    Lent given_by_block(const parser::Block& block, const Given& names) const {
        Given inner = names;
        // What a `return` in a statement gives, the block's bindings made before it in sight; not one of a closure
        // inside it.
        Lent returned;
        const auto returns_in = [&](const Expr& value) {
            std::set<const Expr*> nested;
            visit(value, [&](const Expr& each) {
                if (const auto* closure = each.as<Expr::Closure>())
                    visit(*closure->body, [&](const Expr& deeper) { nested.insert(&deeper); });
                else if (each.is<Expr::Return>() && !nested.contains(&each)) {
                    Lent given = given_by(each, inner);
                    returned.form = returned.form == Shape::None ? given.form : returned.form;
                    std::ranges::move(given.loans, std::back_inserter(returned.loans));
                }
            });
        };
        for (const parser::Stmt& stmt : block.stmts) {
            // A binding of the block given another value holds what either lends.
            const auto* plain = stmt.as<parser::Stmt::Expr>();
            if (plain)
                returns_in(plain->expr);
            else if (const auto* let = stmt.as<parser::Stmt::Let>(); let && let->init)
                returns_in(*let->init);
            const auto* assign = plain ? plain->expr.as<Expr::Assign>() : nullptr;
            const std::string* target = assign && assign->op == "=" ? assign->target->plain_name() : nullptr;
            if (target && (inner.holding.contains(*target) || inner.others.contains(*target))) {
                Lent made = given_by(*assign->value, inner);
                if (const auto held = inner.holding.find(*target); held != inner.holding.end()) {
                    made.form = made.form == Shape::None ? held->second.form : made.form;
                    std::ranges::copy(held->second.loans, std::back_inserter(made.loans));
                }
                inner.bind(*target, std::move(made));
                continue;
            }
            const auto* let = stmt.as<parser::Stmt::Let>();
            if (!let)
                continue;
            Lent made = let->init ? given_by(*let->init, inner) : Lent{};
            if (let->ty && !made.loans.empty())
                made = {.form = Shape::Ref, .loans = std::move(made.loans)};
            bind_pattern(inner, let->pat, made);
        }
        Lent made = block.tail ? given_by(*block.tail, inner) : Lent{};
        if (returned.loans.empty())
            return made;
        made.form = made.form == Shape::None || made.form == returned.form ? returned.form : Shape::Other;
        std::ranges::move(returned.loans, std::back_inserter(made.loans));
        return made;
    }

    // What a pattern of a closure's body or parameters binds of a value that lends `made`: a binding taken whole
    // all of it, each binding of a tuple taken apart what its part holds, a binding inside any other pattern what
    // the whole holds, and one behind a `&` (a copy) nothing.
    static void bind_pattern(Given& names, const Pat& pat, const Lent& made) {
        Names bound;
        pat_names(pat, bound);
        if (pat.references != 0 || made.loans.empty()) {
            for (const std::string& name : bound)
                names.bind(name, {});
            return;
        }
        if (pat.is<Pat::Bind>()) {
            names.bind(*bound.begin(), made);
            return;
        }
        if (const auto* parts = pat.as<Pat::Tuple>(); parts && !parts->slice && made.form == Shape::Other) {
            for (size_t at = 0; at < parts->elems.size(); ++at)
                bind_pattern(names, parts->elems[at],
                             {.form = Shape::Ref, .loans = part_loans(made.loans, base::format("{}", at), true)});
            return;
        }
        for (const std::string& name : bound)
            names.bind(name, {.form = Shape::Ref, .loans = made.loans});
    }

    // What a tuple, a struct of the program's, `Some`, `Ok` or `Err` that a closure gives holds, as `held_in_parts`
    // finds it of a value made here.
    Lent given_in_parts(const Expr& value, const Given& names) const {
        if (auto parts =
                lent_by_parts(value, [&](const Expr& part, const parser::Type*) { return given_by(part, names); }))
            return std::move(*parts);
        Lent made{.form = Shape::Other};
        if (const auto* field = value.as<Expr::Field>()) {
            // A part of a binding of the body made of parts.
            const std::string* base = field->base->plain_name();
            const auto held = base ? names.holding.find(*base) : names.holding.end();
            if (held == names.holding.end() || held->second.form != Shape::Other)
                return {};
            made.loans = part_loans(held->second.loans, field->name, false);
        }
        return made;
    }

    // What a call of a closure that a `let` binds gives: what its value may hold of what each argument lends, as
    // its parameter, and of what it captures.
    Lent lent_by_closure_call(const Expr::Closure& closure, std::span<const Expr> args) const {
        Given names;
        names.others = bound_inside(*closure.body);
        if (const auto made = closures_made_.find(&closure); made != closures_made_.end())
            names.captured = &made->second;
        for (size_t at = 0; at < closure.params.size(); ++at)
            bind_pattern(names, closure.params[at], at < args.size() ? lent(args[at]) : Lent{});
        Lent made = given_by(*closure.body, names);
        // What each `return` of its own gives, with the names of the body that it may name unknown, as none.
        std::set<const Expr*> inner;
        visit(*closure.body, [&](const Expr& each) {
            if (const auto* nested = each.as<Expr::Closure>())
                visit(*nested->body, [&](const Expr& deeper) { inner.insert(&deeper); });
            else if (each.is<Expr::Return>() && !inner.contains(&each)) {
                Lent given = given_by(each, names);
                if (made.form == Shape::None)
                    made.form = given.form;
                std::ranges::move(given.loans, std::back_inserter(made.loans));
            }
        });
        return made.loans.empty() ? Lent{} : made;
    }

    // ---- borrows held in the parts of a value
    //
    // A tuple, a struct, an `Option`, a list or a map that is given what holds a borrow holds it too, and so does a
    // collection that `push` or `insert` is given one; each loan keeps where in its holder it is held (`0`, `r`,
    // `[]` for every element, `0.?` for somewhere inside a part whose form is not followed), so that a pattern or a
    // field that takes a part holds only the loans of that part. A part that is a reference is held at its own
    // place, and every binding that a pattern takes out behind it holds what it holds.

    static std::string joined(std::string_view at, std::string_view part) {
        if (at.empty())
            return std::string(part);
        return part.empty() ? std::string(at) : base::format("{}.{}", at, part);
    }

    // What a value placed at `at` of its holder lends, its loans moved there.
    static void place_at(Lent& into, Lent part, std::string_view at) {
        const bool reference = part.form == Shape::Ref || part.form == Shape::Option;
        for (auto& [loan, broken] : part.loans) {
            loan.part = joined(at, loan.part.empty() && !reference ? "?" : loan.part);
            loan.direct.wrapped |= loan.direct.on && (part.form == Shape::Iter || part.form == Shape::Option);
            into.loans.emplace_back(std::move(loan), broken);
        }
    }

    // The loans of a holder that the part at `at` holds, with their places within it; `behind` also those of a
    // reference that the part lies behind, as a pattern takes it.
    static std::vector<std::pair<Loan, Broken>> part_loans(std::span<const std::pair<Loan, Broken>> loans,
                                                           std::string_view at, bool behind) {
        std::vector<std::pair<Loan, Broken>> held;
        for (auto [loan, broken] : loans) {
            if (is_prefix(at, loan.part))
                loan.part = loan.part.size() == at.size() ? "" : loan.part.substr(at.empty() ? 0 : at.size() + 1);
            else if (behind && is_prefix(loan.part, at) && !loan.part.ends_with("?"))
                loan.part.clear();
            else
                continue;
            loan.direct.wrapped = false; // taken out of what held it, it is what its own form says
            held.emplace_back(std::move(loan), broken);
        }
        return held;
    }

    Lent held_at(uint32_t holder, std::string_view at) const {
        const std::vector<std::pair<Loan, Broken>> held = held_by(holder);
        return {.form = Shape::Other, .loans = part_loans(held, at, true)};
    }

    // Whether a field of that declared type can hold a borrow: a reference, or a type parameter given one.
    bool may_hold_borrow(const parser::Type& type, std::string_view record) const {
        if (type.is<parser::Type::Ref>())
            return true;
        if (const auto* tuple = type.as<parser::Type::Tuple>())
            return std::ranges::any_of(tuple->elems, [&](const auto& part) { return may_hold_borrow(part, record); });
        if (const auto* slice = type.as<parser::Type::Slice>())
            return may_hold_borrow(*slice->elem, record);
        const auto* path = type.as<parser::Type::Path>();
        if (!path || path->callable)
            return false;
        const auto parameters = compiler_.type_parameters.find(record);
        if (path->args.empty() && parameters != compiler_.type_parameters.end() &&
            std::ranges::contains(parameters->second, path->name))
            return true;
        return std::ranges::any_of(path->args, [&](const auto& part) { return may_hold_borrow(part, record); });
    }

    // The parts of a tuple, of `Some`, `Ok` or `Err`, and of a tuple struct's or a struct's literal of the program's
    // whose field may hold a borrow, each placed by what `part` finds that it lends (given the type that its field is
    // declared with, where it is a field); none where the value is not made so.
    std::optional<Lent> lent_by_parts(const Expr& value,
                                      base::FunctionRef<Lent(const Expr&, const parser::Type*)> part) const {
        Lent made{.form = Shape::Other};
        if (const auto* tuple = value.as<Expr::Tuple>()) {
            for (size_t at = 0; at < tuple->elems.size(); ++at)
                place_at(made, part(tuple->elems[at], nullptr), base::format("{}", at));
        } else if (const auto* call = value.as<Expr::Call>()) {
            const auto* callee = call->callee->as<Expr::Path>();
            if (!callee || callee->segments.size() != 1 || find(callee->segments.front()))
                return Lent{};
            const std::string& name = callee->segments.front();
            const auto record = compiler_.structs.find(name);
            const bool wraps = (name == "Some" || name == "Ok" || name == "Err") && !compiler_.fns.contains(name);
            if (!wraps &&
                (record == compiler_.structs.end() || !record->second.is_tuple || !record->second.field_types))
                return Lent{};
            for (size_t at = 0; at < call->args.size(); ++at) {
                if (wraps)
                    place_at(made, part(call->args[at], nullptr), base::format("{}", at));
                else if (at < record->second.field_types->size() &&
                         may_hold_borrow((*record->second.field_types)[at], name))
                    place_at(made, part(call->args[at], &(*record->second.field_types)[at]), base::format("{}", at));
            }
        } else if (const auto* literal = value.as<Expr::StructLit>()) {
            const std::string name = literal->path.front() == "Self" ? self_type_ : literal->path.front();
            const auto record = compiler_.structs.find(name);
            if (literal->path.size() != 1 || record == compiler_.structs.end() || !record->second.field_types)
                return Lent{};
            const auto& fields = record->second.fields;
            for (const Expr::NamedField& field : literal->fields) {
                const auto at = static_cast<size_t>(std::ranges::find(fields, field.name) - fields.begin());
                if (at < record->second.field_types->size() && may_hold_borrow((*record->second.field_types)[at], name))
                    place_at(made, part(field.value, &(*record->second.field_types)[at]), field.name);
            }
        } else {
            return std::nullopt;
        }
        return made;
    }

    // What a value made of parts lends: a tuple, an array, `vec!`, `Some`, `Ok` or `Err` of what lends, a struct of
    // the program's whose field is declared to hold a reference, a part of a holder taken by a field or an index.
    Lent held_in_parts(const Expr& value) const {
        // A field's declared type may deref what it is given, but not a walk or an `Option`.
        const auto part = [&](const Expr& given, const parser::Type* declared) {
            if (!declared)
                return lent(given);
            Lent made = lent_as(given, *declared);
            return made.form == Shape::Iter || made.form == Shape::Option ? made : undirected(std::move(made), false);
        };
        if (auto parts = lent_by_parts(value, part))
            return std::move(*parts);
        Lent made{.form = Shape::Other};
        if (const auto* array = value.as<Expr::Array>()) {
            for (const Expr& element : array->elems)
                place_at(made, lent(element), "[]");
        } else if (const auto* macro = value.as<Expr::Macro>(); macro && macro->name == "vec") {
            for (const Expr& element : macro->args)
                place_at(made, lent(element), "[]");
        } else if (const auto* field = value.as<Expr::Field>()) {
            const auto place = flow_ && !flow_->empty() ? place_of(value) : std::nullopt;
            // A part of what a call gives (`pair(&v).0`) holds what that part of it holds.
            if (!place && (field->base->is<Expr::Call>() || field->base->is<Expr::MethodCall>())) {
                if (Lent whole = lent(*field->base); whole.form == Shape::Other)
                    made.loans = part_loans(whole.loans, field->name, false);
                return made;
            }
            if (!place)
                return {};
            made.loans = part_loans(held_by(place->first), place->second, false);
        } else if (const auto* index = value.as<Expr::Index>(); index && !index->index->is<Expr::Range>()) {
            const auto place = flow_ && !flow_->empty() ? place_of(*index->base) : std::nullopt;
            if (!place)
                return {};
            made.loans = part_loans(held_by(place->first), joined(place->second, "[]"), false);
        } else if (value.is<Expr::MethodCall>()) {
            return collected(value, nullptr);
        }
        return made;
    }

    // What a value given where a type is declared lends: a `collect` makes that type.
    Lent lent_as(const Expr& value, const parser::Type& type) const {
        Lent made = lent(value);
        return made.loans.empty() ? collected(value, &type) : made;
    }

    // What `collect` makes of a walk whose items are references, into a collection of the library's that keeps
    // them as they are: a `Vec<&T>`, a set or a map of them. Into a `String` the items are copied.
    Lent collected(const Expr& value, const parser::Type* target) const {
        const auto* call = value.as<Expr::MethodCall>();
        if (!call || call->method != "collect" || !call->args.empty())
            return {};
        const parser::Type* into = call->turbofish ? &*call->turbofish : target;
        constexpr std::string_view KEEPING[] = {"Vec",     "VecDeque", "HashSet",    "BTreeSet",
                                                "HashMap", "BTreeMap", "LinkedList", "BinaryHeap"};
        const auto* path = into ? into->as<parser::Type::Path>() : nullptr;
        if (!path || !std::ranges::contains(KEEPING, path->name) || compiler_.aliases.contains(path->name) ||
            own_type(path->name))
            return {};
        Lent walk = lent(*call->receiver);
        if (walk.form != Shape::Iter || !walk.items || walk.indexed)
            return {};
        Lent made{.form = Shape::Other};
        place_at(made, {.form = Shape::Ref, .loans = walk.item_loans()}, "[]");
        return made;
    }

    // A binding given loans beside what it holds already, at the place `at` within it.
    void give(uint32_t holder, Lent made, std::string_view at, bool kept = false) {
        if (!flow_ || made.loans.empty())
            return;
        for (auto& [loan, broken] : made.loans)
            loan.direct.sealed = undereferenced(loan, made.form, kept);
        Lent placed;
        place_at(placed, std::move(made), at);
        if (bindings_[holder].form == Shape::None)
            bindings_[holder].form = Shape::Other;
        for (auto [loan, broken] : placed.loans) {
            if (loan.owner == holder) // what rustc refuses where it is made, not a borrow that the holder keeps
                continue;
            loan.holder = holder;
            flow_->try_emplace(std::move(loan), broken);
        }
    }

    // A field or an element given an element, a key or a value that is surely not `Clone` (`s.v.push(N(1))`,
    // `vs[0].insert(1, N(1))`), and the elements of what is given such an element (`vs.push(vec![N(1)])`), for a
    // `clone` of that place before then.
    void given_unclonable(const Expr::MethodCall& call) {
        constexpr std::string_view ADDS[] = {"push", "push_back", "push_front", "insert"};
        if (call.args.empty() || !std::ranges::contains(ADDS, call.method) ||
            compiler_.function_names.contains(call.method))
            return;
        const auto place = content_place(*call.receiver);
        if (!place)
            return;
        if (!place->second.empty())
            note_unclonable_place(*place, call.args);
        note_unclonable_place({place->first, joined(place->second, "[]")}, std::span(&call.args.back(), 1));
    }

    // A field or an element given a value that is surely not `Clone`, which a `clone` of that place before then asks
    // to be.
    void note_unclonable_place(const std::pair<uint32_t, std::string>& place, std::span<const Expr> given) {
        for (const Expr& each : given) {
            const Holding held = compiler_.holding_before_compiling(each);
            if (held.kind == holding_forms::Kind::Owned && compiler_.surely_clone(held) == false)
                unclonable_places_.insert(place);
        }
    }

    // A collection that is given an element, a key or a value that holds a borrow holds it too, and one that keeps
    // references (`Vec<&T>`) holds what the walk that `extend` gives it lends its items from.
    void given_elements(const Expr::MethodCall& call) {
        constexpr std::string_view ADDS[] = {"push", "push_back", "push_front", "insert"};
        const bool extends = call.method == "extend" && call.args.size() == 1;
        if (!extends && !std::ranges::contains(ADDS, call.method))
            return;
        const auto place = place_of(*call.receiver);
        // A binding given a value of its own that is surely not `Clone` holds what is not `Clone`, whatever its
        // `let` tells.
        const Kind held = place ? kind_of_place(place->first, place->second).first : Kind::Unknown;
        const bool collection = held == Kind::List || held == Kind::Map || held == Kind::Set;
        if (place && place->second.empty() && (collection || !compiler_.function_names.contains(call.method))) {
            for (const Expr& arg : call.args) {
                const Holding given = compiler_.holding_before_compiling(arg);
                if (given.kind == holding_forms::Kind::Owned && compiler_.surely_clone(given) == false)
                    bindings_[place->first].unclonable = true;
            }
        }
        if (!flow_)
            return;
        if (!place || kind_of_place(place->first, place->second).first == Kind::Text ||
            !library_method(kind_of_place(place->first, place->second).first, call.method))
            return;
        if (extends) {
            if (place->second.empty() && keeps_references(place->first))
                give(place->first, items_lent(call.args.front()), "[]", true); // its items are not coerced
            return;
        }
        // An element asked for as it is where the list's type is written (`out: &mut Vec<&'a &'a str>`).
        const Binding& list = bindings_[place->first];
        const parser::Type* written = list.declared ? list.declared : list.parameter;
        const parser::Type* element = written && place->second.empty() ? element_of(*written) : nullptr;
        for (const Expr& arg : call.args)
            give(place->first, lent(arg), joined(place->second, "[]"),
                 first_doors_.contains(&call) ||
                     (element && call.method.starts_with("push") && asked_as_it_is(depth_of(*element), arg)));
    }

    // What a function of the program's may keep where its `&mut` parameters refer, as its signature ties them: the
    // place that such an argument borrows (`&mut w`), or the receiver of a `&mut self`, holds what the arguments tied
    // to it lend, somewhere inside it (`add(&mut w, &v[0])`, `h.keep(&v[0])`).
    void kept_by_call(uint32_t function, const Expr* receiver, std::span<const Expr> args, size_t shift) {
        const auto fills = flow_ ? compiler_.filled_parameters.find(function) : compiler_.filled_parameters.end();
        if (fills == compiler_.filled_parameters.end())
            return;
        const auto borrowed = [&](const Expr& arg) {
            const auto* unary = arg.as<Expr::Unary>();
            return unary && unary->op == "&mut" ? place_of(*unary->operand) : std::nullopt;
        };
        for (const Compiler::Filled& filled : fills->second) {
            std::optional<std::pair<uint32_t, std::string>> place;
            if (!filled.into)
                place = receiver ? place_of(*receiver) : shift == 1 && !args.empty() ? borrowed(args.front()) : place;
            else if (*filled.into + shift < args.size())
                place = borrowed(args[*filled.into + shift]);
            if (!place)
                continue;
            for (const size_t from : filled.from) {
                if (from + shift >= args.size())
                    continue;
                Lent made = lent(args[from + shift]);
                made.form = Shape::Other;
                // A reference whose own lifetime is left out is a fresh one, which nothing keeps: only what it
                // refers to may be kept (`r: &mut [&'a str]` given `&mut r`).
                const auto types = compiler_.parameter_types.find(function);
                const size_t at =
                    from + (types != compiler_.parameter_types.end() && !types->second.empty() && !types->second.front()
                                ? 1
                                : 0);
                const parser::Type* type =
                    types != compiler_.parameter_types.end() && at < types->second.size() ? types->second[at] : nullptr;
                const auto* reference = type ? type->as<parser::Type::Ref>() : nullptr;
                const auto* borrow = args[from + shift].as<Expr::Unary>();
                if (reference && reference->lifetime.empty() && borrow && (borrow->op == "&" || borrow->op == "&mut") &&
                    lent_place(*borrow->operand) && !made.loans.empty())
                    made.loans.pop_back();
                give(place->first, std::move(made), place->second);
            }
        }
    }

    // Whether a binding is a collection of the library's whose elements are references: one declared so
    // (`let mut w: Vec<&str>`), or one that holds a borrow as an element already.
    bool keeps_references(uint32_t id) const {
        if (!part_loans(held_by(id), "[]", false).empty())
            return true;
        const parser::Type* declared = bindings_[id].declared;
        const auto* path = declared ? declared->as<parser::Type::Path>() : nullptr;
        constexpr std::string_view KEEPING[] = {"Vec",     "VecDeque", "HashSet",    "BTreeSet",
                                                "HashMap", "BTreeMap", "LinkedList", "BinaryHeap"};
        return path && std::ranges::contains(KEEPING, path->name) && !compiler_.aliases.contains(path->name) &&
               !own_type(path->name) &&
               std::ranges::any_of(path->args, [](const parser::Type& part) { return part.is<parser::Type::Ref>(); });
    }

    // What the items of what a loop or `extend` walks borrow, as references held by each: those of a walk whose
    // items are references (`v.iter()`, `s.split(' ')`), of a borrowed collection (`&v`) and of the elements of a
    // collection that holds borrows.
    Lent items_lent(const Expr& walked) const {
        Lent walk = lent(walked);
        Lent items{.form = Shape::Ref};
        if (walk.form == Shape::Iter && walk.items && !walk.indexed) {
            items.loans = walk.item_loans();
        } else if (walk.form == Shape::Ref && walked.is<Expr::Unary>()) {
            items.loans = parted(std::move(walk)).loans;
        } else if (walk.form == Shape::Other) {
            items.loans = part_loans(walk.loans, "[]", true);
        }
        for (auto& [loan, broken] : items.loans)
            loan.part.clear();
        return items;
    }

    // A field or an element given a value that holds a borrow: its binding holds it too, beside what it held.
    void assigned_into(const Expr& target, const Expr& value) {
        if (!flow_)
            return;
        if (const auto* index = target.as<Expr::Index>()) {
            if (const auto place = place_of(*index->base))
                give(place->first, lent(value), joined(place->second, "[]"));
        } else if (const auto place = target.is<Expr::Field>() ? place_of(target) : std::nullopt) {
            give(place->first, lent(value), place->second);
        }
    }

    // The bindings of a pattern that takes apart what a value lends, each holding the loans of its part.
    void declare_parts(const Pat& pat, const Lent& made) {
        const bool reference = made.form == Shape::Ref || made.form == Shape::Option;
        std::vector<std::pair<Loan, Broken>> loans = made.loans;
        if (!reference) {
            for (auto& [loan, broken] : loans)
                loan.part = loan.part.empty() ? "?" : loan.part;
        }
        take_apart(pat, loans, "");
    }

    void take_apart(const Pat& pat, std::span<const std::pair<Loan, Broken>> loans, const std::string& at) {
        if (pat.references != 0 || loans.empty()) {
            declare_names(pat);
            return;
        }
        const auto inner = [&](const Pat& part, std::string_view where) { take_apart(part, loans, joined(at, where)); };
        if (const auto* bind = pat.as<Pat::Bind>()) {
            const uint32_t id = declare(bind->name);
            if (bind->taken == Pat::Taken::Value)
                give(id, {.form = Shape::Other, .loans = part_loans(loans, at, true)}, "");
        } else if (const auto* tuple = pat.as<Pat::Tuple>(); tuple && !tuple->slice) {
            const auto rest = std::ranges::find_if(tuple->elems, [](const Pat& part) { return part.is<Pat::Rest>(); });
            for (size_t part = 0; part < tuple->elems.size(); ++part) {
                if (rest != tuple->elems.end()) {
                    declare_names(tuple->elems[part]);
                    continue;
                }
                inner(tuple->elems[part], base::format("{}", part));
            }
        } else if (const auto* some = pat.as<Pat::TupleStruct>(); some && some->path.size() == 1) {
            for (size_t part = 0; part < some->elems.size(); ++part)
                inner(some->elems[part], base::format("{}", part));
        } else if (const auto* record = pat.as<Pat::Struct>(); record && record->path.size() == 1) {
            for (const Pat::NamedField& field : record->fields)
                inner(field.pat, field.name);
        } else {
            declare_names(pat);
        }
    }

    // ---- an element of a `Vec` changed in place
    //
    // `v[i] = x`, `v[i] += x`, `&mut v[i]` and a changing method of `v[i]` take `&mut v` by `IndexMut` before `i` is
    // worked out, and hold it to the change, so that an index that reads `v` (`v[v.len() - 1] = 0`) is refused, as
    // rustc refuses it (E0502); an array's or a slice's index is the language's own and reads first. A slice's
    // changing method called on a `Vec` or an array (`v.swap(0, v.len() - 1)`) takes `&mut` of it the same way,
    // before its arguments, where a method of the `Vec`'s own (`v.push(v.len())`) takes it after them.

    Sequence sequence_of_type(const parser::Type& type) const {
        const parser::Type* named = &type;
        if (const auto* reference = type.as<parser::Type::Ref>()) {
            if (!reference->mutable_)
                return Sequence::None;
            named = &*reference->inner;
        } else if (const auto* array = type.as<parser::Type::Slice>(); array && array->array) {
            return Sequence::Array;
        }
        const auto* path = named->as<parser::Type::Path>();
        if (!path || compiler_.aliases.contains(path->name) || own_type(path->name))
            return Sequence::None;
        return path->name == "Vec" ? Sequence::Vec : path->name == "VecDeque" ? Sequence::Deque : Sequence::None;
    }

    Sequence sequence_made(const parser::Stmt::Let& let) const {
        if (let.ty)
            return sequence_of_type(*let.ty);
        if (!let.init)
            return Sequence::None;
        if (let.init->is<Expr::Array, Expr::Repeat>())
            return Sequence::Array;
        if (const auto* macro = let.init->as<Expr::Macro>())
            return macro->name == "vec" ? Sequence::Vec : Sequence::None;
        if (const auto* unary = let.init->as<Expr::Unary>(); unary && unary->op == "&mut") {
            const auto* name = unary->operand->plain_name();
            const auto id = name ? find(*name) : std::nullopt;
            return id && bindings_[*id].sequence != Sequence::Array ? bindings_[*id].sequence : Sequence::None;
        }
        if (const auto* call = let.init->as<Expr::Call>()) {
            const auto* callee = call->callee->as<Expr::Path>();
            constexpr std::string_view MAKERS[] = {"new", "with_capacity", "from"};
            const size_t size = callee ? callee->segments.size() : 0;
            if (size < 2 || find(callee->segments.front()) || !std::ranges::contains(MAKERS, callee->segments.back()))
                return Sequence::None;
            const std::string& type = callee->segments[size - 2];
            if (own_type(type))
                return Sequence::None;
            return type == "Vec" ? Sequence::Vec : type == "VecDeque" ? Sequence::Deque : Sequence::None;
        }
        return Sequence::None;
    }

    // What sequence a binding's place is, through the declared fields of the program's structs.
    Sequence sequence_of_place(uint32_t binding, std::string_view path) const {
        if (path.empty())
            return bindings_[binding].sequence;
        const parser::Type* field = declared_type(binding, path);
        return field ? sequence_of_type(*field) : Sequence::None;
    }

    bool index_mut_place(uint32_t binding, std::string_view path) const {
        const Sequence sequence = sequence_of_place(binding, path);
        return sequence == Sequence::Vec || sequence == Sequence::Deque;
    }

    // `then` worked out under a `&mut` of a binding's place taken first, which the change that follows uses: a
    // borrow of the place that `then` uses is used after the `&mut` took it (`let r = &v[1]; v[0] += r;`).
    Outcome<void> under_unique_borrow(const std::pair<uint32_t, std::string>& place, Touch access, uint32_t line,
                                      base::FunctionRef<Outcome<void>()> then) {
        TRY(touch(place.first, place.second, access, line));
        scopes_.emplace_back();
        const uint32_t holder = declare("\x02");
        flow_->try_emplace(Loan{holder, place.first, place.second, line, true}, Broken{});
        TRY(then());
        TRY(used(holder, line));
        close_scope();
        return {};
    }

    // A slice's method that changes it, called on a `Vec` or an array: its arguments are worked out under the `&mut`.
    Outcome<bool> changed_through_slice(const Expr::MethodCall& call) {
        constexpr std::string_view SLICE_CHANGES[] = {"swap",
                                                      "reverse",
                                                      "sort",
                                                      "sort_by",
                                                      "sort_by_key",
                                                      "sort_unstable",
                                                      "sort_unstable_by",
                                                      "sort_unstable_by_key",
                                                      "sort_by_cached_key",
                                                      "fill",
                                                      "fill_with",
                                                      "rotate_left",
                                                      "rotate_right",
                                                      "copy_from_slice",
                                                      "clone_from_slice",
                                                      "copy_within",
                                                      "swap_with_slice",
                                                      "select_nth_unstable",
                                                      "split_at_mut",
                                                      "chunks_mut",
                                                      "iter_mut",
                                                      "first_mut",
                                                      "last_mut",
                                                      "get_mut",
                                                      "split_first_mut",
                                                      "split_last_mut"};
        if (!flow_ || call.args.empty() || !std::ranges::contains(SLICE_CHANGES, call.method))
            return false;
        const auto place = place_of(*call.receiver);
        if (!place || !library_method(kind_of_place(place->first, place->second).first, call.method))
            return false;
        const Sequence sequence = sequence_of_place(place->first, place->second);
        if (sequence != Sequence::Vec && sequence != Sequence::Array)
            return false;
        TRY(under_unique_borrow(*place, Touch::Change, call.line, [&] {
            return given_to_call(call.args, [] -> Outcome<void> { return {}; }, call.line);
        }));
        return true;
    }

    // The place changed through `IndexMut`, where the indexed chain starts at a `Vec`'s: its binding and field path,
    // and the indexes from the innermost.
    std::optional<std::pair<std::pair<uint32_t, std::string>, std::vector<const Expr*>>>
    index_mut_chain(const Expr& target) const {
        std::vector<const Expr*> indexes;
        const Expr* base = &target;
        while (const auto* index = base->as<Expr::Index>()) {
            indexes.push_back(&*index->index);
            base = &*index->base;
        }
        const auto place = indexes.empty() ? std::nullopt : place_of(*base);
        if (!place || !index_mut_place(place->first, place->second))
            return std::nullopt;
        std::ranges::reverse(indexes);
        return std::pair{*place, std::move(indexes)};
    }

    // The indexes of such a place worked out, and `then` after them, under the `&mut` of the `Vec`, which is used at
    // the change.
    Outcome<bool> changed_through_index_mut(const Expr& target, Touch access, base::FunctionRef<Outcome<void>()> then) {
        auto chain = index_mut_chain(target);
        if (!chain || !flow_)
            return false;
        const auto& [place, indexes] = *chain;
        TRY(under_unique_borrow(place, access, line_at(target), [&] -> Outcome<void> {
            for (const Expr* index : indexes)
                TRY(expr(*index, Touch::Value));
            return then();
        }));
        return true;
    }

    // `x += &y`, `x += r` and `x += y.as_str()`, of a value that lends, are the operator's trait method, which takes
    // `&mut x` (of a `Vec`'s element, by `IndexMut`) before its argument is worked out and uses the argument's borrow
    // when it runs; `x += y` of numbers works `y` out first.
    Outcome<bool> compounded_with_borrow(const Expr::Assign& assign) {
        const auto* borrow = assign.value->as<Expr::Unary>();
        if (assign.op == "=" || !flow_)
            return false;
        if ((!borrow || (borrow->op != "&" && borrow->op != "&mut")) && lent(*assign.value).loans.empty())
            return false;
        const auto value = [&] {
            return given_to_call({&*assign.value, 1}, [] -> Outcome<void> { return {}; }, line_);
        };
        if (TRY(changed_through_index_mut(*assign.target, Touch::Change, value)))
            return true;
        auto place = place_of(*assign.target);
        if (!place && assign.target->is<Expr::Index>()) {
            // An element of an array or a slice: `&mut a[i]` takes the whole of it, as rustc tells no index apart.
            place = lent_place(*assign.target);
            for (const Expr* at = &*assign.target; place && at->is<Expr::Index>(); at = &*at->as<Expr::Index>()->base)
                TRY(expr(*at->as<Expr::Index>()->index, Touch::Value));
        }
        if (!place)
            return false;
        const uint32_t line = line_at(*assign.target);
        TRY(given_to_call(
            {&*assign.value, 1}, [&] { return touch(place->first, place->second, Touch::Change, line); }, line));
        return true;
    }

    // What an argument lends, held by the one holder of a call's (or a macro's) arguments until it is made.
    void hold_argument(std::optional<uint32_t>& holder, Lent made) {
        if (!holder)
            holder = declare("\x02");
        for (auto& [loan, broken] : made.loans) {
            loan.holder = *holder;
            flow_->try_emplace(std::move(loan), broken);
        }
    }

    // ---- what a call is given
    //
    // What an argument lends is held until the call is made, after every argument is worked out and a method has
    // taken its receiver: `f(r, &mut v)` with `r` a borrow of `v`, `s.push_str(s.as_str())`.
    // `types` are the parameters' declared types, where the program's function is called, for what a `collect`
    // makes.
    // A `&mut` binding given whole is reborrowed `&` where the parameter is declared a `&`, and where it is not known,
    // unless the library's function takes its arguments by value (`by_value`: `drop`, `Some`, `push`).
    Outcome<void> given_to_call(std::span<const Expr> args, base::FunctionRef<Outcome<void>()> then, uint32_t line,
                                std::span<const parser::Type* const> types = {}, bool by_value = false) {
        scopes_.emplace_back();
        std::optional<uint32_t> holder;
        for (size_t at = 0; at < args.size(); ++at) {
            const Expr& arg = args[at];
            if (const parser::Type* type = at < types.size() ? types[at] : nullptr;
                type ? shared_reference(type) : !by_value)
                given_shared(arg);
            TRY(expr(arg, Touch::Value));
            Lent made = !flow_ ? Lent{} : at < types.size() && types[at] ? lent_as(arg, *types[at]) : lent(arg);
            if (made.loans.empty())
                continue;
            // A `&mut` binding reborrowed there is taken two-phase: the later arguments may read it, not change it.
            if (const std::string* name = compiler_.reborrowed_bindings.contains(&arg) ? arg.plain_name() : nullptr)
                for (auto& [loan, broken] : made.loans)
                    if (loan.owner == find(*name) && loan.path.empty())
                        loan.unique = false;
            hold_argument(holder, std::move(made));
        }
        TRY(then());
        if (holder)
            TRY(used(*holder, line));
        close_scope();
        return {};
    }

    // ---- borrows made, broken and used

    void hold(uint32_t holder, const Lent& made, bool kept = false) {
        if (!flow_)
            return;
        bindings_[holder].form = made.form;
        bindings_[holder].items = made.items;
        bindings_[holder].walk_only.clear();
        for (Loan loan : made.walk_only) {
            loan.holder = holder;
            bindings_[holder].walk_only.push_back(std::move(loan));
        }
        for (auto [loan, broken] : made.loans) {
            loan.holder = holder;
            loan.direct.sealed = undereferenced(loan, made.form, kept);
            flow_->try_emplace(std::move(loan), broken);
        }
    }

    void release(uint32_t holder) {
        if (flow_)
            std::erase_if(*flow_, [&](const auto& entry) { return entry.first.holder == holder; });
    }

    // A place touched, as a use of what it holds and against the borrows of it.
    Outcome<void> touch(uint32_t binding, const std::string& path, Touch access, uint32_t line) {
        if (!flow_)
            return {};
        if (!closures_.empty() && binding < closures_.back().first) {
            closures_.back().captured.emplace_back(binding, path, access);
            return {};
        }
        if (access != Touch::Assign || !path.empty())
            TRY(used(binding, line));
        if (path.empty() && (access == Touch::Value || access == Touch::Unsure || access == Touch::Move))
            dropped_late_.erase(binding);
        const Binding& owner = facts(binding);
        // A binding that may hold a reference is still borrowed itself by `&x`: a new value in it breaks that, a
        // new `&mut` in a `&mut` binding too (`let y = &x; x = &mut b;`, E0506).
        if (owner.holds != Holds::Own && path.empty() && (access == Touch::Assign || access == Touch::MutBorrow)) {
            for (auto& [loan, broken] : *flow_) {
                if (loan.owner == binding && loan.itself && !broken.line)
                    broken = {line, access, path};
            }
        }
        if (owner.holds == Holds::SharedRef)
            return {};
        // Of a binding that may hold a reference, a change through it (a changing method, a new value in a part, a
        // `&mut` of a part) meets what is lent of it alike: rustc refuses it where the binding owns its value, where
        // it is a `&mut` and where it is a `&`, which lets nothing change. A new value in it whole, a `&mut` of it
        // whole and a move of it leave what a reference lent as it was, so only what its own value lends would
        // forbid them, and that is not known here.
        if (owner.holds == Holds::Unknown &&
            (access == Touch::Borrow || access == Touch::Value || access == Touch::Move ||
             (path.empty() && (access == Touch::Assign || access == Touch::MutBorrow))))
            access = Touch::Read;
        if (access == Touch::Unsure)
            access = Touch::Read;
        // A `&mut` is not `Copy`: given whole by value it is moved on, or reborrowed `&mut` where a `&mut` is
        // expected, and either breaks what was lent through it (rustc: E0505, E0502). Given where a `&` is expected
        // it is reborrowed `&`, which leaves that as it was.
        if (access == Touch::Value)
            access = (moves(owner) || owner.holds == Holds::MutRef) && path.empty() ? Touch::Move : Touch::Read;
        // A new reference in a `&mut` binding leaves what the old one lent as it was.
        if (owner.holds == Holds::MutRef && access == Touch::Assign && path.empty())
            return {};
        const bool changes = access != Touch::Read && access != Touch::Borrow;
        for (auto& [loan, broken] : *flow_) {
            if (loan.owner != binding || broken.line || (!changes && !loan.unique) ||
                (!is_prefix(loan.path, path) && !is_prefix(path, loan.path)))
                continue;
            broken = {line, access, path};
        }
        return {};
    }

    // A use of what a binding holds, where a borrow that it holds may have been broken: on `line`, which comes before
    // the break only on a later pass of a loop, or where `later` says.
    Outcome<void> used(uint32_t holder, uint32_t line, std::string_view later = {}) {
        if (!flow_)
            return {};
        for (auto at = flow_->begin(); at != flow_->end(); ++at) {
            if (at->first.holder != holder || !at->second.line)
                continue;
            // Of the borrows of one place that branches lend, rustc names the one that the last branch makes.
            for (auto next = std::next(at); next != flow_->end() && next->first.holder == holder &&
                                            next->first.owner == at->first.owner && next->first.path == at->first.path;
                 ++next) {
                if (next->second.line)
                    at = next;
            }
            const auto& [loan, broken] = *at;
            if (!later.empty())
                return refused(loan, broken, later);
            return refused(
                loan, broken,
                base::format("{}. satırda{}", line, line < broken.line ? ", döngünün sonraki geçişinde" : ""));
        }
        return {};
    }

    Failure refused(const Loan& loan, const Broken& broken, std::string_view later) const {
        if (broken.dropped && of_temporaries_.contains(loan.owner))
            return error_on_line(loan.line, temporary_dropped(loan.owner, base::format("{} yine", later)));
        if (broken.dropped)
            return error_on_line(
                loan.line,
                base::format("'{}' ödünç alınıyor, ama {}. satırda kapsamı bitince bırakılıyor: ödünç {} yine "
                             "kullanılıyor, ki rustc bunu derlemez; değeri kapsamın dışında bağlayın ya da kendi "
                             "değerini saklayın (clone, to_string)",
                             bindings_[loan.owner].name, broken.line, later));
        const std::string_view how = [&] {
            switch (broken.how) {
            case Touch::Borrow: return "ödünç alınamaz (&)";
            case Touch::MutBorrow: return "değiştirilebilir ödünç alınamaz (&mut)";
            case Touch::Change: return "değiştirilemez";
            case Touch::Assign: return "atanamaz";
            case Touch::Move: return "taşınamaz";
            default: return "kullanılamaz";
            }
        }();
        return error_on_line(
            broken.line,
            base::format("'{}' {}. satırda {} {}: ödünç {} yine kullanılıyor, ki rustc bunu derlemez; ödüncü "
                         "değişiklikten önce son kez kullanın ya da bir kopyasını alın (clone)",
                         (broken.how == Touch::Move || broken.how == Touch::Assign) && broken.path.empty()
                             ? bindings_[loan.owner].name
                             : written(loan.owner, broken.path),
                         loan.line, loan.unique ? "değiştirilebilir ödünç alınmışken (&mut)" : "ödünç alınmışken (&)",
                         how, later));
    }

    // ---- expressions

    uint32_t line_at(const Expr& expr) const {
        const uint32_t line = flow::line_of(expr);
        return line ? line : line_;
    }

    Outcome<void> each(std::span<const Expr> values, Touch access) {
        for (const Expr& value : values)
            TRY(expr(value, access));
        return {};
    }

    Outcome<void> expr(const Expr& expr, Touch access) {
        if (!flow_)
            return {};
        return std::visit(
            [&](const auto& form) {
                if constexpr (requires { form.line; })
                    line_ = form.line;
                return node(expr, form, access);
            },
            expr.form);
    }

    template <typename Form>
    Outcome<void> node(const Expr&, const Form&, Touch) {
        return {};
    }

    Outcome<void> node(const Expr& whole, const Expr::Path&, Touch access) {
        if (!watching())
            return {};
        const auto place = place_of(whole);
        if (place && access == Touch::Value && shared_given_.contains(&whole) &&
            facts(place->first).holds == Holds::MutRef)
            access = Touch::Read;
        return place ? touch(place->first, place->second, access, line_at(whole)) : Outcome<void>{};
    }

    // A value given where a `&` is expected, and what gives it (a block's tail, a branch, an arm): a `&mut` binding
    // given there is reborrowed `&`.
    void given_shared(const Expr& value) {
        shared_given_.insert(&value);
        if (const auto* name = value.plain_name()) {
            if (const auto id = find(*name); id && untyped_params_.contains(bindings_[*id].bind))
                shared_params_.insert(bindings_[*id].bind);
        }
        const auto tail = [&](const parser::Block& block) {
            if (block.tail)
                given_shared(*block.tail);
        };
        if (const auto* inner = value.as<Expr::Block>()) {
            tail(inner->block);
        } else if (const auto* branch = value.as<Expr::If>()) {
            tail(branch->then_block);
            if (branch->else_branch)
                given_shared(*branch->else_branch);
        } else if (const auto* branch = value.as<Expr::IfLet>()) {
            tail(branch->then_block);
            if (branch->else_branch)
                given_shared(*branch->else_branch);
        } else if (const auto* choice = value.as<Expr::Match>()) {
            for (const Expr::Arm& arm : choice->arms)
                given_shared(arm.body);
        } else if (const auto* loop = value.as<Expr::Loop>()) {
            shared_loops_.insert(&loop->body);
        }
    }

    static bool shared_reference(const parser::Type* type) {
        const auto* reference = type ? type->as<parser::Type::Ref>() : nullptr;
        return reference && !reference->mutable_;
    }

    Outcome<void> node(const Expr& whole, const Expr::Field& field, Touch access) {
        if (!watching() && is_place(whole))
            return {};
        const auto place = place_of(whole);
        if (!place)
            return expr(*field.base, access == Touch::Value ? Touch::Read : access);
        return touch(place->first, place->second, access, line_at(whole));
    }

    // Through an index the indexed place is read or changed.
    static Touch through(Touch access) {
        return access == Touch::Change || access == Touch::MutBorrow || access == Touch::Assign ? Touch::Change
                                                                                                : Touch::Read;
    }

    Outcome<void> node(const Expr&, const Expr::Index& index, Touch access) {
        TRY(expr(*index.index, Touch::Value));
        return expr(*index.base, through(access));
    }

    Outcome<void> node(const Expr&, const Expr::Unary& unary, Touch access) {
        if (unary.op == "&")
            return expr(*unary.operand, Touch::Borrow);
        if (unary.op == "&mut") {
            if (TRY(changed_through_index_mut(*unary.operand, Touch::MutBorrow, [] -> Outcome<void> { return {}; })))
                return {};
            return expr(*unary.operand, Touch::MutBorrow);
        }
        if (unary.op == "*")
            return expr(*unary.operand, through(access));
        return expr(*unary.operand, Touch::Value);
    }

    Outcome<void> node(const Expr&, const Expr::Binary& binary, Touch) {
        if (binary.op == "&&" || binary.op == "||") {
            TRY(expr(*binary.lhs, Touch::Read));
            const Flow skipped = flow_;
            TRY(expr(*binary.rhs, Touch::Read));
            join(flow_, skipped);
            return {};
        }
        constexpr std::string_view COMPARISONS[] = {"==", "!=", "<", ">", "<=", ">="};
        const Touch access = std::ranges::contains(COMPARISONS, binary.op) ? Touch::Read : Touch::Value;
        TRY(expr(*binary.lhs, access));
        return expr(*binary.rhs, access);
    }

    // Whether a method steps an iterator where it stands (by `&mut self`), or asks it something (by `&self`).
    static bool steps_in_place(const Expr::MethodCall& call) {
        constexpr std::string_view STEPS[] = {"next",      "next_back", "nth",    "nth_back", "peek",
                                              "size_hint", "len",       "by_ref", "next_if",  "next_if_eq"};
        return std::ranges::contains(STEPS, call.method);
    }

    static bool collection(Kind kind) {
        return kind == Kind::Text || kind == Kind::List || kind == Kind::Map || kind == Kind::Set;
    }

    // How the methods of the program's of a name, which its traits give the library's types, take their receiver:
    // alike where all of them take it by `&self`, or all by `&mut self`.
    Touch own_receiving(std::string_view name) const {
        using enum parser::Func::SelfParam;
        std::optional<parser::Func::SelfParam> taken;
        for (const auto& [method, self] : compiler_.own_methods) {
            const std::string_view full = method;
            if (!full.ends_with(name) || !full.substr(0, full.size() - name.size()).ends_with("::"))
                continue;
            if ((self != Ref && self != MutRef) || (taken && *taken != self))
                return Touch::Unsure;
            taken = self;
        }
        return !taken ? Touch::Unsure : *taken == MutRef ? Touch::Change : Touch::Read;
    }

    // The type that a binding's place is declared with: the binding's own (its `let`'s or its parameter's), or a
    // field's of the program's struct that the path goes down to; none where it is not written.
    // A field's declared type, or of one declared as its generic record's type parameter, what the binding gives it.
    const parser::Type* field_type(uint32_t binding, std::string_view path) const {
        if (const parser::Type* declared = declared_type(binding, path))
            return declared;
        const size_t dot = path.rfind('.');
        if (dot == std::string_view::npos)
            return generic_field_type(binding, path);
        // A generic record's field of a field (`o.a.s` of `a: G<&'a mut Vec<i32>>`): by the type argument that the
        // outer field's type gives it, or its own declared reference.
        // The outer field's record is the one its type names, which a generic record's field has only by the type
        // argument given it (`g.s.s` of `g: G<G<&mut Vec<i32>>>`).
        const std::string_view outer = path.substr(0, dot);
        const std::string_view name = path.substr(dot + 1);
        const parser::Type* outer_type = field_type(binding, outer);
        auto [kind, record] = kind_of_place(binding, outer);
        const Expr* made = nullptr; // the literal of the outer field in the binding's value, where it is one
        if (const std::string* named = record_named(outer_type)) {
            kind = Kind::Record;
            record = *named;
        } else if (const auto* literal = literal_at(binding, outer); literal && literal->path.size() == 1) {
            kind = Kind::Record;
            record = literal->path.back();
            made = value_at(binding, outer);
        }
        const auto found = kind == Kind::Record ? compiler_.structs.find(record) : compiler_.structs.end();
        if (found == compiler_.structs.end() || !found->second.field_types) {
            // A part of a tuple that a generic record's field is given (`g.s.1` of `G { s: (1, &mut w) }`).
            const parser::Type* looked = outer_type;
            while (const auto* reference = looked ? looked->as<parser::Type::Ref>() : nullptr)
                looked = &*reference->inner;
            size_t at = 0;
            if (const auto* parts = looked ? looked->as<parser::Type::Tuple>() : nullptr)
                return std::from_chars(name.data(), name.data() + name.size(), at).ptr == name.data() + name.size() &&
                               at < parts->elems.size()
                           ? &parts->elems[at]
                           : nullptr;
            const Expr* part = !outer_type && value_at(binding, outer) && value_at(binding, outer)->is<Expr::Tuple>()
                                   ? value_at(binding, path)
                                   : nullptr;
            return part ? told_by_made(*part) : nullptr;
        }
        if (const parser::Type* reference = reference_field(found->second, name))
            return reference;
        if (const parser::Type* argument = argument_of_field(outer_type, record, name))
            return argument;
        return made ? told_by_value(made, record, name) : nullptr;
    }

    // The value that the binding's `let` gives a field of it, through the literals that it is made of and what the
    // program's functions give back as they are given it (`s.s` of `G { s: G { s: &mut w } }`).
    const Expr* value_at(uint32_t binding, std::string_view path) const {
        const Expr* value = through_identity(bindings_[binding].init);
        while (value && !path.empty()) {
            const size_t dot = path.find('.');
            const std::string_view name = path.substr(0, dot);
            path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
            size_t part = 0;
            if (const auto* tuple = value->as<Expr::Tuple>()) {
                const bool number =
                    std::from_chars(name.data(), name.data() + name.size(), part).ptr == name.data() + name.size();
                value = number && part < tuple->elems.size() ? through_identity(&tuple->elems[part]) : nullptr;
                continue;
            }
            const auto* literal = value->as<Expr::StructLit>();
            if (!literal)
                return nullptr;
            const auto field = std::ranges::find(literal->fields, name, &Expr::NamedField::name);
            value = field == literal->fields.end() ? nullptr : through_identity(&field->value);
        }
        return value;
    }

    const Expr::StructLit* literal_at(uint32_t binding, std::string_view path) const {
        const Expr* value = value_at(binding, path);
        return value ? value->as<Expr::StructLit>() : nullptr;
    }

    // What a call of the program's function that gives back what it is given gives, followed to what is given it.
    const Expr* through_identity(const Expr* value) const {
        for (int depth = 0; value && depth < 8; ++depth) {
            const Expr* given = nullptr;
            if (const auto* call = value->as<Expr::Call>()) {
                if (const auto function = called(*call))
                    given = given_back_as_parameter(*function, call->args, 0);
            } else if (const auto* method = value->as<Expr::MethodCall>()) {
                if (const auto function = own_method_of(*method))
                    given = given_back_as_parameter(*function, method->args, 1);
            }
            if (!given)
                return value;
            value = given;
        }
        return value;
    }

    // Whether a place is a field that its generic record declares as one of its type parameters, or a part of a
    // tuple that the binding's value gives where nothing tells its type.
    bool untold_argument(uint32_t binding, std::string_view path) const {
        const size_t dot = path.rfind('.');
        const std::string_view outer = dot == std::string_view::npos ? std::string_view() : path.substr(0, dot);
        const std::string_view name = dot == std::string_view::npos ? path : path.substr(dot + 1);
        auto [kind, record] = kind_of_place(binding, outer);
        if (const std::string* named = outer.empty() ? nullptr : record_named(field_type(binding, outer))) {
            kind = Kind::Record;
            record = *named;
        } else if (const auto* literal = outer.empty() ? nullptr : literal_at(binding, outer);
                   literal && literal->path.size() == 1) {
            kind = Kind::Record;
            record = literal->path.back();
        }
        // A part of a tuple that the binding's value gives such a field is of a type that nothing else tells.
        if (const Expr* made = outer.empty() ? nullptr : value_at(binding, outer);
            made && made->is<Expr::Tuple>() && !field_type(binding, outer))
            return true;
        return kind == Kind::Record && parameter_field(record, name).has_value();
    }

    // The program's struct that a type names, through references.
    const std::string* record_named(const parser::Type* type) const {
        while (const auto* reference = type ? type->as<parser::Type::Ref>() : nullptr)
            type = &*reference->inner;
        const auto* path = type ? type->as<parser::Type::Path>() : nullptr;
        return path && !path->callable && !path->owner && compiler_.structs.contains(path->name) ? &path->name
                                                                                                 : nullptr;
    }

    // A field that its record declares a reference (`s: &'a mut T`), which it is whatever the type parameters are.
    static const parser::Type* reference_field(const Compiler::StructInfo& record, std::string_view name) {
        const auto& fields = record.fields;
        const auto named = static_cast<size_t>(std::ranges::find(fields, name) - fields.begin());
        return named < fields.size() && named < record.field_types->size() &&
                       (*record.field_types)[named].is<parser::Type::Ref>()
                   ? &(*record.field_types)[named]
                   : nullptr;
    }

    // The position among its record's type parameters of the one that a field is declared as (`s: T` of a
    // `struct G<T>`), where it is declared as one.
    std::optional<size_t> parameter_field(std::string_view record, std::string_view name) const {
        const auto parameters = compiler_.type_parameters.find(record);
        const auto found = compiler_.structs.find(record);
        if (parameters == compiler_.type_parameters.end() || found == compiler_.structs.end() ||
            !found->second.field_types)
            return std::nullopt;
        const auto& fields = found->second.fields;
        const auto at = static_cast<size_t>(std::ranges::find(fields, name) - fields.begin());
        const auto* declared = at < found->second.field_types->size()
                                   ? (*found->second.field_types)[at].as<parser::Type::Path>()
                                   : nullptr;
        if (at >= fields.size() || !declared || !declared->args.empty() || declared->owner)
            return std::nullopt;
        const auto parameter = std::ranges::find(parameters->second, declared->name);
        return parameter == parameters->second.end()
                   ? std::nullopt
                   : std::optional(static_cast<size_t>(parameter - parameters->second.begin()));
    }

    // The type argument that a type of a generic record (`G<&mut Vec<i32>>`, through references) gives such a field.
    const parser::Type* argument_of_field(const parser::Type* type, std::string_view record,
                                          std::string_view name) const {
        while (const auto* reference = type ? type->as<parser::Type::Ref>() : nullptr)
            type = &*reference->inner;
        const auto* path = type ? type->as<parser::Type::Path>() : nullptr;
        const auto at = path && path->name == record && !path->callable ? parameter_field(record, name) : std::nullopt;
        return at && *at < path->args.size() ? &path->args[*at] : nullptr;
    }

    // The type that a binding's field declared as its record's type parameter has: by the type argument that the
    // binding's declared type gives (`g: G<&mut Vec<i32>>`), or else by whether the literal that its `let` gives it
    // gives a field of that type parameter a `&` or a `&mut` (`G { s: &mut w }`); none where neither tells.
    const parser::Type* generic_field_type(uint32_t binding, std::string_view name) const {
        const auto [kind, record] = kind_of_place(binding, "");
        const auto found = kind == Kind::Record ? compiler_.structs.find(record) : compiler_.structs.end();
        if (found == compiler_.structs.end() || !found->second.field_types)
            return nullptr;
        if (const parser::Type* reference = reference_field(found->second, name))
            return reference;
        const auto at = parameter_field(record, name);
        if (!at)
            return nullptr;
        if (const parser::Type* argument = argument_of_field(declared_type(binding, ""), record, name))
            return argument;
        return told_by_value(bindings_[binding].init, record, name);
    }

    // What a value made as a generic record tells of its field declared as the record's type parameter: the type
    // argument of the declared result of the program's function or method that makes it, or whether the literal
    // gives a field of that type parameter a `&` or a `&mut` (`G { s: &mut w }`); a function of the program's whose
    // result is its own type parameter gives back what it is given as that (`id(G { s: &mut w })` of
    // `fn id<T>(t: T) -> T`).
    const parser::Type* told_by_value(const Expr* init, std::string_view record, std::string_view name) const {
        const auto at = parameter_field(record, name);
        if (!at)
            return nullptr;
        for (int depth = 0; init && depth < 8; ++depth) {
            std::optional<uint32_t> function;
            std::span<const Expr> args;
            size_t first = 0; // a method's parameters begin with `self`
            if (const auto* call = init->as<Expr::Call>()) {
                function = called(*call);
                args = call->args; // by its path, a method is given its receiver first
            } else if (const auto* method = init->as<Expr::MethodCall>()) {
                function = own_method_of(*method);
                args = method->args;
                first = 1;
            }
            if (const auto result = function ? compiler_.result_types.find(*function) : compiler_.result_types.end();
                result != compiler_.result_types.end()) {
                if (const parser::Type* argument = argument_of_field(result->second, record, name))
                    return argument;
            }
            const Expr* given = function ? given_back_as_parameter(*function, args, first) : nullptr;
            if (!given)
                break;
            init = given;
        }
        const auto* literal = init ? init->as<Expr::StructLit>() : nullptr;
        for (size_t field = 0; literal && field < literal->fields.size(); ++field) {
            if (parameter_field(record, literal->fields[field].name) != at)
                continue;
            if (const parser::Type* made = told_by_made(literal->fields[field].value))
                return made;
        }
        return nullptr;
    }

    // Whether a field's declared type is only its record's type parameter (`s: T`), which tells nothing alone.
    bool typed_parameter(const parser::Type* type) const {
        const auto* path = type ? type->as<parser::Type::Path>() : nullptr;
        return path && path->args.empty() && !path->owner && !compiler_.structs.contains(path->name) &&
               std::ranges::any_of(compiler_.type_parameters,
                                   [&](const auto& each) { return std::ranges::contains(each.second, path->name); });
    }

    // Whether a value is a `&` or a `&mut` where it is written: one taken there, or a binding that holds one.
    const parser::Type* told_by_made(const Expr& value) const {
        const auto* borrow = value.as<Expr::Unary>();
        const auto place = place_of(value);
        const Holds holds = place && place->second.empty() ? facts(place->first).holds : Holds::Unknown;
        if ((borrow && borrow->op == "&") || holds == Holds::SharedRef)
            return &shared_untold_;
        if ((borrow && borrow->op == "&mut") || holds == Holds::MutRef)
            return &unique_untold_;
        // Else what the value holds as the compiler reads it (`Some(&w).unwrap()`, a call of a written signature).
        const auto held = compiler_.holding_before_compiling(value).kind;
        return held == Holding::Kind::Shared   ? &shared_untold_
               : held == Holding::Kind::Unique ? &unique_untold_
                                               : nullptr;
    }

    // The argument that a function of the program's gives back as it is, where its result is written as one of its
    // own type parameters and exactly one of its parameters is written as that one; none otherwise. `first` is the
    // position of the first argument among the parameters (1 of a method called on its receiver).
    const Expr* given_back_as_parameter(uint32_t function, std::span<const Expr> args, size_t first) const {
        const auto result = compiler_.result_types.find(function);
        const auto parameters = compiler_.parameter_types.find(function);
        const auto generics = compiler_.generic_parameters.find(function);
        if (result == compiler_.result_types.end() || parameters == compiler_.parameter_types.end() ||
            generics == compiler_.generic_parameters.end())
            return nullptr;
        const auto* named = result->second ? result->second->as<parser::Type::Path>() : nullptr;
        if (!named || !named->args.empty() || named->callable || named->owner ||
            !std::ranges::contains(generics->second, named->name))
            return nullptr;
        const Expr* given = nullptr;
        for (size_t at = first; at < parameters->second.size(); ++at) {
            const auto* type = parameters->second[at] ? parameters->second[at]->as<parser::Type::Path>() : nullptr;
            if (!type || type->name != named->name || !type->args.empty() || type->owner)
                continue;
            if (given || at - first >= args.size())
                return nullptr;
            given = &args[at - first];
        }
        return given;
    }

    const parser::Type* declared_type(uint32_t binding, std::string_view path) const {
        if (path.empty())
            return bindings_[binding].declared ? bindings_[binding].declared : bindings_[binding].parameter;
        const size_t dot = path.rfind('.');
        const auto [kind, record] =
            kind_of_place(binding, dot == std::string_view::npos ? std::string_view() : path.substr(0, dot));
        const auto found = kind == Kind::Record ? compiler_.structs.find(record) : compiler_.structs.end();
        if (found == compiler_.structs.end() || !found->second.field_types ||
            compiler_.type_parameters.contains(record))
            return nullptr;
        const std::string_view name = dot == std::string_view::npos ? path : path.substr(dot + 1);
        const auto& fields = found->second.fields;
        const auto at = static_cast<size_t>(std::ranges::find(fields, name) - fields.begin());
        return at < fields.size() && at < found->second.field_types->size() ? &(*found->second.field_types)[at]
                                                                            : nullptr;
    }

    // Whether a value is made as an `Option` where it is written: `Some(..)` or `None` of the library's.
    bool makes_option(const Expr& value) const {
        if (find("Some") || find("None") || own_type("None") || compiler_.fns.contains("Some"))
            return false;
        const auto* call = value.as<Expr::Call>();
        const auto* callee = call ? call->callee->as<Expr::Path>() : value.as<Expr::Path>();
        return callee && callee->segments.size() == 1 && callee->segments.front() == (call ? "Some" : "None");
    }

    static bool option_type(const parser::Type* type) {
        const auto* path = type ? type->as<parser::Type::Path>() : nullptr;
        return path && path->name == "Option" && !path->callable;
    }

    // Whether what an expression reaches is surely an `Option`: a binding or a field of that kind, a part of a tuple
    // that its binding is declared or made with as one (`t.0` of `(Some(..), 1)`), or an element of a `Vec`, a
    // `VecDeque`, an array or a slice of them, by the type that the sequence is declared with, by what inference
    // found of a binding's, or by the first element that its `vec!` or array is made of (`Some(..)`, `None`).
    bool reaches_option(const Expr& value) const {
        if (own_type("Option") || compiler_.aliases.contains("Option"))
            return false;
        if (const auto place = place_of(value)) {
            if (kind_of_place(place->first, place->second).first == Kind::Option)
                return true;
            const Binding& binding = bindings_[place->first];
            const std::string& part = place->second;
            if (part.empty() && facts(place->first).holds == Holds::Own) {
                // A `Box` of one, which its methods reach through.
                const auto* boxed = binding.declared ? concrete_path(*binding.declared) : nullptr;
                if (boxed && boxed->name == "Box" && boxed->args.size() == 1 && !own_type("Box"))
                    return option_type(&boxed->args.front());
                const auto* made = binding.init && !binding.declared ? binding.init->as<Expr::Call>() : nullptr;
                const auto* callee = made ? made->callee->as<Expr::Path>() : nullptr;
                return callee && segs(callee->segments) == "Box::new" && !compiler_.fns.contains("Box::new") &&
                       made->args.size() == 1 && makes_option(made->args.front());
            }
            if (part.empty() || !std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; }))
                return false;
            size_t at = 0;
            for (const char digit : part)
                at = part.size() > 6 ? SIZE_MAX : at * 10 + static_cast<size_t>(digit - '0');
            const parser::Type* type = binding.declared ? binding.declared : binding.parameter;
            if (const auto* reference = type ? type->as<parser::Type::Ref>() : nullptr)
                type = &*reference->inner;
            if (const auto* parts = type ? type->as<parser::Type::Tuple>() : nullptr)
                return at < parts->elems.size() && option_type(&parts->elems[at]);
            const auto* made = !type && binding.init ? binding.init->as<Expr::Tuple>() : nullptr;
            return made && at < made->elems.size() && makes_option(made->elems[at]);
        }
        const auto* index = value.as<Expr::Index>();
        const auto place = index ? place_of(*index->base) : std::nullopt;
        if (!place)
            return false;
        if (const parser::Type* type = declared_type(place->first, place->second)) {
            if (const auto* reference = type->as<parser::Type::Ref>())
                type = &*reference->inner;
            const auto* path = concrete_path(*type);
            if (const auto* slice = type->as<parser::Type::Slice>())
                return option_type(&*slice->elem);
            return path && (path->name == "Vec" || path->name == "VecDeque") && path->args.size() == 1 &&
                   !own_type(path->name) && option_type(&path->args.front());
        }
        if (!place->second.empty())
            return false;
        const Binding& binding = bindings_[place->first];
        if (const auto found = binding.bind ? compiler_.inferred_binding_types.find(binding.bind)
                                            : compiler_.inferred_binding_types.end();
            found != compiler_.inferred_binding_types.end()) {
            const std::string_view type = found->second;
            return type.starts_with("Vec<Option<") || type.starts_with("VecDeque<Option<") ||
                   type.starts_with("[Option<");
        }
        const Expr* init = binding.init;
        const Expr* first = nullptr;
        if (const auto* array = init ? init->as<Expr::Array>() : nullptr; array && !array->elems.empty())
            first = &array->elems.front();
        else if (const auto* macro = init ? init->as<Expr::Macro>() : nullptr;
                 macro && macro->name == "vec" && !macro->args.empty())
            first = &macro->args.front();
        else if (const auto* repeat = init ? init->as<Expr::Repeat>() : nullptr)
            first = &*repeat->value;
        return first && makes_option(*first);
    }

    // Whether the library's method takes its arguments by value or by `&mut`, so that a `&mut` given whole is moved
    // or reborrowed `&mut` there.
    // A closure's parameter whose type is not written, given to what adds it to a collection declared to hold `&`s
    // (`o.push(t)` of a `Vec<&T>`), is a `&`.
    void told_by_elements(const Expr::MethodCall& call) {
        const auto place = moving_method(call) ? place_of(*call.receiver) : std::nullopt;
        const parser::Type* declared = place ? declared_type(place->first, place->second) : nullptr;
        while (const auto* reference = declared ? declared->as<parser::Type::Ref>() : nullptr)
            declared = &*reference->inner;
        const auto* path = declared ? declared->as<parser::Type::Path>() : nullptr;
        if (!path || path->callable || path->args.size() != 1 || !shared_reference(&path->args.front()) ||
            own_type(path->name))
            return;
        for (const Expr& arg : call.args) {
            const auto* name = arg.plain_name();
            const auto id = name ? find(*name) : std::nullopt;
            if (id && untyped_params_.contains(bindings_[*id].bind))
                shared_params_.insert(bindings_[*id].bind);
        }
    }

    bool moving_method(const Expr::MethodCall& call) const {
        return std::ranges::contains(MOVING_METHODS, call.method) ||
               (std::ranges::contains(OPTION_MOVING, call.method) && library_method(Kind::Option, call.method) &&
                reaches_option(*call.receiver));
    }

    // How a method takes its receiver: a change where it takes `&mut self`, a read where `&self`.
    Touch receiving(const Expr::MethodCall& call) const {
        if (std::ranges::contains(OPTION_CHANGES, call.method) && library_method(Kind::Option, call.method) &&
            reaches_option(*call.receiver))
            return Touch::Change;
        const auto place = place_of(*call.receiver);
        const auto [kind, record] =
            place ? kind_of_place(place->first, place->second) : std::pair{Kind::Unknown, std::string()};
        if (library_method(kind, call.method)) {
            if (changes_receiver(call.method))
                return Touch::Change;
            if (std::ranges::contains(BY_REFERENCE, call.method))
                return Touch::Read;
            return collection(kind) && !takes_collection(call.method) ? Touch::Read : Touch::Unsure;
        }
        const auto method = kind == Kind::Record
                                ? compiler_.own_methods.find(base::format("{}::{}", record, call.method))
                                : compiler_.own_methods.end();
        if (method == compiler_.own_methods.end() && kind == Kind::Unknown) {
            // A value of a kind not known takes it alike wherever the library's method of the name and all the
            // program's take it alike.
            const Touch library = changes_receiver(call.method)                      ? Touch::Change
                                  : std::ranges::contains(BY_REFERENCE, call.method) ? Touch::Read
                                                                                     : Touch::Unsure;
            return own_receiving(call.method) == library ? library : Touch::Unsure;
        }
        if (method == compiler_.own_methods.end())
            return collection(kind) ? own_receiving(call.method) : Touch::Unsure;
        using enum parser::Func::SelfParam;
        return method->second == MutRef ? Touch::Change : method->second == Ref ? Touch::Read : Touch::Unsure;
    }

    // The arguments are made before a changing method takes its receiver (two-phase borrows).
    // A `clone` of a list, a map, a set or an `Option` whose contents nothing had told where it stands is the
    // collection's own, which asks them to be `Clone`: the binding that it clones (itself, through `&` or `&mut`, or
    // through a binding that its `let` gives a `&` of it), which a value given it later that is surely not `Clone`
    // shows rustc to refuse (E0277).
    Outcome<void> note_untold_clone(const Expr::MethodCall& call) {
        const auto found = compiler_.inferred_unclonable.find(&call);
        if (found == compiler_.inferred_unclonable.end() || !call.args.empty())
            return {};
        // A field or an element given such a value before, where that is told (`vs[0].push(N(1)); vs[0].clone()`),
        // has no `clone` but through a `&` (E0599), as a binding so given has none (`check_contents_clone`).
        if (!found->second.untold) {
            const auto* borrow = call.receiver->as<Expr::Unary>();
            const auto place = borrow && borrow->op == "&" ? std::nullopt : content_place(*call.receiver);
            if (place && !place->second.empty() && unclonable_places_.contains(*place))
                return error_on_line(call.line, "içindekiler Clone olmadığından bu değerin 'clone' yöntemi yok, ki "
                                                "rustc bunu derlemez (E0599): bir & üzerinden klonlayın ya da "
                                                "içindekilerin türüne Clone türetin");
            return {};
        }
        const auto referred = [](const Expr* value) {
            const auto* borrow = value ? value->as<Expr::Unary>() : nullptr;
            return borrow && (borrow->op == "&" || borrow->op == "&mut") ? &*borrow->operand : value;
        };
        const std::string* name = referred(&*call.receiver)->plain_name();
        // One of a field or an element (`s.v.clone()`, `t.0.clone()`, `vs[0].clone()`): what that place is given.
        if (const auto place = name ? std::nullopt : content_place(*referred(&*call.receiver));
            place && !place->second.empty()) {
            if (!unclonable_places_.contains(*place))
                untold_clones_.emplace_back(place->first, place->second, call.line);
            return {};
        }
        auto id = name ? find(*name) : std::nullopt;
        if (const Expr* given = id && !bindings_[*id].declared ? bindings_[*id].init : nullptr;
            given && referred(given) != given) {
            const std::string* to = referred(given)->plain_name();
            id = to ? find(*to) : std::nullopt;
        }
        if (id && !bindings_[*id].unclonable)
            untold_clones_.emplace_back(*id, std::string(), call.line);
        return {};
    }

    // The place of a field or an element, down from a binding (`s.v`, `t.0`, `vs[0]`, with a position as "[]"), as
    // a `clone` of it and what it is given name it.
    std::optional<std::pair<uint32_t, std::string>> content_place(const Expr& expr) const {
        if (const auto* index = expr.as<Expr::Index>()) {
            auto place = content_place(*index->base);
            if (place)
                place->second = joined(place->second, "[]");
            return place;
        }
        if (const auto* field = expr.as<Expr::Field>()) {
            auto place = content_place(*field->base);
            if (place)
                place->second = joined(place->second, field->name);
            return place;
        }
        return place_of(expr);
    }

    static std::string written_place(std::string name, std::string_view path) {
        for (const auto part : std::views::split(path, '.')) {
            const std::string_view step(part.begin(), part.end());
            if (!step.empty())
                name += step == "[]" ? std::string("[..]") : base::format(".{}", step);
        }
        return name;
    }

    Outcome<void> node(const Expr&, const Expr::MethodCall& call, Touch) {
        const uint32_t line = call.line;
        if (call.method == "clone")
            TRY(note_untold_clone(call));
        given_unclonable(call);
        // The closures given each item by value of a walk by value, or the payload of an `Option`, that holds no
        // reference, or copies of what they lend of such a value: their parameter is a value of their own
        // (`v.into_iter().map(|w| ..)`, `v.iter().cloned().map(|w| ..)`).
        constexpr std::string_view GIVES_ITEMS[] = {"map",      "for_each",  "filter_map", "flat_map",
                                                    "find_map", "map_while", "and_then"};
        if (std::ranges::contains(GIVES_ITEMS, call.method) && !compiler_.function_names.contains(call.method) &&
            call.args.size() == 1 &&
            (plain_value(*call.receiver) || items(*call.receiver) == 0 || payload(*call.receiver) == 0)) {
            if (const auto* closure = call.args.front().as<Expr::Closure>(); closure && closure->params.size() == 1)
                owning_params_.insert(closure);
        }
        if (compiler_.function_names.contains(call.method))
            mark_typed(call.args);
        told_by_elements(call);
        const auto no_more = [] -> Outcome<void> { return {}; };
        if (is_place(*call.receiver)) {
            if (!TRY(changed_through_slice(call))) {
                // A receiver taken by reference is held while the arguments are made, or taken after them by
                // `&mut` (two-phase); one taken by value, or maybe so, is taken before them.
                const Touch taken = receiving(call);
                const bool by_reference = taken == Touch::Change || taken == Touch::Read;
                const auto receive = [&] -> Outcome<void> {
                    const auto place = watching() ? place_of(*call.receiver) : std::nullopt;
                    if (!place)
                        return {};
                    // An iterator stepped where it stands is still dropped at the end of its block.
                    const bool kept =
                        place->second.empty() && steps_in_place(call) && dropped_late_.contains(place->first);
                    TRY(touch(place->first, place->second, taken, line));
                    if (kept)
                        dropped_late_.insert(place->first);
                    return {};
                };
                if (!by_reference)
                    TRY(receive());
                const auto function = own_method_of(call);
                TRY(given_to_call(call.args, by_reference ? base::FunctionRef<Outcome<void>()>(receive) : no_more, line,
                                  own_parameters(function), !function && moving_method(call)));
                given_elements(call);
                if (function)
                    kept_by_call(*function, &*call.receiver, call.args, 0);
            }
        } else if (!call.receiver->is<Expr::Index>() || receiving(call) != Touch::Change ||
                   !TRY(changed_through_index_mut(*call.receiver, Touch::Change,
                                                  [&] { return given_to_call(call.args, no_more, line); }))) {
            TRY(expr(*call.receiver, watching() && receiving(call) == Touch::Change ? Touch::Change : Touch::Read));
            // A method of the program's called on what is not a place (a unit struct, a call's result) too.
            const auto function = own_method_of(call);
            TRY(given_to_call(call.args, no_more, line, own_parameters(function), !function && moving_method(call)));
            if (function)
                kept_by_call(*function, nullptr, call.args, 0);
        }
        if (diverging_.contains(call.method))
            flow_.reset();
        return {};
    }

    // Closures given to a call whose parameters' bounds may tell their results' types.
    void mark_typed(std::span<const Expr> args) {
        for (const Expr& arg : args) {
            if (const auto* closure = arg.as<Expr::Closure>())
                typed_closures_.insert(closure);
        }
    }

    Outcome<void> node(const Expr&, const Expr::Call& call, Touch) {
        mark_typed(call.args);
        const auto* callee = call.callee->as<Expr::Path>();
        if (!callee || callee->segments.size() == 1)
            TRY(expr(*call.callee, Touch::Read));
        const auto called_function = called(call);
        const auto types =
            called_function ? compiler_.parameter_types.find(*called_function) : compiler_.parameter_types.end();
        const std::vector<const parser::Type*> fields = constructed_fields(call);
        told_by_call(call);
        TRY(given_to_call(
            call.args, [] -> Outcome<void> { return {}; }, call.line,
            types != compiler_.parameter_types.end() ? std::span<const parser::Type* const>(types->second)
                                                     : std::span<const parser::Type* const>(fields),
            !called_function && callee && !compiler_.fns.contains(segs(callee->segments)) &&
                (std::ranges::contains(MOVING_CALLS, segs(callee->segments)) ||
                 library_method_by_path(callee->segments) == PathReceiver::Unique)));
        TRY(kept_by_closure(call));
        if (const auto function = called_function) {
            // A method called by its path is given its receiver first (`H::keep(&mut h, &x)`).
            const auto parameters = compiler_.parameter_types.find(*function);
            const bool method = parameters != compiler_.parameter_types.end() && !parameters->second.empty() &&
                                !parameters->second.front();
            kept_by_call(*function, nullptr, call.args, method ? 1 : 0);
        }
        if (callee && (std::ranges::contains(flow::DIVERGING_CALLS, segs(callee->segments)) ||
                       (!find(callee->segments.back()) && diverging_.contains(callee->segments.back()))))
            flow_.reset();
        return {};
    }

    Outcome<void> node(const Expr&, const Expr::Assign& assign, Touch) {
        if (TRY(compounded_with_borrow(assign)))
            return {};
        const Expr& target = *assign.target;
        // A `&mut` given to what is not surely a `&mut` or a value of its own may be reborrowed `&` there; a field
        // is what its record declares it.
        if (const auto* literal = assign.value->as<Expr::StructLit>(); literal && assign.op == "=") {
            if (const auto place = place_of(target); place && !place->second.empty()) {
                if (const parser::Type* type = field_type(place->first, place->second);
                    type && !type->is<parser::Type::Ref>())
                    literal_types_.emplace(&literal->fields, type);
                else
                    literal_places_.emplace(&literal->fields, *place);
            }
        }
        // A generic record's field whose type argument nothing tells is taken as the `&mut` given it: what is
        // borrowed through that stays borrowed while the record is used, as where the argument is written `&mut`.
        if (const auto place = place_of(target);
            !place ||
            (!place->second.empty()
                 ? (!field_type(place->first, place->second) && !untold_argument(place->first, place->second)) ||
                       shared_reference(field_type(place->first, place->second))
                 : facts(place->first).holds != Holds::MutRef && facts(place->first).holds != Holds::Own))
            given_shared(*assign.value);
        TRY(expr(*assign.value, Touch::Value));
        if (assign.op == "=")
            assigned_into(target, *assign.value);
        if (const auto content = assign.op == "=" ? content_place(target) : std::nullopt;
            content && !content->second.empty())
            note_unclonable_place(*content, std::span(&*assign.value, 1));
        if (TRY(changed_through_index_mut(target, Touch::Change, [] -> Outcome<void> { return {}; })))
            return {};
        const auto place = place_of(target);
        if (assign.op != "=" || !place || !place->second.empty()) {
            if (place)
                return touch(place->first, place->second, Touch::Assign, line_at(target));
            return expr(target, Touch::Change);
        }
        // A new value in the binding: what it held is let go, and what the value lends it holds, a `collect` into the
        // type that its `let` writes as in the `let`. One that is surely not `Clone` tells the binding's type, and one
        // given to a field or an element that place's.
        if (const Holding given = compiler_.holding_before_compiling(*assign.value);
            given.kind == holding_forms::Kind::Owned && compiler_.surely_clone(given) == false)
            bindings_[place->first].unclonable = true;
        // A binding declared without a value or a type holds what the first value given it holds (`let x;`).
        if (Binding& given = bindings_[place->first]; given.bind && !given.init && !given.declared &&
                                                      !given.parameter && facts(place->first).holds == Holds::Unknown) {
            auto holds = made_by(*given.bind, *assign.value, Shape::None);
            if (holds.first == Holds::Unknown && taken_out(*given.bind, *assign.value))
                holds.first = Holds::Own;
            given.holds = holds.first;
            given.plain = plain_value(*assign.value);
            if (given.kind == Kind::Unknown) {
                given.kind = holds.second.first;
                given.record = std::move(holds.second.second);
            }
        }
        Lent made = lent(*assign.value);
        if (const parser::Type* declared = bindings_[place->first].declared; made.loans.empty() && declared)
            made = collected(*assign.value, declared);
        // A new `&mut` in a `&mut` binding leaves what was reborrowed through the old one to its holders: those
        // borrows were of what it referred to, which they still hold, not of the binding (`let y: &mut Vec<i32> =
        // x; x = &mut w; x.push(1); y.push(2);` builds).
        if (flow_ && facts(place->first).holds == Holds::MutRef)
            std::erase_if(*flow_,
                          [&](const auto& entry) { return entry.first.owner == place->first && !entry.first.itself; });
        TRY(touch(place->first, "", Touch::Assign, line_at(target)));
        if (!closures_.empty() && place->first < closures_.back().first) {
            for (const auto& [loan, broken] : made.loans) {
                if (loan.owner >= closures_.back().first &&
                    (owns_storage(loan) || undereferenced(loan, made.form, false) || bindings_[loan.owner].call_local))
                    return escapes_call(loan, place->first);
            }
            return {};
        }
        release(place->first);
        const auto id = place->first;
        hold(id, made,
             first_doors_.contains(&assign) ||
                 asked_as_it_is(depth_of(*assign.target, static_cast<uint32_t>(bindings_.size())), *assign.value));
        return {};
    }

    Outcome<void> node(const Expr& whole, const Expr::Macro& macro, Touch) {
        if (macro.name == "vec" && !macro.repeats)
            return in_order(whole, macro.args);
        if (macro.name == "vec" || macro.name == "dbg")
            return each(macro.args, Touch::Value);
        const auto* borrowing =
            std::ranges::find(flow::BORROWING_MACROS, macro.name, &std::pair<std::string_view, size_t>::first);
        const Expr::Str* text = borrowing != std::end(flow::BORROWING_MACROS) && borrowing->second < macro.args.size()
                                    ? macro.args[borrowing->second].as<Expr::Str>()
                                    : nullptr;
        // A format string's arguments are each taken by `&`, and an assertion's two compared values too, and kept
        // until the macro is done with them: a later argument may not change what an earlier one borrows (E0502).
        // The destination of a `write!` is taken by a two-phase `&mut`, which they may read but not change (E0499).
        scopes_.emplace_back();
        std::optional<uint32_t> holder;
        std::optional<uint32_t> destination;
        const bool compares = macro.name.ends_with("_eq") || macro.name.ends_with("_ne");
        const bool writes = macro.name == "write" || macro.name == "writeln";
        for (size_t at = 0; at < macro.args.size(); ++at) {
            const Expr& arg = macro.args[at];
            TRY(expr(arg, Touch::Read));
            const bool held = borrowing != std::end(flow::BORROWING_MACROS) &&
                              ((text && at > borrowing->second) || (compares && at < borrowing->second) ||
                               (writes && text && at == 0));
            if (!flow_ || !held)
                continue;
            // Each is taken by `&`, as `&arg` would be: what a reference given there refers to, and the place that
            // an index or a `*` reaches, stay borrowed the same way.
            const auto place = lent_place(arg);
            Lent made = place ? lending(Shape::Ref, place->first, place->second, false) : lent(arg);
            if (made.loans.empty())
                continue;
            hold_argument(writes && at == 0 ? destination : holder, std::move(made));
        }
        if (text) {
            for (const std::string& name : flow::placeholder_names(text->value)) {
                const auto id = find(name);
                if (!id)
                    continue;
                TRY(touch(*id, "", Touch::Read, macro.line));
                if (flow_ && writes)
                    hold_argument(holder, lending(Shape::Ref, *id, "", false));
            }
        }
        // The destination's `&mut` is taken when the writing is called, after the arguments, whose borrows it may
        // not meet (`let r = &s; write!(s, "{}", r)`, E0502).
        if (destination) {
            TRY(used(*destination, macro.line));
            release(*destination);
        }
        if (const auto place = writes && text && flow_ ? place_of(macro.args.front()) : std::nullopt)
            TRY(touch(place->first, place->second, Touch::Change, macro.line));
        if (holder)
            TRY(used(*holder, macro.line));
        close_scope();
        if (std::ranges::contains(flow::DIVERGING_MACROS, macro.name))
            flow_.reset();
        return {};
    }

    Outcome<void> node(const Expr&, const Expr::Block& inner, Touch) { return block(inner.block); }
    Outcome<void> node(const Expr&, const Expr::Try& form, Touch) { return expr(*form.expr, Touch::Value); }
    Outcome<void> node(const Expr&, const Expr::Cast& form, Touch) { return expr(*form.expr, Touch::Value); }
    Outcome<void> node(const Expr& whole, const Expr::Tuple& tuple, Touch) { return in_order(whole, tuple.elems); }
    Outcome<void> node(const Expr& whole, const Expr::Array& array, Touch) { return in_order(whole, array.elems); }

    // ---- the parts of a literal
    //
    // A tuple's, an array's or `vec!`'s elements and a record's fields are made in the order written, and what one
    // lends is kept by the literal while the later ones are made, none of them two-phase as a call's arguments are:
    // `(&mut w, w.len())`, `G { s: &mut w, n: w.len() }` and `(x, x.len())` of a `&mut` reborrowed there are
    // refused (E0502), where `(w.len(), &mut w)` and `(&w, w.len())` build.
    Outcome<void> in_order(const Expr& whole, std::span<const Expr> parts) {
        if (parts.size() < 2)
            return each(parts, Touch::Value);
        const uint32_t line = line_at(whole);
        scopes_.emplace_back();
        std::optional<uint32_t> holder;
        for (size_t at = 0; at < parts.size(); ++at) {
            TRY(expr(parts[at], Touch::Value));
            if (at + 1 < parts.size())
                keep_part(holder, parts[at]);
        }
        return parts_made(holder, line);
    }

    // What a part of a literal lends, kept while the later parts are made.
    void keep_part(std::optional<uint32_t>& holder, const Expr& part) {
        if (!flow_)
            return;
        if (Lent made = lent(part); !made.loans.empty())
            hold_argument(holder, std::move(made));
    }

    // The literal that begins on `line` is made where its last part ends: what its parts lent is used there, and
    // their holder is gone.
    Outcome<void> parts_made(const std::optional<uint32_t>& holder, uint32_t line) {
        if (holder) {
            const uint32_t made = std::max(line, line_);
            TRY(used(*holder, made, base::format("{}. satırda", made)));
        }
        close_scope();
        return {};
    }

    Outcome<void> node(const Expr&, const Expr::Repeat& repeat, Touch) {
        TRY(expr(*repeat.value, Touch::Value));
        return expr(*repeat.count, Touch::Read);
    }

    Outcome<void> node(const Expr&, const Expr::Range& range, Touch) {
        if (range.start)
            TRY(expr(*range.start, Touch::Value));
        if (range.end)
            TRY(expr(*range.end, Touch::Value));
        return {};
    }

    // The names and the declared types of the fields of the program's record or variant that a path names (`P`,
    // `Self`, `E::V`, a variant brought in by `use`), where it names one surely.
    std::optional<std::pair<std::span<const std::string>, const std::vector<parser::Type>*>>
    declared_fields(const Segments& path) const {
        if (path.size() == 1) {
            const auto record = compiler_.structs.find(path.front() == "Self" ? self_type_ : path.front());
            if (record != compiler_.structs.end())
                return record->second.field_types
                           ? std::optional(std::pair{std::span<const std::string>(record->second.fields),
                                                     record->second.field_types})
                           : std::nullopt;
        }
        const auto candidates = path.size() <= 2 ? compiler_.variants.find(path.back()) : compiler_.variants.end();
        if (candidates == compiler_.variants.end())
            return std::nullopt;
        const Compiler::VariantInfo* variant = nullptr;
        if (path.size() == 2) {
            const auto type = compiler_.enums.find(path.front() == "Self" ? self_type_ : path.front());
            for (const Compiler::VariantInfo& each : candidates->second)
                variant = type != compiler_.enums.end() && each.type == type->second ? &each : variant;
        } else if (candidates->second.size() == 1) {
            variant = &candidates->second.front();
        }
        if (!variant || !variant->field_types || variant->type >= compiler_.program.types.size() ||
            variant->index >= compiler_.program.types[variant->type].variants.size())
            return std::nullopt;
        return std::pair{
            std::span<const std::string>(compiler_.program.types[variant->type].variants[variant->index].fields),
            variant->field_types};
    }

    // The declared types of the parameters of what a call calls where that is not the program's function called by
    // its name, in order: the fields of a tuple record or variant that it makes (`T(x)`, `E::W(x)`); of a binding, the
    // parameters of the callable type that it is declared with (`fn(&mut Vec<i32>)`, `impl Fn(&T)`), or where none
    // is written, those of the closure or the program's function that its `let` gives it. None where not known.
    // A callable that a binding holds is used by the call after its arguments are made, which may not break what it
    // holds (`let c = |_x: ()| v.len(); c(v.push(1));`). A closure's parameter whose type is not written has one
    // lifetime for every call, which rustc makes no higher-ranked one: what is given to it stays borrowed while the
    // closure is used (`let c = |t| look(t); c(&w); w.push(1); c(&w);`, E0502, E0499).
    Outcome<void> kept_by_closure(const Expr::Call& call) {
        const auto* callee = call.callee->as<Expr::Path>();
        const auto local = callee && callee->segments.size() == 1 ? find(callee->segments.front()) : std::nullopt;
        if (!local || !flow_)
            return {};
        TRY(used(*local, call.line));
        const auto* closure = bindings_[*local].init ? bindings_[*local].init->as<Expr::Closure>() : nullptr;
        for (size_t at = 0; closure && at < closure->params.size() && at < call.args.size(); ++at) {
            const auto* bind = closure->params[at].as<Pat::Bind>();
            if (!bind || !untyped_params_.contains(bind))
                continue;
            give(*local, lent(call.args[at]), "");
            // A `&mut` binding given whole is reborrowed there (`&mut *r`) for that one lifetime, unless the
            // parameter is a `&`: the closure holds the binding itself borrowed `&mut` while it is used.
            const std::string* name = call.args[at].plain_name();
            const auto given = name ? find(*name) : std::nullopt;
            if (given && facts(*given).holds == Holds::MutRef && !shared_params_.contains(bind))
                give(*local, lending(Shape::Ref, *given, "", true), "");
        }
        return {};
    }

    // A call of a closure that a `let` binds gives each parameter whose type is not written the type of its
    // argument, if nothing gave it one before: a `&` there makes it a `&`.
    void told_by_call(const Expr::Call& call) {
        const auto* callee = call.callee->as<Expr::Path>();
        const auto local = callee && callee->segments.size() == 1 ? find(callee->segments.front()) : std::nullopt;
        const auto* closure = local && bindings_[*local].init ? bindings_[*local].init->as<Expr::Closure>() : nullptr;
        for (size_t at = 0; closure && at < closure->params.size() && at < call.args.size(); ++at) {
            const auto* bind = closure->params[at].as<Pat::Bind>();
            const auto* borrow = call.args[at].as<Expr::Unary>();
            const auto place = place_of(call.args[at]);
            if (bind && untyped_params_.contains(bind) &&
                ((borrow && borrow->op == "&") ||
                 (place && place->second.empty() && facts(place->first).holds == Holds::SharedRef)))
                shared_params_.insert(bind);
        }
    }

    // The parameters' types of a callable type (`fn(&mut ..)`, `impl Fn(&mut ..)`, `Box<dyn Fn(&mut ..)>`).
    std::vector<const parser::Type*> callable_parameters(const parser::Type* type) const {
        while (const auto* reference = type->as<parser::Type::Ref>())
            type = &*reference->inner;
        const auto* path = type->as<parser::Type::Path>();
        if (path && path->name == "Box" && path->args.size() == 1 && !own_type("Box"))
            path = path->args.front().as<parser::Type::Path>();
        std::vector<const parser::Type*> types;
        for (size_t at = 0; path && path->callable && at + 1 < path->args.size(); ++at)
            types.push_back(&path->args[at]);
        return types;
    }

    // What gives a callable whose type a signature of the program's declares: a call of its function or method
    // with such a declared result (`pick()`, `k.get()`), as it is or as the first branch of an `if` (whose function
    // items all coerce to one `fn` type, `if n > 0 { g } else { h }`).
    const Expr* callable_made(const Expr& value) const {
        if (const auto* branch = value.as<Expr::If>(); branch && branch->then_block.tail)
            return callable_made(*branch->then_block.tail);
        if (value.is<Expr::Call>() || value.is<Expr::MethodCall>() || value.is<Expr::Path>() || value.is<Expr::Index>())
            return &value;
        return nullptr;
    }

    std::vector<const parser::Type*> callable_parameters(const Expr& value) const {
        std::optional<uint32_t> function;
        // An element of a list or an array of callables whose type its binding declares (`hs[0]` of
        // `hs: Vec<fn(&mut Vec<i32>)>`, `[fn(&mut Vec<i32>); 2]`, a `&[fn(..)]`).
        if (const auto* element = value.as<Expr::Index>(); element && !element->index->is<Expr::Range>()) {
            const std::string* name = element->base->plain_name();
            const auto local = name ? find(*name) : std::nullopt;
            const parser::Type* list = !local                       ? nullptr
                                       : bindings_[*local].declared ? bindings_[*local].declared
                                                                    : bindings_[*local].parameter;
            while (list && list->is<parser::Type::Ref>())
                list = &*list->as<parser::Type::Ref>()->inner;
            const auto* path = list ? list->as<parser::Type::Path>() : nullptr;
            const parser::Type* held = list && list->is<parser::Type::Slice>() ? &*list->as<parser::Type::Slice>()->elem
                                       : path && (path->name == "Vec" || path->name == "VecDeque") &&
                                               path->args.size() == 1 && !own_type(path->name)
                                           ? &path->args.front()
                                           : nullptr;
            return held ? callable_parameters(held) : std::vector<const parser::Type*>{};
        }
        if (const auto* call = value.as<Expr::Call>()) {
            function = called(*call);
        } else if (const auto* method = value.as<Expr::MethodCall>()) {
            function = own_method_of(*method);
        } else if (const auto* named = value.as<Expr::Path>();
                   named && named->segments.size() == 1 && !find(named->segments.front())) {
            // A function item, which an `if`'s branch gives.
            const auto item = compiler_.fns.find(named->segments.front());
            const auto parameters = item == compiler_.fns.end() ? compiler_.parameter_types.end()
                                                                : compiler_.parameter_types.find(item->second);
            return parameters == compiler_.parameter_types.end()
                       ? std::vector<const parser::Type*>{}
                       : std::vector<const parser::Type*>(parameters->second.begin(), parameters->second.end());
        }
        const auto result = function ? compiler_.result_types.find(*function) : compiler_.result_types.end();
        return result == compiler_.result_types.end() || !result->second ? std::vector<const parser::Type*>{}
                                                                         : callable_parameters(result->second);
    }

    std::vector<const parser::Type*> constructed_fields(const Expr::Call& call) const {
        const auto* callee = call.callee->as<Expr::Path>();
        std::vector<const parser::Type*> types;
        if (const auto local = callee && callee->segments.size() == 1 ? find(callee->segments.front()) : std::nullopt) {
            const Binding& binding = bindings_[*local];
            if (const parser::Type* declared = binding.declared ? binding.declared : binding.parameter)
                return callable_parameters(declared);
            if (const Expr* made = binding.init ? callable_made(*binding.init) : nullptr)
                return callable_parameters(*made);
            if (const auto* closure = binding.init ? binding.init->as<Expr::Closure>() : nullptr) {
                // A parameter whose type is not written has the type that its body gives it, or else the first
                // call: a `&mut` given there is reborrowed `&` only where that is a `&`, and is moved where nothing
                // told it before the call (rustc then knows no reference to reborrow).
                for (size_t at = 0; at < closure->params.size(); ++at) {
                    const auto* bind = closure->params[at].as<Pat::Bind>();
                    types.push_back(
                        at < closure->param_types.size() && closure->param_types[at] ? &*closure->param_types[at]
                        : bind && untyped_params_.contains(bind) && !shared_params_.contains(bind) ? &untold_
                                                                                                   : nullptr);
                }
            } else if (const auto* named = binding.init ? binding.init->as<Expr::Path>() : nullptr;
                       named && named->segments.size() == 1 && !find(named->segments.front())) {
                const auto function = compiler_.fns.find(named->segments.front());
                const auto parameters = function == compiler_.fns.end()
                                            ? compiler_.parameter_types.end()
                                            : compiler_.parameter_types.find(function->second);
                if (parameters != compiler_.parameter_types.end())
                    types.assign(parameters->second.begin(), parameters->second.end());
            }
            return types;
        }
        if (!callee)
            return callable_parameters(*call.callee);
        if (find(callee->segments.front()) || called(call))
            return {};
        if (const auto fields = declared_fields(callee->segments)) {
            const auto typed = literal_types_.find(&call.args);
            const std::string_view record = callee->segments.back() == "Self" ? self_type_ : callee->segments.back();
            for (size_t at = 0; at < fields->second->size(); ++at) {
                const std::string_view name = at < fields->first.size() ? fields->first[at] : std::string_view();
                const parser::Type* argument =
                    typed == literal_types_.end() ? nullptr : argument_of_field(typed->second, record, name);
                types.push_back(argument ? argument : &(*fields->second)[at]);
            }
        }
        return types;
    }

    Outcome<void> node(const Expr&, const Expr::StructLit& literal, Touch) {
        const auto fields = declared_fields(literal.path);
        scopes_.emplace_back();
        std::optional<uint32_t> holder;
        for (const Expr::NamedField& field : literal.fields) {
            // The field's type is that of the record named, which other records' fields of the name do not tell.
            const parser::Type* declared = nullptr;
            if (fields) {
                const auto at =
                    static_cast<size_t>(std::ranges::find(fields->first, field.name) - fields->first.begin());
                declared = at < fields->second->size() ? &(*fields->second)[at] : nullptr;
            } else if (const auto type = compiler_.field_types.find(field.name); type != compiler_.field_types.end()) {
                declared = type->second;
            }
            // One declared as the record's type parameter is what the type that the `let` writes gives it.
            const auto typed = literal_types_.find(&literal.fields);
            if (const parser::Type* argument =
                    typed == literal_types_.end() || literal.path.empty()
                        ? nullptr
                        : argument_of_field(typed->second,
                                            literal.path.back() == "Self" ? self_type_ : literal.path.back(),
                                            field.name))
                declared = argument;
            // Else by the place that an assignment gives the literal (`g.s = G { s: x }`), whose field's type the
            // binding's own type or value tells.
            const auto placed = literal_places_.find(&literal.fields);
            const std::string inner = placed == literal_places_.end()
                                          ? std::string()
                                          : base::format("{}.{}", placed->second.second, field.name);
            if (const parser::Type* told = placed == literal_places_.end() || (declared && !typed_parameter(declared))
                                               ? nullptr
                                               : field_type(placed->second.first, inner))
                declared = told;
            // A literal given to the field is of that type in turn.
            if (const auto* nested = field.value.as<Expr::StructLit>()) {
                if (declared && !declared->is<parser::Type::Ref>() && !typed_parameter(declared))
                    literal_types_.emplace(&nested->fields, declared);
                else if (placed != literal_places_.end())
                    literal_places_.emplace(&nested->fields, std::pair{placed->second.first, inner});
            }
            if (!declared || shared_reference(declared))
                given_shared(field.value);
            TRY(expr(field.value, Touch::Value));
            if (&field != &literal.fields.back() || literal.base)
                keep_part(holder, field.value);
        }
        if (literal.base)
            TRY(expr(*literal.base, Touch::Read));
        return parts_made(holder, literal.line);
    }

    // ---- branches and loops

    Outcome<void> branches(base::FunctionRef<Outcome<void>()> then, const parser::Box<Expr>& else_branch,
                           Flow otherwise) {
        return Paths::branches(
            then,
            [&]() -> Outcome<void> {
                const Open open(endings_, {Ends::Branch});
                if (!else_branch)
                    return {};
                TRY(expr(*else_branch, Touch::Value));
                const std::optional<Lent> given = flow_ ? given_by(*else_branch) : std::nullopt;
                return end_branch(given ? &*given : nullptr, "bloğun");
            },
            std::move(otherwise));
    }

    Outcome<void> node(const Expr&, const Expr::If& branch, Touch) {
        TRY(expr(*branch.cond, Touch::Read));
        return branches(
            [&]() -> Outcome<void> {
                const Open open(endings_, {Ends::Branch});
                TRY(block(branch.then_block));
                const auto tail = tails_made_.find(&branch.then_block);
                return end_branch(tail == tails_made_.end() || discarded_.contains(&branch.then_block) ? nullptr
                                                                                                       : &tail->second,
                                  "bloğun");
            },
            branch.else_branch, flow_);
    }

    // The bindings of a pattern that matches what a value lends, those that hold its borrows among them: the payload
    // of an `Option` of a reference, a reference bound whole.
    void declare_matched(const Pat& pat, const Lent& made, const Expr& scrutinee, uint32_t line = 0) {
        if (const auto* bind = pat.as<Pat::Bind>(); bind && pat.references == 0 && made.form == Shape::Ref) {
            hold(declare(bind->name), {.form = Shape::Ref, .loans = made.loans});
            // `ref y` of a place that holds a reference borrows the place itself too (`match x { ref y => .. }`).
            if (bind->taken != Pat::Taken::Value)
                lend_refs(pat, scrutinee, line);
            return;
        }
        const auto* some = pat.as<Pat::TupleStruct>();
        const auto* payload = some && some->path.size() == 1 && some->path.front() == "Some" &&
                                      some->elems.size() == 1 && pat.references == 0
                                  ? some->elems.front().as<Pat::Bind>()
                                  : nullptr;
        if (payload && made.form == Shape::Option && some->elems.front().references == 0 &&
            payload->taken == Pat::Taken::Value) {
            hold(declare(payload->name), {.form = Shape::Ref, .loans = made.loans});
            return;
        }
        const auto first = static_cast<uint32_t>(bindings_.size());
        declare_parts(pat, made);
        if (reach(scrutinee) == 0)
            own_from(first);
        lend_refs(pat, scrutinee, line);
    }

    // The bindings from `first` on that a pattern binds by value of a value that holds no reference (a place within
    // one, or what is taken out of one) hold values of their own, moved or copied out of it: no reference in it
    // turns a pattern's binding into one by reference.
    void own_from(uint32_t first) {
        for (uint32_t id = first; id < bindings_.size(); ++id) {
            Binding& binding = bindings_[id];
            if (binding.bind && binding.bind->taken == Pat::Taken::Value && binding.holds == Holds::Unknown &&
                !binding.let)
                binding.holds = Holds::Own;
        }
    }

    // The `ref` and `ref mut` bindings of a pattern matched on a place borrow it, or the field that they bind, as
    // `&x` and `&mut x` do (`let N(ref a) = n`, `match n { ref r => .. }`); a variant's payload counts as the whole.
    // An arm's borrows are made on the line where its body begins, which is taken for the pattern's.
    void lend_refs(const Pat& pat, const Expr& scrutinee, uint32_t line = 0) {
        if (!flow_)
            return;
        if (const auto place = place_of(scrutinee))
            lend_refs_at(pat, place->first, place->second, line ? line : line_);
    }

    void lend_refs_at(const Pat& pat, uint32_t owner, const std::string& at, uint32_t line) {
        if (pat.references != 0)
            return;
        const auto tuple_struct = [&](const Segments& path) {
            const auto found = path.size() == 1
                                   ? compiler_.structs.find(path.front() == "Self" ? self_type_ : path.front())
                                   : compiler_.structs.end();
            return found != compiler_.structs.end() ? &found->second : nullptr;
        };
        if (const auto* bind = pat.as<Pat::Bind>()) {
            const auto id = bind->taken == Pat::Taken::Value ? std::nullopt : find(bind->name);
            if (id)
                flow_->try_emplace(Loan{*id, owner, at, line, bind->taken == Pat::Taken::RefMut, {}, at.empty()},
                                   Broken{});
        } else if (const auto* tuple = pat.as<Pat::Tuple>(); tuple && !tuple->slice) {
            // What stands after a `..` is at a place counted from the end, which only a tuple struct's pattern tells.
            for (size_t part = 0; part < tuple->elems.size() && !tuple->elems[part].is<Pat::Rest>(); ++part)
                lend_refs_at(tuple->elems[part], owner, joined(at, base::format("{}", part)), line);
        } else if (const auto* some = pat.as<Pat::TupleStruct>()) {
            const auto* info = tuple_struct(some->path);
            bool after_rest = false;
            for (size_t part = 0; part < some->elems.size(); ++part) {
                after_rest = after_rest || some->elems[part].is<Pat::Rest>();
                const size_t field = after_rest && info ? info->fields.size() - (some->elems.size() - part) : part;
                lend_refs_at(some->elems[part], owner,
                             info && info->is_tuple ? joined(at, base::format("{}", field)) : at, line);
            }
        } else if (const auto* record = pat.as<Pat::Struct>()) {
            const bool named = tuple_struct(record->path);
            for (const Pat::NamedField& field : record->fields)
                lend_refs_at(field.pat, owner, named ? joined(at, field.name) : at, line);
        } else if (const auto* alternatives = pat.as<Pat::Or>()) {
            for (const Pat& alternative : alternatives->alts)
                lend_refs_at(alternative, owner, at, line);
        }
    }

    // The names that a pattern binds by value, through the parts of tuples and variants.
    static void bound_by_value(const Pat& pat, Names& names) {
        if (pat.references != 0)
            return;
        if (const auto* bind = pat.as<Pat::Bind>(); bind && bind->taken == Pat::Taken::Value)
            names.insert(bind->name);
        const auto* parts = pat.as<Pat::Tuple>();
        const auto* variant = pat.as<Pat::TupleStruct>();
        for (const Pat& part : parts ? parts->elems : variant ? variant->elems : std::vector<Pat>{})
            bound_by_value(part, names);
        if (const auto* record = pat.as<Pat::Struct>()) {
            for (const Pat::NamedField& field : record->fields)
                bound_by_value(field.pat, names);
        } else if (const auto* alternatives = pat.as<Pat::Or>()) {
            for (const Pat& alternative : alternatives->alts)
                bound_by_value(alternative, names);
        } else if (const auto* at = pat.as<Pat::At>()) {
            names.insert(at->name);
            bound_by_value(*at->pat, names);
        }
    }

    // Whether the move check found a name to hold a value of its own of a type that holds no reference: a `String`
    // (a `Vec::new()`'s element that a `String` filled it with), a record of such fields, and collections, `Option`s
    // and tuples of them (a `Vec::new()` that such values fill).
    bool owns_plainly(const Pat::Bind& bind) const {
        const auto owning = compiler_.owning_plainly.find(&bind);
        if (bind.taken != Pat::Taken::Value || owning == compiler_.owning_plainly.end())
            return false;
        return std::ranges::all_of(owning->second, [&](const std::string& name) {
            return compiler_.structs.contains(name) && own_type(name) &&
                   no_reference(parser::Type(parser::Type::Path{name, {}}));
        });
    }

    // What a pattern binds by value of a value that holds no reference (`Some(w)` of `o.clone()`, an item of
    // `v.iter().cloned()`) is a value of its own of the scope that it binds it in.
    void own_matched(const Pat& pat, const Expr& scrutinee, uint32_t first, bool plain = false) {
        // Of an `Option` that the library's methods give of a copy or a clone of an element, its payload too
        // (`Some(x)` of `v.first().copied()`).
        if (!plain && !plain_value(scrutinee) && reach(scrutinee) != 0 && payload(scrutinee) != 0 &&
            items(scrutinee) != 0) {
            own_payload(pat, scrutinee, first);
            each_binding(pat, [&](const std::string& name, const Pat::Bind* bind) {
                for (uint32_t id = first; bind && owns_plainly(*bind) && id < bindings_.size(); ++id) {
                    if (bindings_[id].name == name && !bindings_[id].let) {
                        bindings_[id].holds = Holds::Own;
                        bindings_[id].plain = true;
                    }
                }
            });
            return;
        }
        Names names;
        bound_by_value(pat, names);
        for (uint32_t id = first; id < bindings_.size(); ++id) {
            if (names.contains(bindings_[id].name) && !bindings_[id].let) {
                bindings_[id].holds = Holds::Own;
                bindings_[id].plain = true;
            }
        }
    }

    // What a variant's pattern of one name (`Some(w)`, `Ok(w)`, `Err(w)`) binds by value of such a variant made of
    // a value of its own, which may hold references (`Some(vec![s.as_str()])`, a binding that a `let` gives one, or
    // declares so), owns that value's storage: a borrow of it is one of the scope's own.
    void own_payload(const Pat& pat, const Expr& scrutinee, uint32_t first) {
        const auto* variant = pat.as<Pat::TupleStruct>();
        const auto* bind = variant && pat.references == 0 && variant->path.size() == 1 && variant->elems.size() == 1 &&
                                   variant->elems.front().references == 0
                               ? variant->elems.front().as<Pat::Bind>()
                               : nullptr;
        constexpr std::string_view WRAPS[] = {"Some", "Ok", "Err"};
        if (!bind || bind->taken != Pat::Taken::Value || !std::ranges::contains(WRAPS, variant->path.front()) ||
            compiler_.fns.contains(variant->path.front()))
            return;
        // The payload as written where the variant is made, or the type that its binding declares.
        const auto payload_of = [&](const Expr& made) -> const Expr* {
            const auto* call = made.as<Expr::Call>();
            const auto* callee = call ? call->callee->as<Expr::Path>() : nullptr;
            return callee && callee->segments.size() == 1 && callee->segments.front() == variant->path.front() &&
                           call->args.size() == 1
                       ? &call->args.front()
                       : nullptr;
        };
        // An element taken out of a list that a `let` of its own makes of such values (`vec![vec![s.as_str()]]`).
        const auto element_of = [&](const Expr& made) -> const Expr* {
            const auto* call = variant->path.front() == "Some" ? made.as<Expr::MethodCall>() : nullptr;
            constexpr std::string_view TAKES_OUT[] = {"pop", "pop_front", "pop_back"};
            const std::string* name = call ? call->receiver->plain_name() : nullptr;
            const auto id = name && call->args.empty() && std::ranges::contains(TAKES_OUT, call->method) &&
                                    !compiler_.function_names.contains(call->method)
                                ? find(*name)
                                : std::nullopt;
            const Binding* list = id ? &facts(*id) : nullptr;
            if (!list || list->holds != Holds::Own || list->kind != Kind::List || list->declared || !list->init)
                return nullptr;
            const auto* macro = list->init->as<Expr::Macro>();
            return macro && macro->name == "vec" && !macro->args.empty() ? &macro->args.front() : nullptr;
        };
        // Of `Option<T>` or `Result<T, E>`, the part that the variant holds.
        const auto wrapped = [&](const parser::Type& declared) -> const parser::Type* {
            const auto* path = declared.as<parser::Type::Path>();
            const size_t at = variant->path.front() == "Err" ? 1 : 0;
            const bool wraps = path && !path->callable && !compiler_.aliases.contains(path->name) &&
                               (path->name == "Option" ? at == 0 : path->name == "Result");
            return wraps && at < path->args.size() ? &path->args[at] : nullptr;
        };
        // An associated type (`Self::Item`) may be a reference.
        const auto owns_part = [&](const parser::Type* part) {
            const auto* path = part ? concrete_path(*part) : nullptr;
            return part && (part->is<parser::Type::Tuple>() || (path && !path->owner));
        };
        bool owned = false;
        if (const Expr* given = payload_of(scrutinee) ? payload_of(scrutinee) : element_of(scrutinee)) {
            owned = !given->plain_name() && made_by(*bind, *given, Shape::None).first == Holds::Own;
        } else if (const auto function = own_function(scrutinee)) {
            const auto* call = scrutinee.as<Expr::Call>();
            owned = result_owns(*function, call ? call->args : scrutinee.as<Expr::MethodCall>()->args, *bind, wrapped,
                                owns_part);
        } else if (const std::string* name = scrutinee.plain_name()) {
            const auto id = find(*name);
            const Binding* held = id ? &facts(*id) : nullptr;
            const parser::Type* declared = held ? (held->declared ? held->declared : held->parameter) : nullptr;
            if (held && held->holds == Holds::Own && declared) {
                owned = owns_part(wrapped(*declared));
            } else if (held && held->holds == Holds::Own && held->init) {
                const Expr* given = payload_of(*held->init);
                owned = given && !given->plain_name() && made_by(*bind, *given, Shape::None).first == Holds::Own;
            }
        }
        if (!owned)
            return;
        for (uint32_t id = first; id < bindings_.size(); ++id) {
            if (bindings_[id].name != bind->name || bindings_[id].let || bindings_[id].holds != Holds::Unknown)
                continue;
            bindings_[id].holds = Holds::Own;
            // Its kind is the one that inference found, which tells which of its borrows are of its own storage.
            if (!bindings_[id].bind)
                bindings_[id].bind = bind;
        }
    }

    // The function of the program's that a call calls, by its path or as a method of a record of the program's; not
    // one of a generic impl, whose type parameters its declared types do not tell.
    std::optional<uint32_t> own_function(const Expr& made) const {
        auto function = compiler_.fns.end();
        if (const auto* call = made.as<Expr::Call>()) {
            const auto* callee = call->callee->as<Expr::Path>();
            if (!callee || find(callee->segments.front()))
                return std::nullopt;
            const Segments& path = callee->segments;
            const std::string owner =
                path.size() >= 2 ? (path[path.size() - 2] == "Self" ? self_type_ : path[path.size() - 2]) : "";
            function = compiler_.fns.find(path.size() == 1 ? path.front() : base::format("{}::{}", owner, path.back()));
        } else if (const auto* call = made.as<Expr::MethodCall>()) {
            const auto place = place_of(*call->receiver);
            const auto [kind, record] =
                place ? kind_of_place(place->first, place->second) : std::pair<Kind, std::string>{Kind::Unknown, ""};
            if (kind == Kind::Record)
                function = compiler_.fns.find(base::format("{}::{}", record, call->method));
        }
        if (function == compiler_.fns.end() || compiler_.generic_impls.contains(function->second))
            return std::nullopt;
        return function->second;
    }

    // Whether the variant that a function of the program's gives holds a value of its own, by the function's declared
    // result: a type that is no reference (`-> Option<Vec<&'a str>>`), or a type parameter of the function's that a
    // parameter of that type is given a value of its own for (`fn g<T>(t: T) -> Option<T>` given `vec![..]`).
    bool result_owns(uint32_t function, std::span<const Expr> args, const Pat::Bind& bind, const auto& wrapped,
                     const auto& owns_part) const {
        const auto result = compiler_.result_types.find(function);
        const parser::Type* part =
            result != compiler_.result_types.end() && result->second ? wrapped(*result->second) : nullptr;
        if (!part)
            return false;
        const auto generics = compiler_.generic_parameters.find(function);
        const auto* named = part->as<parser::Type::Path>();
        if (generics == compiler_.generic_parameters.end() ||
            !(named && named->args.empty() && std::ranges::contains(generics->second, named->name)))
            return generics == compiler_.generic_parameters.end() && owns_part(part);
        const auto parameters = compiler_.parameter_types.find(function);
        if (parameters == compiler_.parameter_types.end() || parameters->second.size() != args.size())
            return false;
        // Each argument given for the type parameter is the payload itself.
        bool given = false;
        for (size_t at = 0; at < args.size(); ++at) {
            const auto* typed = parameters->second[at] ? parameters->second[at]->as<parser::Type::Path>() : nullptr;
            if (!typed || typed->name != named->name || !typed->args.empty())
                continue;
            const Expr& arg = args[at];
            const std::string* name = arg.plain_name();
            const auto id = name ? find(*name) : std::nullopt;
            if (!(name ? id && facts(*id).holds == Holds::Own : made_by(bind, arg, Shape::None).first == Holds::Own))
                return false;
            given = true;
        }
        return given;
    }

    Outcome<void> node(const Expr&, const Expr::IfLet& branch, Touch) {
        TRY(expr(*branch.scrutinee,
                 branch.scrutinee->plain_name() && binds_whole(*branch.pat) ? Touch::Value : Touch::Read));
        const Lent made = lent(*branch.scrutinee);
        Flow unmatched = flow_;
        const auto then = [&]() -> Outcome<void> {
            const auto first = static_cast<uint32_t>(bindings_.size());
            scopes_.emplace_back();
            declare_matched(*branch.pat, made, *branch.scrutinee);
            own_matched(*branch.pat, *branch.scrutinee, first);
            borrow_temporary(*branch.pat, *branch.scrutinee, first);
            const Open open(endings_, {Ends::Branch});
            TRY(block(branch.then_block));
            const auto tail = tails_made_.find(&branch.then_block);
            const bool given = tail != tails_made_.end() && !discarded_.contains(&branch.then_block);
            if (given)
                TRY(leaves_scope(tail->second, first, "bloğun", kept_.contains(&branch.then_block)));
            TRY(end_branch(given ? &tail->second : nullptr, "bloğun"));
            close_scope();
            return {};
        };
        return branches(then, branch.else_branch, std::move(unmatched));
    }

    // Whether a pattern binds what it matches whole, by value: it takes a binding matched so (`match x { y => .. }`).
    static bool binds_whole(const Pat& pat) {
        const auto* bind = pat.as<Pat::Bind>();
        return bind && pat.references == 0 && bind->taken == Pat::Taken::Value;
    }

    Outcome<void> node(const Expr&, const Expr::Match& match, Touch) {
        TRY(expr(*match.scrutinee, Touch::Read));
        const Lent made = lent(*match.scrutinee);
        const Flow before = flow_;
        Flow after;
        for (const Expr::Arm& arm : match.arms) {
            flow_ = before;
            const auto first = static_cast<uint32_t>(bindings_.size());
            scopes_.emplace_back();
            const auto* opened = arm.body.as<Expr::Block>();
            const uint32_t arm_line = opened ? opened->block.line : flow::line_of(arm.body);
            // The arm that binds the matched binding whole takes it there.
            if (const auto place = match.scrutinee->plain_name() && binds_whole(arm.pat) && watching()
                                       ? place_of(*match.scrutinee)
                                       : std::nullopt)
                TRY(touch(place->first, "", Touch::Value, arm_line ? arm_line : line_at(*match.scrutinee)));
            declare_matched(arm.pat, made, *match.scrutinee, arm_line);
            own_matched(arm.pat, *match.scrutinee, first);
            borrow_temporary(arm.pat, *match.scrutinee, first);
            const Open open(endings_, {Ends::Branch});
            if (arm.guard)
                TRY(expr(*arm.guard, Touch::Read));
            TRY(expr(arm.body, Touch::Value));
            arms_made_[&arm.body] = lent(arm.body);
            if (!discarded_.contains(&arm.body))
                TRY(leaves_scope(arms_made_[&arm.body], first, "kolun",
                                 kept_.contains(&arm.body) || asked_as_it_is(&arm.body, arm.body)));
            TRY(end_branch(discarded_.contains(&arm.body) ? nullptr : &arms_made_[&arm.body], "kolun"));
            close_scope();
            join(after, flow_);
        }
        flow_ = std::move(after);
        return {};
    }

    // A loop's body is walked with the borrows before it, and once more with those that a pass leaves at its end or
    // at a `continue`. `top` walks what each pass begins with and gives the borrows where the loop may end there;
    // `next` is the use of a `for` loop's iterator at the top of each pass after the first.
    Outcome<void> loop(const parser::Label& label, base::FunctionRef<Outcome<Flow>()> top,
                       base::FunctionRef<void()> bind, base::FunctionRef<Outcome<void>()> next,
                       const parser::Block& body) {
        // What the bindings made inside the loop hold is dead where a pass ends.
        const auto first_inner = static_cast<uint32_t>(bindings_.size());
        loop_scopes_.push_back({&label, &body, first_inner, discarded_loops_.contains(&body)});
        breaks_made_.erase(&body);
        const auto inner_dead = [&](Loans& loans) {
            std::erase_if(loans, [&](const auto& entry) { return entry.first.holder >= first_inner; });
        };
        const auto pass = [&]() -> Outcome<Flow> {
            const Open open(endings_, {Ends::Pass, loop_scopes_.size() - 1});
            const Flow ended = TRY(top());
            if (!flow_)
                return ended;
            scopes_.emplace_back();
            bind();
            TRY(block(body));
            TRY(end_branch(nullptr, "döngünün"));
            close_scope();
            return ended;
        };
        const auto widen = [&](Loans& entry, Loans& back) -> Outcome<bool> {
            inner_dead(back);
            flow_ = back;
            TRY(next());
            bool grew = false;
            for (const auto& [loan, broken] : back) {
                const auto [at, added] = entry.try_emplace(loan, broken);
                grew = grew || added || (broken.line && !at->second.line);
                if (broken.line && !at->second.line)
                    at->second = broken;
            }
            return grew;
        };
        TRY(Paths::loop(label, pass, widen));
        loop_scopes_.pop_back();
        if (flow_)
            inner_dead(*flow_);
        return {};
    }

    Outcome<void> node(const Expr&, const Expr::Loop& form, Touch) {
        return loop(
            form.label, [] -> Outcome<Flow> { return std::nullopt; }, [] {}, [] -> Outcome<void> { return {}; },
            form.body);
    }

    Outcome<void> node(const Expr&, const Expr::While& form, Touch) {
        const auto top = [&]() -> Outcome<Flow> {
            TRY(expr(*form.cond, Touch::Read));
            return flow_;
        };
        return loop(form.label, top, [] {}, [] -> Outcome<void> { return {}; }, form.body);
    }

    Outcome<void> node(const Expr&, const Expr::WhileLet& form, Touch) {
        Lent made;
        const auto top = [&]() -> Outcome<Flow> {
            TRY(expr(*form.scrutinee, Touch::Read));
            made = lent(*form.scrutinee);
            return flow_;
        };
        const auto bind = [&] {
            const auto first = static_cast<uint32_t>(bindings_.size());
            declare_matched(*form.pat, made, *form.scrutinee);
            own_matched(*form.pat, *form.scrutinee, first);
            // A temporary that holds no reference, matched by `ref` or through a `&` of it (`Some(ref w)` of
            // `it.next()`, `Some(w)` of `&it.next()`), is dropped where the pass ends, as a value of the body's own.
            if (!temporary_scrutinee(*form.scrutinee))
                return;
            borrow_temporary(*form.pat, *form.scrutinee, first);
            for (uint32_t id = first; id < bindings_.size(); ++id) {
                if (!bindings_[id].let &&
                    (bindings_[id].holds == Holds::Unknown || bindings_[id].holds == Holds::SharedRef)) {
                    bindings_[id].holds = Holds::Own;
                    bindings_[id].plain = true;
                }
            }
        };
        return loop(form.label, top, bind, [] -> Outcome<void> { return {}; }, form.body);
    }

    // The loop's iterator holds what it lends from its first pass to its last; the loop's variable holds it too
    // where the items are references.
    Outcome<void> node(const Expr&, const Expr::For& form, Touch) {
        TRY(expr(*form.iter, Touch::Value));
        if (!flow_)
            return {};
        const uint32_t line = line_;
        Lent made = lent(*form.iter);
        if (made.form == Shape::Ref)
            made = {.form = Shape::Iter, .items = true, .loans = parted(std::move(made)).loans};
        if (made.form == Shape::Other && form.pat->is<Pat::Bind>()) // the elements of a collection that holds borrows
            made = {.form = Shape::Iter, .items = true, .loans = std::move(made.loans)};
        if (made.form != Shape::Iter)
            made = {};
        scopes_.emplace_back();
        // A walk of a temporary that holds no reference, by a `&` of it or its `iter` (`for x in &make()`), lends it
        // to the items; it is dropped where the statement around the loop ends.
        if (made.loans.empty() && walked_temporary(*form.iter)) {
            const uint32_t temporary = declare("\x02", Holds::Own);
            bindings_[temporary].plain = true;
            of_temporaries_.insert(temporary);
            held_to_statement_[temporary] = endings_.size() - 1;
            Loan loan{0, temporary, "", line, false};
            loan.direct.on = true;
            made = {.form = Shape::Iter, .items = true, .loans = {{std::move(loan), Broken{}}}};
        }
        const uint32_t iterator = declare("\x01");
        hold(iterator, made);
        const Lent item{.form = Shape::Ref, .loans = made.loans};
        const auto bind = [&] {
            const auto* whole = form.pat->as<Pat::Bind>();
            const auto* parts = form.pat->as<Pat::Tuple>();
            if (made.items && whole && form.pat->references == 0 && whole->taken == Pat::Taken::Value) {
                hold(declare(whole->name), item);
            } else if (made.items && parts && !parts->slice && form.pat->references == 0) {
                const auto values = walked_values(*form.iter);
                for (size_t at = 0; at < parts->elems.size(); ++at) {
                    const Pat& part = parts->elems[at];
                    const auto* bind = part.as<Pat::Bind>();
                    if (bind && part.references == 0 && bind->taken == Pat::Taken::Value && !(made.indexed && at == 0))
                        hold(declare(bind->name), at == 1 && values ? values_of(item, *values) : item);
                    else
                        declare_names(part);
                }
            } else {
                const auto first = static_cast<uint32_t>(bindings_.size());
                declare_names(*form.pat);
                // A walk by value of a collection that holds no reference, or of copies of its elements.
                if (reach(*form.iter) == 0 || items(*form.iter) == 0)
                    own_from(first);
                own_matched(*form.pat, *form.iter, first);
            }
        };
        const auto next = [&] {
            return used(iterator, line, base::format("{}. satırdaki for döngüsünün sonraki adımında", line));
        };
        TRY(loop(form.label, [&]() -> Outcome<Flow> { return flow_; }, bind, next, form.body));
        close_scope();
        return {};
    }

    // The map whose pairs a `for` walks (`&w`, `&mut w`, `w.iter()`, `w.iter_mut()`), where its values are its own
    // whatever its keys are: the second part of each pair is one of them.
    std::optional<uint32_t> walked_values(const Expr& iterable) const {
        const Expr* map = &iterable;
        if (const auto* borrow = iterable.as<Expr::Unary>(); borrow && (borrow->op == "&" || borrow->op == "&mut"))
            map = &*borrow->operand;
        else if (const auto* call = iterable.as<Expr::MethodCall>();
                 call && call->args.empty() && (call->method == "iter" || call->method == "iter_mut"))
            map = &*call->receiver;
        const std::string* name = map != &iterable ? map->plain_name() : nullptr;
        const auto id = name ? find(*name) : std::nullopt;
        return id && values_own(*id) ? id : std::nullopt;
    }

    // What a value of the map `owner` reached by a walk holds: its borrows of the map end where the map is dropped.
    static Lent values_of(Lent item, uint32_t owner) {
        for (auto& [loan, broken] : item.loans) {
            if (loan.owner == owner)
                loan.direct.values = true;
        }
        return item;
    }

    // The loop that a `break` or a `continue` leaves: where its body's bindings begin, and whether its value is
    // thrown away.
    const LoopScope* loop_scope(const parser::Label& label) const {
        for (const LoopScope& scope : std::views::reverse(loop_scopes_)) {
            if (!label || (scope.label && *scope.label == label))
                return &scope;
        }
        return nullptr;
    }

    // What a `break` gives leaves the loop's body, whose bindings are dropped on the way.
    Outcome<void> node(const Expr&, const Expr::Break& form, Touch) {
        const LoopScope* scope = loop_scope(form.label);
        if (form.value) {
            if (scope && shared_loops_.contains(scope->body))
                given_shared(*form.value);
            TRY(expr(*form.value, Touch::Value));
            Lent made = lent(*form.value);
            // The first `break` with a value gives the loop its type, which the later ones are coerced to.
            const auto before = scope ? breaks_made_.find(scope->body) : breaks_made_.end();
            const bool first = before == breaks_made_.end() || before->second.empty();
            if (scope && !scope->discarded)
                TRY(leaves_scope(made, scope->first, "döngünün", first && kept_loops_.contains(scope->body),
                                 ending_of(Ends::Pass, scope - loop_scopes_.data())));
            // The loop gives what its `break`s lend.
            if (scope)
                breaks_made_[scope->body].push_back(std::move(made));
        }
        if (scope) {
            drop_owners(scope->first);
            leave_temporaries(*scope);
        }
        leave(form.label, true);
        return {};
    }

    Outcome<void> node(const Expr&, const Expr::Continue& form, Touch) {
        if (const LoopScope* scope = loop_scope(form.label)) {
            drop_owners(scope->first);
            leave_temporaries(*scope);
        }
        leave(form.label, false);
        return {};
    }

    Outcome<void> node(const Expr&, const Expr::Return& form, Touch) {
        if (form.value) {
            TRY(expr(*form.value, Touch::Value));
            const bool closure = !closures_.empty();
            TRY(leaves_scope(lent(*form.value), closure ? closures_.back().first : body_first_,
                             closure ? "kapanışın" : "işlevin", closure && closures_.back().kept,
                             ending_of(Ends::Body)));
        }
        flow_.reset();
        return {};
    }

    // A closure touches what it captures where it is made: a `move` closure by value, another as its body does. What
    // it surely captures by reference it holds borrowed while it lives, with what the references that it captures
    // hold.
    Outcome<void> node(const Expr&, const Expr::Closure& closure, Touch) {
        const Flow before = flow_;
        const uint32_t line = line_;
        std::vector<LoopFrame> outer_loops = std::exchange(loops_, {});
        std::vector<LoopScope> outer_scopes = std::exchange(loop_scopes_, {});
        const auto first = static_cast<uint32_t>(bindings_.size());
        // Without a declared result, its body's value is its result as it is, unless a function of the program's
        // that it is given tells the result's type by a bound, which may deref it.
        closures_.push_back({.first = first, .kept = !closure.ret && !typed_closures_.contains(&closure)});
        const Open body(endings_, {Ends::Body});
        scopes_.emplace_back();
        for (size_t at = 0; at < closure.params.size(); ++at) {
            // A parameter written as a reference is held as one of its type, as a function's is.
            const Pat& param = closure.params[at];
            const auto* bind = param.as<Pat::Bind>();
            const parser::Type* type =
                at < closure.param_types.size() && closure.param_types[at] ? &*closure.param_types[at] : nullptr;
            if (bind && bind->taken == Pat::Taken::Value && param.references == 0 && type &&
                type->is<parser::Type::Ref>()) {
                const auto [kind, record] = kind_of_type(*type);
                const uint32_t id = declare(bind->name, holds_of_type(*type), kind, record);
                bindings_[id].parameter = type;
                bindings_[id].sequence = sequence_of_type(*type);
                bindings_[id].call_local =
                    untyped_closures_.contains(&closure) && type->as<parser::Type::Ref>()->lifetime.empty();
            } else {
                const auto from = static_cast<uint32_t>(bindings_.size());
                declare_names(param);
                if (bind && !type && param.references == 0)
                    untyped_params_.insert(bind);
                if (owning_params_.contains(&closure) && !(at < closure.param_types.size() && closure.param_types[at]))
                    own_matched(param, *closure.body, from, true);
            }
        }
        auto outcome = expr(*closure.body, Touch::Value);
        // Its result leaves its body, whose bindings are dropped as it returns.
        if (outcome && flow_)
            outcome =
                leaves_scope(lent(*closure.body), first, "kapanışın", closures_.back().kept, ending_of(Ends::Body));
        if (outcome && flow_)
            outcome = kept_by_captures(first);
        end_temporaries(ending_of(Ends::Body), true);
        close_scope();
        ClosureFrame frame = std::move(closures_.back());
        closures_.pop_back();
        loops_ = std::move(outer_loops);
        loop_scopes_ = std::move(outer_scopes);
        flow_ = before;
        line_ = line;
        TRY(outcome);
        made_closure_ = {.form = Shape::Other};
        // Each place that it names, and whether as `&mut`; a binding that it may take by value it holds no borrow of.
        std::map<std::pair<uint32_t, std::string>, bool> borrowed;
        std::set<uint32_t> taken;
        std::set<uint32_t> read; // what it names otherwise than as the place that it assigns
        for (auto [binding, path, access] : frame.captured) {
            TRY(touch(binding, path, closure.moves ? Touch::Value : access, line));
            // A closure that is not `move` takes a number, a `char` or a `bool` by reference, also where it copies it.
            if (!closure.moves && (access == Touch::Value || access == Touch::Unsure) && copied_place(binding, path))
                access = Touch::Read;
            if (closure.moves || access == Touch::Value || access == Touch::Unsure || access == Touch::Move)
                taken.insert(binding);
            if (access != Touch::Assign || !path.empty())
                read.insert(binding);
            borrowed[{binding, path}] |= access != Touch::Read && access != Touch::Borrow;
            // What it surely takes by value that is not `Copy`, or by `&mut`, makes it no `Copy` value itself.
            const bool by_value = closure.moves || access == Touch::Value || access == Touch::Move;
            if ((by_value && path.empty() && moves(facts(binding))) ||
                (!closure.moves && (access == Touch::Change || access == Touch::Assign || access == Touch::MutBorrow)))
                owning_closures_.insert(&closure);
        }
        if (!closures_.empty())
            return {};
        std::set<uint32_t> holders;
        for (const auto& [place, unique] : borrowed) {
            if (read.contains(place.first) && holders.insert(place.first).second)
                std::ranges::copy(held_by(place.first), std::back_inserter(made_closure_.loans));
            // A binding of a scrutinee's temporary by reference is that reference, taken by value or not.
            if (!taken.contains(place.first) || bindings_[place.first].borrower)
                made_closure_.loans.emplace_back(Loan{0, place.first, place.second, line, unique}, Broken{});
        }
        closures_made_[&closure] = made_closure_;
        return {};
    }

    // ---- statements

    // ---- the doors that give a binding its type

    // Whether a `let` leaves its binding's type to what it is given first: it has no type and no value (`let r;`),
    // or an empty collection of the library's made without one (`Vec::new()`).
    static bool untyped(const parser::Stmt::Let& let) {
        if (let.ty || !let.pat.is<Pat::Bind>())
            return false;
        if (!let.init)
            return true;
        constexpr std::string_view EMPTY[] = {"Vec::new",      "Vec::with_capacity", "VecDeque::new", "HashMap::new",
                                              "BTreeMap::new", "HashSet::new",       "BTreeSet::new"};
        const auto* call = let.init->as<Expr::Call>();
        const auto* path = call ? call->callee->as<Expr::Path>() : nullptr;
        return path && !path->turbofish && path->segments.size() == 2 &&
               std::ranges::contains(EMPTY, base::format("{}::{}", path->segments[0], path->segments[1]));
    }

    static bool mentions(const Expr& value, const std::string& name) { return expr_names(value).contains(name); }
    static bool mentions(const parser::Block& block, const std::string& name) {
        for (const parser::Stmt& stmt : block.stmts) {
            const auto* let = stmt.as<parser::Stmt::Let>();
            const auto* line = stmt.as<parser::Stmt::Expr>();
            if ((let && let->init && mentions(*let->init, name)) ||
                (let && let->else_block && mentions(*let->else_block, name)) || (line && mentions(line->expr, name)))
                return true;
        }
        return block.tail && mentions(*block.tail, name);
    }

    // The first door by which statements give `name` a value or an element, where nothing before it in them names
    // it: an assignment of it whole, or a `push` or an `insert` into it, reached through blocks, loops and branches.
    static const void* first_door(std::span<const parser::Stmt> stmts, const Expr* tail, const std::string& name) {
        for (const parser::Stmt& stmt : stmts) {
            if (const auto* let = stmt.as<parser::Stmt::Let>()) {
                Names bound;
                pat_names(let->pat, bound);
                if (bound.contains(name) || (let->init && mentions(*let->init, name)) ||
                    (let->else_block && mentions(*let->else_block, name)))
                    return nullptr;
            } else if (const auto* line = stmt.as<parser::Stmt::Expr>(); line && mentions(line->expr, name)) {
                return door_in(line->expr, name);
            }
        }
        return tail && mentions(*tail, name) ? door_in(*tail, name) : nullptr;
    }
    static const void* first_door(const parser::Block& block, const std::string& name) {
        return first_door(block.stmts, block.tail ? &*block.tail : nullptr, name);
    }
    static const void* door_in(const Expr& value, const std::string& name) {
        constexpr std::string_view ADDS[] = {"push", "push_back", "push_front", "insert"};
        if (const auto* call = value.as<Expr::MethodCall>()) {
            const auto* receiver = call->receiver->plain_name();
            const bool clean = std::ranges::none_of(call->args, [&](const Expr& arg) { return mentions(arg, name); });
            return receiver && *receiver == name && std::ranges::contains(ADDS, call->method) && clean ? call : nullptr;
        }
        if (const auto* assign = value.as<Expr::Assign>()) {
            const auto* target = assign->target->plain_name();
            return target && *target == name && assign->op == "=" && !mentions(*assign->value, name) ? assign : nullptr;
        }
        if (const auto* inner = value.as<Expr::Block>())
            return first_door(inner->block, name);
        if (const auto* loop = value.as<Expr::Loop>())
            return first_door(loop->body, name);
        if (const auto* loop = value.as<Expr::While>())
            return mentions(*loop->cond, name) ? nullptr : first_door(loop->body, name);
        if (const auto* loop = value.as<Expr::For>()) {
            Names bound;
            pat_names(*loop->pat, bound);
            return mentions(*loop->iter, name) || bound.contains(name) ? nullptr : first_door(loop->body, name);
        }
        if (const auto* branch = value.as<Expr::If>()) {
            if (mentions(*branch->cond, name))
                return nullptr;
            if (mentions(branch->then_block, name))
                return first_door(branch->then_block, name);
            return branch->else_branch ? door_in(*branch->else_branch, name) : nullptr;
        }
        return nullptr;
    }

    // The doors that give the untyped bindings that a block's `let`s make their types.
    void note_first_doors(const parser::Block& body) {
        for (size_t at = 0; at < body.stmts.size(); ++at) {
            const auto* let = body.stmts[at].as<parser::Stmt::Let>();
            if (!let || !untyped(*let))
                continue;
            const std::string& name = let->pat.as<Pat::Bind>()->name;
            if (const void* door =
                    first_door(std::span(body.stmts).subspan(at + 1), body.tail ? &*body.tail : nullptr, name))
                first_doors_.insert(door);
        }
    }

    Outcome<void> block(const parser::Block& body, std::string_view scope = "bloğun") {
        const auto first = static_cast<uint32_t>(bindings_.size());
        scopes_.emplace_back();
        tails_made_.erase(&body);
        note_first_doors(body);
        TRY(statements(
            body,
            [&](const parser::Stmt& stmt) -> Outcome<void> {
                const Open open(endings_, {Ends::Statement});
                TRY(statement(stmt));
                end_temporaries(endings_.size() - 1, true);
                return {};
            },
            [&](const Expr& value) -> Outcome<void> {
                TRY(expr(value, Touch::Value));
                TRY(tail_guards(value, first, scope, false));
                // What the block gives lends what its tail lends here, where the names that the block binds are
                // still its own; it may not lend from those, which are dropped where it ends.
                const Lent& made = tails_made_[&body] = lent(value);
                if (!discarded_.contains(&body))
                    TRY(leaves_scope(made, first, scope, kept_.contains(&body) || asked_as_it_is(&body, value)));
                return {};
            }));
        TRY(drop_scope());
        close_scope();
        return {};
    }

    // The temporaries of a block's tail live until after the block's own bindings are dropped, so a `RefCell`'s
    // guard made there of one that the block owns outlives it (rustc: E0597). Followed where the tail keeps its
    // temporaries: a method's receiver, an operand, a call's argument, an `if let`'s or a `match`'s scrutinee and a
    // block's tail; an `if`'s condition and branches, a `match`'s arms, `&&`, `||`, loops and closures end theirs.
    // `kept` tells whether the value itself is a temporary here, not moved on.
    Outcome<void> tail_guards(const Expr& value, uint32_t first, std::string_view scope, bool kept) const {
        if (const auto* call = value.as<Expr::MethodCall>()) {
            const auto cell =
                kept && compiler_.inferred_guards.contains(call) ? cell_owner(*call->receiver) : std::nullopt;
            if (cell && *cell >= first)
                return error_on_line(call->line,
                                     base::format("'{}' {} sonunda bırakılıyor, ama {} sonundaki ifadenin {}() ile "
                                                  "aldığı ödünç ondan sonra bırakılıyor, ki rustc bunu derlemez: "
                                                  "sonucu önce bir değişkene bağlayın ya da ifadeden sonra ';' koyun",
                                                  bindings_[*cell].name, scope, scope, call->method));
            TRY(tail_guards(*call->receiver, first, scope, true));
            for (const Expr& arg : call->args)
                TRY(tail_guards(arg, first, scope, false));
        } else if (const auto* unary = value.as<Expr::Unary>()) {
            TRY(tail_guards(*unary->operand, first, scope, true));
        } else if (const auto* binary = value.as<Expr::Binary>()) {
            if (binary->op != "&&" && binary->op != "||") {
                TRY(tail_guards(*binary->lhs, first, scope, true));
                TRY(tail_guards(*binary->rhs, first, scope, true));
            }
        } else if (const auto* field = value.as<Expr::Field>()) {
            TRY(tail_guards(*field->base, first, scope, true));
        } else if (const auto* index = value.as<Expr::Index>()) {
            TRY(tail_guards(*index->base, first, scope, true));
            TRY(tail_guards(*index->index, first, scope, false));
        } else if (const auto* call = value.as<Expr::Call>()) {
            for (const Expr& arg : call->args)
                TRY(tail_guards(arg, first, scope, false));
        } else if (const auto* form = value.as<Expr::IfLet>()) {
            TRY(tail_guards(*form->scrutinee, first, scope, true));
        } else if (const auto* match = value.as<Expr::Match>()) {
            TRY(tail_guards(*match->scrutinee, first, scope, true));
        } else if (const auto* block = value.as<Expr::Block>(); block && block->block.tail) {
            TRY(tail_guards(*block->block.tail, first, scope, kept));
        }
        return {};
    }

    // The binding whose storage holds the `RefCell` that a guard is made of, where that is followed: the one that the
    // receiver names, where the cell lies in its own value (through fields, elements, a `Box` and an `Rc`, which
    // lend from the place that holds them), else the one that a reference on the way to it borrows (`let c = &c;`,
    // `pick(&c)`, `h.cell()`, a field that is a reference). A reference to a reference reborrows only what the inner
    // one borrows, which outlives both.
    std::optional<uint32_t> cell_owner(const Expr& receiver) const {
        const Expr* at = &receiver;
        while (const auto* unary = at->as<Expr::Unary>()) {
            if (unary->op != "&" && unary->op != "*")
                return std::nullopt;
            at = &*unary->operand;
        }
        std::vector<std::pair<Loan, Broken>> loans;
        if (const auto place = lent_place(*at)) {
            if (stores_cell(place->first, place->second))
                return place->first;
            loans = part_loans(held_by(place->first), place->second, true);
        } else {
            loans = lent(*at).loans;
        }
        for (const auto& [loan, broken] : loans) {
            if (stores_cell(loan.owner, loan.path))
                return loan.owner;
        }
        return std::nullopt;
    }

    // Whether the value at `path` of a binding lies in the binding's own storage: the binding owns its value (a
    // clone of an `Rc` or a `RefCell` is a new owner of the same cell), and no reference lies on the way there, as
    // one that the binding holds there or a field declared as one.
    bool stores_cell(uint32_t id, std::string_view path) const {
        if (!owns_value(id) || !part_loans(held_by(id), path, true).empty())
            return false;
        const Binding& binding = facts(id);
        std::string record = binding.kind == Kind::Record ? binding.record : "";
        for (size_t start = 0; !path.empty() && start <= path.size() && !record.empty();) {
            const size_t dot = std::min(path.find('.', start), path.size());
            const std::string_view name = path.substr(start, dot - start);
            start = dot + 1;
            const auto found = compiler_.structs.find(record);
            record.clear();
            if (found == compiler_.structs.end() || !found->second.field_types)
                break;
            const auto& fields = found->second.fields;
            const auto field = static_cast<size_t>(std::ranges::find(fields, name) - fields.begin());
            if (field >= found->second.field_types->size())
                break;
            const parser::Type& type = (*found->second.field_types)[field];
            if (type.is<parser::Type::Ref>())
                return false;
            if (const auto* named = type.as<parser::Type::Path>(); named && own_type(named->name))
                record = named->name;
        }
        return true;
    }

    // Whether a `clone` is one of an `Rc` or an `Arc`, or of a `RefCell` of a value that is surely `Clone`, by the
    // type that what it is called on is declared with or that inference finds of it.
    bool clones_holder(const Expr::MethodCall& call) const {
        const auto* name = call.receiver->plain_name();
        auto source = name ? find(*name) : std::nullopt;
        const Binding* held = source ? &facts(*source) : nullptr;
        // Through a `&` of a binding whose type is neither written nor told (`let d = &c;`), the clone is of what
        // that binding holds.
        for (size_t depth = 0;
             held && !held->parameter && !held->declared && held->holds == Holds::SharedRef && depth < 16; ++depth) {
            source = lent_whole(*source);
            held = source ? &facts(*source) : nullptr;
        }
        const parser::Type* type = !held ? nullptr : held->parameter ? held->parameter : held->declared;
        while (const auto* reference = type ? type->as<parser::Type::Ref>() : nullptr)
            type = &*reference->inner;
        if (const auto* path = type ? type->as<parser::Type::Path>() : nullptr) {
            if (path->name == "Rc" || path->name == "Arc")
                return true;
            return path->name == "RefCell" && path->args.size() == 1 && clones_to_own(path->args.front());
        }
        if (type || !held || !held->bind)
            return false;
        const auto found = compiler_.inferred_binding_types.find(held->bind);
        if (found == compiler_.inferred_binding_types.end())
            return false;
        const std::string_view inferred = found->second;
        constexpr std::string_view CELL = "RefCell<";
        return inferred.starts_with("Rc<") || inferred.starts_with("Arc<") ||
               (inferred.starts_with(CELL) && inferred.ends_with('>') &&
                clones_written(inferred.substr(CELL.size(), inferred.size() - CELL.size() - 1)));
    }

    // Whether a binding owns its value: by its making, or as a clone of an `Rc`, an `Arc` or a `RefCell` that is
    // `Clone`, unless what is cloned is a reference to a reference, whose clone is the inner reference.
    bool owns_value(uint32_t id) const {
        const Binding& binding = facts(id);
        const Expr* init = binding.declared ? nullptr : binding.init;
        const Expr* cloned = nullptr;
        if (const auto* call = init ? init->as<Expr::MethodCall>() : nullptr;
            call && call->method == "clone" && call->args.empty() && !compiler_.function_names.contains("clone")) {
            if (!clones_holder(*call))
                return binding.holds == Holds::Own;
            cloned = &*call->receiver;
        } else if (const auto* call = init ? init->as<Expr::Call>() : nullptr; call && call->args.size() == 1) {
            const auto* callee = call->callee->as<Expr::Path>();
            constexpr std::string_view CLONES[] = {"Rc::clone", "Arc::clone"};
            if (callee && !find(callee->segments.front()) && std::ranges::contains(CLONES, segs(callee->segments)))
                return true;
        }
        if (!cloned)
            return binding.holds == Holds::Own;
        const auto* name = cloned->plain_name();
        const auto source = name ? find(*name) : std::nullopt;
        if (!source)
            return true;
        const Binding& held = facts(*source);
        const parser::Type* type = held.parameter ? held.parameter : held.declared;
        const auto* reference = type ? type->as<parser::Type::Ref>() : nullptr;
        if (reference)
            return !reference->inner->is<parser::Type::Ref>();
        const auto referent = lent_whole(*source);
        return !(held.holds == Holds::SharedRef && referent && facts(*referent).holds != Holds::Own);
    }

    // The end of a block, where what its bindings of an `impl` or `dyn` value hold is used by their drop.
    Outcome<void> drop_scope() {
        for (const uint32_t id : scopes_.back()) {
            if (dropped_late_.erase(id))
                TRY(used(id, line_, base::format("bloğun sonunda ('{}' bırakılırken)", bindings_[id].name)));
        }
        return {};
    }

    // What a method is called on: the kind of a place, or the program's own type of what is not one (a unit struct,
    // a call's result), by what it holds.
    std::pair<Kind, std::string> receiver_kind(const Expr& receiver) const {
        if (const auto place = place_of(receiver))
            return kind_of_place(place->first, place->second);
        if (const Holding held = holding_forms::target(compiler_.holding_before_compiling(receiver));
            held.holder == holding_forms::Holder::Record)
            return {Kind::Record, std::string(held.record)};
        return {Kind::Unknown, ""};
    }

    // The program's method that a method call calls: by the kind of what it is called on, or where that is not
    // known, by the receiver's type that inference found.
    std::optional<uint32_t> own_method_of(const Expr::MethodCall& call) const {
        const auto [kind, record] = receiver_kind(*call.receiver);
        const auto found = kind == Kind::Record ? compiler_.fns.find(base::format("{}::{}", record, call.method))
                                                : compiler_.fns.end();
        if (found != compiler_.fns.end() && !library_method(kind, call.method))
            return found->second;
        if (kind != Kind::Unknown)
            return std::nullopt;
        const auto inferred = compiler_.inferred_own_calls.find(&call);
        return inferred == compiler_.inferred_own_calls.end() ? std::nullopt : std::optional(inferred->second);
    }

    // The declared types of the parameters after `self` of the program's method that a call calls.
    std::span<const parser::Type* const> own_parameters(std::optional<uint32_t> function) const {
        const auto parameters = function ? compiler_.parameter_types.find(*function) : compiler_.parameter_types.end();
        if (parameters == compiler_.parameter_types.end() || parameters->second.empty() || parameters->second.front())
            return {};
        return std::span(parameters->second).subspan(1);
    }

    // Whether a call gives a value whose type the program's function leaves hidden behind a trait (`impl Trait`,
    // `Box<dyn Trait>`), which Rust drops as one that may use every borrow it holds.
    bool gives_opaque(const Expr& value) const {
        std::optional<uint32_t> function;
        if (const auto* call = value.as<Expr::Call>())
            function = called(*call);
        else if (const auto* call = value.as<Expr::MethodCall>(); call && place_of(*call->receiver)) {
            const auto place = place_of(*call->receiver);
            const auto [kind, record] = kind_of_place(place->first, place->second);
            const auto found = kind == Kind::Record ? compiler_.fns.find(base::format("{}::{}", record, call->method))
                                                    : compiler_.fns.end();
            if (found != compiler_.fns.end() && !library_method(kind, call->method))
                function = found->second;
        }
        const auto result = function ? compiler_.result_types.find(*function) : compiler_.result_types.end();
        if (result == compiler_.result_types.end() || !result->second)
            return false;
        const auto* path = result->second->as<parser::Type::Path>();
        if (path && path->name == "Box" && path->args.size() == 1)
            path = path->args.front().as<parser::Type::Path>();
        constexpr std::string_view TRAITS[] = {"Iterator", "DoubleEndedIterator", "ExactSizeIterator", "Display",
                                               "Debug"};
        return path &&
               (path->callable || std::ranges::contains(TRAITS, path->name) || compiler_.traits.contains(path->name));
    }

    // The blocks and arms that give a value, through its blocks, branches and arms, and the bodies of the loops whose
    // `break`s give it.
    static void mark_givers(const Expr& value, std::set<const void*>& givers, std::set<const parser::Block*>& loops) {
        if (const auto* inner = value.as<Expr::Block>()) {
            mark_givers(inner->block, givers, loops);
        } else if (const auto* branch = value.as<Expr::If>()) {
            mark_givers(branch->then_block, givers, loops);
            if (branch->else_branch)
                mark_givers(*branch->else_branch, givers, loops);
        } else if (const auto* branch = value.as<Expr::IfLet>()) {
            mark_givers(branch->then_block, givers, loops);
            if (branch->else_branch)
                mark_givers(*branch->else_branch, givers, loops);
        } else if (const auto* choice = value.as<Expr::Match>()) {
            for (const Expr::Arm& arm : choice->arms) {
                givers.insert(&arm.body);
                mark_givers(arm.body, givers, loops);
            }
        } else if (const auto* loop = value.as<Expr::Loop>()) {
            loops.insert(&loop->body);
        }
    }
    static void mark_givers(const parser::Block& block, std::set<const void*>& givers,
                            std::set<const parser::Block*>& loops) {
        givers.insert(&block);
        if (block.tail)
            mark_givers(*block.tail, givers, loops);
    }

    // A statement's value is thrown away where it is made: what the blocks, branches, arms and `break`s that give it
    // lend does not outlive them.
    void discard(const Expr& value) { mark_givers(value, discarded_, discarded_loops_); }
    void discard(const parser::Block& block) { mark_givers(block, discarded_, discarded_loops_); }

    // A `let` without a type binds its value whole as it is made, which no coercion reaches: what the blocks,
    // branches, arms and `break`s that give it lend keeps its type on the way out.
    void keep(const Expr& value) { mark_givers(value, kept_, kept_loops_); }

    // A `let` that writes a type asks it of the blocks, branches and arms that give its value.
    void ask(const Expr& value, const parser::Type& type) {
        std::set<const void*> givers;
        std::set<const parser::Block*> loops;
        mark_givers(value, givers, loops);
        for (const void* giver : givers)
            asked_[giver] = &type;
    }

    Outcome<void> statement(const parser::Stmt& stmt) {
        if (const auto* line = stmt.as<parser::Stmt::Expr>()) {
            line_ = line->line;
            discard(line->expr);
            return expr(line->expr, Touch::Value);
        }
        const auto* let = stmt.as<parser::Stmt::Let>();
        if (!let)
            return {};
        line_ = let->line;
        Lent made;
        if (let->init && !let->ty && let->pat.is<Pat::Bind>())
            keep(*let->init);
        if (let->init && let->ty && let->pat.is<Pat::Bind>())
            ask(*let->init, *let->ty);
        if (const auto* closure = let->init && let->ty ? let->init->as<Expr::Closure>() : nullptr)
            typed_closures_.insert(closure);
        if (const auto* closure = let->init && !let->ty ? let->init->as<Expr::Closure>() : nullptr)
            untyped_closures_.insert(closure);
        if (let->init) {
            made_closure_ = {};
            // `let _ = x;` does not read `x`, and a pattern that takes it apart moves only its parts.
            const bool whole = let->pat.is<Pat::Bind>() || !is_place(*let->init);
            if (let->ty && shared_reference(&*let->ty))
                given_shared(*let->init);
            if (const auto* literal = let->ty ? let->init->as<Expr::StructLit>() : nullptr)
                literal_types_[&literal->fields] = &*let->ty;
            else if (const auto* call = let->ty ? let->init->as<Expr::Call>() : nullptr)
                literal_types_[&call->args] = &*let->ty;
            TRY(expr(*let->init, whole ? Touch::Value : Touch::Read));
            made = let->init->is<Expr::Closure>() ? std::move(made_closure_) : lent(*let->init);
            if (made.loans.empty() && let->ty)
                made = collected(*let->init, &*let->ty);
            if (let->else_block) {
                const Flow matched = flow_;
                TRY(block(*let->else_block));
                flow_ = matched;
            }
        }
        const auto* bind = let->pat.as<Pat::Bind>();
        if (!bind || bind->taken != Pat::Taken::Value || let->pat.references != 0) {
            const auto first = static_cast<uint32_t>(bindings_.size());
            declare_parts(let->pat, made);
            if (let->init && !let->ty && let->pat.references == 0 && reach(*let->init) == 0)
                own_from(first);
            if (let->init && !let->ty)
                own_matched(let->pat, *let->init, first);
            if (let->init)
                lend_refs(let->pat, *let->init);
            return {};
        }
        // A copy's making is worked out here, where what it copies is in sight.
        auto copy = let->init && !let->ty ? copy_made(*let->init) : std::nullopt;
        const bool taken = !copy && let->init && !let->ty && taken_out(*bind, *let->init);
        const std::string* whole = let->init ? let->init->plain_name() : nullptr;
        const bool scalar = whole && find(*whole) && scalars_.contains(*find(*whole));
        const bool plain =
            let->ty ? no_reference(*let->ty) : (let->init && plain_value(*let->init)) || owns_plainly(*bind);
        const uint32_t id = declare(bind->name);
        bindings_[id].bind = bind;
        bindings_[id].plain = plain;
        note_scalar(id, let->ty ? &*let->ty : nullptr, bind, let->init ? &*let->init : nullptr);
        if (scalar)
            scalars_.insert(id);
        bindings_[id].sequence = sequence_made(*let);
        bindings_[id].taken_out = taken;
        if (copy) {
            bindings_[id].holds = copy->first;
            bindings_[id].kind = copy->second.first;
            bindings_[id].record = std::move(copy->second.second);
        } else {
            bindings_[id].let = let;
        }
        bindings_[id].declared = let->ty ? &*let->ty : nullptr;
        bindings_[id].init = let->init ? &*let->init : nullptr;
        bindings_[id].lends = made.form;
        hold(id, made, !let->ty);
        if (!made.loans.empty() && let->init && gives_opaque(*let->init))
            dropped_late_.insert(id);
        return {};
    }

    const Compiler& compiler_;
    const Names& diverging_;
    std::string self_type_;
    mutable std::vector<Binding> bindings_; // with what `facts` works out when it is asked
    std::vector<std::vector<uint32_t>> scopes_;
    std::vector<ClosureFrame> closures_;
    uint32_t line_ = 0;                                  // of the statement or expression being walked
    Lent made_closure_;                                  // what the closure walked last holds
    std::map<const Expr::Closure*, Lent> closures_made_; // what each closure walked holds, for what it is given to
    std::map<const parser::Block*, Lent> tails_made_;    // what each block walked gives lends, for what it is given to
    std::map<const Expr*, Lent> arms_made_;              // and what each arm of a `match` gives
    // The bindings given an `impl` or `dyn` value that holds borrows, whose drop at the end of their block uses them,
    // until they are surely handed on by value.
    std::set<uint32_t> dropped_late_;
    std::set<uint32_t> scalars_; // the bindings that hold a number, a `char` or a `bool` of their own
    uint32_t body_first_ = 0;    // where the bindings of the function's body begin
    std::vector<LoopScope> loop_scopes_;
    std::set<const void*> discarded_;                  // the blocks and arms whose values statements throw away
    std::set<const parser::Block*> discarded_loops_;   // and the bodies of such loops
    std::set<const void*> kept_;                       // the blocks and arms whose values a `let` binds as they are
    std::map<const void*, const parser::Type*> asked_; // and those whose values a `let` binds as the type it writes
    std::set<const Expr*> shared_given_;               // the values given where a `&` is expected
    std::set<const parser::Block*> shared_loops_;      // and the bodies of the loops whose `break`s give them
    std::set<const parser::Block*> kept_loops_;        // and the bodies of such loops
    // Closures' parameters whose types are not written, and those of them that a `&` is given or that are given
    // where one is asked; the type of one that nothing has told yet.
    std::set<const Pat::Bind*> untyped_params_;
    std::set<const Pat::Bind*> shared_params_;
    const parser::Type untold_{parser::Type::Infer{}};
    // The fields of the record that a typed `let` makes, by the type that it writes; a `&` and a `&mut` of what is
    // not told, which a generic field's type may be known to be.
    std::map<const void*, const parser::Type*> literal_types_;
    // The place that an assignment gives a literal, by the literal's fields: the binding and the path in it.
    std::map<const void*, std::pair<uint32_t, std::string>> literal_places_;
    const parser::Type shared_untold_{parser::Type::Ref{parser::Type{parser::Type::Infer{}}, false}};
    const parser::Type unique_untold_{parser::Type::Ref{parser::Type{parser::Type::Infer{}}, true}};
    std::map<const parser::Block*, std::vector<Lent>> breaks_made_; // what the `break`s of each loop's body give
    std::set<const Expr::Closure*> owning_closures_;  // those surely not `Copy`, which a move by value takes away
    std::set<const Expr::Closure*> owning_params_;    // those given values of their own that hold no reference
    std::set<const Expr::Closure*> typed_closures_;   // those given to a function or a method of the program's
    std::set<const Expr::Closure*> untyped_closures_; // those that a `let` without a type binds, as they are written
    // The assignments, `push`es and `insert`s that first give an untyped binding a value or an element, so that
    // what they give keeps its type, which no coercion reaches.
    std::set<const void*> first_doors_;
    // The scopes around the walk that end the temporaries made in them, innermost last; the bindings that borrow a
    // scrutinee's temporary until a statement among them ends, by the place of that statement there; and all that
    // ever did, for the message.
    std::vector<Ending> endings_;
    std::map<uint32_t, size_t> held_to_statement_;
    std::set<uint32_t> of_temporaries_;
    // The `clone`s of a binding, a field or an element whose contents were not told where they stand, by the
    // binding and the way down to the place (see `note_untold_clone`), and the fields and elements given a value
    // that is surely not `Clone`.
    std::vector<std::tuple<uint32_t, std::string, uint32_t>> untold_clones_;
    std::set<std::pair<uint32_t, std::string>> unclonable_places_;
};

Outcome<void> Compiler::check_borrows(const parser::Func& func, uint32_t, const Names& diverging) const {
    return BorrowCheck(*this, diverging).run(func);
}

} // namespace kovra::zyl::compiler
