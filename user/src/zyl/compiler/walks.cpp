// What the machine is told of a collection that Rust walks by value or joins by its type, which a value here does not
// show: a `VecDeque`, whose `into_iter` Rust never reads by index; a list of `String`s, which are not `Copy` as
// `&str`s are; a list given to `zip` by value rather than by reference; a list of lists that `concat` or `join`
// makes a list of even when it is empty; a `VecDeque`, whose `remove` gives an `Option`. Each is told in the method's
// name, as a turbofish would tell it.
#include <algorithm>
#include <ranges>

#include "base/format.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/compiler/holding_forms.h"

namespace kovra::zyl::compiler {

namespace {

// A list that a copy is made of: what `clone`, `to_vec` and `to_owned` are called on.
const Expr& copied_from(const Expr& list) {
    const auto* call = list.as<Expr::MethodCall>();
    constexpr std::string_view COPIES[] = {"clone", "to_vec", "to_owned"};
    return call && call->args.empty() && std::ranges::contains(COPIES, call->method) ? copied_from(*call->receiver)
                                                                                     : list;
}

// Whether a declared type is `Copy`, where the type itself tells: a shared reference (a `&str`, a `&String`) and
// the library's numbers, characters and bools are, and what holds a `String`, a collection, a `Box` or a `&mut` is
// not. The program's own types the machine knows itself.
std::optional<bool> is_copy_type(const parser::Type* type) {
    if (!type)
        return std::nullopt;
    if (const auto* reference = type->as<parser::Type::Ref>())
        return !reference->mutable_;
    const auto all = [](std::span<const parser::Type> parts) -> std::optional<bool> {
        bool known = true;
        for (const parser::Type& part : parts) {
            const auto each = is_copy_type(&part);
            if (each == false)
                return false;
            known = known && each.has_value();
        }
        return known ? std::optional(true) : std::nullopt;
    };
    if (const auto* parts = type->as<parser::Type::Tuple>())
        return all(parts->elems);
    if (const auto* array = type->as<parser::Type::Slice>())
        return is_copy_type(&*array->elem);
    const auto* path = type->as<parser::Type::Path>();
    if (!path)
        return std::nullopt;
    constexpr std::string_view COPY[] = {"i8",  "i16", "i32",  "i64",   "i128", "isize", "u8",   "u16",
                                         "u32", "u64", "u128", "usize", "f32",  "f64",   "bool", "char"};
    constexpr std::string_view MOVED[] = {"String",   "Vec", "VecDeque", "HashMap", "HashSet", "BTreeMap",
                                          "BTreeSet", "Box", "Rc",       "Arc",     "RefCell", "Cell"};
    if (std::ranges::contains(COPY, path->name))
        return true;
    if (std::ranges::contains(MOVED, path->name))
        return false;
    if (path->name == "Option" || path->name == "Result")
        return all(path->args);
    return std::nullopt;
}

// Whether values of the type that inference found are `Copy`, where what they hold tells whether each part is a
// reference, which inference follows as what it refers to: a `&` is `Copy` and a `&mut` is not, whatever it refers
// to. A part that may be a reference is `Copy` only where what it refers to is.
std::optional<bool> is_copy_held(const parser::Type* type, const Holding& held) {
    using holding_forms::Kind;
    if (held.kind == Kind::Shared || held.kind == Kind::Unique)
        return held.kind == Kind::Shared;
    if (!type)
        return std::nullopt;
    const bool own = held.kind == Kind::Owned;
    const auto all = [](auto&& parts) -> std::optional<bool> {
        bool known = true;
        for (const std::optional<bool> each : parts) {
            if (each == false)
                return false;
            known = known && each.has_value();
        }
        return known ? std::optional(true) : std::nullopt;
    };
    if (const auto* tuple = type->as<parser::Type::Tuple>()) {
        const bool told = own && held.parts.size() == tuple->elems.size();
        return all(std::views::iota(size_t{0}, tuple->elems.size()) | std::views::transform([&](size_t at) {
                       return is_copy_held(&tuple->elems[at], told ? held.parts[at] : Holding{});
                   }));
    }
    const auto* path = type->as<parser::Type::Path>();
    if (path && (path->name == "Option" || path->name == "Result")) {
        const Holding inside = own && held.holder == Holding::Holder::Option ? holding_forms::inner(held) : Holding{};
        return all(path->args |
                   std::views::transform([&](const parser::Type& each) { return is_copy_held(&each, inside); }));
    }
    const auto copy = is_copy_type(type);
    return copy == true || own ? copy : std::nullopt;
}

// `String::from`, `str::to_string`, `ToString::to_string` and the like, given to `map` by name.
bool makes_string_by_path(const Segments& path) {
    constexpr std::string_view MAKERS[] = {"to_string", "to_owned", "from", "to_uppercase", "to_lowercase"};
    return path.size() == 2 && (path[0] == "String" || path[0] == "str" || path[0] == "ToString") &&
           std::ranges::contains(MAKERS, path[1]);
}

// Whether a value is a `String` by how it is made, where a `&str` could not be; of a tuple, whether it holds one.
bool makes_string(const Expr& value) {
    constexpr std::string_view MAKERS[] = {"to_string", "to_owned", "to_uppercase",       "to_lowercase",      "repeat",
                                           "replace",   "replacen", "to_ascii_uppercase", "to_ascii_lowercase"};
    if (const auto* call = value.as<Expr::MethodCall>())
        return std::ranges::contains(MAKERS, call->method);
    if (const auto* macro = value.as<Expr::Macro>())
        return macro->name == "format";
    if (const auto* call = value.as<Expr::Call>()) {
        const auto* callee = call->callee->as<Expr::Path>();
        return callee && callee->segments.size() == 2 && callee->segments[0] == "String";
    }
    if (const auto* parts = value.as<Expr::Tuple>())
        return std::ranges::any_of(parts->elems, makes_string);
    if (const auto* block = value.as<Expr::Block>())
        return block->block.tail && makes_string(*block->block.tail);
    return false;
}

std::string with_hint(std::string_view method, std::string_view hint) {
    return hint.empty() ? std::string(method) : base::format("{}:{}", method, hint);
}

} // namespace

// The declared type of the elements of a list that a local or a field holds, or that a function gives.
const parser::Type* Compiler::declared_elements(const Expr& list) const {
    const auto* call = list.as<Expr::Call>();
    const auto* callee = call ? call->callee->as<Expr::Path>() : nullptr;
    // A type that inference gave a local is not its declaration: a `Box` is followed as what it holds.
    if (const Local* local = callee ? nullptr : local_named_by(list); local && is_inferred(local->declared))
        return nullptr;
    if (!callee)
        return element_type_of(list);
    const auto function = find_function(segs(resolve_self(callee->segments)));
    const auto result = function ? result_types.find(*function) : result_types.end();
    return result == result_types.end() ? nullptr : element_of(*result->second);
}

std::optional<std::string_view> Compiler::moved_walk(const Expr& collection, const void* call) const {
    const std::string_view kind = inferred_target(call);
    const Holding held = holding_of(collection);
    if (held.kind != Holding::Kind::Owned || (held.holder != Holding::Holder::List && kind.empty()))
        return std::nullopt;
    if (!kind.empty() && kind != "Vec")
        return kind;
    // The type that inference found, or else a declaration, or else what makes the list.
    const parser::Type* inferred = inferred_elements(call);
    if (const auto copy = is_copy_held(inferred, holding_forms::inner(held)))
        return *copy ? "Copy" : "Moved";
    if (const auto copy = is_copy_type(declared_elements(copied_from(collection))))
        return *copy ? "Copy" : "Moved";
    // Texts that nothing tells apart, and elements that are not `Copy` but may be `&`s to such (a `Box`, which the
    // machine holds as what it holds, or a `String`): the machine stops where what Rust pulls hangs on it.
    const std::string_view made = moved_by_making(collection);
    if (!made.empty())
        return made;
    return untold_texts(call) ? "Text" : is_copy_type(inferred) == false ? "Untold" : "";
}

std::string_view Compiler::moved_by_making(const Expr& list) const {
    const Expr& made = copied_from(list);
    if (const Local* local = local_named_by(made))
        return local->moved_by_making;
    if (made.is<Expr::Call>())
        return is_copy_type(declared_elements(made)) == false ? "Moved" : "";
    std::span<const Expr> elements;
    if (const auto* macro = made.as<Expr::Macro>(); macro && macro->name == "vec" && !macro->repeats)
        elements = macro->args;
    else if (const auto* array = made.as<Expr::Array>())
        elements = array->elems;
    const auto* collect = made.as<Expr::MethodCall>();
    if (collect && collect->method == "collect" && collect->args.empty()) {
        const auto* map = collect->receiver->as<Expr::MethodCall>();
        const Expr* function = map && map->method == "map" && map->args.size() == 1 ? &map->args.front() : nullptr;
        if (const auto* path = function ? function->as<Expr::Path>() : nullptr)
            return makes_string_by_path(path->segments) ? "String" : "";
        const auto* closure = function ? function->as<Expr::Closure>() : nullptr;
        elements = closure ? std::span(&*closure->body, 1) : std::span<const Expr>();
    }
    const bool strings =
        !elements.empty() && std::ranges::all_of(elements, [&](const Expr& element) { return makes_string(element); });
    return strings ? "String" : "";
}

void Compiler::note_pushed(const Expr::MethodCall& call) {
    constexpr std::string_view PUSHES[] = {"push", "push_back", "push_front", "insert"};
    const Local* list = local_named_by(*call.receiver);
    if (!std::ranges::contains(PUSHES, call.method) || call.args.empty() || function_names.contains(call.method) ||
        !list || (list->declared && !is_inferred(list->declared)) || !list->moved_by_making.empty())
        return;
    const Expr& pushed = call.args.back();
    const Local* given = local_named_by(pushed);
    const bool string =
        makes_string(pushed) ||
        (given && given->declared && given->declared->is<parser::Type::Path>() && given->declared->name() == "String");
    if (string)
        const_cast<Local*>(list)->moved_by_making = "String"; // the compiler's own record of the local
}

bool Compiler::walks_by_type(const Expr::MethodCall& call) const {
    const size_t given = call.method == "zip" || call.method == "join" || call.method == "remove" ? 1 : 0;
    constexpr std::string_view WALKS[] = {"into_iter", "zip", "concat", "join", "remove"};
    return !call.turbofish && !function_names.contains(call.method) && std::ranges::contains(WALKS, call.method) &&
           call.args.size() == given;
}

std::string Compiler::walking(const Expr::MethodCall& call) {
    if (call.method == "zip") {
        if (const auto walked = moved_walk(call.args.front(), &call))
            emit(Op::CallMethod, str_const(with_hint("into_iter", *walked)), 0);
        return call.method;
    }
    if (call.method == "into_iter") {
        const Holding::Kind held = holding_of(*call.receiver).kind;
        if (held == Holding::Kind::Shared || held == Holding::Kind::Unique)
            return held == Holding::Kind::Shared ? "iter" : "iter_mut";
        return with_hint(call.method, moved_walk(*call.receiver, &call).value_or(""));
    }
    if (call.method == "remove")
        return with_hint(call.method, inferred_target(&call) == "VecDeque" ? "VecDeque" : "");
    return with_hint(call.method, inferred_target(&call) == "Vec" ? "Vec" : "");
}

} // namespace kovra::zyl::compiler
