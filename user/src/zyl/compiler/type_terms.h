// The type terms of script inference: a union-find over classes of values, each a number, a text or a structural
// node with parts (a list, an Option, a Result, a tuple, a map, a set, an iterator, a closure, a map's entry, a value
// of the program's own type, a `Box` or a holder of the library's). Two classes unify part by part; where their forms
// disagree, or a use is not followed, the class becomes opaque with everything inside it, and an opaque class is given
// no type. Where a class must be of two types that rustc tells apart (two integer types, an f32 and an f64, a number
// and a text or a structural value, a type parameter and anything else), the first such mismatch is kept, and the
// compiler refuses the function. A `String` and a `&str` that meet are no mismatch: rustc derefs the one to the other.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kovra::zyl::compiler::terms {

// The structural kinds of a class; `Unknown` may still become any of them, or an integer. A `Box` is one value
// that holds another: the class's name tells which of the library's it is, empty for a `Box` itself, or one of
// `HOLDER_NAMES`.
enum class Shape : uint8_t { Unknown, List, Option, Result, Tuple, Map, Set, Iter, Closure, Entry, Record, Box };

// The library's holders: shared (`Rc`, `Arc`), changed through any handle (`RefCell`, `Cell`), and a `RefCell`'s
// guards (`Ref`, `RefMut`).
constexpr std::string_view HOLDER_NAMES[] = {"Rc", "Arc", "RefCell", "Cell", "Ref", "RefMut"};

// Whether a holder of that name (empty for a `Box`) derefs to what it holds, so that a method, a field, an index
// and a `*` reach through it, as Rust's `Deref` does: a `RefCell` and a `Cell` do not.
inline bool derefs(std::string_view holder) {
    return holder != "RefCell" && holder != "Cell";
}

// The types of texts. A `String` owns its bytes and a `&str` borrows them, which decides whether a list of them is
// walked as one of `Copy` values; a text whose making does not tell which it is (what `to_owned` of a `&&str`
// gives, a `&` of a `String`) is `TEXT`, either of them. The machine keeps all three alike.
constexpr std::string_view STRING = "String";
constexpr std::string_view STR = "&str";
constexpr std::string_view TEXT = "text";

inline bool is_text_type(std::string_view type) {
    return type == STRING || type == STR || type == TEXT;
}

// What an expression's value tells of its type.
struct Term {
    enum Kind : uint8_t {
        Nothing, // no number, such as a character or a bool
        Known,   // a number or a text of the type in `type`
        Var,     // that of class `var`
        Opaque,  // a value, maybe an integer, whose type is not worked out here
    };
    Kind kind = Nothing;
    std::string_view type{};
    uint32_t var = 0;
    bool place = false; // a `&mut` to what the class holds, which a `let` must not copy
    // Of `Nothing`: "char" or "bool" where it is surely one, "?" where it is surely one of them but not told which.
    std::string_view plain{};
};

constexpr Term NOTHING{};
constexpr Term OPAQUE{.kind = Term::Opaque};
constexpr Term CHARACTER_OR_BOOL{.plain = "?"};
constexpr Term CHARACTER{.plain = "char"};
constexpr Term BOOL{.plain = "bool"};

inline Term known(std::string_view type) {
    return type.empty() ? OPAQUE : Term{.kind = Term::Known, .type = type};
}

class Terms {
    friend class TraitCheck; // reads the classes that inference found
protected:
    struct Class {
        uint32_t parent;
        Shape shape = Shape::Unknown;
        std::vector<uint32_t> parts{}; // an element; ok and error; key and value; a tuple's; a closure's result first
        std::string_view type{};
        std::string_view name{}; // of a list, a set or a map: which of the library's types it is, where that is known
        bool literal = false;
        bool real = false;  // it met a float literal without a suffix
        bool array = false; // it met an array, written or declared, whose length is not kept
        bool vec = false;   // it met a `Vec`, made or declared
        bool slice = false; // it met a slice, cut from a list or declared
        bool opaque = false;
        bool plain = false; // it met a character, a bool or a unit, which are not followed
        // Of those, "char" or "bool" where what it met was surely that and nothing else of them, "?" where it is
        // surely one of them but not told which; and whether anything but those made it opaque.
        std::string_view plain_type{};
        bool escaped = false;
        bool by_trait = false; // a value known only by the program's trait, which a value of any type of it may be
        std::span<const std::string> also{}; // of such a value, the further traits that bound it (`impl Unit + Other`)
        bool conflicts = false;
        bool texts_meet = false; // a `String` and a `&str` met, as where rustc derefs one to the other: it is `TEXT`
        // A value of the function's own type parameter of that name, which rustc lets meet no other type but by an
        // operator or a comparison that a bound of it may offer.
        std::string_view parameter{};
        bool places = false; // its values may be handed out as `&mut`s to themselves (`iter_mut`), which a type
                             // given to a binding would copy
        // Of a closure: the closure expression that made it, each of which is a type of its own, and whether it
        // captures anything; whether it is a function pointer that closures capturing nothing were coerced to where
        // rustc finds one type for two (branches, the elements of an array); whether it met a callable type that is
        // written (`fn(..)`, `dyn Fn(..)`, a bound, a signature), which takes closures of any making.
        const void* closure = nullptr;
        bool captures = false;
        bool fn_pointer = false;
        bool written_callable = false;
        // How often a type has met it where it had one already: what tells a class again after some use.
        uint32_t meets = 0;
        std::optional<uint32_t> source{}; // what a `collect` fills it with, whatever collection it turns out to be
        const void* why = nullptr;        // the use that made it opaque, for those who work on the inference
        const void* made = nullptr;       // the use being followed when it was made
    };

    // A class that no use leaves open has its one type, or is an i32 when it met only untyped integer literals and
    // an f64 when it met only untyped float literals.
    std::string_view integer(uint32_t var);
    uint32_t find(uint32_t var);
    Term fresh();
    // A class of that shape with fresh parts.
    Term shaped(Shape shape, std::initializer_list<Term> parts, std::string_view name = {});
    Term tuple(std::span<const Term> parts);
    // The parts of the term when it is of that shape (and becomes it when nothing has told yet); opaque ones when it
    // is not.
    std::vector<Term> parts_of(Term term, Shape shape, size_t count);
    Term part(Term term, Shape shape, size_t count, size_t at);
    // What a `for` or an adapter gets from a value: the elements of a list, a set, an iterator or an Option, and
    // the pairs of a map.
    Term items(Term term);
    void learn(uint32_t root, std::string_view type);
    // A text of one type that meets one of another: a `TEXT` takes the other's, and a `String` and a `&str`, which
    // meet where rustc derefs the one to the other, are `TEXT` from then on.
    void learn_text(Class& into, std::string_view type);
    // Two types that one value must have, which rustc refuses as mismatched types: the first of them that this
    // meets is kept, with the use being followed then.
    void conflict(std::string_view one, std::string_view other);
    // A class whose numbers disagree with its type: an integer literal in a float's class or a float literal in an
    // integer's, either in a text's.
    void check_number(uint32_t root);
    // What the class is, as rustc names a type in a mismatch: `{integer}` and `{float}` for untyped literals.
    std::string_view kind_of(const Class& found);
    // The value goes where its type is not followed, and so does everything inside it.
    void escape(Term term);
    void escape_class(uint32_t root);
    // The two are of one type.
    void unify(Term a, Term b);
    // The two are of one type that rustc finds for both where they meet as branches or elements of an array: two
    // closures that capture nothing are a function pointer there.
    void unify_common(Term a, Term b);
    // Two closures made apart that met, which rustc refuses unless the class is of a written callable type once all
    // is followed: kept as a mismatch then.
    void settle_closures();
    void merge(uint32_t left, uint32_t right);
    // The closures of two classes that merge into the left one (below `unify_common` where `common`).
    void meet_closures(uint32_t left, uint32_t right, bool common);
    // A collection that a `collect` makes gets the elements of the iterator once its kind is known.
    void fill(uint32_t root);
    // Whether the term is an integer or a float, as far as its class has been followed.
    bool is_number(Term term);
    // The shape of a term's class, where it has one.
    Shape shape_of(Term term);
    // A holder of the library's (a `Box` when `name` is empty) with that inside.
    Term holder(std::string_view name, Term inside);
    // What a term reaches through the `Box`es and holders that deref to what they hold (`Rc`, `Ref`, `RefMut`), as
    // a method call, a field, an index and a `*` do.
    Term derefed(Term term);

    // A class that holds itself through its lists, Options, Results and tuples: a type of infinite size, which rustc
    // refuses (`fold(None, |rest, n| Some((n, rest)))`), written as a type with `…` where it holds itself, and the
    // uses that made the classes it holds itself through. What holds itself through a type of the program's own is
    // a recursive type behind a `Box`.
    struct Itself {
        std::string type;
        std::vector<const void*> made;
    };
    std::optional<Itself> holding_itself();
    std::string written(uint32_t var, std::vector<uint32_t>& within);
    // A list, an `Option`, a `Result`, a tuple or a generic type of the class's shape, around its parts as written.
    static std::string written_around(const Class& found, const std::string& parts);

    // Whether anything has told the class of its type: a shape, a type, a literal, a character, a bool or a unit.
    static bool told(const Class& found) {
        return found.shape != Shape::Unknown || !found.type.empty() || found.literal || found.real || found.plain ||
               !found.parameter.empty();
    }

    // Whether a type's name is an integer's, as a class holds it.
    static bool is_integer(std::string_view type) {
        return !type.empty() && type != "f32" && type != "f64" && !is_text_type(type);
    }
    static bool is_float(std::string_view type) { return type == "f32" || type == "f64"; }

    // The first mismatch met, which makes the function a compile error.
    struct Mismatch {
        std::string_view one;
        std::string_view other;
        const void* use;
        uint32_t statement;
    };

    std::vector<Class> classes_;
    std::optional<Mismatch> mismatch_;
    // Two closures of their own types that met: the class, and the use and the statement where they met.
    struct Clash {
        uint32_t root;
        const void* use;
        uint32_t statement;
    };
    std::vector<Clash> clashes_;
    std::optional<std::pair<uint32_t, uint32_t>> common_; // the two classes that `unify_common` joins
    // What a value is, as far as its class tells it when it meets a trait: the head of its type (a number's or a
    // text's type, `{integer}`, `{float}`, `VecDeque`, `Vec`, `[;]` of an array, `[&]` of a slice, `[]` of a list
    // that met none or more than one of those three, `Option`, `Result`,
    // `(..)`, a map's or a set's name or `{map}` and `{set}`, a record's name) with a sketch for each of its parts, and
    // `_` where it is not sure.
    struct Sketch {
        std::string_view head;
        std::vector<Sketch> parts{};
    };
    Sketch sketch_of(const Class& found, unsigned depth = 0);
    // The class met a character or a bool of that type (none where it is not sure which).
    static void meet_plain(Class& into, std::string_view type);
    // The sketch as rustc writes the type.
    static std::string spelled_sketch(const Sketch& sketch);

    // A value whose type is sure that met one known only by the program's trait (a `u8` given for an `impl Unit`,
    // put in a `Box<dyn Unit>`): the trait, what the value is, whether it must be of a sized type there, as where it
    // stands for an `impl Unit` or a `dyn Unit`, and the statement. Which impls there are is for the compiler to tell.
    struct TraitMeeting {
        std::string_view trait;
        Sketch sketch;
        bool sized;
        uint32_t statement;
        const void* use;
        bool owned;     // the value is surely no reference (`Q { a: 1 }`, `5u8`), which an impl for `&Q` is not for
        bool reference; // it is surely a `&` of such a value (`&q`), which an impl for `Q` is not for
    };
    std::vector<TraitMeeting> trait_meetings_;
    bool owned_ = false;     // of the value that meets a trait now, as `TraitMeeting::owned`
    bool reference_ = false; // and as `TraitMeeting::reference`
    // What the expression of that value tells of a list that its class does not tell apart (`[]`): `Vec` of a
    // name made by `vec!`, `[;]` of one made as an array, `[&]` of what a `*` of a `Vec` reaches.
    std::string_view list_head_{};
    void meet_trait(const Class& by_trait, const Class& value, bool sized = true);
    const void* cause_ = nullptr; // the use being followed, which a class that becomes opaque keeps as its reason
    bool copying_ = false;        // the class is made opaque by a character or a bool that it meets
    uint32_t statement_ = 0;      // the line of the statement being followed
};

} // namespace kovra::zyl::compiler::terms
