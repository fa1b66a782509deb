// Types, which are read far enough to get past them and to learn their names.
#include "base/try.h"
#include "user/src/zyl/parser/parser.h"

namespace kovra::zyl::parser {

Outcome<Type> Parser::ty() {
    const Level level(*this);
    TRY(check_height());
    while (eat("*")) {
        eat_word("mut");
        eat_word("const");
    }

    // `&&T` is two references, which the lexer reads as one token.
    if (eat("&&")) {
        const Label lifetime = eat_lifetime();
        const bool is_mutable = eat_word("mut");
        return Type(Type::Ref{Type(Type::Ref{TRY(ty()), is_mutable, lifetime.value_or("")}), false});
    }
    if (eat("&")) {
        const Label lifetime = eat_lifetime();
        const bool is_mutable = eat_word("mut");
        return Type(Type::Ref{TRY(ty()), is_mutable, lifetime.value_or("")});
    }
    if (eat("[")) {
        Type elem = TRY(ty());
        const bool array = eat(";");
        std::optional<uint64_t> length;
        std::string length_name;
        if (array) {
            const Expr count = TRY(assign());
            if (const auto* number = count.as<Expr::Int>(); number && number->upper == 0)
                length = static_cast<uint64_t>(number->value);
            else if (const std::string* name = count.plain_name())
                length_name = *name;
        }
        TRY(expect("]"));
        return Type(Type::Slice{std::move(elem), array, length, std::move(length_name)});
    }
    if (const bool opaque = eat_word("impl"); opaque || eat_word("dyn")) {
        Type first_bound = TRY(ty());
        auto* path = first_bound.as<Type::Path>();
        if (path)
            path->opaque = opaque;
        while (eat("+")) {
            if (const Label lifetime = eat_lifetime()) {
                if (path)
                    path->lifetimes.push_back(*lifetime);
            } else if (const Type bound = TRY(ty()); path && opaque) {
                path->also.emplace_back(bound.name());
            }
        }
        return first_bound;
    }
    // A function pointer (`fn(i32) -> i32`) holds a named function or a closure that captures nothing, and is
    // called as a closure of that signature is.
    if (is_word("fn") && peek(1).kind == Tok::Punct && peek(1).text == "(") {
        next();
        Type::Path path{"Fn", {}};
        TRY(callable_signature(path));
        return Type(std::move(path));
    }
    if (eat("("))
        return tuple_type();
    if (eat("_"))
        return Type(Type::Infer{});
    if (eat("!"))
        return Type(Type::Path{"!", {}});
    // `<T as Trait>::Name`, an associated type named through the trait that declares it.
    if (eat("<")) {
        const Type owner = TRY(ty());
        if (!eat_word("as"))
            TRY(expect("as"));
        const Type trait = TRY(ty());
        TRY(expect(">"));
        TRY(expect("::"));
        Type::Path path{TRY(ident()), {}};
        path.owner = Type::Path::Owner{std::string(owner.name()), std::string(trait.name())};
        return Type(std::move(path));
    }
    return path_type();
}

// The type that `punct` introduces, if `punct` comes next.
Outcome<std::optional<Type>> Parser::ty_after(std::string_view punct) {
    if (!eat(punct))
        return std::nullopt;
    return ty();
}

Outcome<Type> Parser::tuple_type() {
    std::vector<Type> elems;
    bool comma = false;
    while (!eat(")")) {
        elems.push_back(TRY(ty()));
        comma = eat(",");
    }
    // `(T)` is `T` in parentheses; only `(T,)` is a tuple of one.
    if (elems.size() == 1 && !comma)
        return std::move(elems.front());
    return elems.empty() ? Type(Type::Path{"()", {}}) : Type(Type::Tuple{std::move(elems)});
}

Outcome<Type> Parser::path_type() {
    Type::Path path;
    std::string before;
    do {
        before = std::exchange(path.name, TRY(ident()));
    } while (eat("::"));
    if (!before.empty())
        path.owner = Type::Path::Owner{std::move(before)};

    if (eat("<"))
        path.args = TRY(generic_args(&path.associated, &path.lifetimes));
    if (path.name == "Fn" || path.name == "FnMut" || path.name == "FnOnce")
        TRY(callable_signature(path));
    return Type(std::move(path));
}

// The parameters and the result of a callable type, as the arguments of its path: `Fn(u8, u8) -> u8`.
Outcome<void> Parser::callable_signature(Type::Path& path) {
    path.callable = true;
    if (eat("(")) {
        while (!eat(")")) {
            path.args.push_back(TRY(ty()));
            eat(",");
        }
    }
    auto result = TRY(ty_after("->"));
    path.args.push_back(result ? std::move(*result) : Type(Type::Path{"()", {}}));
    return {};
}

Outcome<std::vector<Type>> Parser::generic_args(std::vector<std::string>* associated,
                                                std::vector<std::string>* lifetimes) {
    std::vector<Type> list;
    do {
        if (const Label lifetime = eat_lifetime()) {
            if (lifetimes)
                lifetimes->push_back(*lifetime);
            continue;
        }
        // The type bound to an associated one (`Item = u8`) stands after the type's own parameters.
        if (peek().kind == Tok::Ident && peek(1).kind == Tok::Punct && peek(1).text == "=") {
            if (associated) {
                associated->resize(list.size() + 1);
                associated->back() = peek().text;
            }
            next();
            next();
        }
        list.push_back(TRY(ty()));
    } while (eat(","));
    if (associated && !associated->empty())
        associated->resize(list.size());

    // Of a ">>", the second half is left to close the enclosing list.
    if (is(">>"))
        tokens[pos].tok.text = ">";
    else
        TRY(expect(">"));
    return list;
}

} // namespace kovra::zyl::parser
