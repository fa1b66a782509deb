// Expressions, from the loosest binding to the tightest: assignment, range, binary, prefix, postfix, primary.
#include <algorithm>

#include "base/try.h"
#include "user/src/zyl/parser/parser.h"

namespace kovra::zyl::parser {
namespace {

struct BinaryOperator {
    std::string_view text;
    uint8_t level;
};

constexpr BinaryOperator BINARY_OPERATORS[] = {
    {"||", 1}, {"&&", 2}, {"==", 3}, {"!=", 3}, {"<", 3}, {">", 3}, {"<=", 3}, {">=", 3}, {"|", 4},
    {"^", 5},  {"&", 6},  {"<<", 7}, {">>", 7}, {"+", 8}, {"-", 8}, {"*", 9},  {"/", 9},  {"%", 9},
};
constexpr std::string_view ASSIGNMENTS[] = {"=", "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<=", ">>="};
constexpr std::string_view PREFIX_OPERATORS[] = {"-", "!", "*"};
constexpr std::pair<std::string_view, std::string_view> MACRO_BRACKETS[] = {{"(", ")"}, {"[", "]"}, {"{", "}"}};

} // namespace

Outcome<Expr> Parser::assign() {
    const Level level(*this);
    TRY(check_height());
    const uint32_t first_line = line();

    Expr target = TRY(range());
    for (const std::string_view op : ASSIGNMENTS) {
        if (eat(op)) {
            Box<Expr> value = TRY(assign());
            return Expr(Expr::Assign{op, std::move(target), std::move(value), first_line});
        }
    }
    return target;
}

// An expression between brackets, where a struct literal cannot be mistaken for a body.
Outcome<Expr> Parser::enclosed_expr() {
    const bool outer_no_struct = std::exchange(no_struct, false);
    auto enclosed = assign();
    no_struct = outer_no_struct;
    return enclosed;
}

Outcome<Expr> Parser::range() {
    Expr::Range range{};
    if (!is_any({"..", "..="})) {
        auto start = binary(0);
        if (!start || !is_any({"..", "..="}))
            return start;
        range.start = std::move(*start);
    }

    range.inclusive = next().text == "..=";
    if (!is_any({")", ",", ";", "]", "}"}) && !(no_struct && is("{")))
        range.end = TRY(binary(0));
    return Expr(std::move(range));
}

Outcome<Expr> Parser::binary(uint8_t lowest_level) {
    Expr left = TRY(unary());
    while (true) {
        if (eat_word("as")) {
            Type type = TRY(ty());
            left = Expr(Expr::Cast{std::move(left), std::move(type)});
        } else {
            const auto* op = std::ranges::find_if(BINARY_OPERATORS, [&](const auto& known) { return is(known.text); });
            if (op == std::end(BINARY_OPERATORS) || op->level <= lowest_level)
                return left;

            const uint32_t op_line = line();
            next();
            const Level level(*this);
            Box<Expr> right = TRY(binary(op->level));
            left = Expr(Expr::Binary{op->text, std::move(left), std::move(right), op_line});
        }
        TRY(add_link());
    }
}

Outcome<Expr> Parser::unary() {
    const Level level(*this);
    TRY(check_height());

    const uint32_t op_line = line();
    // `&&x` is a reference to a reference, as `& &x` is: a clone of it is a reference.
    if (eat("&&")) {
        const std::string_view inner = eat_word("mut") ? "&mut" : "&";
        return Expr(Expr::Unary{"&", Expr(Expr::Unary{inner, TRY(unary()), op_line}), op_line});
    }
    if (const auto op = eat_prefix_operator())
        return Expr(Expr::Unary{*op, TRY(unary()), op_line});
    return postfix();
}

std::optional<std::string_view> Parser::eat_prefix_operator() {
    for (const std::string_view op : PREFIX_OPERATORS) {
        if (eat(op))
            return op;
    }

    // A reference to a reference behaves like a single one.
    const bool single = eat("&");
    const bool doubled = eat("&&");
    if (single || doubled)
        return eat_word("mut") ? "&mut" : "&";
    return std::nullopt;
}

Outcome<Expr> Parser::postfix() {
    Expr expr = TRY(primary());
    while (true) {
        const uint32_t op_line = line();
        if (eat("?")) {
            expr = Expr(Expr::Try{std::move(expr), op_line});
        } else if (eat(".")) {
            expr = TRY(member(std::move(expr), op_line));
        } else if (!expr.is<Expr::If, Expr::Match, Expr::Block>() && eat("(")) {
            auto arguments = TRY(args(")"));
            expr = Expr(Expr::Call{std::move(expr), std::move(arguments), op_line});
        } else if (eat("[")) {
            Box<Expr> index = TRY(enclosed_expr());
            TRY(expect("]"));
            expr = Expr(Expr::Index{std::move(expr), std::move(index), op_line});
        } else {
            return expr;
        }
        TRY(add_link());
    }
}

// What follows a ".": a field or a method call.
Outcome<Expr> Parser::member(Expr base, uint32_t dot_line) {
    if (peek().kind == Tok::Int)
        return Expr(Expr::Field{std::move(base), describe(next()), dot_line});

    if (peek().kind == Tok::Float) {
        // The lexer reads the two fields of `t.0.1` as one number.
        const std::string& digits = next().text;
        const size_t point = digits.find('.');
        Expr outer(Expr::Field{std::move(base), digits.substr(0, point), dot_line});
        return Expr(Expr::Field{std::move(outer), point == digits.npos ? "0" : digits.substr(point + 1), dot_line});
    }

    if (eat_word("await"))
        return base;
    if (peek().kind != Tok::Ident)
        return err("alan ya da yöntem adı");

    std::string name = next().text;
    Box<Type> turbofish;
    if (is("::") && peek(1).kind == Tok::Punct && peek(1).text == "<") {
        next();
        next();
        turbofish = TRY(ty());
        skip_past(">");
    }
    if (!eat("("))
        return Expr(Expr::Field{std::move(base), std::move(name), dot_line});

    auto arguments = TRY(args(")"));
    return Expr(
        Expr::MethodCall{std::move(base), std::move(name), std::move(turbofish), std::move(arguments), dot_line});
}

Outcome<Expr> Parser::primary() {
    static constexpr std::pair<std::string_view, Outcome<Expr> (Parser::*)()> KEYWORDS[] = {
        {"if", &Parser::if_expr},         {"match", &Parser::match_expr},       {"while", &Parser::while_expr},
        {"for", &Parser::for_expr},       {"loop", &Parser::loop_expr},         {"break", &Parser::break_expr},
        {"return", &Parser::return_expr}, {"continue", &Parser::continue_expr}, {"unsafe", &Parser::block_expr},
    };

    if (resumed)
        return *std::exchange(resumed, std::nullopt);

    bool moves = false;
    while (is_word("move")) {
        next();
        moves = true;
    }
    if (moves && is_any({"|", "||"}))
        return closure(true);
    if (auto literal = eat_literal())
        return std::move(*literal);
    for (const auto& [keyword, parse_rest] : KEYWORDS) {
        if (eat_word(keyword))
            return (this->*parse_rest)();
    }

    if (peek().kind == Tok::Ident)
        return path_expr();
    if (is("<"))
        return qualified_path();
    if (peek().kind == Tok::Lifetime)
        return labelled_expr();
    if (eat("("))
        return parenthesised();
    if (eat("["))
        return array("]");
    if (is("{"))
        return block_expr();
    if (is_any({"|", "||"}))
        return closure();
    // Only the place of an assignment, `_ = f()` or `(a, _) = t`; as a value it names nothing that can be found.
    if (const uint32_t underscore_line = line(); eat("_"))
        return Expr(Expr::Path{{"_"}, underscore_line});
    return err("ifade");
}

std::optional<Expr> Parser::eat_literal() {
    switch (peek().kind) {
    case Tok::Int: {
        Tok literal = next();
        return Expr(Expr::Int{literal.integer, std::move(literal.text), literal.upper});
    }
    case Tok::Float: {
        const Tok literal = next();
        return Expr(Expr::Float{literal.real, float_suffix(literal)});
    }
    case Tok::Str: return Expr(Expr::Str{next().text});
    case Tok::Char: return Expr(Expr::Char{static_cast<char32_t>(next().integer)});
    case Tok::Bytes: {
        Expr::Array bytes;
        for (const char byte : next().text)
            bytes.elems.push_back(Expr(Expr::Int{static_cast<uint8_t>(byte), "u8"}));
        return Expr(std::move(bytes));
    }
    default: break;
    }
    if (is_word("true") || is_word("false"))
        return Expr(Expr::Bool{next().text == "true"});
    return std::nullopt;
}

// A path, or the macro call or struct literal that it begins.
Outcome<Expr> Parser::path_expr() {
    const uint32_t path_line = line();
    Segments path{next().text};
    bool turbofish = false;
    std::vector<Type> generics;
    size_t generics_after = 0;
    while (eat("::")) {
        if (!is("<")) {
            path.push_back(TRY(ident()));
            continue;
        }
        // Arguments that are not all types (`f::<3>`) are passed over; reading them may have split a ">>".
        turbofish = true;
        const size_t start = pos;
        const lexer::Tokens before = tokens;
        next();
        if (auto read = generic_args()) {
            generics = std::move(*read);
            generics_after = path.size();
        } else {
            tokens = before;
            pos = start;
            skip_generics();
        }
    }

    if (eat("!"))
        return macro_call(std::move(path.back()), path_line);
    if (!no_struct && is_capitalised(path.back()) && eat("{"))
        return struct_literal(std::move(path), path_line);
    return Expr(Expr::Path{std::move(path), path_line, turbofish, std::move(generics), generics_after});
}

// `<T as Trait>::name` is the path T, Trait, name: the trait's method for the type T, which the compiler finds as T's
// where it knows the type, and else by the type of the call's argument. `<T>::name` is the type's own, as `T::name`.
Outcome<Expr> Parser::qualified_path() {
    const uint32_t path_line = line();
    next();
    Type named = TRY(ty());
    Segments path{std::string(named.name())};
    if (eat_word("as"))
        path.emplace_back(TRY(ty()).name());
    TRY(expect(">"));
    if (path.size() == 1 && path.front().empty() && is("::"))
        return unnamed_type_call(std::move(named), path_line);
    if (std::ranges::contains(path, ""))
        return err("tür ya da trait adı");
    while (eat("::"))
        path.push_back(TRY(ident()));
    return Expr(Expr::Path{std::move(path), path_line});
}

// A type that has no name of its own (an array, a slice, a tuple) named by a path: `<[u8; 4]>::default()` is the
// default of a binding of that type, and `<[i32]>::len` a slice's method, which the compiler calls on the first
// argument where that fits. Any other use of such a path names no type.
Outcome<Expr> Parser::unnamed_type_call(Type named, uint32_t path_line) {
    next();
    const std::string name = TRY(ident());
    // A slice's method by its path, as `Vec::len` is a `Vec`'s: "[]" is the name that no program can write.
    if (const auto* slice = named.as<Type::Slice>(); slice && !slice->array && name != "default")
        return Expr(Expr::Path{{"[]", name}, path_line});
    if (name != "default" || !eat("(") || !eat(")"))
        return err("tür ya da trait adı");
    {
        // Rust's names cannot hold '#', so the binding is no program's.
        const std::string hidden = "#default";
        Block block{{}, {}, path_line};
        Stmt::Let let{Pat(Pat::Bind{hidden, false}), Box<Type>(std::move(named)), {}, {}, path_line};
        let.init = Box<Expr>(Expr(Expr::Call{Expr(Expr::Path{{"Default", "default"}, path_line}), {}, path_line}));
        block.stmts.push_back(Stmt(std::move(let)));
        block.tail = Box<Expr>(Expr(Expr::Path{{hidden}, path_line}));
        return Expr(Expr::Block{std::move(block)});
    }
}

Outcome<Expr> Parser::macro_call(std::string name, uint32_t name_line) {
    const auto* brackets = std::ranges::find_if(MACRO_BRACKETS, [&](const auto& pair) { return is(pair.first); });
    if (brackets == std::end(MACRO_BRACKETS))
        return err("makro argümanları");
    next();

    if (name == "matches")
        return matches_macro(brackets->second, name_line);
    Expr::Macro macro{std::move(name), {}, name_line};
    if (macro.name != "vec") {
        macro.args = TRY(args(brackets->second));
    } else if (Expr list = TRY(array(brackets->second)); list.is<Expr::Array>()) {
        macro.args = std::move(list.as<Expr::Array>()->elems);
    } else {
        macro.args.push_back(std::move(list));
        macro.repeats = true;
    }
    return Expr(std::move(macro));
}

// `matches!(value, pattern)`, with a guard or not, is the `match` that it stands for: true for the pattern, false
// for anything else.
Outcome<Expr> Parser::matches_macro(std::string_view closing, uint32_t name_line) {
    Expr value = TRY(assign());
    TRY(expect(","));
    auto [pat, guard] = TRY(guarded_pattern());
    eat(",");
    TRY(expect(closing));
    Expr::Match match{Box<Expr>(std::move(value)), {}, name_line};
    match.arms.push_back(Expr::Arm{std::move(pat), std::move(guard), Expr(Expr::Bool{true})});
    match.arms.push_back(Expr::Arm{Pat(Pat::Wild{}), std::nullopt, Expr(Expr::Bool{false})});
    return Expr(std::move(match));
}

Outcome<Expr> Parser::struct_literal(Segments path, uint32_t path_line) {
    Expr::StructLit literal{std::move(path), {}, {}, path_line};
    while (!eat("}")) {
        if (eat("..")) {
            literal.base = TRY(assign());
            continue;
        }
        if (peek().kind != Tok::Int && peek().kind != Tok::Ident)
            return err("alan adı");

        const std::string name = describe(next());
        Expr value = eat(":") ? TRY(assign()) : Expr(Expr::Path{{name}, path_line});
        literal.fields.push_back({name, std::move(value)});
        eat(",");
    }
    return Expr(std::move(literal));
}

Outcome<Expr> Parser::parenthesised() {
    if (eat(")"))
        return Expr(Expr::Unit{});

    Expr first = TRY(enclosed_expr());
    if (!eat(",")) {
        TRY(expect(")"));
        return first;
    }

    Expr::Tuple tuple;
    tuple.elems.push_back(std::move(first));
    while (!eat(")")) {
        tuple.elems.push_back(TRY(enclosed_expr()));
        eat(",");
    }
    return Expr(std::move(tuple));
}

// `a, b, c` or `value; count`, as in an array and in `vec!`.
Outcome<Expr> Parser::array(std::string_view closing) {
    Expr::Array array;
    if (eat(closing))
        return Expr(std::move(array));

    Expr first = TRY(enclosed_expr());
    if (eat(";")) {
        Box<Expr> count = TRY(enclosed_expr());
        TRY(expect(closing));
        return Expr(Expr::Repeat{std::move(first), std::move(count)});
    }

    array.elems.push_back(std::move(first));
    while (eat(",") && !is(closing))
        array.elems.push_back(TRY(enclosed_expr()));
    TRY(expect(closing));
    return Expr(std::move(array));
}

Outcome<Expr> Parser::closure(bool moves) {
    Expr::Closure closure{.moves = moves};
    if (next().text == "|") {
        while (!eat("|")) {
            closure.params.push_back(TRY(pattern_one()));
            closure.param_types.push_back(TRY(ty_after(":")));
            eat(",");
        }
    }

    closure.ret = TRY(ty_after("->"));
    closure.body = TRY(closure.ret ? block_expr() : assign());
    return Expr(std::move(closure));
}

Outcome<std::vector<Expr>> Parser::args(std::string_view closing) {
    std::vector<Expr> list;
    while (!eat(closing)) {
        list.push_back(TRY(enclosed_expr()));
        if (!is(closing))
            TRY(expect(","));
    }
    return list;
}

} // namespace kovra::zyl::parser
