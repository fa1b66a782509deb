// Functions, blocks, statements and control flow. The keyword of a control-flow form has already been taken.
#include <algorithm>

#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/parser/parser.h"

namespace kovra::zyl::parser {

namespace {

// Whether a type writes `_` anywhere in it, which rustc infers inside a body but refuses in a signature.
bool has_placeholder(const Type& type) {
    if (type.is<Type::Infer>())
        return true;
    if (const auto* path = type.as<Type::Path>())
        return std::ranges::any_of(path->args, has_placeholder);
    if (const auto* reference = type.as<Type::Ref>())
        return has_placeholder(*reference->inner);
    if (const auto* slice = type.as<Type::Slice>())
        return has_placeholder(*slice->elem);
    const auto* tuple = type.as<Type::Tuple>();
    return tuple && std::ranges::any_of(tuple->elems, has_placeholder);
}

} // namespace

Outcome<Func> Parser::func() {
    while (is_word("const") || is_word("async") || is_word("pub") || is_word("unsafe"))
        next();
    if (!eat_word("fn"))
        return err("fn");

    Func func{};
    func.line = line();
    const size_t signature = pos;
    func.name = TRY(ident());
    Bounds bounds;
    func.generics = generic_names(&bounds);
    TRY(expect("("));

    while (!eat(")")) {
        const std::string lifetime = is("&") && peek(1).kind == Tok::Lifetime ? peek(1).text : std::string();
        if (const auto self_param = TRY(eat_self_param())) {
            func.has_self = true;
            func.self_param = *self_param;
            func.self_lifetime = lifetime;
        } else {
            Pat pat = TRY(pattern());
            TRY(expect(":"));
            func.params.push_back({std::move(pat), TRY(ty())});
        }
        eat(",");
    }

    func.ret = TRY(ty_after("->"));
    if ((func.ret && has_placeholder(*func.ret)) ||
        std::ranges::any_of(func.params, [](const Param& param) { return has_placeholder(param.ty); }))
        return error_on_line(func.line, base::format("'{}' imzasında '_' bir türün yerine yazılamaz, ki rustc bunu "
                                                     "derlemez: türü yazın",
                                                     func.name));
    skip_where(&bounds);
    read_bounds_into(func, std::move(bounds));
    func.lifetimes = std::any_of(tokens.begin() + signature, tokens.begin() + pos,
                                 [](const auto& token) { return token.tok.kind == Tok::Lifetime; });
    // What the signature's lifetimes outlive, among its parameters or in its `where`: `'b: 'a + 'c`.
    for (size_t at = signature; at + 2 < pos; ++at) {
        const Tok& longer = tokens[at].tok;
        if (longer.kind != Tok::Lifetime || tokens[at + 1].tok.kind != Tok::Punct || tokens[at + 1].tok.text != ":")
            continue;
        for (size_t bound = at + 2; bound < pos && tokens[bound].tok.kind == Tok::Lifetime; bound += 2) {
            func.outlives.emplace_back(longer.text, tokens[bound].tok.text);
            if (tokens[bound + 1].tok.kind != Tok::Punct || tokens[bound + 1].tok.text != "+")
                break;
        }
    }
    func.body = eat(";") ? Block{{}, {}, func.line} : TRY(block());
    return func;
}

// A parameter whose type is a type parameter bounded by `Fn(..) -> R` is read as one of `impl Fn(..) -> R`, which
// is what it means, so that a call of it, and a closure given to it, know its signature; one bounded by
// `Iterator<Item = u8>` (once) as one of `impl Iterator<Item = u8>`. The other bounds are kept by name, and with
// their parameters where they are written with some.
void Parser::read_bounds_into(Func& func, Bounds bounds) {
    for (Param& param : func.params) {
        Type* named = &param.ty;
        while (auto* reference = named->as<Type::Ref>())
            named = &*reference->inner;
        const auto* path = named->as<Type::Path>();
        if (!path || !path->args.empty())
            continue;
        if (const auto bound = std::ranges::find(bounds.callable, path->name, &std::pair<std::string, Type>::first);
            bound != bounds.callable.end()) {
            *named = bound->second.clone();
            continue;
        }
        const auto iterates = [&](const std::pair<std::string, Type>& bound) {
            const auto* written = bound.second.as<Type::Path>();
            return bound.first == path->name && written && written->name == "Iterator" && written->args.size() == 1;
        };
        if (std::ranges::count_if(bounds.written, iterates) == 1)
            *named = std::ranges::find_if(bounds.written, iterates)->second.clone();
    }
    func.bounds = std::move(bounds.traits);
    func.written_bounds = std::move(bounds.written);
    func.callable_bounds = std::move(bounds.callable);
}

Outcome<std::optional<Func::SelfParam>> Parser::eat_self_param() {
    using enum Func::SelfParam;
    const size_t start = pos;
    const bool by_reference = eat("&");
    eat_lifetime();
    const bool is_mutable = eat_word("mut");
    if (!eat_word("self")) {
        pos = start;
        return std::nullopt;
    }
    // `self: &mut Self` says with its type what `&mut self` says before the name.
    if (const auto declared = TRY(ty_after(":"))) {
        if (const auto* reference = declared->as<Type::Ref>())
            return reference->mutable_ ? MutRef : Ref;
    }
    if (by_reference)
        return is_mutable ? MutRef : Ref;
    return is_mutable ? Mutable : Value;
}

Outcome<Block> Parser::block() {
    Block block{{}, {}, line()};
    TRY(expect("{"));

    const bool outer_no_struct = std::exchange(no_struct, false);
    while (!eat("}")) {
        if (at_end())
            return err("'}'");
        TRY(statement(block));
    }
    no_struct = outer_no_struct;
    return block;
}

Outcome<void> Parser::statement(Block& block) {
    if (is(";")) {
        next();
    } else if (is("#")) {
        attributes();
    } else if (is_word("use")) {
        skip_past(";");
    } else if (is_word("let")) {
        block.stmts.push_back(TRY(let_statement()));
    } else if (is_word("fn")) {
        const Level level(*this);
        TRY(add_link());
        block.stmts.emplace_back(Stmt::Fn{TRY(func())});
    } else {
        const uint32_t first_line = line();
        Expr expr = TRY(statement_expr());
        if (is("}"))
            block.tail = std::move(expr);
        else if (eat(";"))
            block.stmts.emplace_back(Stmt::Expr{std::move(expr), first_line});
        else if (expr.is_block_like())
            block.stmts.emplace_back(Stmt::Expr{std::move(expr), first_line, true});
        else
            return err("';'");
    }
    return {};
}

// A statement, or a match arm, that begins with a block-like expression ends at its closing brace, unless a "." or
// "?" goes on from there: then `if c { } *n += 1;` is two statements, and `match x { … }.len() + 1` is one.
Outcome<Expr> Parser::statement_expr() {
    const bool block_like = is("{") || is_word("if") || is_word("match") || is_word("loop") || is_word("while") ||
                            is_word("for") || is_word("unsafe") ||
                            (peek().kind == Tok::Lifetime && peek(1).kind == Tok::Punct && peek(1).text == ":");
    if (!block_like)
        return assign();

    const Level level(*this);
    TRY(check_height());
    Expr head = TRY(primary());
    if (!head.is_block_like() || !(is(".") || is("?")))
        return head;
    resumed = std::move(head);
    return assign();
}

Outcome<Stmt> Parser::let_statement() {
    const Level level(*this);
    const uint32_t let_line = line();
    next();

    Stmt::Let let{TRY(pattern()), {}, {}, {}, let_line};
    if (eat(":"))
        let.ty = TRY(ty());
    if (eat("="))
        let.init = TRY(assign());
    if (eat_word("else"))
        let.else_block = TRY(block());
    TRY(expect(";"));
    return Stmt(std::move(let));
}

// An expression that a body follows, so that `if x == Y { }` holds no struct literal.
Outcome<Expr> Parser::head_expr() {
    const bool outer_no_struct = std::exchange(no_struct, true);
    auto head = assign();
    no_struct = outer_no_struct;
    return head;
}

Outcome<Expr> Parser::block_expr() {
    return Expr(Expr::Block{TRY(block())});
}

Outcome<Expr> Parser::if_expr() {
    const Level level(*this);
    std::optional<Pat> pat;
    if (eat_word("let")) {
        pat = TRY(pattern());
        TRY(expect("="));
    }

    Box<Expr> head = TRY(head_expr());
    Block then_block = TRY(block());
    Box<Expr> else_branch = TRY(else_part());
    if (pat)
        return Expr(Expr::IfLet{std::move(*pat), std::move(head), std::move(then_block), std::move(else_branch)});
    return Expr(Expr::If{std::move(head), std::move(then_block), std::move(else_branch)});
}

Outcome<Box<Expr>> Parser::else_part() {
    if (!eat_word("else"))
        return Box<Expr>();
    return eat_word("if") ? if_expr() : block_expr();
}

Outcome<Expr> Parser::match_expr() {
    const uint32_t keyword_line = tokens[pos - 1].line;
    Expr::Match match{TRY(head_expr()), {}, keyword_line};
    TRY(expect("{"));
    while (!eat("}"))
        match.arms.push_back(TRY(match_arm()));
    return Expr(std::move(match));
}

// A pattern of a `match` arm and its guard, if it has one, where a struct literal may stand.
Outcome<std::pair<Pat, std::optional<Expr>>> Parser::guarded_pattern() {
    const bool outer_no_struct = std::exchange(no_struct, false);
    Pat pat = TRY(pattern());
    no_struct = outer_no_struct;
    std::optional<Expr> guard;
    if (eat_word("if"))
        guard = TRY(assign());
    return std::pair(std::move(pat), std::move(guard));
}

Outcome<Expr::Arm> Parser::match_arm() {
    auto [pat, guard] = TRY(guarded_pattern());
    TRY(expect("=>"));

    Expr body = TRY(statement_expr());
    if (!eat(",") && !is("}") && !body.is_block_like())
        return err("','");
    return Expr::Arm{std::move(pat), std::move(guard), std::move(body)};
}

Outcome<Expr> Parser::loop_expr() {
    return Expr(Expr::Loop{TRY(block()), {}});
}

Outcome<Expr> Parser::while_expr() {
    if (!eat_word("let")) {
        Box<Expr> cond = TRY(head_expr());
        Block body = TRY(block());
        return Expr(Expr::While{std::move(cond), std::move(body), {}});
    }

    Pat pat = TRY(pattern());
    TRY(expect("="));
    Box<Expr> scrutinee = TRY(head_expr());
    Block body = TRY(block());
    return Expr(Expr::WhileLet{std::move(pat), std::move(scrutinee), std::move(body), {}});
}

Outcome<Expr> Parser::for_expr() {
    Pat pat = TRY(pattern());
    if (!eat_word("in"))
        return err("in");
    Box<Expr> iter = TRY(head_expr());
    Block body = TRY(block());
    return Expr(Expr::For{std::move(pat), std::move(iter), std::move(body), {}});
}

// Only loops keep their label.
Outcome<Expr> Parser::labelled_expr() {
    const Level level(*this);
    TRY(check_height());
    const uint32_t label_line = line();
    const Label label = eat_lifetime();
    TRY(expect(":"));

    Expr labelled = TRY(primary());
    // A label names a loop here; a labelled block, which a `break` with the label leaves, is not in the language.
    if (!labelled.is<Expr::Loop, Expr::While, Expr::WhileLet, Expr::For>())
        return error_on_line(label_line, "etiket yalnız bir döngüyü adlandırır (loop, while, for): etiketli blok yok; "
                                         "bloğu bir işleve ya da 'loop { .. break; }' içine alın");
    std::visit(
        [&](auto& form) {
            if constexpr (requires { form.label, form.body; })
                form.label = label;
        },
        labelled.form);
    return labelled;
}

Outcome<Expr> Parser::break_expr() {
    Expr::Break leave{eat_lifetime(), {}};
    if (!is_any({";", "}", ",", ")", "]"}))
        leave.value = TRY(assign());
    return Expr(std::move(leave));
}

Outcome<Expr> Parser::continue_expr() {
    return Expr(Expr::Continue{eat_lifetime()});
}

Outcome<Expr> Parser::return_expr() {
    if (is_any({";", "}", ",", ")", "]"}))
        return Expr(Expr::Return{});
    return Expr(Expr::Return{TRY(assign())});
}

} // namespace kovra::zyl::parser
