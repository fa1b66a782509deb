// Turns a script's text into tokens. Keywords are not a kind of their own: the parser knows them by their text.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "user/src/zyl/error.h"

namespace kovra::zyl::lexer {

struct Tok {
    enum Kind : uint8_t { Int, Float, Str, Char, Ident, Lifetime, Punct, Eof, Bytes };

    Kind kind = Eof;
    // The decoded content of a Str or of Bytes (`b"…"`, whose bytes need not be UTF-8), the name of an Ident or
    // Lifetime, how a Punct or Float is written (with its suffix), and the type suffix of an Int (BEYOND_I64 for one
    // that needs 64 unsigned bits and has none, BEYOND_U64 for one that needs 128).
    std::string text{};
    int64_t integer = 0; // of an Int (`b'a'` is a u8), its low 64 bits; the code point of a Char
    uint64_t upper = 0;  // the bits of an Int above its low 64
    double real = 0;     // of a Float
};

constexpr std::string_view BEYOND_I64 = "+";
constexpr std::string_view BEYOND_U64 = "++";

struct Token {
    Tok tok;
    uint32_t line; // on which the token ends
};

// Always ends with one Tok::Eof. It is the largest thing that a compilation holds, so it grows without being moved and
// can be given back from the front.
using Tokens = std::deque<Token>;

Outcome<Tokens> tokenize(std::string_view source);

} // namespace kovra::zyl::lexer
