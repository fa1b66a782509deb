// Patterns. A reference pattern marks what it points at; `ref` marks the name that it binds.
#include <bit>
#include <limits>
#include <optional>

#include "base/text.h"
#include "base/try.h"
#include "user/src/zyl/parser/parser.h"

namespace kovra::zyl::parser {
namespace {

double next_lower(double value) {
    if (value == 0)
        return -std::numeric_limits<double>::denorm_min();
    if (value == -std::numeric_limits<double>::infinity())
        return value;
    return std::bit_cast<double>(std::bit_cast<uint64_t>(value) + (value < 0 ? 1 : -1));
}

// Turns the end of an exclusive range into the last value that it includes.
void step_down(Expr& bound) {
    constexpr char32_t BEFORE_SURROGATES = 0xD7FF;
    constexpr char32_t AFTER_SURROGATES = 0xE000;

    if (auto* integer = bound.as<Expr::Int>())
        --integer->value;
    else if (auto* real = bound.as<Expr::Float>())
        real->value = next_lower(real->value);
    else if (auto* character = bound.as<Expr::Char>(); character && character->value != 0)
        character->value = character->value == AFTER_SURROGATES ? BEFORE_SURROGATES : character->value - 1;
}

constexpr std::initializer_list<std::string_view> RANGES = {"..", "..=", "..."};

// Range patterns take literal bounds only: a constant or a path in their place would otherwise read as a binding.
Failure bound_not_literal(uint32_t line, std::string_view bound) {
    return error_on_line(line, base::format("aralık örüntüsünde '{}' sınır olamaz: sınırlar sayı ya da karakter "
                                            "sabiti olmalı; yerine bir koşul yazın (n if n < 0 gibi)",
                                            bound));
}

// The name or path that a pattern reads, if it is only that.
std::optional<std::string> path_of(const Pat& pattern) {
    if (const auto* binding = pattern.as<Pat::Bind>())
        return binding->name;
    if (const auto* path = pattern.as<Pat::TupleStruct>(); path && path->elems.empty())
        return base::join(path->path, "::");
    return std::nullopt;
}

} // namespace

Outcome<Pat> Parser::pattern() {
    Pat first = TRY(pattern_one());
    if (!is("|") || (peek(1).kind == Tok::Punct && peek(1).text == "|"))
        return first;

    Pat::Or choice;
    choice.alts.push_back(std::move(first));
    while (eat("|"))
        choice.alts.push_back(TRY(pattern_one()));
    return Pat(std::move(choice));
}

Outcome<Pat> Parser::pattern_one() {
    const Level level(*this);
    TRY(check_height());
    // `&&x` is two references, which the lexer reads as one token.
    uint8_t references = 0;
    for (;; eat_word("mut")) {
        if (eat("&"))
            references += 1;
        else if (eat("&&"))
            references += 2;
        else
            break;
    }
    Pat pat = TRY(unreferenced_pattern());
    pat.references += references;
    return pat;
}

Outcome<Pat> Parser::unreferenced_pattern() {
    if (eat("_"))
        return Pat(Pat::Wild{});
    if (eat(".."))
        return Pat(Pat::Rest{});
    if (eat("["))
        return Pat(Pat::Tuple{TRY(pattern_list("]")), true});
    if (eat("(")) {
        // `(x)` is `x`, and `(x,)` a tuple of one.
        std::vector<Pat> elems;
        bool commas = false;
        while (!eat(")")) {
            elems.push_back(TRY(pattern()));
            commas |= eat(",");
        }
        return elems.size() == 1 && !commas ? std::move(elems.front()) : Pat(Pat::Tuple{std::move(elems)});
    }
    if (eat("-"))
        return negative_literal_pattern();
    if (auto literal = eat_literal())
        return literal_pattern(std::move(*literal));
    return path_pattern();
}

Outcome<std::vector<Pat>> Parser::pattern_list(std::string_view closing) {
    std::vector<Pat> elems;
    while (!eat(closing)) {
        elems.push_back(TRY(pattern()));
        eat(",");
    }
    return elems;
}

// A pattern compares with the number itself, so one below i64::MIN, which needs more bits, is refused by name.
Outcome<Pat> Parser::negative_literal_pattern() {
    if (peek().kind == Tok::Int) {
        if (peek().upper != 0 || static_cast<uint64_t>(peek().integer) > uint64_t{1} << 63)
            return error_on_line(
                line(), base::format("-{} örüntüde desteklenmiyor: bir koşul yazın (x if x == …)", describe(peek())));
        return literal_pattern(Expr(Expr::Int{-next().integer}));
    }
    if (peek().kind == Tok::Float) {
        const Tok literal = next();
        return literal_pattern(Expr(Expr::Float{-literal.real, float_suffix(literal)}));
    }
    return err("sayı");
}

// The literal itself, or the range that it begins.
Outcome<Pat> Parser::literal_pattern(Expr literal) {
    if (!is_any({"..", "..=", "..."}))
        return Pat(Pat::Lit{std::move(literal)});

    const bool exclusive = next().text == "..";
    const uint32_t end_line = line();
    Pat end = TRY(pattern_one());
    auto* bound = end.as<Pat::Lit>();
    if (!bound) {
        if (const auto path = path_of(end))
            return bound_not_literal(end_line, *path);
        return err("aralık sonu");
    }
    if (exclusive)
        step_down(*bound->value);
    return Pat(Pat::Range{std::move(literal), std::move(bound->value)});
}

Outcome<Pat> Parser::path_pattern() {
    const bool by_reference = eat_word("ref");
    const bool is_mutable = eat_word("mut");
    if (by_reference) {
        Pat bound = TRY(binding(TRY(ident()), false));
        if (auto* bind = bound.as<Pat::Bind>())
            bind->taken = is_mutable ? Pat::Taken::RefMut : Pat::Taken::Ref;
        return bound;
    }

    Segments path;
    const uint32_t path_line = line();
    do {
        path.push_back(TRY(ident()));
    } while (eat("::"));

    if (!by_reference && is_any(RANGES)) {
        const Tok& after = peek(1);
        if (!is("..") || after.kind == Tok::Int || after.kind == Tok::Float || after.kind == Tok::Char ||
            after.kind == Tok::Ident || (after.kind == Tok::Punct && after.text == "-"))
            return bound_not_literal(path_line, base::join(path, "::"));
    }

    if (eat("(")) {
        auto elems = TRY(pattern_list(")"));
        return Pat(Pat::TupleStruct{std::move(path), std::move(elems)});
    }
    if ((!no_struct || path.size() > 1) && eat("{"))
        return struct_pattern(std::move(path));
    if (path.size() == 1 && (is("@") || !is_capitalised(path.front())))
        return binding(std::move(path.front()), is_mutable);
    return Pat(Pat::TupleStruct{std::move(path), {}});
}

// A name, and the pattern after its "@" that the value must match as well.
Outcome<Pat> Parser::binding(std::string name, bool is_mutable) {
    if (!eat("@"))
        return Pat(Pat::Bind{std::move(name), is_mutable});
    return Pat(Pat::At{std::move(name), is_mutable, TRY(pattern_one())});
}

Outcome<Pat> Parser::struct_pattern(Segments path) {
    Pat::Struct destructured{std::move(path), {}};
    while (!eat("}")) {
        if (eat(".."))
            continue;

        const bool by_reference = eat_word("ref");
        const bool is_mutable = eat_word("mut");
        const std::string name = TRY(ident());
        const Pat::Taken taken = !by_reference ? Pat::Taken::Value : is_mutable ? Pat::Taken::RefMut : Pat::Taken::Ref;
        Pat field = eat(":") ? TRY(pattern()) : Pat(Pat::Bind{name, is_mutable && !by_reference, taken});
        destructured.fields.push_back({name, std::move(field)});
        eat(",");
    }
    return Pat(std::move(destructured));
}

} // namespace kovra::zyl::parser
