// The recursive-descent parser of the script language. `parse` is its only entry.
#pragma once

#include <initializer_list>

#include "user/src/zyl/error.h"
#include "user/src/zyl/lexer.h"
#include "user/src/zyl/parser/ast.h"

namespace kovra::zyl::parser {

using lexer::Tok;

// Bounds the height of the tree, and with it the stack that building, walking, copying and freeing it need.
// A link in a chain of operators, methods or `else if`s counts once, a bracket twice.
constexpr uint32_t MAX_NESTING = 512;

Outcome<std::vector<Item>> parse(std::string_view source);

// The text that stands for a token in an error message.
std::string describe(const Tok& tok);

// The type that a float literal names with its suffix, or none.
std::string float_suffix(const Tok& tok);

class Parser {
public:
    explicit Parser(lexer::Tokens tokens) : tokens(std::move(tokens)) {}

    Outcome<std::vector<Item>> items();

private:
    // Holds one level of nesting for as long as it lives.
    class Level {
    public:
        explicit Level(Parser& parser);
        ~Level();

    private:
        Parser& parser_;
        uint32_t outer_height_;
    };

    // cursor.cpp
    const Tok& peek() const { return tokens[pos].tok; }
    const Tok& peek(size_t ahead) const;
    uint32_t line() const { return tokens[pos].line; }
    bool at_end() const { return peek().kind == Tok::Eof; }
    const Tok& next();
    bool is(std::string_view punct) const;
    bool is_any(std::initializer_list<std::string_view> puncts) const;
    bool is_word(std::string_view word, size_t ahead = 0) const;
    bool eat(std::string_view punct);
    bool eat_word(std::string_view word);
    Label eat_lifetime();
    Outcome<void> expect(std::string_view punct);
    Outcome<std::string> ident();
    std::vector<std::string> attributes();
    void skip_until(std::initializer_list<std::string_view> puncts);
    void skip_past(std::string_view punct);
    void skip_generics();
    // What bounds the type parameters of a function, in its list of them or its `where`.
    struct Bounds {
        std::vector<std::pair<std::string, Type>> callable;      // a type parameter and the `Fn(..) -> R` of it
        std::vector<std::pair<std::string, std::string>> traits; // a type parameter and the name of another bound
        std::vector<std::pair<std::string, Type>> written;       // and such a bound with its parameters (`Conv<u8>`)
    };
    // The names of the type parameters of a generic list, which it skips but for their bounds, which it keeps
    // where it is given a place for them.
    std::vector<std::string> generic_names(Bounds* bounds = nullptr);
    std::optional<Item::Alias> alias_item();
    void skip_where(Bounds* bounds = nullptr);
    // At the name of a bound of `subject`: an `Fn(..) -> R` is read whole and the parser stands after it (true);
    // another bound's name is noted, and the bound read whole where it has parameters (true) or stood on (false).
    bool read_bound(const std::string& subject, Bounds& bounds);
    Failure err(std::string_view what) const;
    Outcome<void> check_height() const;
    Outcome<void> add_link();

    // items.cpp
    Outcome<std::optional<Item>> item();
    bool skip_ignored_item();
    void skip_braces();
    Outcome<Item> const_item();
    Outcome<Item> struct_item(bool copy);
    Outcome<Item> enum_item(bool copy);
    Outcome<VariantShape> declared_fields(bool of_struct);
    Outcome<Item> impl_item();
    Outcome<std::optional<Item>> trait_item();
    Outcome<Item::Trait> trait_declaration();

    // statements.cpp
    Outcome<Func> func();
    Outcome<std::optional<Func::SelfParam>> eat_self_param();
    static void read_bounds_into(Func& func, Bounds bounds);
    Outcome<Block> block();
    Outcome<void> statement(Block& block);
    Outcome<Expr> statement_expr();
    Outcome<Stmt> let_statement();
    Outcome<Expr> head_expr();
    Outcome<Expr> block_expr();
    Outcome<Expr> if_expr();
    Outcome<Box<Expr>> else_part();
    Outcome<Expr> match_expr();
    Outcome<Expr::Arm> match_arm();
    Outcome<Expr> loop_expr();
    Outcome<Expr> while_expr();
    Outcome<Expr> for_expr();
    Outcome<Expr> labelled_expr();
    Outcome<Expr> break_expr();
    Outcome<Expr> continue_expr();
    Outcome<Expr> return_expr();

    // expressions.cpp
    Outcome<Expr> assign();
    Outcome<Expr> enclosed_expr();
    Outcome<Expr> range();
    Outcome<Expr> binary(uint8_t lowest_level);
    Outcome<Expr> unary();
    std::optional<std::string_view> eat_prefix_operator();
    Outcome<Expr> postfix();
    Outcome<Expr> member(Expr base, uint32_t dot_line);
    Outcome<Expr> primary();
    std::optional<Expr> eat_literal();
    Outcome<Expr> path_expr();
    Outcome<Expr> qualified_path();
    Outcome<Expr> unnamed_type_call(Type named, uint32_t path_line);
    bool is_associated_const() const;
    void associated_type(Item::Impl& impl);
    Outcome<Expr> macro_call(std::string name, uint32_t name_line);
    Outcome<Expr> matches_macro(std::string_view closing, uint32_t name_line);
    Outcome<std::pair<Pat, std::optional<Expr>>> guarded_pattern();
    Outcome<Expr> struct_literal(Segments path, uint32_t path_line);
    Outcome<Expr> parenthesised();
    Outcome<Expr> array(std::string_view closing);
    Outcome<Expr> closure(bool moves = false);
    Outcome<std::vector<Expr>> args(std::string_view closing);

    // patterns.cpp
    Outcome<Pat> pattern();
    Outcome<Pat> pattern_one();
    Outcome<Pat> unreferenced_pattern();
    Outcome<std::vector<Pat>> pattern_list(std::string_view closing);
    Outcome<Pat> negative_literal_pattern();
    Outcome<Pat> literal_pattern(Expr literal);
    Outcome<Pat> path_pattern();
    Outcome<Pat> binding(std::string name, bool is_mutable);
    Outcome<Pat> struct_pattern(Segments path);

    // types.cpp
    Outcome<Type> ty();
    Outcome<std::optional<Type>> ty_after(std::string_view punct);
    Outcome<Type> tuple_type();
    Outcome<Type> path_type();
    Outcome<void> callable_signature(Type::Path& path);
    // Those that it reads bound to an associated type are named in `associated` where it is given.
    Outcome<std::vector<Type>> generic_args(std::vector<std::string>* associated = nullptr,
                                            std::vector<std::string>* lifetimes = nullptr);

    lexer::Tokens tokens;
    size_t pos = 0;
    bool no_struct = false; // set where a "{" must open a body, as after the condition of `if`
    // A statement's block-like head that a "." or "?" continues: the next `primary` gives it, so that the rest
    // of the expression is read around it.
    std::optional<Expr> resumed;
    uint32_t depth = 0;  // levels now open
    uint32_t height = 0; // the deepest level that the node being built reaches
};

// Whether a name is written like a type or a variant rather than like a variable.
bool is_capitalised(std::string_view name);

// The first byte decides nearly always, and is cheaper to compare.
inline bool Parser::is(std::string_view punct) const {
    return peek().kind == Tok::Punct && peek().text.front() == punct.front() && peek().text == punct;
}

} // namespace kovra::zyl::parser
