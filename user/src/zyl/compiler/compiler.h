// Turns a script into stack bytecode in one pass over its syntax tree. Nothing is optimised and no type is checked:
// the machine does the one when it loads a program and the other as it runs.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>

#include "user/src/zyl/code.h"
#include "user/src/zyl/compiler/names.h"
#include "user/src/zyl/error.h"
#include "user/src/zyl/parser/ast.h"

namespace kovra::zyl::compiler {

// Recurses along the syntax tree, which at its greatest height needs more stack than a process starts with: programs
// call it through `on_large_stack`.
Outcome<code::Program> compile(std::string_view source);

// For those who work on the inference: each literal that it leaves untyped because a use of its value is not
// followed, as "function: value", in the order the functions are compiled, and after it the call that was not
// followed where one reached it ("main: 5 (.xor())").
Outcome<std::vector<std::string>> untyped_literals(std::string_view source);

// How the inference follows a method or function of the library that the machine answers, by its name: empty where
// it types what the call is given and gives as rustc does, the reason where it leaves them untyped on purpose, and
// nothing where it has no rule for it.
std::optional<std::string_view> library_rule(std::string_view name);
// What the compiler knows a method of the library's gives, by its name, for what may change through the result: empty
// where it has a rule (a value of its own, a `&` or `&mut` into the receiver, what the receiver's items or a closure
// given to it hold), the reason where it leaves that not known on purpose, and nothing where it has no rule.
std::optional<std::string_view> holding_rule(std::string_view name);
// Whether an integer type holds a number, given as its magnitude and sign.
bool holds_number(std::string_view type, unsigned __int128 magnitude, bool negative);

using code::Op;
using parser::Segments;

template <typename Value>
using ByName = std::map<std::string, Value, std::less<>>;

// Instructions whose target is filled in later.
using Jumps = std::vector<uint32_t>;

// What a binding lets change, as rustc allows it. One declared `mut` may be given a new value or lent as `&mut`; one
// that is not may still change what it refers to when that is a `&mut`, or when what it holds is not known.
enum class Access : uint8_t {
    Mutable,       // declared `mut`
    SharedMutable, // declared `mut` and holding a `&`: it may be given another, but nothing changes through it
    Later,  // a `let x;` without `mut`, given its value once on every path (`assigned_twice`), never in a closure
    Fixed,  // not `mut`; it may hold a `&mut`
    Owner,  // not `mut`, and holds a value of its own: nothing in it changes
    Shared, // a `&`: nothing changes through it
};

// What a value is, for what may change through a binding of it: a value of its own, a `&` or a `&mut` to something,
// or not known. It follows from the value's type, so the first value that a binding is given tells it for good. A value
// of its own that holds others (a collection, an `Option`, an iterator) tells what its elements, payload or items are,
// and a tuple what each part is, as far as that is known; a reference tells what it refers to.
struct Holding {
    // `Parameter` stands for what a closure's parameter will be given, where the closure is not written at the call
    // that gives it (`let f = |x| x;`): not known inside the closure, and told by each call that `f` is given to.
    enum class Kind : uint8_t { Unknown, Owned, Shared, Unique, Parameter };
    // A map's `inner` is its (key, value) tuple, a `Result`'s what `Ok` holds, and a closure's what it gives back.
    // A `Record` is a value of the program's own struct or enum `record`, whose `parts` are what its type
    // parameters stand for in this value (none of a type that is not generic).
    enum class Holder : uint8_t { None, List, Map, Option, Result, Iterator, Closure, Record };
    Kind kind = Kind::Unknown;
    Holder holder = Holder::None;
    std::shared_ptr<const Holding> inner;           // the element, payload, item or what is referred to
    std::vector<Holding> parts;                     // of a tuple; of a record, its type parameters
    std::string_view record{};                      // of a `Record`, the name as the compiler keeps it
    const parser::Expr::Closure* closure = nullptr; // of a `Parameter`, whose parameter `parameter` it is
    uint32_t parameter = 0;
    // Of a value of its own that is surely a number, a `char` or a `bool`: its type as rustc names it (`{integer}` of
    // a literal whose type is left to inference); empty where that is not sure.
    std::string_view plain{};

    bool operator==(const Holding& other) const;
};

// What a base reaches through an `Rc` or an `Arc` (`holder`): `reached` is its type as inference writes it (empty
// where it is a cell whose `get_mut` is called).
struct BehindShared {
    std::string_view holder;
    std::string reached;
};

// What kind of value a list's elements are, where a method is called on it, and whether only integer literals
// without a suffix had told it there, where rustc's lookup may still fix their type to an impl's.
struct ListElements {
    std::string kind; // as `Compiler::elements_of` says it
    bool open = false;
};

// Whether a value of a type takes room as Rust lays it out, which a list's `capacity` hangs on: none (a unit, a
// struct without fields or of such fields only, an array of none), some, or what the compiler cannot tell (a type
// parameter, a closure, an enum without variants).
enum class Room : uint8_t { Unknown, None, Some };

// The types that a turbofish writes: a function's own parameters (`make::<Vec<i32>>`), or its type with the type's
// parameters (`W::<u8>::new`).
struct Turbofish {
    std::span<const parser::Type> own{};
    std::optional<parser::Type> type{};
};

// What a `for` or `into_iter` takes from such a value, one by one.
Holding items_of(const Holding& iterable);

struct Local {
    std::string name;
    uint32_t slot;
    bool boxed;              // the slot holds a cell that closures and `&mut` borrows share
    std::string_view type{}; // the integer type that every value assigned to it is given
    // It holds a `&mut` to an element or a field: the element itself, which a read hands on rather than copies, so that
    // a change through it, or through a name that it is passed to, reaches the element.
    bool borrows = false;
    bool guard = false; // it holds a RefCell's guard, which a read by value moves out of it, as in Rust
    const parser::Type* declared = nullptr; // what it was declared or first given as, which an assignment hints
    Access access = Access::Mutable;
    std::string record{};               // the program's own type that it holds or refers to, where that is known
    Holding holds{};                    // whether it holds a value of its own, a `&` or a `&mut`, where that is known
    std::string_view moved_by_making{}; // of a list without a declaration: see `moved_by_making`
    std::string_view list_form{};       // of a value without a written type: see `list_form_of`
    std::string_view element_form{};    // of its elements, where it is such a list: see `element_form_of`
    std::string element_class{};        // what kind of value its elements are, as inference found them
    // Made by a `Vec::new()` or the like of a `let` without a type, and given no element yet: what a closure pushed
    // into it is expected to be is not known.
    mutable bool untold_elements = false;
    // It holds a `&mut` of another binding (`let g = &mut v;`), which a method called through it changes: the slot of
    // that binding, whose elements such a call may tell.
    mutable std::optional<uint32_t> changes{};
    // It only may hold that `&mut` (one of the names that a pattern binds of a value holding it, what a call gives of
    // it): what a call is given of it there tells nothing of those elements.
    mutable bool changes_guessed = false;
};

struct Loop {
    parser::Label label;
    uint32_t slot;        // for the value of `break`
    uint32_t stack_depth; // to which `break` and `continue` must return
    Jumps breaks;
    Jumps continues;
    uint32_t first_slot = 0; // the slots from here on belong to one pass of the body
};

// The functions declared in one block, and through `outer` those of the blocks around it.
struct NestedFns {
    ByName<uint32_t> fns;
    std::shared_ptr<const NestedFns> outer;
    uint32_t depth; // the length of the chain of `outer`
};

// What a function's body knows of the place where it is written.
struct Surroundings {
    std::optional<std::string> self_type;
    std::shared_ptr<const NestedFns> nested_fns;
    // A type parameter and a trait that bounds it, of the function and its impl; and the trait whose default method
    // is being compiled, where it is one.
    std::vector<std::pair<std::string, std::string>> bounds{};
    std::string default_of{};
};

// A part of a list that a range index names, taken out into a hidden local to be changed (slices.cpp): the range
// index that it came from, with its indices worked out once, to which it is written back.
struct TakenPart {
    parser::Expr place;
    uint32_t slot;
};

// A `let` that binds a `&mut` to such a part: the hidden local that tells whether it has changed since it was last
// written back, and how many loops were open where it was bound.
struct BoundPart {
    std::string name;
    uint32_t slot;
    uint32_t changed;
    size_t loops;
    std::vector<TakenPart> parts;
};

// A block being compiled and the statement of it being compiled (its number of statements for the tail).
struct WalkedBlock {
    const parser::Block* block;
    size_t at = 0;
};

// What the statements after a binding is given a borrow do with it: nothing, use it, give it a new value (`Gone`),
// bind the name again for the rest of their block (`Hidden`), end the path or do what is not followed (`Ends`), or
// leave the loop or its turn with a `break` or a `continue`.
enum class NextUse : uint8_t { Nothing, Used, Gone, Hidden, Ends, Breaks, Continues };

struct FnState {
    Surroundings around;
    uint32_t line = 0;
    const parser::Block* body = nullptr; // a function's own, whose tail it returns; none in a closure
    Names boxed;
    std::vector<code::Ins> code;
    std::vector<uint32_t> lines;
    std::vector<std::vector<Local>> scopes;
    std::vector<Loop> loops;
    uint32_t next_slot = 0; // slots are never reused
    uint32_t stack_depth = 0;
    // Inside an or-pattern: where in the innermost scope the names begin that its alternatives share.
    std::optional<size_t> first_shared_local;
    // The pattern being matched binds `&mut`s to elements (`for p in v.iter_mut()`).
    bool binding_borrows = false;
    // What the library hands to the parameters of the closures written as arguments of a call being compiled.
    std::map<const parser::Expr::Closure*, std::vector<Holding>> closure_holdings;
    // The declared result of the function, which tells `collect`, `parse` and `sum` what to make and types an integer.
    const parser::Type* returns = nullptr;
    // The call whose guard the `let` being compiled keeps as long as its binding.
    const parser::Expr::MethodCall* extended_guard = nullptr;
    // The arguments of the call being compiled, which it takes by value: a guard made there is no temporary.
    std::span<const parser::Expr> moved_arguments;
    // The parts of lists taken out for the call being compiled, written back when it returns; the arguments that
    // may lend one, and the place that the `let` being compiled binds a `&mut` of.
    std::vector<TakenPart> lent_parts;
    std::span<const parser::Expr> part_arguments;
    const parser::Expr* part_let = nullptr;
    std::vector<BoundPart> bound_parts;
    // The blocks being compiled, outermost first: where a borrow that an assignment gives is used next.
    std::vector<WalkedBlock> walked_blocks;
};

// effects.cpp: why the calls of the program's functions could be seen, by name ("Type::name" for a method) and, of
// methods, by the method's name alone.
struct SeenCalls {
    ByName<std::string> functions;
    ByName<std::string> methods;
    Names changing_methods; // the program's that take `&mut self`

    // Of a function's path, or of a method as ".name"; null where its calls cannot be seen.
    const std::string* of(std::string_view callee) const;
};

// Whether a method of the library changes what it is called on, of whatever kind that is (blocks.cpp).
bool changes_receiver(std::string_view method);
// How the library's method that a path names takes its receiver, the path's first argument, where the language has
// it by that path (`Vec::push(v, x)`, `str::len(s)`): `Unique` for one that changes it, `Shared` for one that reads
// it; `None` for any other path (paths.cpp).
enum class PathReceiver : uint8_t { None, Shared, Unique };
PathReceiver library_method_by_path(const parser::Segments& path);

class Compiler {
public:
    // `releases` tells whether the source may make a RefCell's guard (below).
    Outcome<code::Program> compile(std::vector<parser::Item> items, bool releases);

    std::vector<std::string>* untyped = nullptr; // where `untyped_literals` gathers its answer
    std::optional<std::string> defined_twice;    // the first function or method that is defined a second time

private:
    struct Pending {
        uint32_t index;
        parser::Func func;
        Surroundings around;
    };
    struct StructInfo {
        uint32_t type;
        std::vector<std::string> fields;
        bool is_tuple;
        const std::vector<parser::Type>* field_types = nullptr; // one for each field
        bool derives_default = false;
        bool derives_clone = false;
    };
    struct VariantInfo {
        uint32_t type;
        uint32_t index;
        uint32_t field_count;
        const std::vector<parser::Type>* field_types = nullptr; // of a variant that a script declares
    };
    struct ConstInfo {
        Expr value;
        std::optional<parser::Type> type{}; // as declared, which its value has wherever it is used
        bool expanding = false;
    };

    // conversions.cpp: a type's `impl From<X> for T`, each by the kind of value that it converts (see
    // `code::conversion_method`), with X as written, for messages.
    struct Conversion {
        std::string kind;
        std::string source;
        uint32_t func;
    };
    void register_conversion(const std::string& target, const parser::Func& from, uint32_t index,
                             const std::vector<std::string>& generics);
    // library_impls.cpp: each impl of a trait is given the trait's default methods that it does not write, and one
    // for a library type is known by the kind of value it is for (empty for the program's own types).
    std::vector<std::string> add_default_methods(parser::Item::Impl& impl) const;
    void note_trait_of(const std::string& function, const std::string& trait, const std::string& type);
    std::string library_kind(const parser::Item::Impl& impl) const;
    void list_library_method(const parser::Type& type, const std::string& kind, const std::string& method,
                             parser::Func::SelfParam taken, std::string as_trait, uint32_t func);
    // `Trait::method(x, ..)` and `<T as Trait>::method(x, ..)` call the method of x's type, as `x.method(..)` does,
    // and a library type's `T::method(x, ..)` its own method before the program's; false where the path is not one.
    Outcome<bool> trait_call(const Segments& path, std::span<const Expr> arguments);
    Outcome<bool> literal_receiver_call(const Expr::MethodCall& call);
    Outcome<bool> text_receiver_call(const Expr::MethodCall& call);
    Outcome<bool> blanket_receiver_call(const Expr::MethodCall& call);
    Outcome<bool> receiver_step_call(const Expr::MethodCall& call);
    // Which of the library's lists a value is, as what makes it tells (`[1, 2]`, `&v[..]`, `vec![..]`, a function's
    // declared result): "array", "slice", "Vec" or "VecDeque"; "?" where its making does not tell.
    std::string_view list_form_of(const Expr& value, bool bound = false) const;
    // The same of each element of a list, or of what walking it gives (`chunks` and `windows` give slices); and of
    // the lists that a pattern binds, by what it is matched against (`for`, `if let`, `match`, a closure's parameter),
    // which `pattern` takes from `matched_source`.
    struct FormSource {
        const Expr* made = nullptr; // none: nothing tells
        bool element = false;       // an element of what `made` walks, not `made` itself
    };
    std::string_view element_form_of(const Expr& list) const;
    std::string inferred_element_class(const Pat::Bind& bind, const Expr* made) const;
    Room type_room(const parser::Type& type, size_t depth = 0) const;
    Room record_room(std::string_view name, size_t depth = 0) const;
    // What the machine's `capacity` of the list is told, by the call (a method call's, or none): that the elements
    // take room, that they take none, or nothing, where it stops rather than give a figure that may not be Rust's.
    std::string capacity_hint(const Expr& list, const void* call) const;
    // What kind of value the elements of a list of the declared type are, as `element_class` says, but an integer
    // by its type's name; empty where that is not sure.
    std::string elements_of(const parser::Type& list) const;
    std::string_view form_of_source(FormSource source) const;
    struct BoundForm {
        std::string_view name, list, elements; // what `list_form` and `element_form` of the local bound are
    };
    using BoundForms = std::vector<BoundForm>;
    void forms_bound_by(const Pat& pat, FormSource source, BoundForms& forms) const;
    void take_forms(std::span<const BoundForm> forms, size_t first_local);
    void note_closure_forms(const Expr::MethodCall& call);
    FormSource matched_source{};
    std::map<const Expr::Closure*, BoundForms> closure_forms; // of the names that its parameters bind
    Outcome<bool> prelude_reference_call(const Expr::MethodCall& call);
    Outcome<bool> unfollowed_prelude_call(const Expr::MethodCall& call);
    Outcome<bool> choice_receiver_call(const Expr::MethodCall& call, std::string_view type,
                                       std::optional<parser::Func::SelfParam> reference);
    Outcome<void> check_library_call(const Expr::MethodCall& call) const;
    std::optional<std::string> bound_method(const Expr::MethodCall& call) const;
    struct Lent {
        const Expr* place; // what is lent, and the slot of the cell that it is lent in
        uint32_t cell;
    };
    Outcome<std::optional<Lent>> changing_receiver(const Expr& receiver, std::string_view method);
    Outcome<void> return_lent(const std::optional<Lent>& lent);
    // The type of the program's whose `impl From` an error that `?` hands on goes through, by the declared result of
    // the function or closure being compiled; empty where the error is handed on as it is.
    std::string_view converted_error(const parser::Type* returns) const;
    // The error type of that declared result (`Result<_, F>`, or an alias of `Result`), as written; empty where it
    // declares none.
    std::string_view declared_error(const parser::Type* returns) const;
    // The impl that makes a `target` of a value of that kind; none where the kind is not known (empty) or none does.
    const Conversion* conversion_from(std::string_view target, std::string_view kind) const;
    // `T::from(v)` of a type with several impls, which the machine chooses between by v's kind.
    Outcome<void> conversion_call(std::string_view target, std::span<const Expr> arguments);
    // `From::from(v)` and `Into::into(v)`, which are `v.into()` of what the place of their value names.
    static bool is_conversion(const Segments& path);
    bool is_own_type(std::string_view name) const;
    Outcome<void> conversion_into(const Expr& value, std::string_view target);

    // effects.cpp: a sort whose calls the program could see past the length where they are Rust's is told so in the
    // hint of its call, for the machine to stop it there.
    void learn_seen_calls();
    void list_seen_comparisons();
    std::string seen_closure(const Expr& given) const;
    std::string sort_hint(const Expr::MethodCall& call) const;
    // Whether a call is the `clone` of what a holder that the program owns holds (`(*rc).clone()`).
    bool clones_held(const Expr::MethodCall& call) const;
    // Whether a value of what a holding tells is `Clone`, where that is sure; and whether a call is a `clone` of a
    // `&` that gives that `&` itself, since what it refers to is not `Clone` (or is a `&` itself).
    std::optional<bool> surely_clone(const Holding& value) const;
    bool clones_reference(const Expr::MethodCall& call) const;

    // compiler.cpp
    void register_enum(code::TypeDef type);
    void register_data(parser::Item& item);
    void register_functions(parser::Item& item);
    uint32_t add_function(std::string name);
    Outcome<void> function(Pending pending);
    // The names of the functions declared to return `!`, worked out once while no function is added.
    const Names& diverging_functions() const;
    mutable std::optional<Names> diverging_names; // staled wherever a function joins `fns`
    Outcome<void> parameters(std::span<const Pat* const> patterns, std::span<const parser::Type* const> declared,
                             bool borrows = false);
    void borrow_parameter(const parser::Param& param);
    void type_parameter(const Pat& pat, const parser::Type& type);
    Outcome<void> finish_function(uint32_t index, size_t arity);
    Failure error(std::string_view message) const { return error_on_line(fn_state.line, message); }

    uint32_t constant(code::Constant value);
    uint32_t str_const(std::string_view text) { return constant(std::string(text)); }
    void int_(int64_t value) { emit(Op::Const, constant(value)); }
    void float_(double value) { emit(Op::Const, constant(value)); }
    uint32_t emit(Op op, uint32_t a = 0, uint32_t b = 0);
    uint32_t here() const { return fn_state.code.size(); }
    void patch(const Jumps& jumps, uint32_t target);
    void land(const Jumps& jumps) { patch(jumps, here()); }
    uint32_t leave_branch();

    void open_scope() { fn_state.scopes.emplace_back(); }
    void close_scope() { fn_state.scopes.pop_back(); }

    // blocks.cpp: the end of what a slot holds. A RefCell's guard lives as long as a handle of it does, and Rust's
    // ends with the block of its binding, or with the statement, condition, branch or pass of a loop whose temporary
    // it is; so, where a guard may be made, a slot is emptied when that ends.
    void release_from(uint32_t first, bool bound_too = false);
    void release_scope();
    Outcome<void> temporary_scope(base::FunctionRef<Outcome<void>()> compile);
    void keep_guard(const Expr::MethodCall& call);
    const Expr::MethodCall* extended_guard(const Expr& value);
    bool is_moved_argument(const void* node) const;
    void hand_over_guard(const Expr::Path& path, const Local& local);
    void release_dropped(const Segments& path, std::span<const Expr> arguments);
    bool makes_guard(const Expr* value, const parser::Type* declared) const;
    void move_guards(std::span<const Expr> values);
    uint32_t store_temporary();
    Local& declare_local(const std::string& name, std::string_view type = {});
    Local& bind_local(const std::string& name, std::string_view type = {});
    void initialise(const Local& local);
    const Local* lookup(std::string_view name) const;
    const Local* local_named_by(const Expr& expr) const;
    // The binding whose value a `&mut` names (`&mut v`, `&mut *g`, or `g` itself of a `let g = &mut v;`): what a
    // method called through it changes.
    const Local* changed_through(const Expr& expr) const;
    const Local* changed_by(const Local& local) const; // the binding itself, or the one it holds a `&mut` of
    // The binding that a `&mut` given to another one changes, where what it is declared as tells nothing of its
    // elements (no type, or `&mut Vec<_>`): a `&mut` of a binding, or a binding that holds one.
    const Local* changed_by_mut(const Expr& value, const parser::Type* declared) const;
    void load_local(const Local& local, uint32_t sharing);
    void borrow_local(const Local& local);
    void copy_into_cell(const Local& local);
    Outcome<void> take_from(const parser::Expr::MethodCall& call);
    Outcome<void> replace_in(const parser::Expr::MethodCall& call);
    Outcome<void> put_in(const parser::Expr::MethodCall& call);
    Outcome<void> write_back(const parser::Expr& place, parser::Expr value);
    // What the machine is told of a collection that a call walks by value, which its value does not show: "VecDeque",
    // "Moved" (a list whose elements are not `Copy` by their type), "Copy" (one whose elements are), "String" (a list
    // that is made of `String`s, which Rust does not copy), or nothing. None where the collection is not walked by
    // value.
    std::optional<std::string_view> moved_walk(const Expr& collection, const void* call) const;
    // Rust walks a list by value (`into_iter`, a list given to `zip`), and joins one (`concat`, `join`), by its type,
    // which the machine is told as a turbofish would tell it; the `into_iter` of a `&` is its `iter` and of a `&mut`
    // its `iter_mut`. The name of the method to call, once the receiver and the arguments are compiled (when what a
    // block gives is known).
    bool walks_by_type(const Expr::MethodCall& call) const;
    std::string walking(const Expr::MethodCall& call);
    // What the making of a list without a declared type tells the machine of it: "Moved" where a function that
    // declares its result gives it and its elements are not `Copy`, "String" where it is made of `String`s (a
    // `vec![]` or an array of them, a `collect` of a `map` to them, a copy of such a list), or nothing.
    std::string_view moved_by_making(const Expr& list) const;
    // A `String` pushed into a list without a declared type tells what the list is made of, as its making would.
    void note_pushed(const Expr::MethodCall& call);
    const parser::Type* declared_elements(const Expr& list) const;
    Outcome<Expr> pinned_place(const Expr& place);

    // blocks.cpp
    Outcome<void> block(const parser::Block& block, const parser::Type* tail_type = nullptr);
    // The value of an expression that is the function's result.
    Outcome<void> result(const Expr& value);
    Outcome<void> register_nested_fns(const parser::Block& block);
    void register_inner_fn(const parser::Func& func);
    Outcome<void> statement(const parser::Stmt& stmt);
    Outcome<void> let(const parser::Stmt::Let& let);
    Outcome<void> let_else(const parser::Block& else_block, size_t earlier_locals);
    // rustc refuses a value where `()` must stand: a block-like statement without ";", or an `if` without `else`.
    // Some values are plain to see.
    static bool has_value(const Expr& expr);
    static bool block_has_value(const parser::Block& block);
    // What may change through a binding, from how it is declared and what it is first given.
    std::pair<Access, std::string> declared_access(const parser::Type& type) const;
    std::pair<Access, std::string> access_of_value(const Expr& value) const;
    void declare_access(Local& local, bool is_mutable, const parser::Type* type, const Expr* value) const;
    std::optional<std::pair<Access, std::string>> known_access(const parser::Type& type) const;
    void declare_parts_access(const Pat& pat, const Expr& value, size_t earlier_locals);
    void note_changed_through_pattern(const Pat& pat, const Expr& value, size_t earlier_locals);
    const Local* untold_held(const Expr& value) const;
    const Local* told_through(const Expr& expr) const;
    // Refuses what rustc refuses: assigning to a place, or lending it as `&mut` (`lends`), or calling a method that
    // changes it, where its binding does not allow that.
    Outcome<void> check_change(const Expr& place, bool lends) const;
    // A binding whose holding is not known learns it from a value that it is given, which is of its one type.
    void learn_holding(const Expr::Assign& assign);
    // A collection made empty learns what its elements hold from the first that a `push` or `insert` gives it.
    void learn_elements(const Expr::MethodCall& call);
    Outcome<void> check_receiver(const Expr::MethodCall& call) const;
    // method_sets.cpp: a call on a text or a tuple of a method that Rust's type does not have is refused.
    Outcome<void> check_method_set(const Expr::MethodCall& call) const;
    // A `clone` of a range of a list or a text (`v[1..].clone()`), which is a `[T]` or a `str`: neither is `Clone`.
    Outcome<void> check_unsized_clone(const Expr::MethodCall& call) const;
    Outcome<void> check_contents_clone(const Expr::MethodCall& call) const;
    bool changes_as_library(const Expr::MethodCall& call, const Holding& receiver) const;
    // What a `&` on the way down from a place to its root is held by (the call at the root, or its binding), where
    // there is one; `compiled` says that the place has been, so that what its closures give is known.
    std::optional<std::string> shared_on_the_way(const Expr& place, bool itself, bool compiled) const;
    // A change made through a `&` that the receiver is reached by (a call's result where it stands, an element or a
    // field), checked once the receiver and the closures given to its calls are compiled, which tells what a `map`'s
    // closure gives back.
    Outcome<void> check_call_result(const Expr::MethodCall& call) const;
    Failure unchangeable(const Local& local) const;
    bool changed_through_unique(const Expr& place, bool itself) const;
    bool through_list_index(const Expr& place) const;
    // reference_checks.cpp: what rustc refuses of a reference, where what the values hold tells it surely: a cast of
    // a reference to a number (E0606), a `*` of a number, `char` or `bool` of its own (E0614), and a `let` or an
    // assignment of a borrow from a temporary that its own statement makes, used after that statement or given to a
    // parameter's place (E0716).
    Outcome<void> check_cast(const Expr::Cast& cast) const;
    Outcome<void> check_deref(const Expr::Unary& unary) const;
    // A call of a generic function of the program's whose arguments give one type parameter a reference and a value
    // of its own (E0308).
    Outcome<void> check_generic_arguments(uint32_t function, std::span<const Expr> args) const;
    // The statement at `at`, or the tail where `at` is the number of statements.
    Outcome<void> check_temporary_borrow(std::span<const parser::Stmt> statements, size_t at, const Expr* tail) const;
    // The same of a `match` arm's or a closure's body written without braces, which no block of its own holds.
    Outcome<void> check_unbraced_borrow(const Expr& body) const;
    // What an assignment or a `push` (`given`) keeps of a borrow of a temporary, with what follows it in its block.
    Outcome<void> check_assigned_borrow(const Expr& given, std::span<const parser::Stmt> later, const Expr* tail,
                                        bool in_arm) const;
    // Whether a binding that an assignment in the innermost block being compiled (or in an arm's body without braces
    // in it) gives a borrow uses it beyond that block: after it, or in a later turn of a loop around it. `after` is
    // what the rest of that block gave, and `label` the loop that a labeled `break` or `continue` there names.
    bool kept_beyond_block(std::string_view name, NextUse after, bool in_arm, parser::Label label = {}) const;
    // The bindings that a local which refers to a place was given it from (`let r = &mut x;`, `for r in v.iter_mut()`,
    // each branch of an `if` or a `match`, each argument of the program's function that its signature ties the
    // result to), which keep what is written through the local; none where that is not told.
    std::vector<const std::string*> lenders_of(std::string_view name) const;
    // The type that a field, an element or a `*` (`step`) of a value of the written `type` has, as written; empty
    // where that is not told.
    std::string projected_type(std::string_view type, const Expr& step) const;
    // The parameter of the function being compiled that a place is reached from, whose caller's value it is, or of a
    // closure a parameter or a binding that it captures; none where it is reached from none of these.
    const std::string* parameter_place(const Expr& place) const;
    // A function's result that borrows a temporary that its own expression makes, which is dropped as it returns.
    Outcome<void> check_returned_borrow(const Expr& value) const;
    // A closure that no signature is expected of (`let f = |s: &str| ...;`, or given to a binding so declared), whose
    // result borrows what a parameter written as a `&` refers to: that `&` is of any lifetime and the result's type of
    // one, which cannot be tied.
    Outcome<void> check_closure_lends_parameter(const Expr::Closure& closure) const;
    // The same closure whose parameter, of no written type, is first met as a method's receiver or a field's owner,
    // where nothing has told its type yet (E0282).
    Outcome<void> check_untyped_closure_parameter(const Expr::Closure& closure) const;
    // Both checks of a closure that no signature is expected of.
    Outcome<void> check_closure_without_signature(const Expr::Closure& closure) const;
    // Those checks of each closure that a value given to no declared type is, or is made of: a tuple's, an array's,
    // a `vec!`'s element, what `Box::new`, `Rc::new`, `Some` or `Ok` wraps, a block's or a branch's value.
    Outcome<void> check_closures_without_signature(const Expr& value) const;
    // The same of the arguments that a call of the program's function gives to a parameter whose type is a type
    // parameter of it that no `Fn` bound names (`fn id<T>(x: T) -> T`).
    Outcome<void> check_closures_given_to_type_parameters(const Segments& path, std::span<const Expr> args) const;
    // A closure given to a method of the program's for a parameter of the method's own type parameter, and one
    // pushed into a collection that nothing has told the elements of yet (`Vec::new()` of a `let` without a type).
    Outcome<void> check_closures_given_to_method(const Expr::MethodCall& call) const;
    Outcome<void> check_closures_put(const Local& local, std::string_view method, std::span<const Expr> args) const;
    bool makes_untold_collection(const Expr& value) const;
    bool elided_struct(const parser::Type& type) const;
    // What a value keeps of a borrow of a temporary that its own statement makes and drops at its end; nothing where
    // it keeps none. `extended`: where a `let` keeps the temporaries of the `&`s that it writes as long as itself.
    std::optional<Holding> kept_temporary_borrow(const Expr& value, bool extended = true) const;
    // Whether a value is surely a new value of its own that its statement makes (`format!`, `to_string`, a function's
    // result), which a `&` of it makes a temporary.
    bool makes_value(const Expr& value) const;
    // What an `Rc` or an `Arc` holds changes by no door: the holder that a place is reached through, if any; and
    // a call that changes its receiver through one, which is refused.
    const BehindShared* shared_holder_of(const Expr& place) const;
    Outcome<void> check_shared_receiver(const Expr::MethodCall& call) const;

    // holdings.cpp: whether a value is one of its own, a `&` or a `&mut`, as far as rustc's types tell and the compiler
    // can see them; what it cannot see is not known, and leaves a change through it unchecked.
    Holding holding_of(const Expr& value) const;
    // What a binding declared with that type, given that value, holds (either may be missing).
    Holding holding_of_let(const parser::Type* type, const Expr* value) const;
    // `generics` tells what the type parameters of a generic function's signature stand for in one call of it.
    Holding holding_of_type(const parser::Type& type, const ByName<Holding>* generics = nullptr) const;
    // method_holdings.cpp: what a call of a method of the library's or the program's own gives.
    Holding holding_of_call(const Expr::MethodCall& call) const;
    // holdings.cpp: the number, `char` or bool of its own that a library method surely gives, with its type; nothing
    // where the type is not sure.
    Holding plain_result(const Expr::MethodCall& call, const Holding& given) const;
    // Whether a value is surely a number, a `char` or a bool of its own, by what makes it: a literal, a cast, a
    // comparison, `-`, `!` or arithmetic of such values, a field that the program's record declares one, what a
    // method of the library gives where rustc's signature makes it one, and a call of the program's function declared
    // to give one. The move check and the borrow check ask it alike, each telling what it knows of a binding or a
    // place (`known`) and which of the program's records a field's base is (`record_of`, empty where not known).
    bool surely_plain(const Expr& value, base::FunctionRef<bool(const Expr&)> known,
                      base::FunctionRef<std::string_view(const Expr&)> record_of, int depth = 0) const;
    // The list or map whose element `*` copies out of what `first`, `last` or `get` gives unwrapped, if it is one;
    // the move check and the borrow check each tell what its elements are.
    const Expr* copied_element(const Expr& value) const;
    // Whether a `find` or `rfind` surely gives a number or a `char` in its `Option`: a text's, or a walk's of such
    // items (`plain` tells of a range's ends).
    bool found_plain(const Expr::MethodCall& call, base::FunctionRef<bool(const Expr&)> plain) const;
    // Whether a written type is a number, a `char` or a bool (not an alias or a type parameter).
    bool plain_type(const parser::Type& type) const;
    // A value of the program's own type that implements `Iterator` (or a `&mut` of one) as the walk that it is, where
    // its `next` tells its items; any other value as it is.
    Holding own_walk(const Holding& value) const;
    // What a generic function's result holds in a call, where its declared result is made of its type parameters
    // (`&T`, `&mut T`, `T`) and what the arguments hold tells what those stand for.
    // A type parameter that no argument tells is a value of its own where it is the whole result, unless the call's
    // turbofish is written.
    // A method's receiver, where it is called with `.`, tells what its impl's type parameters stand for.
    static Turbofish turbofish_of(const Expr::Path& path);
    // A turbofish (`written`) tells the parameters that it names.
    Holding generic_result(uint32_t function, std::span<const Expr> args, bool turbofish = false,
                           std::optional<Holding> receiver = std::nullopt, const Turbofish& written = {}) const;
    // What type parameters stand for in one call or one value, each while none has told it yet.
    using Standing = ByName<std::optional<Holding>>;
    // Tells the type parameters among `stands` that a declared type names what a value given for it holds.
    void stand_for(const parser::Type& type, const Holding& given, Standing& stands) const;
    // The program's own struct or enum of that name, as the compiler keeps it; empty for any other.
    std::string_view own_type_named(std::string_view name) const;
    // A field of a value of the program's own struct, of its declared type in what the value's parameters stand for.
    Holding field_of_record(const Holding& record, std::string_view field) const;
    std::unique_ptr<ByName<Holding>> parameters_of_record(const Holding& record) const;
    // A value of the program's own type that a struct literal, a tuple struct or a variant makes of its fields.
    Holding made_record(const Expr::StructLit& literal) const;
    Holding made_by_constructor(const Segments& path, std::span<const Expr> args) const;
    // The iterator that a maker of the library's `iter` gives (`once`, `repeat`, `successors`, `from_fn`).
    Holding made_by_iter_maker(std::string_view made, std::span<const Expr> args) const;
    Holding record_of_fields(std::string_view record, std::span<const parser::Type* const> declared,
                             std::span<const Holding> given, const Holding& base = {}) const;
    // The fields by name of the program's struct or variant that a path names, with their declared types.
    struct NamedFields {
        std::string_view record{};
        const std::vector<std::string>* names = nullptr;
        const std::vector<parser::Type>* types = nullptr;
        const parser::Type* type_of(std::string_view field) const;
    };
    NamedFields named_fields(const Segments& path) const;
    // What a closure, a binding of one or a named function given as a value gives back when it is called.
    // `given` is what the call gives its parameters, which a closure not written at the call hands on.
    Holding result_of_callable(const Expr& callable, std::span<const Holding> given = {}) const;
    // What the value of a block, a `match`'s arm or a closure holds, noted while the bindings that it may name are in
    // scope, for the `let` or the call that takes it after they are gone.
    void note_value_holding(const Expr& value);
    // A copy of a value compiled in its place (with a hint of its type) has its notes carried to the original.
    void carry_value_holdings(const Expr& original, const Expr& copy);
    // What a value holds, asked before it is compiled (a call's receiver, to check the call).
    Holding holding_before_compiling(const Expr& value) const;
    // What the patterns of the closures among a call's arguments are given, by the library's adapters and consumers.
    void note_closure_holdings(const Expr::MethodCall& call);
    // Tells the bindings that a pattern made (from `first_local` on in the innermost scope) what they hold, by Rust's
    // default binding modes: a pattern that takes a `&` or `&mut` apart binds `&`s or `&mut`s to its parts.
    void hold_bindings(const Pat& pat, const Holding& value, size_t first_local);
    // The binding's own access, and what it holds, which tells more where the access says only that it is not `mut`.
    Access effective_access(const Local& local) const;
    // Whether a value, or what it refers to, may be a `Cell` or `RefCell`, whose `take`, `swap`, `replace` and `set`
    // take `&self`.
    static bool may_be_cell(const Holding& value);
    uint32_t push_loop(const parser::Label& label);
    Outcome<void> loop_body(const parser::Block& body);
    void finish_loop(uint32_t start);
    Outcome<size_t> find_loop(const parser::Label& label, std::string_view keyword) const;
    uint32_t jump_out_to(const Loop& loop, bool again);
    Outcome<void> else_branch(const Jumps& failures, const parser::Box<Expr>& branch);
    Outcome<void> node(const Expr::Block& expr);
    Outcome<void> node(const Expr::If& expr);
    Outcome<void> node(const Expr::IfLet& expr);
    Outcome<void> node(const Expr::Match& expr);
    Outcome<void> node(const Expr::Loop& expr);
    Outcome<void> node(const Expr::While& expr);
    Outcome<void> node(const Expr::WhileLet& expr);
    Outcome<void> node(const Expr::For& expr);
    Outcome<void> node(const Expr::Break& expr);
    Outcome<void> node(const Expr::Continue& expr);
    Outcome<void> node(const Expr::Return& expr);

    // expressions.cpp: the code of every expression leaves exactly one value on the stack
    Outcome<void> deeper(base::FunctionRef<Outcome<void>()> compile_node);
    Outcome<void> expr(const Expr& expr);
    void bin(std::string_view symbol, uint32_t compound = 0);
    Outcome<void> assignment(const Expr::Assign& assign);
    Outcome<void> assign_local(const Expr::Assign& assign, const std::string& name);
    Outcome<void> assign_parts(const Expr& places, const Expr& value);
    Outcome<void> assign_field(const Expr::Assign& assign, const Expr::Field& target);
    Outcome<void> assign_index(const Expr::Assign& assign, const Expr::Index& target);
    Outcome<void> assign_through(const Expr::Assign& assign, const Expr& reference);
    Outcome<void> assigned_value(const Expr::Assign& assign);
    Outcome<void> updated_struct(const Expr::StructLit& literal, const StructInfo& record);
    Outcome<void> field_values(const Expr::StructLit& literal, const std::vector<std::string>& declared,
                               const std::vector<parser::Type>* types, std::string_view owner);
    Outcome<void> declare_float_type(const parser::Type& declared);
    Outcome<void> closure(const Expr::Closure& closure);
    Outcome<void> node(const Expr::Int& expr);
    Outcome<void> node(const Expr::Float& expr);
    Outcome<void> node(const Expr::Str& expr);
    Outcome<void> node(const Expr::Char& expr);
    Outcome<void> node(const Expr::Bool& expr);
    Outcome<void> node(const Expr::Unit& expr);
    Outcome<void> node(const Expr::Tuple& expr);
    Outcome<void> scrutinee(const Expr& value, bool bound_whole, Lending lent);
    // The value itself, as `&` and `&mut` lend it: a variable's slot shared, or the field or element, not a copy. A
    // `&mut` of what does not let change is refused.
    Outcome<void> lend(const Expr& value, Lending lent);
    Outcome<void> node(const Expr::Array& expr);
    Outcome<void> node(const Expr::Repeat& expr);
    Outcome<void> node(const Expr::Cast& expr);
    Outcome<void> node(const Expr::Try& expr);
    Outcome<void> node(const Expr::Unary& expr);
    static const Expr::Int* negated_literal(const Expr::Unary& unary);
    std::string_view literal_type(const Expr::Int& literal, std::string_view place = {}) const;
    // The same, or for a literal that an untyped integer cannot hold, what it is made in where nothing names it.
    std::string_view made_type(const Expr::Int& literal, bool negative, std::string_view place = {}) const;
    static bool untyped_holds(const Expr::Int& literal, bool negative);
    Outcome<void> integer_literal(const Expr::Int& literal, bool negative, std::string_view place = {});
    void wide_int(unsigned __int128 bits, std::string_view type);
    Outcome<void> builtin_as_value(const Segments& path);
    // Gives the integer on the stack the named type, if it is an integer type's name, and panics if it does not fit.
    // It is the type that the value must have, whether the program wrote it or inference found it: an integer of
    // another named type is refused where it is given, as rustc refuses it.
    void declare_type(std::string_view name);
    // Whether the type is one that inference made rather than one that the program wrote.
    bool is_inferred(const parser::Type* type) const;
    // The name of the integer type, other than i64, that a declaration names; empty for any other type.
    static std::string_view integer_type(const parser::Type* declared);
    // The same for a type's name.
    static std::string_view integer_type_named(std::string_view name);
    static bool holds_f32(const parser::Type& declared);
    static std::optional<std::string> f32_places(const parser::Type& declared);
    Outcome<void> node(const Expr::Binary& expr);
    Outcome<void> node(const Expr::Range& expr);
    Outcome<void> node(const Expr::Assign& expr);
    Outcome<void> node(const Expr::StructLit& expr);
    Outcome<void> node(const Expr::Closure& expr) { return closure(expr); }

    // slices.cpp
    static bool through_range(const Expr& place);
    // Whether one of the arguments is a `&mut` of a part of a list.
    static bool lends_part(std::span<const Expr> arguments);
    Outcome<Expr> take_parts(const Expr& place, std::vector<TakenPart>& taken);
    Outcome<void> write_back(const TakenPart& taken);
    Outcome<void> write_back(std::span<const TakenPart> parts);
    bool changes_part(const Expr::MethodCall& call) const;
    // The receiver of a method call, a part of a list taken out where the call may change it.
    Outcome<void> receiver_of(const Expr::MethodCall& call);
    // Compiles a call, whose arguments may lend parts of lists where `may_lend`, and writes those back after it.
    Outcome<void> lending_parts(std::span<const Expr> arguments, bool may_lend,
                                base::FunctionRef<Outcome<void>()> compile);
    Outcome<void> lend_part(const Expr& place);
    Outcome<void> assign_through_part(const Expr::Assign& assign);
    Outcome<void> let_part(const parser::Stmt::Let& binding);
    void forget_ended_parts();
    Outcome<void> check_part_uses(const Expr& used) const;
    Outcome<void> write_back(const BoundPart& part);
    Outcome<void> write_back_changed(const BoundPart& part);
    // Before a `break` or `continue` to the loop of that index, or a `return` (none): the parts of the bindings
    // whose scope it leaves.
    Outcome<void> write_back_leaving(std::optional<size_t> loop);
    // Before and after the expression of a statement, or a block's value (which stays on the stack): the parts of
    // the bindings that it uses, or of those whose list it reads.
    Outcome<void> write_back_before(const Expr& used);
    Outcome<void> write_back_after(const Expr& used);

    // paths.cpp
    Segments resolve_self(Segments path) const;
    Outcome<VariantInfo> resolve_variant(const Segments& path) const;
    Outcome<void> make_variant(const VariantInfo& variant);
    const StructInfo* find_struct(const Segments& path) const;
    std::optional<uint32_t> find_function(std::string_view key) const;
    Outcome<void> check_arity(uint32_t function, size_t given);
    std::optional<uint32_t> only_function_of_any_type(const Segments& path) const;
    Outcome<void> expand_const(std::string_view name);
    Outcome<void> receiver(const Expr& place);
    Outcome<void> method_call(const Expr::MethodCall& call);
    Outcome<void> called(const Expr::Call& call);
    Outcome<void> field(const Expr::Field& field, uint32_t sharing);
    Outcome<void> index(const Expr::Index& index, uint32_t sharing);
    Outcome<uint32_t> args(std::span<const Expr> list);
    Outcome<void> call(const Segments& path, std::span<const Expr> arguments);
    Outcome<bool> library_method_call(const Segments& path, std::span<const Expr> arguments);
    // Makes what `Default::default()` gives for the type; one whose default it does not know is refused when it runs.
    Outcome<void> default_value(const parser::Type& type);
    Outcome<void> node(const Expr::Path& expr);
    Outcome<void> node(const Expr::Call& expr);
    Outcome<void> node(const Expr::MethodCall& expr);
    Outcome<void> node(const Expr::Field& expr) { return field(expr, code::COPY); }
    Outcome<void> node(const Expr::Index& expr) { return index(expr, code::COPY); }

    // patterns.cpp: each tests the value in `slot`, binds its names and adds to the jumps that are taken on failure
    Outcome<Jumps> pattern(const Pat& pat, uint32_t slot, bool borrows = false, const Holding& holds = {});
    // Whether the value of an expression is a `&mut` to elements or fields, or a sequence or option of those.
    bool yields_borrows(const Expr& expr) const;
    bool puts_payload(const parser::Expr::MethodCall& call) const;
    bool call_yields_borrows(const parser::Expr::Call& call) const;
    bool may_be_copy(const parser::Type& type) const;
    Outcome<void> match(const Pat& pat, uint32_t slot, Jumps& failures);
    Outcome<void> compare(uint32_t slot, std::string_view symbol, const Expr& value, Jumps& failures);
    Outcome<void> compare_with_const(uint32_t slot, std::string_view name, Jumps& failures);
    Outcome<VariantInfo> test_variant(const Segments& path, uint32_t slot, Jumps& failures);
    uint32_t unpack(uint32_t count, uint32_t flags = 0);
    bool shares_parts(std::span<const Pat> patterns) const;
    Outcome<void> match_fields(std::span<const Pat> elems, uint32_t count, uint32_t slot, Jumps& failures,
                               uint32_t flags = 0);
    Outcome<void> form(const Pat::Bind& pat, uint32_t slot, Jumps& failures);
    Outcome<void> form(const Pat::At& pat, uint32_t slot, Jumps& failures);
    Outcome<void> bind(const std::string& name, uint32_t slot, bool is_mutable);
    bool binds_whole(const Pat& pat) const;
    Outcome<void> form(const Pat::Lit& pat, uint32_t slot, Jumps& failures);
    Outcome<void> form(const Pat::Range& pat, uint32_t slot, Jumps& failures);
    Outcome<void> form(const Pat::Tuple& pat, uint32_t slot, Jumps& failures);
    Outcome<void> form(const Pat::TupleStruct& pat, uint32_t slot, Jumps& failures);
    Outcome<void> form(const Pat::Struct& pat, uint32_t slot, Jumps& failures);
    Outcome<void> form(const Pat::Or& pat, uint32_t slot, Jumps& failures);
    Outcome<void> form(const Pat::Wild&, uint32_t, Jumps&) { return {}; }
    // What the arms of a `match` are known to cover, for the refusal of one that leaves values out.
    struct Coverage {
        std::optional<uint32_t> type; // the enum whose variants the arms name
        std::set<uint32_t> variants;  // those that an arm without a guard matches whole
        bool literals = false;
        bool trues = false;
        bool falses = false;
        // Of a variant of one part that no arm matches whole, the patterns of that part in the arms without a guard.
        std::map<uint32_t, std::vector<const Pat*>> parts;
    };
    bool irrefutable(const Pat& pat) const;
    // What a set of arms leaves out: the name of a variant, empty for other values, nothing where they match all.
    std::optional<std::string> left_out(const Coverage& coverage) const;
    // False for a pattern whose form this does not follow (a range, a tuple, a slice), which leaves the match
    // unchecked.
    bool add_coverage(const Pat& pat, bool counts, Coverage& coverage) const;
    Outcome<void> check_exhaustive(const Expr::Match& match) const;
    Outcome<void> form(const Pat::Rest&, uint32_t, Jumps&) { return {}; }

    // type_facts.cpp: what the declarations tell of the types of values
    void remember_signature(uint32_t function, const parser::Func& func);
    bool elision_fails(const parser::Func& func, std::span<const std::string> outer) const;
    void remember_lifetimes(const std::string& type, std::span<const parser::Type> fields);
    const std::vector<parser::Type>* remember_fields(const std::vector<std::string>& names,
                                                     std::vector<parser::Type> types);
    // The value of an expression of a declared type, which reaches the literals and calls that make it.
    Outcome<void> typed(const Expr& value, const parser::Type* declared);
    // Arguments, each of the type at its position where one is declared.
    Outcome<uint32_t> typed_args(std::span<const Expr> list, std::span<const parser::Type* const> types);
    Outcome<uint32_t> typed_args(std::span<const Expr> list, const std::vector<parser::Type>* types);
    bool surely_of_type(const Expr& value, std::string_view type, bool locals_in_scope = true) const;
    // The declared type of the elements of a list that a local or a field holds.
    const parser::Type* element_type_of(const Expr& list) const;
    // Whether a value may be an integer without a type, which the declarations do not tell.
    bool may_be_untyped_integer(const Expr& value) const;
    // The integer type of an expression where the declarations alone tell it; empty when they do not.
    std::string_view known_integer_type(const Expr& expr) const;
    // A type that the compiler keeps for as long as it runs.
    const parser::Type* integer_type_node(std::string_view name);
    // `Vec<name>`, kept the same way.
    const parser::Type* list_type_node(std::string_view name);
    // The type whose default `unwrap_or_default` (of an Option or a Result) or `or_default` (of a map's entry) makes,
    // where a declaration or `chars` tells that it is a character or a bool, which inference does not follow.
    const parser::Type* default_payload(const Expr& value);
    // The declared type of a field of that name, when every declaration of such a field agrees.
    const parser::Type* field_type(std::string_view name) const;
    // The declared parameters of a method, where the type of its receiver is known, `self` for one.
    const std::vector<const parser::Type*>* method_parameters(const Expr& receiver, std::string_view name);
    // The integer type of what a library method of that name gives, if the script has no method of that name.
    std::string_view library_result(std::string_view method) const;
    friend std::optional<std::string_view> library_rule(std::string_view name);
    // Gives a local the integer type of its first value, when the declarations tell it.
    void type_by_first_value(Local& local, const Expr& value);
    // The elements of a list or an array without a declared type: those without one of their own take that of
    // another among them.
    Outcome<uint32_t> elements(std::span<const Expr> list);

    // inference.cpp
    friend class Inference;
    // Refuses a function in which an f32 and an f64 must be of one type, as rustc does.
    Outcome<void> infer_lets(const parser::Func& func);
    // The type of a binding in a `let` or a `for` over a range, where it declares none.
    const parser::Type* inferred_type(const Pat& pat);
    // The integer type that inference found for a name that a pattern or a closure's parameter binds, for a literal
    // without a suffix, and for what a `parse`, `sum`, `product`, `collect` or default makes (by the call); empty
    // where it found none.
    std::string_view inferred_binding(const Pat::Bind& bind) const;
    std::string_view inferred_literal(const parser::Expr::Int& literal) const;
    std::string_view inferred_target(const void* call) const;
    // The type of the elements of what an `into_iter` or a `zip` walks, as far as inference found it, with a
    // `String`, a `&str` and a `Box` told apart; references are followed as what they refer to. Null where nothing
    // was found.
    const parser::Type* inferred_elements(const void* call) const;
    // Whether those elements are or hold texts that inference found to meet where rustc derefs a `String` to a
    // `&str` (`as_ref`), which it cannot tell to be `Copy` or not.
    bool untold_texts(const void* call) const { return inferred_untold.contains(call); }
    // Whether a default is of a value that inference found nothing of (a character or a bool, which it does not
    // follow), whose type the machine cannot tell.
    bool untold_default(const void* call) const { return inferred_untold_defaults.contains(call); }
    // The type whose default a `Default::default()` makes, where inference found it; null where it did not.
    const parser::Type* inferred_default(const void* call) const {
        const auto found = inferred_defaults.find(call);
        return found == inferred_defaults.end() ? nullptr : &found->second;
    }
    std::string_view inferred_float(const parser::Expr::Float& literal) const;
    // Compiles the value as a declared type's hint changes it (`with_collect_hint`): what inference found for the
    // value's parts holds for those of the changed copy while it is compiled.
    Outcome<void> hinted(const Expr& value, const parser::Type& declared,
                         base::FunctionRef<Outcome<void>(const Expr&)> compile);

    // moves.cpp: a use of a binding after its value has been moved is refused, as rustc refuses it.
    friend class MoveCheck;
    // `diverging` names the functions that return `!`, whose calls end the path they stand on.
    Outcome<void> check_moves(const parser::Func& func, uint32_t index, const Names& diverging) const;
    // borrows.cpp: a change, a move or a use of a binding while a borrow of it is still used later, as rustc refuses
    // it by its non-lexical lifetimes.
    friend class BorrowCheck;
    // The names of the program's methods of the library's types or of type parameters, as of a count of `own_methods`.
    mutable std::pair<size_t, Names> methods_of_other_types;
    Outcome<void> check_borrows(const parser::Func& func, uint32_t index, const Names& diverging) const;

    // macros.cpp
    Outcome<void> format(std::span<const Expr> arguments);
    Outcome<void> format_or(std::span<const Expr> arguments, std::string_view fallback);
    void raise();
    void raise_unless(uint32_t passed);
    Outcome<void> print_macro(const Expr::Macro& macro, std::string_view);
    Outcome<void> format_macro(const Expr::Macro& macro, std::string_view);
    Outcome<void> write_macro(const Expr::Macro& macro, std::string_view ending);
    Outcome<void> panic_macro(const Expr::Macro& macro, std::string_view fallback);
    Outcome<void> assert_macro(const Expr::Macro& macro, std::string_view fallback);
    Outcome<void> compare_macro(const Expr::Macro& macro, std::string_view complaint);
    Outcome<void> dbg_macro(const Expr::Macro& macro, std::string_view text);
    Outcome<void> vec_macro(const Expr::Macro& macro, std::string_view);
    Outcome<void> node(const Expr::Macro& expr);

    code::Program program;
    std::vector<Pending> pending;
    FnState fn_state;
    ByName<uint32_t> fns; // those of an impl as "Type::name"
    Names top_level_fns;
    // The index of each function declared in a block of the function being compiled, given as inference opens the
    // block, before the checks follow the body.
    std::map<const parser::Func*, uint32_t> inner_fns;
    ByName<StructInfo> structs;
    ByName<uint32_t> enums;
    ByName<std::vector<VariantInfo>> variants;
    ByName<ConstInfo> consts;
    // How each method of the program ("Type::name") takes `self`; the names that some type's method takes `self` by
    // value or by `&`, which the library's changing methods of the same name then leave unchecked; and the functions
    // of a type that make a value of that type.
    ByName<parser::Func::SelfParam> own_methods;
    Names unchanging_methods;
    ByName<std::string> constructors;
    // Of each trait, its impls as written and those that `#[derive]` makes: the type each is for (in `kept_types`),
    // the impl's type parameters and the bounds on them, which a value given where the trait is asked must meet.
    struct TraitImpl {
        const parser::Type* type;
        std::vector<std::string> generics;
        std::vector<std::pair<std::string, std::string>> bounds;
    };
    ByName<std::vector<TraitImpl>> trait_impls;
    Names copy_impls;  // the types that an `impl Copy` makes `Copy`, beside those that derive it
    Names clone_types; // the program's types that derive or implement `Clone`
    // The methods ("Type::name") of an impl for a reference (`impl Eat for &W`), whose `self` by value is that
    // reference.
    Names reference_impls;
    ByName<std::vector<Conversion>> conversions; // by the type that they make
    ByName<parser::Item::Alias> aliases;         // `type Result<T> = std::result::Result<T, E>;` and the like
    std::optional<std::string> conversion_clash; // two that the machine could not tell apart
    // library_impls.cpp: the program's impls of its traits for the library's types, by the type as written and by the
    // kind of value that the machine finds their methods by.
    ByName<std::string> library_impl_kinds;
    ByName<const parser::Type*> library_impl_types; // as written, in `kept_types`
    ByName<const parser::Type*> iterator_items;     // of an `Iterator` impl that names its `Item`, in `kept_types`
    Names library_impl_methods;                     // their names, which most calls need not look further than
    Names choice_impl_methods; // the names of the methods of the program's traits for an `Option` or a `Result`
    // The `&mut self` methods of the program's for a number, a `char` or a `bool`, whose receiver is lent in a cell,
    // as a `&mut` of it would be, for such a value is no cell of its own; by name and as "Trait::name".
    Names scalar_changing_methods;
    std::optional<std::string> library_impl_clash; // two methods of one name for one kind
    ByName<std::string> method_traits;             // the trait that gave each "Type::name" its method
    SeenCalls seen_calls;
    uint32_t closure_count = 0;
    // The arguments of the call being compiled on what hands out `&mut`s of elements (`iter_mut().for_each`): a
    // closure among them takes those as a `for` over them does, the element itself and not a copy.
    std::span<const Expr> args_given_borrows;
    std::map<const Expr*, Holding> value_holdings; // by the tail, arm's or closure's body (`note_value_holding`)
    // Set while what is asked about is yet to be compiled: its parts have no notes, and one found at their address
    // belongs to a copy that is gone.
    mutable bool before_compiling = false;

    // type_facts.cpp
    std::deque<parser::Type> kept_types;
    std::deque<std::vector<parser::Type>> declared_fields;
    std::map<uint32_t, std::vector<const parser::Type*>> parameter_types; // by function; `self` has none
    std::map<uint32_t, const parser::Type*> result_types;
    // Of a function whose result holds a reference, what the result borrows: what `&self` or `&mut self` refers to,
    // or else the one parameter (by its position) whose type is a reference, as elision ties them; where the signature
    // names lifetimes, each that a lifetime of the result's names; and a parameter of a type parameter that the result
    // gives again (`fn id<T>(x: T) -> T`).
    struct LentResult {
        std::optional<size_t> parameter; // the first that it borrows; none: `self`, where `self_lent`
        bool unique;                     // `self` is lent as `&mut`
        std::vector<size_t> also{};      // the others, after `parameter`
        bool self_lent = true;
        bool self_held = false; // it holds what `self` holds, by a lifetime of the impl's type (`-> &'a str`)
        // The parameters every lifetime of which the result borrows: a `&` of a temporary given to one, or a value
        // that keeps a borrow of one, is kept by the result (`fn pick(x: &String) -> &str`, but not `x: &H<'a>`).
        std::vector<size_t> whole{};
        // Of a result that is a tuple, or an `Option` of one, what each of its parts borrows, as the lifetimes and type
        // parameters that it names tell: the parameters (`SELF` for `self`), so that what a pattern or a field takes
        // out of it holds only that (`let (r, _) = pair(&v)` of `fn pair(v: &Vec<String>) -> (&String, usize)`).
        static constexpr size_t SELF = SIZE_MAX;
        std::vector<std::vector<size_t>> parts{};
    };
    std::map<uint32_t, LentResult> lent_results;
    // Of a function that may keep a borrow that it is given in what a `&mut` parameter refers to, as the lifetimes
    // that both name tell (`fn add<'a>(w: &mut Vec<&'a i32>, x: &'a i32)`, `&mut self` of an `impl<'a> H<'a>` given
    // an `&'a` argument): that parameter (none: `self`) and those whose borrows it may keep.
    struct Filled {
        std::optional<size_t> into;
        std::vector<size_t> from;
    };
    std::map<uint32_t, std::vector<Filled>> filled_parameters;
    // Of a function whose result is a `&mut` (or a type parameter that it gives again), what `&mut self` refers to
    // and the parameters whose places keep what is written through that result, as the lifetimes and type parameters
    // that both name tell.
    struct WrittenThrough {
        bool self = false;
        std::vector<size_t> parameters{};
    };
    std::map<uint32_t, WrittenThrough> written_through;
    // How many lifetimes each of the program's structs and enums takes, of those whose fields hold references; and
    // those that the impl whose methods are being registered gives its type, which `Self` stands for.
    ByName<size_t> type_lifetimes;
    const std::vector<std::string>* self_lifetimes = nullptr;
    std::span<const std::string> impl_generics{}; // the type parameters of that impl, which shadow types of the name
    std::optional<std::pair<uint32_t, std::string>> elision_failure; // the line and name of the first such function
    Outcome<void> refuse_elision_failure();
    std::map<uint32_t, std::vector<std::string>> generic_parameters; // by function, of those that have some
    std::map<uint32_t, std::vector<std::pair<std::string, std::string>>> generic_bounds; // a parameter and a bound
    // The bounds in a function's `where` on one of the library's number types (`where f32: Add<T>`), which each call
    // must meet.
    std::map<uint32_t, std::vector<std::pair<std::string, parser::Type>>> number_bounds;
    ByName<std::vector<std::string>> type_parameters; // of the program's own structs and enums that have some
    struct GenericImpl {
        const parser::Type* self_type; // as the impl writes it, in its own type parameters
        std::vector<std::string> generics;
        // What bounds its type parameters, which tells what they are inside it: a trait's name, an `Fn(..) -> R`.
        std::vector<std::pair<std::string, std::string>> bounds = {};
        std::vector<std::pair<std::string, parser::Type>> callable_bounds = {};
        std::vector<std::pair<std::string, parser::Type>> written_bounds = {}; // a trait's with its parameters
    };
    std::map<uint32_t, GenericImpl> generic_impls; // by function, of the methods of an impl of a generic type
    // The associated types that an impl of a trait declares (`type Item = String;`), by each of its methods.
    struct AssociatedTypes {
        std::string trait;
        std::vector<std::pair<std::string, parser::Type>> types;
    };
    std::deque<AssociatedTypes> kept_associated;
    std::map<uint32_t, const AssociatedTypes*> associated_types;
    ByName<parser::Item::Trait> traits;      // the program's own, whose methods' signatures inference reads
    ByName<const parser::Type*> field_types; // null where declarations disagree
    ByName<const parser::Type*> integer_type_nodes;
    Names function_names; // methods too, without their types
    // What inference found in the function being compiled.
    std::map<const Pat*, const parser::Type*> inferred;
    std::map<const Pat::Bind*, std::string_view> inferred_bindings;
    std::map<const Pat::Bind*, std::string> inferred_binding_types; // each whole, see `binding_types`
    // The bindings that the move check found to hold a value of their own that is not `Copy`, as their making or
    // the pattern that takes it apart shows, for the borrow check, which walks after it.
    // Each with the name of its type where that is a text, a collection or the program's own type ("String", "Vec",
    // "HashMap", "HashSet" or the type's), and none otherwise.
    mutable std::map<const Pat::Bind*, std::string> owning_bindings;
    // Of those, the ones whose value the move check found to be made of texts and the program's records alone, in
    // collections, `Option`s, `Result`s, `Box`es and tuples of them (a `Vec::new()` that `String`s fill), each with
    // the records it holds, which the borrow check tells to hold no reference or not.
    mutable std::map<const Pat::Bind*, std::vector<std::string>> owning_plainly;
    // The maps among them whose values alone the move check found to be made so, each with the records they hold.
    mutable std::map<const Pat::Bind*, std::vector<std::string>> values_plainly;
    // The closures whose result the move check found to be made so, each with the records it holds.
    mutable std::map<const parser::Expr::Closure*, std::vector<std::string>> closures_plainly;
    std::map<const parser::Expr::Int*, std::string_view> inferred_literals;
    // The parts of a value being made for a place of a declared type, which each take the type of their own place
    // when they are compiled: an element of a `Vec<u8>`, what `Some` wraps in an `Option<u8>`.
    std::map<const parser::Expr*, const parser::Type*> placed_parts;
    std::map<const void*, std::string_view> inferred_targets;
    std::map<const void*, const parser::Type*> inferred_walked; // see `inferred_elements`
    std::set<const void*> inferred_untold;                      // see `untold_texts`
    std::set<const void*> inferred_untold_defaults;             // see `untold_default`
    std::map<const void*, parser::Type> inferred_defaults;      // see `inferred_default`
    // What each method call is called on, by the call, where inference found a text (its type) or a tuple (as written).
    std::map<const void*, std::string> inferred_receivers;
    // The methods that an impl of a trait of the program's gives every type (`impl<T> Firsty for T`), by name.
    struct BlanketMethod {
        uint32_t function;
        std::string type;  // the impl's type parameter
        std::string trait; // and its trait
        bool bounded;      // whether a bound of the parameter decides which types it applies to
    };
    ByName<BlanketMethod> blanket_methods;
    // What each `borrow` or `borrow_mut` of a `RefCell` gives a guard of, by the call, as its type is written.
    std::map<const void*, std::string> inferred_guards;
    std::map<const void*, bool> inferred_clones; // of a `clone` or `to_owned`: whether what it is called on is `Clone`
    std::map<const void*, bool> inferred_list_clones; // see `list_clones`: a list's elements are `Clone`
    // What a method, a field, an index or a `*` reaches through an `Rc` or an `Arc`, by the base it is reached
    // from, which nothing may change: rustc lends only a `&` of it (E0596).
    std::map<const void*, BehindShared> inferred_behind_shared;
    // The number type of what each method call is called on, by the call, where inference found one.
    std::map<const void*, std::string_view> inferred_numbers;
    // The program's method that each method call reaches, by the call, where inference found what it is called on.
    std::map<const void*, uint32_t> inferred_own_calls;
    // Each `&mut` binding given whole where a reference is expected, which reborrows it rather than moving it on
    // (`let y: &mut Vec<i32> = x;`, `G { s: x }`, `pass(x)`), as the move check found it. The borrow check holds the
    // binding borrowed while what is made of it is used.
    mutable std::set<const Expr*> reborrowed_bindings;
    // What each method call is called on where inference found a collection or an `Option` of the library's, by the
    // call: "Vec", "HashMap", "HashSet" or "Option".
    std::map<const void*, std::string_view> inferred_library_receivers;
    // The indexes by a range that a binding or a call gives (`v[r]`), by the index expression.
    std::set<const void*> inferred_ranged_indexes;
    // The `clone`s of a collection or an `Option` that may hold what is not `Clone`, by the call (see
    // `Inference::unclonable`).
    struct Unclonable {
        bool untold;    // its contents were not yet told where the call stands
        bool parameter; // a type parameter is what is not `Clone`
    };
    std::map<const void*, Unclonable> inferred_unclonable;
    // What the elements of a list that a method the program gives lists is called on are, by the call.
    std::map<const void*, ListElements> inferred_list_elements;
    // The lists that each `capacity` is called on whose elements inference found to take room, by the call.
    std::map<const void*, Room> inferred_capacities;
    std::map<const parser::Expr::Float*, std::string_view> inferred_floats;
    // What inference found an f64 that meets a value it does not follow, which is checked to be one when it runs.
    std::set<const parser::Expr*> checked_f64s;
    ByName<const parser::Type*> list_type_nodes;
    std::map<std::pair<const parser::Type*, bool>, std::vector<const parser::Type*>> list_method_parameters;

    std::map<std::variant<int64_t, uint64_t, std::string>, uint32_t> pool; // floats go by their bits
    uint32_t nesting = 0;
    size_t instruction_count = 0;
    bool releases = false; // whether slots are emptied where Rust's values end: only where a guard may be made
};

// The key under which a path is looked up: its last two segments.
std::string segs(const Segments& path);
// A place that can be named twice with the same meaning: a local, or a field or element of one (paths.cpp).
bool is_stable_place(const Expr& place);
// The kind of value that a declared type is when the program runs (conversions.cpp).
std::string kind_of(const parser::Type& type);
// Whether a call by `.` on a value of an `Option` or a `Result` finds the type's own method of the name before a
// trait's of the program's that takes its receiver as `taken` (library_impls.cpp).
bool choice_finds_own(std::string_view type, std::string_view method, parser::Func::SelfParam taken);
// Whether a call by `.` on a `&` or a `&mut` (`reference`) of a value of a library type finds the library's method of
// the name before a trait's of the program's for the type that takes its receiver as `taken`.
bool library_found_through(const parser::Type& type, std::string_view method, parser::Func::SelfParam taken,
                           parser::Func::SelfParam reference);

} // namespace kovra::zyl::compiler
