// Blocks, statements, branches and loops.
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/parser/parser.h"

namespace kovra::zyl::compiler {

using parser::Stmt;

Outcome<void> Compiler::block(const parser::Block& block, const parser::Type* tail_type) {
    const auto outer_fns = fn_state.around.nested_fns;
    open_scope();
    TRY(register_nested_fns(block));

    for (const Stmt& stmt : block.stmts)
        TRY(statement(stmt));
    if (block.tail && tail_type)
        TRY(expr(with_collect_hint::walk(*block.tail, *tail_type)));
    else if (block.tail)
        TRY(expr(*block.tail));
    else
        emit(Op::Unit);

    close_scope();
    fn_state.around.nested_fns = outer_fns;
    return {};
}

// A nested function can be called by whatever is compiled later, but hides a top-level one only inside its block.
Outcome<void> Compiler::register_nested_fns(const parser::Block& block) {
    std::shared_ptr<NestedFns> nested;
    for (const Stmt& stmt : block.stmts) {
        const auto* declared = stmt.as<Stmt::Fn>();
        if (!declared)
            continue;
        if (!nested) {
            // A constant that declares a function which uses the constant would nest without end.
            const auto outer = fn_state.around.nested_fns;
            const uint32_t depth = outer ? outer->depth + 1 : 0;
            if (depth == parser::MAX_NESTING)
                return error(TOO_DEEP);

            nested = std::make_shared<NestedFns>(NestedFns{.outer = outer, .depth = depth});
            fn_state.around.nested_fns = nested;
        }

        const std::string& name = declared->func->name;
        const uint32_t index = add_function(name);
        program.funcs[index].arity = declared->func->has_self + declared->func->params.size();
        nested->fns[name] = index;
        if (!top_level_fns.contains(name))
            fns[name] = index;
        pending.push_back({index, *declared->func, {.nested_fns = nested}});
    }
    return {};
}

Outcome<void> Compiler::statement(const Stmt& stmt) {
    if (const auto* binding = stmt.as<Stmt::Let>())
        return let(*binding);

    if (const auto* plain = stmt.as<Stmt::Expr>()) {
        fn_state.line = plain->line;
        TRY(expr(plain->expr));
        emit(Op::Pop);
    }
    return {};
}

Outcome<void> Compiler::let(const Stmt::Let& let) {
    fn_state.line = let.line;
    if (!let.init)
        emit(Op::Unit);
    else if (let.ty)
        TRY(expr(with_collect_hint::walk(*let.init, *let.ty)));
    else
        TRY(expr(*let.init));

    const std::string_view type = integer_type(let.ty ? &*let.ty : nullptr);
    if (let.init)
        declare_type(type);
    if (let.init && type.empty() && let.ty && holds_f32(*let.ty))
        emit(Op::CallBuiltin, str_const(code::F32_INSIDE), 1);

    const bool borrows = let.init && yields_borrows(*let.init);
    if (const auto* bind = let.pat.as<Pat::Bind>()) {
        bind_local(bind->name, type).borrows = borrows;
        return {};
    }

    const size_t earlier_locals = fn_state.scopes.back().size();
    const Jumps failures = TRY(pattern(let.pat, store_temporary(), borrows));
    if (failures.empty() && !let.else_block)
        return {};

    const uint32_t matched = emit(Op::Jump);
    land(failures);
    if (let.else_block)
        TRY(let_else(*let.else_block, earlier_locals));
    else
        emit(Op::Panic, str_const("let deseni eşleşmedi"));
    land({matched});
    return {};
}

// The pattern did not match, so the block must not see its names.
Outcome<void> Compiler::let_else(const parser::Block& else_block, size_t earlier_locals) {
    const std::vector<Local> unbound(fn_state.scopes.back().begin() + earlier_locals, fn_state.scopes.back().end());
    fn_state.scopes.back().resize(earlier_locals);
    TRY(block(else_block));
    fn_state.scopes.back().append_range(unbound);

    emit(Op::Pop);
    emit(Op::Panic, str_const("let-else bloğu çıkmadı"));
    return {};
}

Outcome<void> Compiler::node(const Expr::Block& expr) {
    return block(expr.block);
}

Outcome<void> Compiler::else_branch(const Jumps& failures, const parser::Box<Expr>& branch) {
    const uint32_t done = leave_branch();
    land(failures);
    if (branch)
        TRY(expr(*branch));
    else
        emit(Op::Unit);
    land({done});
    return {};
}

Outcome<void> Compiler::node(const Expr::If& branch) {
    TRY(expr(*branch.cond));
    const uint32_t otherwise = emit(Op::JumpIfNot);
    TRY(block(branch.then_block));
    return else_branch({otherwise}, branch.else_branch);
}

Outcome<void> Compiler::node(const Expr::IfLet& branch) {
    open_scope();
    TRY(expr(*branch.scrutinee));
    const Jumps failures = TRY(pattern(*branch.pat, store_temporary(), yields_borrows(*branch.scrutinee)));
    TRY(block(branch.then_block));
    close_scope();
    return else_branch(failures, branch.else_branch);
}

Outcome<void> Compiler::node(const Expr::Match& match) {
    TRY(expr(*match.scrutinee));
    const uint32_t slot = store_temporary();

    Jumps done;
    for (const Expr::Arm& arm : match.arms) {
        open_scope();
        Jumps failures = TRY(pattern(arm.pat, slot, yields_borrows(*match.scrutinee)));
        if (arm.guard) {
            TRY(expr(*arm.guard));
            failures.push_back(emit(Op::JumpIfNot));
        }
        TRY(expr(arm.body));
        done.push_back(leave_branch());
        land(failures);
        close_scope();
    }

    emit(Op::Panic, str_const("match hiçbir kolla eşleşmedi"));
    land(done);
    ++fn_state.stack_depth;
    return {};
}

// Returns the slot of the loop's value.
uint32_t Compiler::push_loop(const parser::Label& label) {
    emit(Op::Unit);
    return fn_state.loops.emplace_back(label, store_temporary(), fn_state.stack_depth).slot;
}

Outcome<void> Compiler::loop_body(const parser::Block& body) {
    TRY(block(body));
    emit(Op::Pop);
    return {};
}

void Compiler::finish_loop(uint32_t start) {
    emit(Op::Jump, start);
    land(fn_state.loops.back().breaks);
    patch(fn_state.loops.back().continues, start);
    fn_state.loops.pop_back();
}

Outcome<void> Compiler::node(const Expr::Loop& loop) {
    const uint32_t result = push_loop(loop.label);
    const uint32_t start = here();
    TRY(loop_body(loop.body));
    finish_loop(start);
    emit(Op::Load, result);
    return {};
}

Outcome<void> Compiler::node(const Expr::While& loop) {
    push_loop(loop.label);
    const uint32_t start = here();
    TRY(expr(*loop.cond));
    fn_state.loops.back().breaks.push_back(emit(Op::JumpIfNot));
    TRY(loop_body(loop.body));
    finish_loop(start);
    emit(Op::Unit);
    return {};
}

Outcome<void> Compiler::node(const Expr::WhileLet& loop) {
    push_loop(loop.label);
    const uint32_t start = here();
    open_scope();
    TRY(expr(*loop.scrutinee));
    const Jumps failures = TRY(pattern(*loop.pat, store_temporary(), yields_borrows(*loop.scrutinee)));
    fn_state.loops.back().breaks.append_range(failures);
    TRY(loop_body(loop.body));
    close_scope();
    finish_loop(start);
    emit(Op::Unit);
    return {};
}

Outcome<void> Compiler::node(const Expr::For& loop) {
    TRY(expr(*loop.iter));
    emit(Op::IterStart);
    const uint32_t iterator = store_temporary();

    push_loop(loop.label);
    const uint32_t start = emit(Op::Load, iterator, code::SHARE);
    fn_state.loops.back().breaks.push_back(emit(Op::IterNext));
    open_scope();
    if (!TRY(pattern(*loop.pat, store_temporary(), yields_borrows(*loop.iter))).empty())
        return error("for deseni her öğeyle eşleşmeli");
    TRY(loop_body(loop.body));
    close_scope();
    finish_loop(start);
    emit(Op::Unit);
    return {};
}

Outcome<size_t> Compiler::find_loop(const parser::Label& label, std::string_view keyword) const {
    if (fn_state.loops.empty())
        return error(base::format("döngü dışında {}", keyword));

    for (size_t index = fn_state.loops.size(); index-- > 0;) {
        if (!label || fn_state.loops[index].label == label)
            return index;
    }
    return error(base::format("bilinmeyen etiket '{}", *label));
}

// In `sum += match x { None => continue, ... }` the old sum waits on the stack, and must not be left there.
uint32_t Compiler::jump_out_to(const Loop& loop) {
    const uint32_t depth = fn_state.stack_depth;
    while (fn_state.stack_depth > loop.stack_depth)
        emit(Op::Pop);
    const uint32_t jump = emit(Op::Jump);

    fn_state.stack_depth = depth;
    emit(Op::Unit); // never reached, but every expression has a value
    return jump;
}

Outcome<void> Compiler::node(const Expr::Break& leave) {
    const size_t index = TRY(find_loop(leave.label, "break"));
    if (leave.value) {
        TRY(expr(*leave.value));
        emit(Op::Store, fn_state.loops[index].slot);
    }

    Loop& loop = fn_state.loops[index];
    loop.breaks.push_back(jump_out_to(loop));
    return {};
}

Outcome<void> Compiler::node(const Expr::Continue& again) {
    Loop& loop = fn_state.loops[TRY(find_loop(again.label, "continue"))];
    loop.continues.push_back(jump_out_to(loop));
    return {};
}

Outcome<void> Compiler::node(const Expr::Return& leave) {
    if (leave.value)
        TRY(result(*leave.value));
    else
        emit(Op::Unit);
    emit(Op::Return);
    emit(Op::Unit);
    return {};
}

Outcome<void> Compiler::result(const Expr& value) {
    if (!fn_state.returns)
        return expr(value);
    TRY(expr(with_collect_hint::walk(value, *fn_state.returns)));
    declare_type(integer_type(fn_state.returns));
    return {};
}

} // namespace kovra::zyl::compiler
