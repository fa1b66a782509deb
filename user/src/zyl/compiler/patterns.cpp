// Patterns. The value under test stays in a slot and each test loads it again, so a failed test leaves nothing on the
// stack. Only literals, ranges, constants and variants are tested; the shape of everything else is trusted.
#include <algorithm>

#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"

namespace kovra::zyl::compiler {
namespace {

// `..`, or `name @ ..`, which binds what it stands for.
bool is_rest(const Pat& elem) {
    const auto* whole = elem.as<Pat::At>();
    return elem.is<Pat::Rest>() || (whole && whole->pat->is<Pat::Rest>());
}

// The elements before a `..` count from the start, those after it from the end.
struct Sides {
    std::vector<const Pat*> front;
    std::vector<const Pat*> back;
    const Pat::At* named_rest = nullptr;

    explicit Sides(std::span<const Pat> elems) {
        for (auto* side = &front; const Pat& elem : elems) {
            if (is_rest(elem)) {
                side = &back;
                named_rest = elem.as<Pat::At>();
            } else {
                side->push_back(&elem);
            }
        }
    }

    size_t size() const { return front.size() + back.size(); }
};

} // namespace

// An empty list of failures means that the pattern matches every value.
Outcome<Jumps> Compiler::pattern(const Pat& pat, uint32_t slot, bool borrows, const Holding& holds) {
    Jumps failures;
    const FormSource source = std::exchange(matched_source, {});
    const auto enclosing_shared = std::exchange(fn_state.first_shared_local, std::nullopt);
    const bool enclosing_borrows = std::exchange(fn_state.binding_borrows, borrows);
    const size_t first_local = fn_state.scopes.back().size();
    TRY(match(pat, slot, failures));
    hold_bindings(pat, holds, first_local);
    BoundForms forms;
    forms_bound_by(pat, source, forms);
    take_forms(forms, first_local);
    fn_state.first_shared_local = enclosing_shared;
    fn_state.binding_borrows = enclosing_borrows;
    return failures;
}

// Behind `&` or `&mut` lies the value itself, which the pattern's names take by value even where what is matched is
// lent, as an element of `iter_mut()` is: `&mut (mut p)` is a copy of it, `&mut (ref mut p)` the element.
Outcome<void> Compiler::match(const Pat& pat, uint32_t slot, Jumps& failures) {
    const bool enclosing_borrows = fn_state.binding_borrows;
    fn_state.binding_borrows &= (pat.references == 0);
    const Outcome<void> matched =
        deeper([&] { return std::visit([&](const auto& each) { return form(each, slot, failures); }, pat.form); });
    fn_state.binding_borrows = enclosing_borrows;
    return matched;
}

Outcome<void> Compiler::compare(uint32_t slot, std::string_view symbol, const Expr& value, Jumps& failures) {
    emit(Op::Load, slot);
    TRY(expr(value));
    bin(symbol);
    failures.push_back(emit(Op::JumpIfNot));
    return {};
}

Outcome<void> Compiler::compare_with_const(uint32_t slot, std::string_view name, Jumps& failures) {
    emit(Op::Load, slot);
    TRY(expand_const(name));
    bin("==");
    failures.push_back(emit(Op::JumpIfNot));
    return {};
}

Outcome<Compiler::VariantInfo> Compiler::test_variant(const Segments& path, uint32_t slot, Jumps& failures) {
    const VariantInfo variant = TRY(resolve_variant(path));
    emit(Op::Load, slot);
    emit(Op::IsVariant, variant.type, variant.index);
    failures.push_back(emit(Op::JumpIfNot));
    return variant;
}

// Spreads the first parts of the value on the stack over fresh slots, and returns the first of those.
uint32_t Compiler::unpack(uint32_t count, uint32_t flags) {
    const uint32_t first = fn_state.next_slot;
    fn_state.next_slot += count;
    emit(Op::Unpack, count, flags);
    for (uint32_t part = count; part-- > 0;)
        emit(Op::Store, first + part);
    return first;
}

// Whether the parts that the patterns take are to be the value's own: a `&mut` hands out its parts, and so does a
// `ref` binding; a part taken by value is copied when it is bound.
bool Compiler::shares_parts(std::span<const Pat> patterns) const {
    return fn_state.binding_borrows ||
           std::ranges::any_of(patterns, [](const Pat& pat) { return lending(pat) != Lending::Nothing; });
}

// For a value with `count` parts, which are at least as many as the elements other than `..`.
Outcome<void> Compiler::match_fields(std::span<const Pat> elems, uint32_t count, uint32_t slot, Jumps& failures,
                                     uint32_t flags) {
    const Sides sides(elems);
    emit(Op::Load, slot, shares_parts(elems) ? code::SHARE : code::COPY);
    const uint32_t first = unpack(count, flags);

    for (uint32_t part = first; const Pat* elem : sides.front)
        TRY(match(*elem, part++, failures));
    for (uint32_t part = first + count - sides.back.size(); const Pat* elem : sides.back)
        TRY(match(*elem, part++, failures));
    return {};
}

Outcome<void> Compiler::form(const Pat::Bind& binding, uint32_t slot, Jumps& failures) {
    if (consts.contains(binding.name))
        return compare_with_const(slot, binding.name, failures);
    if (binding.taken != Pat::Taken::Value) {
        // `ref mut x` holds a `&mut` to what it matched, and `ref x` a `&`: the value itself, never a copy.
        const bool enclosing_borrows = std::exchange(fn_state.binding_borrows, true);
        TRY(bind(binding.name, slot, false));
        fn_state.binding_borrows = enclosing_borrows;
        fn_state.scopes.back().back().access = binding.taken == Pat::Taken::RefMut ? Access::Fixed : Access::Shared;
        return {};
    }
    TRY(bind(binding.name, slot, binding.mutable_));
    // A name of an integer type that inference found keeps it, as one that a `let` declares.
    const std::string_view type = inferred_binding(binding);
    Local& bound = fn_state.scopes.back().back();
    if (!type.empty() && bound.name == binding.name && !bound.borrows && bound.type.empty()) {
        bound.type = type;
        bound.declared = integer_type_node(type);
    }
    return {};
}

Outcome<void> Compiler::bind(const std::string& name, uint32_t slot, bool is_mutable) {
    // A `Copy` record bound by value is a copy of its own; one bound as a `&mut` is the element itself.
    emit(Op::Load, slot, fn_state.binding_borrows ? code::SHARE : code::COPY);
    const std::span scope(fn_state.scopes.back());
    const auto shared = scope.subspan(fn_state.first_shared_local.value_or(scope.size()));
    if (const auto earlier = std::ranges::find(shared, name, &Local::name); earlier != shared.end()) {
        initialise(*earlier);
    } else {
        Local& local = bind_local(name);
        local.borrows = fn_state.binding_borrows;
        local.access = is_mutable ? Access::Mutable : Access::Fixed;
    }
    return {};
}

// Whether a name stands for the whole value, in the pattern or in one of its choices.
bool Compiler::binds_whole(const Pat& pat) const {
    if (const auto* binding = pat.as<Pat::Bind>())
        return !consts.contains(binding->name);
    if (const auto* choice = pat.as<Pat::Or>())
        return std::ranges::any_of(choice->alts, [&](const Pat& alt) { return binds_whole(alt); });
    return pat.is<Pat::At>();
}

// The value is tested before its name is bound.
Outcome<void> Compiler::form(const Pat::At& whole, uint32_t slot, Jumps& failures) {
    TRY(match(*whole.pat, slot, failures));
    return bind(whole.name, slot, whole.mutable_);
}

Outcome<void> Compiler::form(const Pat::Lit& literal, uint32_t slot, Jumps& failures) {
    return compare(slot, "==", *literal.value, failures);
}

Outcome<void> Compiler::form(const Pat::Range& range, uint32_t slot, Jumps& failures) {
    TRY(compare(slot, ">=", *range.lo, failures));
    return compare(slot, "<=", *range.hi, failures);
}

Outcome<void> Compiler::form(const Pat::Tuple& tuple, uint32_t slot, Jumps& failures) {
    const Sides sides(tuple.elems);
    // A slice's length decides whether it matches: exactly that many elements, or at least as many with a `..`.
    if (tuple.slice) {
        emit(Op::Load, slot, code::SHARE);
        emit(Op::CallMethod, str_const("len"));
        int_(sides.size());
        bin(sides.size() == tuple.elems.size() ? "==" : ">=");
        failures.push_back(emit(Op::JumpIfNot));
    }
    // A tuple of another length is a different type, which Rust would refuse.
    const bool exact = !tuple.slice && sides.size() == tuple.elems.size() && !tuple.elems.empty();
    TRY(match_fields(std::span(tuple.elems).first(sides.front.size()), sides.front.size(), slot, failures,
                     exact ? code::UNPACK_EXACT : 0));
    if (sides.named_rest) {
        if (!tuple.slice)
            return error(base::format("'{} @ ..' yalnız dilim deseninde olabilir", sides.named_rest->name));
        // The elements between the sides are a list of their own, so a change through a `&mut` to them would be lost.
        if (fn_state.binding_borrows)
            return error(base::format("'{0} @ ..' bir '&mut' dilimden değiştirilemez: dilimi dizinle alın "
                                      "('let {0} = &mut s[1..];')",
                                      sides.named_rest->name));
        // The elements between the two sides, as `&v[front..v.len() - back]`.
        emit(Op::Load, slot, code::SHARE);
        int_(sides.front.size());
        emit(Op::Load, slot, code::SHARE);
        emit(Op::CallMethod, str_const("len"));
        int_(sides.back.size());
        bin("-");
        emit(Op::MakeRange, code::RANGE_HAS_START | code::RANGE_HAS_END);
        emit(Op::Index, code::SHARE);
        TRY(bind(sides.named_rest->name, store_temporary(), sides.named_rest->mutable_));
    }
    if (sides.back.empty())
        return {};

    // The length is only known at run time, so the last elements are taken from the front of a reversed copy.
    emit(Op::Load, slot, code::SHARE);
    emit(Op::CallMethod, str_const(tuple.slice ? std::string("rev") : base::format("rev:{}", code::TUPLE_PARTS)));
    uint32_t part = unpack(sides.back.size()) + sides.back.size();
    for (const Pat* elem : sides.back)
        TRY(match(*elem, --part, failures));
    return {};
}

Outcome<void> Compiler::form(const Pat::TupleStruct& tuple, uint32_t slot, Jumps& failures) {
    const Segments path = resolve_self(tuple.path);
    if (path.size() == 1 && tuple.elems.empty() && consts.contains(path.back()))
        return compare_with_const(slot, path.back(), failures);

    const Sides sides(tuple.elems);
    if (const StructInfo* record = find_struct(path)) {
        const size_t count = sides.back.empty() ? tuple.elems.size() : std::max(record->fields.size(), sides.size());
        return match_fields(tuple.elems, count, slot, failures);
    }

    const VariantInfo variant = TRY(test_variant(path, slot, failures));
    if (tuple.elems.empty())
        return {};
    if (sides.size() > variant.field_count)
        return error(base::format("{} {} alan alır", path.back(), variant.field_count));
    return match_fields(tuple.elems, variant.field_count, slot, failures);
}

Outcome<void> Compiler::form(const Pat::Struct& named, uint32_t slot, Jumps& failures) {
    if (const Segments path = resolve_self(named.path); !find_struct(path))
        TRY(test_variant(path, slot, failures));

    for (const auto& [name, pat] : named.fields) {
        emit(Op::Load, slot, code::SHARE);
        emit(Op::GetField, str_const(name), shares_parts(std::span(&pat, 1)) ? code::SHARE : code::COPY);
        TRY(match(pat, store_temporary(), failures));
    }
    return {};
}

// Whichever alternative matches, a name that they all bind ends up in the same slot.
Outcome<void> Compiler::form(const Pat::Or& choice, uint32_t slot, Jumps& failures) {
    const auto enclosing_shared = fn_state.first_shared_local;
    fn_state.first_shared_local = enclosing_shared.value_or(fn_state.scopes.back().size());

    Jumps matched;
    for (const Pat& alternative : std::span(choice.alts).first(choice.alts.size() - 1)) {
        Jumps to_next;
        TRY(match(alternative, slot, to_next));
        matched.push_back(emit(Op::Jump));
        land(to_next);
    }
    TRY(match(choice.alts.back(), slot, failures));
    land(matched);

    fn_state.first_shared_local = enclosing_shared;
    return {};
}

// `(a, b) = (b, a)` and `[x, y] = …`: the whole value is taken apart before any place is assigned its part. The parts
// wait in locals whose names no script can write.
Outcome<void> Compiler::assign_parts(const Expr& places, const Expr& value) {
    const auto* tuple = places.as<Expr::Tuple>();
    const std::vector<Expr>& targets = tuple ? tuple->elems : places.as<Expr::Array>()->elems;
    const uint32_t line = fn_state.line;
    TRY(expr(value));
    open_scope();
    emit(Op::Unpack, targets.size(), code::UNPACK_EXACT);
    for (size_t part = targets.size(); part-- > 0;)
        bind_local(base::format("#{}", part));
    for (size_t part = 0; part < targets.size(); ++part) {
        TRY(node(Expr::Assign{"=", targets[part].clone(), Expr(Expr::Path{{base::format("#{}", part)}, line}), line}));
        emit(Op::Pop);
    }
    close_scope();
    return {};
}

bool Compiler::irrefutable(const Pat& pat) const {
    const auto all = [&](const auto& parts) {
        return std::ranges::all_of(parts, [&](const auto& part) {
            if constexpr (requires { part.pat; })
                return irrefutable(part.pat);
            else
                return irrefutable(part);
        });
    };
    if (pat.is<Pat::Wild, Pat::Rest>())
        return true;
    if (const auto* binding = pat.as<Pat::Bind>())
        return !consts.contains(binding->name);
    if (const auto* whole = pat.as<Pat::At>())
        return irrefutable(*whole->pat);
    if (const auto* tuple = pat.as<Pat::Tuple>())
        return !tuple->slice && all(tuple->elems);
    if (const auto* record = pat.as<Pat::TupleStruct>())
        return find_struct(resolve_self(record->path)) && all(record->elems);
    if (const auto* record = pat.as<Pat::Struct>())
        return find_struct(resolve_self(record->path)) && all(record->fields);
    if (const auto* choice = pat.as<Pat::Or>())
        return std::ranges::any_of(choice->alts, [&](const Pat& alt) { return irrefutable(alt); });
    return false;
}

bool Compiler::add_coverage(const Pat& pat, bool counts, Coverage& coverage) const {
    if (const auto* choice = pat.as<Pat::Or>())
        return std::ranges::all_of(choice->alts, [&](const Pat& alt) { return add_coverage(alt, counts, coverage); });
    if (const auto* literal = pat.as<Pat::Lit>()) {
        const auto* truth = literal->value->as<Expr::Bool>();
        bool& seen = !truth ? coverage.literals : truth->value ? coverage.trues : coverage.falses;
        seen = seen || counts || !truth;
        return true;
    }
    if (const auto* binding = pat.as<Pat::Bind>(); binding && consts.contains(binding->name))
        return coverage.literals = true;

    // A variant, whole or with parts; a name that several enums share could be any of them.
    const auto* tuple = pat.as<Pat::TupleStruct>();
    const auto* named = pat.as<Pat::Struct>();
    if (!tuple && !named)
        return false;
    const Segments path = resolve_self(tuple ? tuple->path : named->path);
    if (path.size() == 1 && consts.contains(path.back()))
        return coverage.literals = true;
    if (find_struct(path))
        return false;
    const auto candidates = variants.find(path.back());
    const auto variant = resolve_variant(path);
    if (!variant || (path.size() == 1 && candidates->second.size() > 1) ||
        (coverage.type && *coverage.type != variant->type))
        return false;
    coverage.type = variant->type;
    const bool whole =
        tuple ? std::ranges::all_of(tuple->elems, [&](const Pat& part) { return irrefutable(part); })
              : std::ranges::all_of(named->fields, [&](const auto& part) { return irrefutable(part.pat); });
    if (counts && whole)
        coverage.variants.insert(variant->index);
    else if (counts && tuple && tuple->elems.size() == 1)
        coverage.parts[variant->index].push_back(&tuple->elems.front());
    return true;
}

std::optional<std::string> Compiler::left_out(const Coverage& coverage) const {
    // The arms that match a variant's part (`Some(Ok(n))`, `Some(Err(e))`) match the variant whole where they match
    // every value of the part. One whose form this does not follow (`Some(0..=9)`) leaves the variant uncovered, as
    // before: a compile error where rustc might build the program is a gap, but a run where it refuses is not.
    const auto part_covered = [&](const std::vector<const Pat*>& patterns) {
        Coverage inner;
        for (const Pat* pat : patterns) {
            if (irrefutable(*pat))
                return true;
            if (!add_coverage(*pat, true, inner))
                return false;
        }
        return !left_out(inner);
    };
    if (coverage.type && !coverage.literals) {
        const std::vector<code::Variant>& all = program.types[*coverage.type].variants;
        for (uint32_t index = 0; index < all.size(); ++index) {
            const auto parts = coverage.parts.find(index);
            if (!coverage.variants.contains(index) && (parts == coverage.parts.end() || !part_covered(parts->second)))
                return all[index].name;
        }
        return std::nullopt;
    }
    if (coverage.type || (!coverage.literals && coverage.trues && coverage.falses))
        return std::nullopt;
    return "";
}

// rustc refuses a `match` that leaves values out. Where every arm is a variant, a literal or a choice of those, the
// compiler knows it too; any other arm leaves the question to the panic of a match that no arm matched.
Outcome<void> Compiler::check_exhaustive(const Expr::Match& match) const {
    Coverage coverage;
    for (const Expr::Arm& arm : match.arms) {
        if ((!arm.guard && irrefutable(arm.pat)) || !add_coverage(arm.pat, !arm.guard, coverage))
            return {};
    }
    const auto missing = left_out(coverage);
    if (!missing)
        return {};
    if (!missing->empty())
        return error(base::format("match her durumu kapsamıyor: '{}' kolu yok", *missing));
    return error("match her değeri kapsamıyor: '_ =>' kolu ekleyin");
}

} // namespace kovra::zyl::compiler
