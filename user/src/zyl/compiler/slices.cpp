// A part of a list named by a range (`v[a..b]`, `v[..]`, `self.items[i][a..]`) where Rust takes it as `&mut [T]`:
// the receiver of a method that changes it, the list of an assignment through an index, a `&mut` given to a call,
// and a `let` that binds such a `&mut`.
//
// The machine has no view into a list. The part is taken out as a list of its own, with the range and every index on
// the way down worked out once, the change is made to that, and what it became is written back into the same range
// when Rust's borrow of it ends: after the call or assignment for a temporary, and after each statement that uses a
// binding of it. Rust lets nothing else reach the list while the borrow lasts, so no program can tell this from a view:
// the elements themselves (records, lists, strings) are shared by the part, and only which element lies where needs
// writing back. Where the borrow could outlive what is written here (a `&mut` stored in a struct, returned, or held by
// a closure, or a binding handed on by value), the compiler refuses the program and says what to write instead.
#include <algorithm>

#include "base/scope.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"

namespace kovra::zyl::compiler {
namespace {

// The methods of a list that hand out `&mut`s to its elements, whose changes the part must keep.
constexpr std::string_view LENDING_METHODS[] = {"iter_mut", "get_mut", "first_mut", "last_mut", "chunks_mut"};

bool is_range_index(const Expr& place) {
    const auto* element = place.as<Expr::Index>();
    return element && element->index->is<Expr::Range>();
}

// The place and each place that it is part of, down to the root: `v[1..][0]`, `v[1..]`, `v`.
template <typename E>
std::vector<E*> chain_of(E& place) {
    std::vector<E*> chain{&place};
    for (;;) {
        E& each = *chain.back();
        if (auto* element = each.template as<Expr::Index>())
            chain.push_back(&*element->base);
        else if (auto* field = each.template as<Expr::Field>())
            chain.push_back(&*field->base);
        else if (auto* unary = each.template as<Expr::Unary>(); unary && unary->op == "*")
            chain.push_back(&*unary->operand);
        else
            return chain;
    }
}

} // namespace

bool Compiler::through_range(const Expr& place) {
    bool ranged = false;
    const Expr* each = &place;
    for (;;) {
        if (const auto* element = each->as<Expr::Index>()) {
            ranged = ranged || element->index->is<Expr::Range>();
            each = &*element->base;
        } else if (const auto* field = each->as<Expr::Field>()) {
            each = &*field->base;
        } else if (const auto* unary = each->as<Expr::Unary>(); unary && unary->op == "*") {
            each = &*unary->operand;
        } else {
            return ranged && each->plain_name();
        }
    }
}

bool Compiler::lends_part(std::span<const Expr> arguments) {
    return std::ranges::any_of(arguments, [](const Expr& argument) {
        const auto* unary = argument.as<Expr::Unary>();
        return unary && unary->op == "&mut" && through_range(*unary->operand);
    });
}

// Each range index on the way down is taken out, the one nearest the root first, into a hidden local that the place
// then names: `v[1..][2..]` becomes `#b`, after `#a = v[1..]` and `#b = #a[2..]`.
Outcome<Expr> Compiler::take_parts(const Expr& place, std::vector<TakenPart>& taken) {
    Expr pinned = TRY(pinned_place(place));
    const auto written = chain_of(place);
    const auto chain = chain_of(pinned);
    for (size_t each = chain.size(); each-- > 0;) {
        if (!is_range_index(*written[each]))
            continue;
        Expr part = chain[each]->clone();
        TRY(index(*part.as<Expr::Index>(), code::SHARE));
        const std::string name = base::format("#{}", fn_state.next_slot);
        const uint32_t slot = bind_local(name).slot;
        taken.push_back({std::move(part), slot});
        *chain[each] = Expr(Expr::Path{{name}, fn_state.line});
    }
    return pinned;
}

Outcome<void> Compiler::write_back(const TakenPart& taken) {
    const auto& part = *taken.place.as<Expr::Index>();
    TRY(receiver(*part.base));
    TRY(expr(*part.index));
    emit(Op::Load, taken.slot, code::SHARE);
    emit(Op::SetIndex);
    return {};
}

// The value on the stack stays there.
Outcome<void> Compiler::write_back(std::span<const TakenPart> parts) {
    if (parts.empty())
        return {};
    const uint32_t value = store_temporary();
    for (const TakenPart& part : parts | std::views::reverse)
        TRY(write_back(part));
    emit(Op::Load, value, code::SHARE);
    return {};
}

// Whether a call of the method may change what it is called on, or hand out `&mut`s to its elements.
bool Compiler::changes_part(const Expr::MethodCall& call) const {
    return changes_as_library(call, Holding{}) || std::ranges::contains(LENDING_METHODS, call.method);
}

Outcome<void> Compiler::receiver_of(const Expr::MethodCall& call) {
    if (!through_range(*call.receiver) || !changes_part(call))
        return receiver(*call.receiver);
    const Expr part = TRY(take_parts(*call.receiver, fn_state.lent_parts));
    return receiver(part);
}

Outcome<void> Compiler::lending_parts(std::span<const Expr> arguments, bool may_lend,
                                      base::FunctionRef<Outcome<void>()> compile) {
    const size_t first = fn_state.lent_parts.size();
    const auto outer = std::exchange(fn_state.part_arguments, may_lend ? arguments : std::span<const Expr>());
    const auto compiled = compile();
    fn_state.part_arguments = outer;
    TRY(compiled);
    TRY(write_back(std::span(fn_state.lent_parts).subspan(first)));
    fn_state.lent_parts.erase(fn_state.lent_parts.begin() + first, fn_state.lent_parts.end());
    return {};
}

Outcome<void> Compiler::lend_part(const Expr& place) {
    const bool argument = std::ranges::any_of(fn_state.part_arguments, [&](const Expr& each) {
        const auto* unary = each.as<Expr::Unary>();
        return unary && unary->op == "&mut" && &*unary->operand == &place;
    });
    if (!argument && &place != fn_state.part_let)
        return error("bir listenin parçasına '&mut' yalnızca bir çağrıya verilir ya da bir 'let' ile bağlanır: "
                     "yapıda tutulamaz, döndürülemez; listenin kendisini ve aralığı verin");
    const Expr part = TRY(take_parts(place, fn_state.lent_parts));
    return receiver(part);
}

Outcome<void> Compiler::assign_through_part(const Expr::Assign& assign) {
    if (is_range_index(*assign.target))
        return error("bir listenin parçasına '=' ile atanamaz: öğelerine tek tek atayın");
    std::vector<TakenPart> taken;
    Expr::Assign through{assign.op, TRY(take_parts(*assign.target, taken)), assign.value->clone(), assign.line};
    TRY(assignment(through));
    return write_back(taken);
}

// `let s = &mut v[a..b];`: the part is written back after each statement that uses `s`, as `write_back_before` tells.
Outcome<void> Compiler::let_part(const parser::Stmt::Let& binding) {
    const auto* bind = binding.pat.as<Pat::Bind>();
    const auto* lent = binding.init ? binding.init->as<Expr::Unary>() : nullptr;
    if (!bind || !lent || lent->op != "&mut" || !through_range(*lent->operand))
        return let(binding);
    const size_t first = fn_state.lent_parts.size();
    fn_state.part_let = &*lent->operand;
    const auto compiled = let(binding);
    fn_state.part_let = nullptr;
    TRY(compiled);
    std::vector<TakenPart> parts(std::make_move_iterator(fn_state.lent_parts.begin() + first),
                                 std::make_move_iterator(fn_state.lent_parts.end()));
    fn_state.lent_parts.erase(fn_state.lent_parts.begin() + first, fn_state.lent_parts.end());
    const uint32_t slot = lookup(bind->name)->slot;
    emit(Op::False);
    const uint32_t changed = bind_local(base::format("#{}", fn_state.next_slot)).slot;
    fn_state.bound_parts.push_back({bind->name, slot, changed, fn_state.loops.size(), std::move(parts)});
    return {};
}

namespace {

// Where a binding of a part may be named: read, indexed, called with, iterated or printed, but not handed on by value
// into a place that would outlive the statement, nor held by a closure.
void allowed_uses(const Expr& node, std::vector<const Expr*>& allowed) {
    std::visit(base::Overloaded{
                   [&](const Expr::Index& each) { allowed.insert(allowed.end(), {&*each.base, &*each.index}); },
                   [&](const Expr::Field& each) { allowed.push_back(&*each.base); },
                   [&](const Expr::MethodCall& each) { allowed.push_back(&*each.receiver); },
                   [&](const Expr::Unary& each) { allowed.push_back(&*each.operand); },
                   [&](const Expr::Binary& each) { allowed.insert(allowed.end(), {&*each.lhs, &*each.rhs}); },
                   [&](const Expr::For& each) { allowed.push_back(&*each.iter); },
                   [&](const Expr::Call& each) {
                       for (const Expr& argument : each.args)
                           allowed.push_back(&argument);
                   },
                   [&](const Expr::Macro& each) {
                       if (each.name != "vec")
                           for (const Expr& argument : each.args)
                               allowed.push_back(&argument);
                   },
                   [](const auto&) {},
               },
               node.form);
}

} // namespace

void Compiler::forget_ended_parts() {
    std::erase_if(fn_state.bound_parts, [&](const BoundPart& part) {
        const Local* local = lookup(part.name);
        return !local || local->slot != part.slot;
    });
}

// A binding of a part that is named where it cannot be followed is refused.
Outcome<void> Compiler::check_part_uses(const Expr& used) const {
    std::vector<const Expr*> allowed;
    std::optional<std::string> refused;
    visit(used, [&](const Expr& node) {
        allowed_uses(node, allowed);
        const auto* closure = node.as<Expr::Closure>();
        const Names inside = closure ? expr_names(*closure->body) : Names{};
        for (const BoundPart& part : fn_state.bound_parts) {
            if (inside.contains(part.name))
                refused =
                    base::format("'{}' bir listenin parçasına '&mut' tutuyor: bir kapanış onu tutamaz", part.name);
            const std::string* name = node.plain_name();
            if (name && *name == part.name && !std::ranges::contains(allowed, &node))
                refused = base::format("'{}' bir listenin parçasına '&mut' tutuyor: başka bir yere verilemez; "
                                       "'&mut {}[..]' yazın",
                                       part.name, part.name);
        }
    });
    return refused ? error(*refused) : Outcome<void>();
}

// Writes a binding's part back, and marks a binding that it is a part of as changed.
Outcome<void> Compiler::write_back(const BoundPart& part) {
    for (const TakenPart& taken : part.parts | std::views::reverse) {
        TRY(write_back(taken));
        const Names into = expr_names(taken.place);
        for (const BoundPart& outer : fn_state.bound_parts) {
            if (into.contains(outer.name)) {
                emit(Op::True);
                emit(Op::Store, outer.changed);
            }
        }
    }
    return {};
}

Outcome<void> Compiler::write_back_changed(const BoundPart& part) {
    emit(Op::Load, part.changed);
    const uint32_t unchanged = emit(Op::JumpIfNot);
    TRY(write_back(part));
    emit(Op::False);
    emit(Op::Store, part.changed);
    land({unchanged});
    return {};
}

Outcome<void> Compiler::write_back_leaving(std::optional<size_t> loop) {
    forget_ended_parts();
    for (const BoundPart& part : fn_state.bound_parts | std::views::reverse) {
        if (!loop || part.loops > *loop)
            TRY(write_back_changed(part));
    }
    return {};
}

// Inside a loop that began within a binding's scope, a statement that uses the binding only marks its part changed,
// which is written back once the loop's own statement ends, or before a statement in the loop reads the list (which
// Rust allows only once the binding is no longer used), or one that may return with `?`. Otherwise each pass would
// copy the whole part.
Outcome<void> Compiler::write_back_before(const Expr& used) {
    forget_ended_parts();
    if (fn_state.bound_parts.empty())
        return {};
    TRY(check_part_uses(used));
    const Names named = expr_names(used);
    bool tries = false;
    visit(used, [&](const Expr& node) { tries = tries || node.is<Expr::Try>(); });
    for (const BoundPart& part : fn_state.bound_parts | std::views::reverse) {
        if (part.loops == fn_state.loops.size())
            continue;
        const bool reads = std::ranges::any_of(part.parts, [&](const TakenPart& taken) {
            return std::ranges::any_of(expr_names(taken.place),
                                       [&](const std::string& name) { return named.contains(name); });
        });
        if (reads || tries)
            TRY(write_back_changed(part));
    }
    return {};
}

Outcome<void> Compiler::write_back_after(const Expr& used) {
    forget_ended_parts();
    if (fn_state.bound_parts.empty())
        return {};
    Names named = expr_names(used);
    if (std::ranges::none_of(fn_state.bound_parts, [&](const BoundPart& part) { return named.contains(part.name); }))
        return {};
    const uint32_t value = store_temporary();
    for (const BoundPart& part : fn_state.bound_parts | std::views::reverse) {
        if (!named.contains(part.name))
            continue;
        if (part.loops == fn_state.loops.size()) {
            TRY(write_back(part));
            // What is written back into another binding's part is a use of that binding.
            for (const TakenPart& taken : part.parts)
                named.merge(expr_names(taken.place));
        } else {
            emit(Op::True);
            emit(Op::Store, part.changed);
        }
    }
    emit(Op::Load, value, code::SHARE);
    return {};
}

} // namespace kovra::zyl::compiler
