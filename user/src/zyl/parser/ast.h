// The syntax tree: all that the compiler sees of a script. Nodes are plain values that own their children.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kovra::zyl::parser {

// An owned child that is copied with its parent. It is empty only where a node says that the child is optional.
template <typename Node>
class Box {
public:
    Box() = default;
    Box(Node&& node) : node_(std::make_unique<Node>(std::move(node))) {}
    Box(const Box& other) : node_(other ? std::make_unique<Node>(*other) : nullptr) {}
    Box(Box&&) = default;
    Box& operator=(Box&&) = default;

    explicit operator bool() const { return node_ != nullptr; }
    Node& operator*() const { return *node_; }
    Node* operator->() const { return node_.get(); }

private:
    std::unique_ptr<Node> node_;
};

// What the nodes that come in several forms have in common. Each keeps its form in a variant called `form`.
struct Choice {
    template <typename Form>
    auto* as(this auto& self) {
        return std::get_if<Form>(&self.form);
    }

    template <typename... Forms>
    bool is(this const auto& self) {
        return (std::holds_alternative<Forms>(self.form) || ...);
    }

    // A copy that shares no storage with this node.
    auto clone(this const auto& self) { return self; }
};

struct Expr;
struct Stmt;

using Segments = std::vector<std::string>; // of a path; never empty
using Label = std::optional<std::string>;

// Types only serve as hints to the compiler, so little of them is kept.
struct Type : Choice {
    struct Path {
        std::string name; // the last segment
        std::vector<Type> args;
        bool callable = false; // `Fn(A, B) -> R` and its kin, whose `args` are A, B and then R (`()` where none)
        // The associated type that each of `args` is bound to (`Output` of `Add<i32, Output = u8>`), empty for one
        // of the type's own parameters; empty as a whole where none is bound.
        std::vector<std::string> associated{};
        // What owns the last segment, where there are several: the one before it (`Self` of `Self::Item`), or the
        // type and the trait of `<T as Trait>::Name`; an associated type where that names a type.
        struct Owner {
            std::string type;
            std::string trait{};
        };
        Box<Owner> owner{};
        // The lifetimes that it is given (`'a` of `Wrap<'a>`), with those that bound it (`impl Trait + 'a`).
        std::vector<std::string> lifetimes{};
        // Written `impl Trait`, which in a parameter's place is a type parameter of its own, with the names of the
        // further traits that bound it (`impl Trait + Copy`).
        bool opaque = false;
        std::vector<std::string> also{};
    };
    struct Ref {
        Box<Type> inner;
        bool mutable_;
        std::string lifetime{}; // as written, without its mark: `a` of `&'a T`; empty where elision gives it
    };
    struct Tuple {
        std::vector<Type> elems;
    };
    struct Slice {
        Box<Type> elem;
        bool array = false;               // `[T; N]`
        std::optional<uint64_t> length{}; // N, where it is written as a number
        std::string length_name{};        // N, where it is written as a name (a `const`'s)
    };
    struct Infer {};

    using Form = std::variant<Path, Ref, Tuple, Slice, Infer>;
    Type(Form form) : form(std::move(form)) {}

    // The name of a path, looking through references; empty for every other form.
    std::string_view name() const;

    Form form;
};

struct Pat : Choice {
    struct NamedField;

    struct Wild {};
    // How a binding takes what it matches: as it is, or as a `&` (`ref x`) or a `&mut` (`ref mut x`) to it.
    enum class Taken : uint8_t { Value, Ref, RefMut };
    struct Bind {
        std::string name;
        bool mutable_;
        Taken taken = Taken::Value;
    };
    struct Lit {
        Box<Expr> value;
    };
    struct Range { // both ends are included
        Box<Expr> lo;
        Box<Expr> hi;
    };
    struct Tuple { // also a slice pattern
        std::vector<Pat> elems;
        bool slice = false; // written in brackets: the length is tested
    };
    struct TupleStruct { // also a bare path such as `None`
        Segments path;
        std::vector<Pat> elems;
    };
    struct Struct {
        Segments path;
        std::vector<NamedField> fields;
    };
    struct Or {
        std::vector<Pat> alts;
    };
    struct Rest {};
    struct At { // `name @ pat`: what `pat` matches, bound to `name` whole
        std::string name;
        bool mutable_;
        Box<Pat> pat;
    };

    using Form = std::variant<Wild, Bind, Lit, Range, Tuple, TupleStruct, Struct, Or, Rest, At>;
    Pat(Form form);

    Form form;
    uint8_t references = 0; // the `&`s and `&mut`s written before it, which it takes its value out of
};

struct Pat::NamedField {
    std::string name;
    Pat pat;
};

struct Block {
    std::vector<Stmt> stmts;
    Box<Expr> tail; // optional
    uint32_t line;
};

// Operators are views of constant texts.
// Which steps besides fields and indexes `Expr::place_root` takes towards a place's root.
struct PlaceSteps {
    bool derefs = false;
    bool calls = false;
};

struct Expr : Choice {
    struct Arm;
    struct NamedField;

    struct Int {
        int64_t value; // the bits of a u64, or the low 64 bits
        std::string suffix{};
        uint64_t upper = 0; // the bits above 64 of one past u64::MAX

        unsigned __int128 bits() const {
            return static_cast<unsigned __int128>(upper) << 64 | static_cast<uint64_t>(value);
        }
    };
    struct Float {
        double value;
        std::string suffix{}; // "f32", "f64" or none
    };
    struct Str {
        std::string value;
    };
    struct Char {
        char32_t value;
    };
    struct Bool {
        bool value;
    };
    struct Unit {};
    struct Path {
        Segments segments;
        uint32_t line;
        bool turbofish = false; // it names generic arguments (`make::<T>`, `W::<u8>::new`)
        // Those arguments, where they are types, and how many segments stand before them: `W::<u8>::new` names the
        // type's, `make::<T>` the function's.
        std::vector<Type> generics{};
        size_t generics_after = 0;
    };
    struct Call {
        Box<Expr> callee;
        std::vector<Expr> args;
        uint32_t line;
    };
    struct MethodCall {
        Box<Expr> receiver;
        std::string method;
        Box<Type> turbofish; // optional
        std::vector<Expr> args;
        uint32_t line;
    };
    struct Field {
        Box<Expr> base;
        std::string name;
        uint32_t line;
    };
    struct Index {
        Box<Expr> base;
        Box<Expr> index;
        uint32_t line;
    };
    struct Unary {
        std::string_view op;
        Box<Expr> operand;
        uint32_t line;
    };
    struct Binary {
        std::string_view op;
        Box<Expr> lhs;
        Box<Expr> rhs;
        uint32_t line;
    };
    struct Assign {
        std::string_view op;
        Box<Expr> target;
        Box<Expr> value;
        uint32_t line;
    };
    struct If {
        Box<Expr> cond;
        parser::Block then_block;
        Box<Expr> else_branch; // optional
    };
    struct IfLet {
        Box<Pat> pat;
        Box<Expr> scrutinee;
        parser::Block then_block;
        Box<Expr> else_branch; // optional
    };
    struct Match {
        Box<Expr> scrutinee;
        std::vector<Arm> arms;
        uint32_t line;
    };
    struct Block {
        parser::Block block;
    };
    struct Loop {
        parser::Block body;
        Label label;
    };
    struct While {
        Box<Expr> cond;
        parser::Block body;
        Label label;
    };
    struct WhileLet {
        Box<Pat> pat;
        Box<Expr> scrutinee;
        parser::Block body;
        Label label;
    };
    struct For {
        Box<Pat> pat;
        Box<Expr> iter;
        parser::Block body;
        Label label;
    };
    struct Break {
        Label label;
        Box<Expr> value; // optional
    };
    struct Continue {
        Label label;
    };
    struct Return {
        Box<Expr> value; // optional
    };
    struct Range {
        Box<Expr> start; // optional
        Box<Expr> end;   // optional
        bool inclusive;
    };
    struct StructLit {
        Segments path;
        std::vector<NamedField> fields;
        Box<Expr> base; // optional
        uint32_t line;
    };
    struct Tuple {
        std::vector<Expr> elems;
    };
    struct Array {
        std::vector<Expr> elems;
    };
    struct Repeat {
        Box<Expr> value;
        Box<Expr> count;
    };
    struct Macro {
        std::string name;
        std::vector<Expr> args;
        uint32_t line;
        bool repeats = false; // written `vec![value; count]`, which is not `vec![[value; count]]`
    };
    struct Closure {
        std::vector<Pat> params;
        Box<Expr> body;
        bool moves = false;                             // `move`: it captures copies of what it assigns to
        std::vector<std::optional<Type>> param_types{}; // one for each parameter, where one is written
        std::optional<Type> ret{};
    };
    struct Cast {
        Box<Expr> expr;
        Type ty;
    };
    struct Try {
        Box<Expr> expr;
        uint32_t line;
    };

    using Form = std::variant<Int, Float, Str, Char, Bool, Unit, Path, Call, MethodCall, Field, Index, Unary, Binary,
                              Assign, If, IfLet, Match, Block, Loop, While, WhileLet, For, Break, Continue, Return,
                              Range, StructLit, Tuple, Array, Repeat, Macro, Closure, Cast, Try>;

    // Out of line, since each holds the code of every form.
    Expr(Form&& form);
    Expr(const Expr& other);
    Expr(Expr&& other) noexcept;
    Expr& operator=(Expr&& other) noexcept;
    ~Expr();

    // Such an expression needs no ";" as a statement and no "," as a match arm.
    bool is_block_like() const { return is<If, IfLet, Match, Block, Loop, While, WhileLet, For>(); }

    // The name, if this is a path of one segment.
    const std::string* plain_name() const;

    // What a place is reached from through its fields and indexes, and, where asked, through a `*` and the receivers
    // of method calls: the binding, or whatever else, at its root.
    const Expr& place_root(PlaceSteps through = {}) const;

    Form form;
};

struct Expr::Arm {
    Pat pat;
    std::optional<Expr> guard;
    Expr body;
};

struct Expr::NamedField {
    std::string name;
    Expr value;
};

struct Param {
    Pat pat;
    Type ty;
};

struct Func {
    // How a method takes `self`, which decides what may change through it.
    enum class SelfParam : uint8_t { Value, Mutable, Ref, MutRef }; // self, mut self, &self, &mut self

    std::string name;
    std::vector<Param> params; // without `self`
    std::optional<Type> ret;
    Block body;
    uint32_t line;
    bool has_self;
    SelfParam self_param = SelfParam::Value;
    bool lifetimes = false; // its signature names a lifetime, so that what a reference it gives borrows is written
    std::vector<std::string> generics{};                         // the names of its type parameters
    std::vector<std::pair<std::string, std::string>> bounds{};   // a type parameter and the name of a bound of it
    std::vector<std::pair<std::string, Type>> written_bounds{};  // and such a bound with its parameters (`Conv<u8>`)
    std::vector<std::pair<std::string, Type>> callable_bounds{}; // a type parameter and its `Fn(..) -> R`
    // The lifetime of `&'a self`, and what each lifetime of the signature outlives (`'b: 'a` as {b, a}).
    std::string self_lifetime{};
    std::vector<std::pair<std::string, std::string>> outlives{};
};

struct Stmt : Choice {
    struct Let {
        Pat pat;
        Box<Type> ty;           // optional
        Box<parser::Expr> init; // optional
        Box<Block> else_block;  // optional
        uint32_t line;
    };
    struct Expr {
        parser::Expr expr;
        uint32_t line;
        bool without_semicolon = false; // a block-like one, whose value must be `()`
    };
    struct Fn {
        Box<Func> func;
    };

    using Form = std::variant<Let, Expr, Fn>;
    Stmt(Form&& form) : form(std::move(form)) {}

    Form form;
};

struct VariantShape : Choice {
    struct Unit {};
    struct Tuple {
        size_t count;
    };
    struct Struct {
        std::vector<std::string> fields;
    };

    using Form = std::variant<Unit, Tuple, Struct>;
    VariantShape(Form form) : form(std::move(form)) {}

    // Positional fields are named "0", "1" and so on.
    std::vector<std::string> field_names() const;

    Form form;
    std::vector<Type> field_types{}; // in the order of the fields
};

struct Item : Choice {
    struct Fn {
        Func func;
    };
    struct Struct {
        std::string name;
        std::vector<std::string> fields;
        bool tuple;
        bool copy;
        std::vector<Type> field_types{};
        bool derives_default = false;
        std::vector<std::string> generics{}; // the names of its type parameters
        std::vector<std::string> derives{};  // the traits that `#[derive]` names
        uint32_t line = 0;
    };
    struct Enum {
        std::string name;
        std::vector<std::pair<std::string, VariantShape>> variants;
        bool copy;
        std::vector<std::string> generics{}; // the names of its type parameters
        std::vector<std::string> derives{};  // the traits that `#[derive]` names
        uint32_t line = 0;
    };
    struct Impl {
        std::string type_name;
        std::vector<Func> methods;
        std::string trait_name = {};                  // of `impl Trait for Type`
        std::vector<std::string> generics = {};       // the names of its type parameters
        std::optional<Type> self_type = {};           // as written, where it or the type has type parameters
        std::optional<Type> implemented = {};         // the type that an impl of a trait is for, as written
        std::vector<std::string> self_lifetimes = {}; // those that it gives its type: `'a` of `impl<'a> Wrap<'a>`
        std::vector<std::pair<std::string, std::string>> bounds = {};    // a type parameter and the name of a bound
        std::vector<std::pair<std::string, Type>> callable_bounds = {};  // a type parameter and its `Fn(..) -> R`
        std::vector<std::pair<std::string, Type>> written_bounds = {};   // and a bound with its parameters
        std::vector<std::pair<std::string, Type>> associated_types = {}; // `type Item = String;` of an impl of a trait
    };
    struct Trait {
        std::string name;
        std::vector<Func> methods;              // their signatures, without the bodies of default ones
        std::vector<std::string> generics = {}; // the names of its type parameters
        std::vector<Func> defaults = {};        // the methods that it writes a body for, whole
        // The names written between its name and its body: its supertraits, the bounds its `where` puts on `Self`
        // and their parameters, of which only a `Copy` among them is read.
        std::vector<std::string> supertraits = {};
    };
    struct Const { // also a static
        std::string name;
        std::optional<Type> ty;
        Expr value;
    };

    // `type Name<T> = Type;`, which the compiler reads for what `?` converts an error into.
    struct Alias {
        std::string name;
        std::vector<std::string> generics;
        Type aliased;
    };

    using Form = std::variant<Fn, Struct, Enum, Impl, Trait, Const, Alias>;
    Item(Form&& form) : form(std::move(form)) {}

    Form form;
};

} // namespace kovra::zyl::parser
