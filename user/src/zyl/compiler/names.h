// What the compiler learns from the tree before it emits code: which locals live in cells, which ones a closure
// captures, and which call a declared type is a hint for. All of it goes by name, not by binding.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/function_ref.h"
#include "user/src/zyl/parser/ast.h"

namespace kovra::zyl::compiler {

using parser::Expr;
using parser::Pat;

using Names = std::set<std::string, std::less<>>;
using Visitor = base::FunctionRef<void(const Expr&)>;

// Parents come before their children. Patterns and nested functions are left out.
void visit(const Expr& expr, Visitor visitor);
void visit_block(const parser::Block& block, Visitor visitor);

// The names that are borrowed with `&mut` or assigned inside a closure.
Names scan_boxed(const parser::Block& body);
Names scan_boxed(const Expr& body);

// The names that an expression uses, those inside format strings too.
Names expr_names(const Expr& expr);

// Adds the names that a pattern binds.
void pat_names(const Pat& pat, Names& names);
// The names that a pattern anywhere inside binds: a closure's parameters, an arm's, an `if let`'s, a `while let`'s or
// a `for`'s pattern, and a `let` of any block within.
Names bound_inside(const Expr& value);

// The `break`s that give a `loop`'s value: those in its body that leave it, not a loop or a closure inside it.
std::vector<const Expr*> break_values(const Expr& loop, const parser::Label& label);

// Whether a written type names a type that `named` takes, anywhere inside it: behind a reference, as a slice's
// element, as a tuple's part or as a path's argument.
bool names_type_where(const parser::Type& type, base::FunctionRef<bool(std::string_view)> named);
// Calls `visit` for each name that the pattern binds, with its binding (none for the name before an `@`).
void each_binding(const Pat& pat, base::FunctionRef<void(const std::string& name, const Pat::Bind* bind)> visit);
// What the `ref` and `ref mut` bindings of a pattern lend of the value that it matches: they must reach that value and
// not a copy of it, and a `ref mut` one may change it. In order, so that of several patterns the greatest counts.
enum class Lending : uint8_t { Nothing, Shared, Mutable };
Lending lending(const Pat& pat);

// The first assignment to a binding without `mut` that may already hold a value there, as rustc refuses it (or a
// compound assignment to one), or one in a closure to a `let x;` that may have none yet (`unset`); `diverging` names
// the functions that return `!`.
struct TwiceAssigned {
    std::string name;
    uint32_t line;
    bool unset = false;
};
std::optional<TwiceAssigned> assigned_twice(const parser::Func& func, const Names& diverging);

// `Default::default()`, whose type only the place it stands in tells.
bool is_default_call(const Expr& expr);
// A reference or a box is looked through.
const parser::Type& held(const parser::Type& type);
// The type of an element of a list, an array or a slice; null for any other type.
const parser::Type* element_of(const parser::Type& type);
// Whether a type is an integer type or has one inside (`Vec<u8>`, `(u8, bool)`, `Option<&[i128]>`).
bool names_integer(const parser::Type& type);
// The parts that a value made by a constructor of the declared type is made of, each with the type that its place
// declares: the elements of a `vec!`, an array or a tuple, and what `Some`, `Ok`, `Err` or `Box::new` wraps.
void each_placed_part(const Expr& made, const parser::Type& declared,
                      base::FunctionRef<void(const Expr&, const parser::Type&)> visit);

namespace with_collect_hint {

// The initialiser of `let x: T = ...`, with T as the turbofish of the call that makes its value and as the type of
// the integer literals that make it.
Expr walk(const Expr& init, const parser::Type& declared);
// Whether `walk` would change anything.
bool reaches(const Expr& init, const parser::Type& declared);

} // namespace with_collect_hint
} // namespace kovra::zyl::compiler
