// The parser's view of the token list: taking tokens, reading over what is not kept, errors and the nesting bound.
#include <algorithm>

#include "base/float.h"
#include "base/try.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "user/src/zyl/parser/parser.h"

namespace kovra::zyl::parser {

std::string float_suffix(const Tok& tok) {
    for (const char* suffix : {"f32", "f64"}) {
        if (tok.text.ends_with(suffix))
            return suffix;
    }
    return {};
}

std::string describe(const Tok& tok) {
    switch (tok.kind) {
    case Tok::Int:
        if (tok.upper != 0) {
            std::string digits;
            for (auto rest = static_cast<unsigned __int128>(tok.upper) << 64 | static_cast<uint64_t>(tok.integer);
                 rest != 0; rest /= 10)
                digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
            return digits;
        }
        if (tok.text == lexer::BEYOND_I64)
            return base::format("{}", static_cast<uint64_t>(tok.integer));
        return base::format("{}", tok.integer);
    case Tok::Float: return base::float_text(tok.real);
    case Tok::Str: return '"' + tok.text + '"';
    case Tok::Bytes: return "b\"" + base::utf8::lossy(tok.text) + '"';
    case Tok::Char: return '\'' + base::utf8::encode(static_cast<char32_t>(tok.integer)) + '\'';
    case Tok::Lifetime: return "'a";
    case Tok::Eof: return "dosya sonu";
    default: return tok.text;
    }
}

bool is_capitalised(std::string_view name) {
    return base::unicode::is_uppercase(*base::utf8::chars(name).begin());
}

const Tok& Parser::peek(size_t ahead) const {
    return tokens[std::min(pos + ahead, tokens.size() - 1)].tok;
}

const Tok& Parser::next() {
    return at_end() ? peek() : tokens[pos++].tok;
}

bool Parser::is_any(std::initializer_list<std::string_view> puncts) const {
    return std::ranges::any_of(puncts, [&](std::string_view punct) { return is(punct); });
}

bool Parser::is_word(std::string_view word, size_t ahead) const {
    const Tok& tok = peek(ahead);
    return tok.kind == Tok::Ident && tok.text == word;
}

bool Parser::eat(std::string_view punct) {
    if (!is(punct))
        return false;
    next();
    return true;
}

bool Parser::eat_word(std::string_view word) {
    if (!is_word(word))
        return false;
    next();
    return true;
}

Label Parser::eat_lifetime() {
    return peek().kind == Tok::Lifetime ? Label(next().text) : std::nullopt;
}

Outcome<void> Parser::expect(std::string_view punct) {
    if (!eat(punct))
        return err(base::format("'{}'", punct));
    return {};
}

Outcome<std::string> Parser::ident() {
    if (peek().kind != Tok::Ident)
        return err("ad");
    return next().text;
}

// Gives every name that is written inside the attributes.
std::vector<std::string> Parser::attributes() {
    std::vector<std::string> names;
    while (eat("#")) {
        eat("!");
        if (!eat("["))
            break;

        for (int open = 1; open > 0 && !at_end(); next()) {
            if (peek().kind == Tok::Ident)
                names.push_back(peek().text);
            open += is("[") - is("]");
        }
    }
    return names;
}

void Parser::skip_until(std::initializer_list<std::string_view> puncts) {
    while (!at_end() && !is_any(puncts))
        next();
}

void Parser::skip_past(std::string_view punct) {
    skip_until({punct});
    next();
}

void Parser::skip_generics() {
    generic_names();
}

std::vector<std::string> Parser::generic_names(Bounds* bounds) {
    std::vector<std::string> names;
    if (!eat("<"))
        return names;
    // A name stands first in the list and after each comma at its outer level: `<T: Into<u8>, const N: usize>`.
    bool named = false;
    bool bound_next = false; // after a ':' or a '+' of the outer level
    for (int open = 1; open > 0 && !at_end(); next()) {
        if (open == 1 && !named && peek().kind == Tok::Ident && peek().text != "const") {
            names.push_back(peek().text);
            named = true;
        } else if (bounds && named && bound_next && peek().kind == Tok::Ident && read_bound(names.back(), *bounds)) {
            bound_next = false;
            --pos; // the loop steps onto what follows the bound
            continue;
        }
        bound_next = open == 1 && (is(":") || is("+"));
        named = named && !(open == 1 && is(","));
        open += is("<") - is(">") - 2 * is(">>");
    }
    return names;
}

void Parser::skip_where(Bounds* bounds) {
    if (!eat_word("where"))
        return;
    std::string subject; // what the bounds that follow bound: `T` of `T: Trait + Fn(u8)`
    bool bound_next = false;
    int open = 0;
    while (!at_end() && !is_any({"{", ";"})) {
        if (bounds && bound_next && peek().kind == Tok::Ident) {
            bound_next = false;
            if (read_bound(subject, *bounds))
                continue;
        } else if (open == 0 && peek().kind == Tok::Ident) {
            subject = peek().text;
        }
        bound_next = open == 0 && (is(":") || is("+"));
        open += is("<") - is(">") - 2 * is(">>");
        next();
    }
}

bool Parser::read_bound(const std::string& subject, Bounds& bounds) {
    // The bound read as a type, kept where it goes; one that is not a type is left to be skipped.
    const auto keep = [&](std::vector<std::pair<std::string, Type>>& into) {
        const size_t start = pos;
        if (auto bound = path_type()) {
            into.emplace_back(subject, std::move(*bound));
            return true;
        }
        pos = start;
        return false;
    };
    if (is_word("Fn") || is_word("FnMut") || is_word("FnOnce"))
        return keep(bounds.callable);
    // A bound written with its path (`std::ops::Add<Output = T>`) is named by its last segment.
    size_t last = 0;
    while (peek(last + 1).kind == Tok::Punct && peek(last + 1).text == "::" && peek(last + 2).kind == Tok::Ident)
        last += 2;
    bounds.traits.emplace_back(subject, peek(last).text);
    if (peek(last + 1).kind != Tok::Punct || peek(last + 1).text != "<") {
        pos += last; // onto the last segment, which the caller steps past
        return false;
    }
    int open = 0;
    for (size_t ahead = last + 1; !at_end() && (ahead == last + 1 || open > 0); ++ahead) {
        const Tok& each = peek(ahead);
        if (each.kind == Tok::Eof || (each.kind == Tok::Punct && each.text == "{"))
            return false;
        if (each.kind == Tok::Punct)
            open += (each.text == "<") - (each.text == ">") - 2 * (each.text == ">>");
    }
    return keep(bounds.written);
}

Failure Parser::err(std::string_view what) const {
    return error_on_line(line(), base::format("{} bekleniyordu, '{}' bulundu", what, describe(peek())));
}

Parser::Level::Level(Parser& parser) : parser_(parser), outer_height_(std::exchange(parser.height, ++parser.depth)) {}

Parser::Level::~Level() {
    --parser_.depth;
    parser_.height = std::max(parser_.height, outer_height_);
}

Outcome<void> Parser::check_height() const {
    if (height > MAX_NESTING)
        return error_on_line(line(), TOO_DEEP);
    return {};
}

// A chain such as `a + b + c` is read in a loop, yet each link pushes all that came before it one level down.
Outcome<void> Parser::add_link() {
    ++height;
    return check_height();
}

} // namespace kovra::zyl::parser
