// The program's `impl From`: a type may have several, which Rust tells apart by the type of what is converted and the
// machine by its kind, so two whose sources are of one kind when the program runs are refused here. `?` hands an
// error on through the `From` of the error type that its function declares, as Rust's does.
#include <algorithm>

#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"

namespace kovra::zyl::compiler {
namespace {} // namespace

// The kind of value that a declared type is when the program runs, as `vm::conversion_kind` tells it of a value.
std::string kind_of(const parser::Type& type) {
    if (const auto* reference = type.as<parser::Type::Ref>())
        return kind_of(*reference->inner);
    if (const auto* tuple = type.as<parser::Type::Tuple>())
        return std::string(tuple->elems.empty() ? code::UNIT_KIND : code::TUPLE_KIND);
    if (type.is<parser::Type::Slice>())
        return std::string(code::LIST_KIND);
    const auto* path = type.as<parser::Type::Path>();
    if (!path)
        return "?";
    const std::string_view name = path->name;
    // `Box` wraps nothing, and the library's errors other than those of `parse` are texts.
    if (name == "Box" && !path->args.empty())
        return kind_of(path->args.front());
    constexpr std::string_view TEXTS[] = {"String", "str", "Utf8Error", "FromUtf8Error", "Error"};
    if (std::ranges::contains(TEXTS, name))
        return std::string(code::TEXT_KIND);
    if (name == "Vec" || name == "VecDeque")
        return std::string(code::LIST_KIND);
    if (name == "HashMap" || name == "BTreeMap")
        return std::string(code::MAP_KIND);
    if (name == "HashSet" || name == "BTreeSet")
        return std::string(code::SET_KIND);
    return std::string(name);
}

namespace {

// The type as a message names it.
std::string written(const parser::Type& type) {
    if (const auto* reference = type.as<parser::Type::Ref>())
        return "&" + written(*reference->inner);
    const std::string_view name = type.name();
    return name.empty() ? "(..)" : std::string(name);
}

} // namespace

void Compiler::register_conversion(const std::string& target, const parser::Func& from, uint32_t index,
                                   const std::vector<std::string>& generics) {
    const parser::Type& source = from.params.front().ty;
    std::string kind = kind_of(source);
    if (kind == "Self")
        kind = target;
    // `impl<T: Display> From<T> for E` takes a value of any kind that no other impl takes.
    if (std::ranges::contains(generics, kind))
        kind = code::ANY_KIND;
    std::vector<Conversion>& known = conversions[target];
    if (const auto clash = std::ranges::find(known, kind, &Conversion::kind); clash != known.end() && !conversion_clash)
        conversion_clash = base::format("'{}::from' iki kez tanımlı: From<{}> ile From<{}> çalışırken ayırt edilmez",
                                        target, clash->source, written(source));
    known.push_back({kind, written(source), index});
    program.methods.push_back({std::move(kind), code::conversion_method(target), index});
}

std::string_view Compiler::declared_error(const parser::Type* returns) const {
    const auto* path = returns ? returns->as<parser::Type::Path>() : nullptr;
    std::string_view error;
    if (path && path->name == "Result" && path->args.size() == 2) {
        error = path->args[1].name();
    } else if (const auto alias = path ? aliases.find(path->name) : aliases.end(); alias != aliases.end()) {
        // A `Result` of the program's own name: its error, or the parameter that stands for it.
        const auto* aliased = alias->second.aliased.as<parser::Type::Path>();
        if (!aliased || aliased->name != "Result" || aliased->args.size() != 2)
            return {};
        error = aliased->args[1].name();
        const auto& generics = alias->second.generics;
        if (const auto at = std::ranges::find(generics, error); at != generics.end()) {
            const auto index = static_cast<size_t>(at - generics.begin());
            error = index < path->args.size() ? path->args[index].name() : std::string_view();
        }
    }
    if (error == "Self" && fn_state.around.self_type)
        error = *fn_state.around.self_type;
    return error;
}

std::string_view Compiler::converted_error(const parser::Type* returns) const {
    const auto found = conversions.find(declared_error(returns));
    return found == conversions.end() ? std::string_view() : std::string_view(found->first);
}

const Compiler::Conversion* Compiler::conversion_from(std::string_view target, std::string_view kind) const {
    const auto impls = kind.empty() ? conversions.end() : conversions.find(target);
    if (impls == conversions.end())
        return nullptr;
    const auto chosen = std::ranges::find(impls->second, kind, &Conversion::kind);
    return chosen == impls->second.end() ? nullptr : &*chosen;
}

// `?` on an `Err(e)` returns `Err(F::from(e))`; any other value goes to `Try`, which takes out what `Ok` or `Some`
// holds and returns a `None`.
Outcome<void> Compiler::node(const Expr::Try& attempt) {
    TRY(expr(*attempt.expr));
    std::string_view target = converted_error(fn_state.returns);
    if (const std::string_view inferred = inferred_target(&attempt); target.empty() && conversions.contains(inferred))
        target = inferred;
    // Into one of the library's types, the error converts as `into` converts it.
    std::string_view error = target.empty() ? declared_error(fn_state.returns) : target;
    if (error.empty())
        error = inferred_target(&attempt);
    std::string method;
    if (!is_own_type(error) && code::library_converts_into(error))
        method = base::format("into:{}", error);
    else if (!target.empty())
        method = code::conversion_method(target);
    if (!method.empty()) {
        const VariantInfo err = TRY(resolve_variant({"Result", "Err"}));
        emit(Op::Dup);
        emit(Op::IsVariant, err.type, err.index);
        const uint32_t handed_on = emit(Op::JumpIfNot);
        emit(Op::Unpack, 1);
        emit(Op::CallMethod, str_const(method), 0);
        TRY(make_variant(err));
        emit(Op::Return);
        land({handed_on});
    }
    emit(Op::Try);
    return {};
}

// The library's type converts what no impl of the program's takes as the library does (`i32::from(7u8)` beside
// `impl From<M> for i32`), which its `into` answers.
Outcome<void> Compiler::conversion_call(std::string_view target, std::span<const Expr> arguments) {
    if (arguments.size() != 1)
        return error(base::format("{}::from 1 argüman alır", target));
    if (!is_own_type(target))
        return conversion_into(arguments.front(), target);
    TRY(expr(arguments.front()));
    emit(Op::CallMethod, str_const(code::conversion_method(target)), 0);
    return {};
}

bool Compiler::is_own_type(std::string_view name) const {
    return structs.contains(name) || enums.contains(name);
}

bool Compiler::is_conversion(const Segments& path) {
    if (path.size() < 2)
        return false;
    const std::string& trait = path[path.size() - 2];
    return (trait == "From" && path.back() == "from") || (trait == "Into" && path.back() == "into");
}

Outcome<void> Compiler::conversion_into(const Expr& value, std::string_view target) {
    TRY(expr(value));
    emit(Op::CallMethod, str_const(target.empty() ? "into" : base::format("into:{}", target)), 0);
    return {};
}

} // namespace kovra::zyl::compiler
