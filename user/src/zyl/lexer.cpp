// One pass over the characters of a source. Only a line feed starts a new line, wherever it stands.
#include "user/src/zyl/lexer.h"

#include <algorithm>
#include <optional>

#include "base/ascii.h"
#include "base/float.h"
#include "base/number.h"
#include "base/try.h"
#include "base/unicode.h"
#include "base/utf8.h"

namespace kovra::zyl::lexer {
namespace {

// Longest first, so that the first match is the right one.
constexpr std::string_view PUNCTUATION[] = {
    "..=", "...", "<<=", ">>=", "::", "->", "=>", "==", "!=", "<=", ">=", "&&", "||", "+=", "-=", "*=", "/=",
    "%=",  "^=",  "&=",  "|=",  "<<", ">>", "..", "{",  "}",  "(",  ")",  "[",  "]",  ";",  ",",  ".",  ":",
    "+",   "-",   "*",   "/",   "%",  "=",  "<",  ">",  "!",  "&",  "|",  "^",  "?",  "#",  "@",  "_",  "$",
};
constexpr std::string_view NUMBER_SUFFIXES[] = {"i8",  "i16", "i32", "i64",  "i128",  "isize", "u8",
                                                "u16", "u32", "u64", "u128", "usize", "f32",   "f64"};
constexpr std::pair<std::string_view, unsigned> RADIX_PREFIXES[] = {{"0b", 2}, {"0o", 8}, {"0x", 16}};

constexpr char32_t END = 0xFFFF'FFFF; // what lies beyond the source; no character has this number
constexpr std::string_view BAD_NUMBER = "geçersiz sayı";
constexpr std::string_view NOT_ASCII = "bayt sabitinde yalnız ASCII karakterler olabilir";

// The character that an escape's hexadecimal digits name, or a question mark.
char32_t escaped_code(std::u32string_view digits) {
    const auto code = base::parse<uint32_t>(base::utf8::encode(digits), 16);
    return code && base::utf8::is_scalar(*code) ? *code : '?';
}

class Lexer {
public:
    explicit Lexer(std::string_view source) : chars_(base::utf8::to_utf32(source)) {}

    Outcome<Tokens> tokens() {
        Tokens tokens;
        do {
            skip_blanks();
            Tok tok = TRY(token());
            tokens.push_back({std::move(tok), line_});
        } while (tokens.back().tok.kind != Tok::Eof);
        return tokens;
    }

private:
    bool at_end() const { return position_ == chars_.size(); }
    char32_t peek(size_t ahead = 0) const {
        return position_ + ahead < chars_.size() ? chars_[position_ + ahead] : END;
    }
    Failure error(std::string_view message) const { return error_on_line(line_, message); }

    // Takes up to `count` characters.
    std::u32string_view take(size_t count) {
        const auto taken = std::u32string_view(chars_).substr(position_, count);
        position_ += taken.size();
        line_ += std::ranges::count(taken, '\n');
        return taken;
    }

    char32_t take_one() { return at_end() ? END : take(1).front(); }

    std::u32string_view take_while(auto wanted) {
        size_t count = 0;
        while (peek(count) != END && wanted(peek(count)))
            ++count;
        return take(count);
    }

    [[gnu::always_inline]] bool eat(std::string_view text) {
        for (size_t index = 0; index < text.size(); ++index) {
            if (peek(index) != static_cast<char32_t>(text[index]))
                return false;
        }
        take(text.size());
        return true;
    }

    void skip_blanks() {
        while (true) {
            take_while(base::unicode::is_whitespace);
            if (eat("//"))
                take_while([](char32_t code) { return code != '\n'; });
            else if (eat("/*"))
                skip_block_comment();
            else
                return;
        }
    }

    void skip_block_comment() {
        for (size_t open = 1; open > 0 && !at_end();) {
            if (eat("/*"))
                ++open;
            else if (eat("*/"))
                --open;
            else
                take_one();
        }
    }

    Outcome<Tok> token() {
        if (at_end())
            return Tok{Tok::Eof};
        if (base::ascii::is_digit(peek()))
            return number();
        if (eat("\""))
            return string();
        if (eat("'"))
            return character_or_lifetime();
        if (peek() == 'r' && (peek(1) == '"' || peek(1) == '#'))
            return raw_string();
        if (peek() == '_' || base::unicode::is_alphabetic(peek())) {
            std::string text = name();
            if (before_bytes(text))
                return bytes(text);
            return Tok{text == "_" ? Tok::Punct : Tok::Ident, std::move(text)};
        }

        const char32_t first = peek();
        for (const std::string_view punct : PUNCTUATION) {
            if (first == static_cast<char32_t>(punct.front()) && eat(punct))
                return Tok{Tok::Punct, std::string(punct)};
        }
        return error(base::format("beklenmeyen karakter '{}'", base::utf8::encode(first)));
    }

    // Whether a name that has just been read is the prefix of a byte literal: b'a', b"ab" or br"ab".
    bool before_bytes(std::string_view prefix) const {
        const char32_t after = peek();
        return (prefix == "b" && (after == '\'' || after == '"')) || (prefix == "br" && (after == '"' || after == '#'));
    }

    // `b'a'` is that byte as a u8, and the bytes of `b"ab"` are a list of them.
    Outcome<Tok> bytes(std::string_view prefix) {
        if (prefix == "b" && eat("'")) {
            const uint8_t value = TRY(byte());
            if (!eat("'"))
                return error("karakter kapanmadı");
            return Tok{.kind = Tok::Int, .text = "u8", .integer = value};
        }

        Tok tok{Tok::Bytes};
        if (prefix == "br") {
            tok.text = TRY(raw_text()).text;
            if (!std::ranges::all_of(tok.text, [](char code) { return static_cast<unsigned char>(code) < 0x80; }))
                return error(NOT_ASCII);
            return tok;
        }
        take_one();
        while (!eat("\"")) {
            if (at_end())
                return error("dizge kapanmadı");
            if (eat("\\\n"))
                take_while(base::unicode::is_whitespace);
            else
                tok.text += static_cast<char>(TRY(byte()));
        }
        return tok;
    }

    // One byte of a byte literal: an ASCII character, or an escape up to \xFF.
    Outcome<uint8_t> byte() {
        const bool escaped = eat("\\");
        if (escaped && peek() == 'u')
            return error("bayt sabitinde \\u{…} olamaz: \\x ile yazın");
        const char32_t code = escaped ? escape() : take_one();
        if (code > (escaped ? 0xFF : 0x7F))
            return error(NOT_ASCII);
        return static_cast<uint8_t>(code);
    }

    std::string name() {
        return base::utf8::encode(
            take_while([](char32_t code) { return code == '_' || base::unicode::is_alphanumeric(code); }));
    }

    // A run of digits, without the underscores among them.
    std::string digits(unsigned radix = 10) {
        std::string text = base::utf8::encode(
            take_while([&](char32_t code) { return code == '_' || base::ascii::digit_value(code, radix); }));
        std::erase(text, '_');
        return text;
    }

    // Returns the suffix, which neither changes nor checks the value.
    std::string_view skip_suffix() {
        for (const std::string_view suffix : NUMBER_SUFFIXES) {
            if (eat(suffix))
                return suffix;
        }
        return {};
    }

    // A number past i64::MAX without a suffix is a u64, or i64::MIN when a minus stands before it; one past u64::MAX
    // is a u128 until a type is named for it. Nothing takes more than 128 bits.
    Outcome<Tok> integer(std::string_view text, std::string_view suffix, unsigned radix,
                         std::string_view complaint) const {
        const auto value = TRY_OR(base::parse<unsigned __int128>(text, radix), error(complaint));
        const auto upper = static_cast<uint64_t>(value >> 64);
        const std::string_view beyond = upper != 0 ? BEYOND_U64 : value > INT64_MAX ? BEYOND_I64 : "";
        return Tok{.kind = Tok::Int,
                   .text = std::string(suffix.empty() ? beyond : suffix),
                   .integer = static_cast<int64_t>(value),
                   .upper = upper};
    }

    Outcome<Tok> number() {
        for (const auto& [prefix, radix] : RADIX_PREFIXES) {
            if (eat(prefix)) {
                const std::string text = digits(radix);
                return integer(text, skip_suffix(), radix, BAD_NUMBER);
            }
        }

        std::string text = digits();
        const size_t whole_digits = text.size();
        if (base::ascii::is_digit(peek(1)) && eat("."))
            text += '.' + digits();
        if ((peek() == 'e' || peek() == 'E') && (base::ascii::is_digit(peek(1)) || peek(1) == '+' || peek(1) == '-')) {
            text += base::utf8::encode(take(2));
            text += base::utf8::encode(take_while(base::ascii::is_digit));
        }

        const std::string_view suffix = skip_suffix();
        if (!suffix.starts_with('f') && text.size() == whole_digits)
            return integer(text, suffix, 10, "sayı çok büyük");
        // An f32 is read as the f32 nearest to the text, which the nearest double need not round to.
        const auto real = suffix == "f32" ? base::parse_float32(text) : base::parse_float(text);
        return Tok{.kind = Tok::Float, .text = text.append(suffix), .real = TRY_OR(real, error(BAD_NUMBER))};
    }

    // What follows a backslash.
    char32_t escape() {
        switch (const char32_t letter = take_one()) {
        case END: return '\\';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case '0': return '\0';
        case 'x': return escaped_code(take(2));
        case 'u': {
            const auto opened = take_while([](char32_t code) { return code != '}'; });
            take_one();
            return opened.empty() ? '?' : escaped_code(opened.substr(1));
        }
        default: return letter;
        }
    }

    // The end of the source closes it too.
    Tok string() {
        Tok tok{Tok::Str};
        while (!at_end() && !eat("\"")) {
            if (eat("\\\n"))
                take_while(base::unicode::is_whitespace);
            else
                base::utf8::append(tok.text, eat("\\") ? escape() : take_one());
        }
        return tok;
    }

    Outcome<Tok> raw_string() {
        take_one();
        return raw_text();
    }

    // What follows the `r` of a raw string.
    Outcome<Tok> raw_text() {
        const size_t signs = take_while([](char32_t code) { return code == '#'; }).size();
        const std::string closing = '"' + std::string(signs, '#');
        take_one();

        Tok tok{Tok::Str};
        while (!eat(closing)) {
            if (at_end())
                return error("dizge kapanmadı");
            base::utf8::append(tok.text, take_one());
        }
        return tok;
    }

    Outcome<Tok> character_or_lifetime() {
        const bool escaped = eat("\\");
        if (!escaped && peek(1) != '\'')
            return Tok{Tok::Lifetime, name()};

        const char32_t code = escaped ? escape() : take_one();
        if (!eat("'"))
            return error("karakter kapanmadı");
        return Tok{.kind = Tok::Char, .integer = code};
    }

    std::u32string chars_;
    size_t position_ = 0;
    uint32_t line_ = 1;
};

} // namespace

Outcome<Tokens> tokenize(std::string_view source) {
    return Lexer(source).tokens();
}

} // namespace kovra::zyl::lexer
