#include <gtest/gtest.h>

#include "base/text.h"
#include "tests/host/zyl/script.h"
#include "tests/support/files.h"
#include "user/src/zyl/parser/parser.h"

namespace script {
namespace {

// The tokens as messages describe them, with "@line" wherever the line changes.
std::string tokens_of(std::string_view source) {
    const auto tokens = lexer::tokenize(source);
    if (!tokens)
        return tokens.error();

    std::vector<std::string> words;
    for (uint32_t line = 1; const auto& [tok, token_line] : *tokens) {
        if (std::exchange(line, token_line) != token_line)
            words.push_back(base::format("@{}", line));
        if (tok.kind != lexer::Tok::Eof)
            words.push_back(parser::describe(tok) + (tok.kind == lexer::Tok::Float ? "f" : ""));
    }
    return base::join(words, " ");
}

TEST(Lexer, Tokens) {
    const Case cases[] = {
        {"a /* /* */ \n */ b // c\r\n/* open", "a @2 b @3"},
        {"0xFF_FF 1_000 0b102 0B1 300u8 1u7 1u8x", "65535 1000 2 2 0 B1 300 1 u7 1 x"},
        {"2.5e-3 1E5 7f32 1.5i32 1..=3 1.e5 1e23", "0.0025f 100000f 7f 1.5f 1 ..= 3 1 . e5 100000000000000000000000f"},
        {"9223372036854775807", "9223372036854775807"},
        {"9223372036854775808 18446744073709551615", "9223372036854775808 18446744073709551615"},
        {"18446744073709551616 340282366920938463463374607431768211455",
         "18446744073709551616 340282366920938463463374607431768211455"},
        {"340282366920938463463374607431768211456", "1. satır: sayı çok büyük"},
        {"\n0x", "2. satır: geçersiz sayı"},
        {"1e+", "1. satır: geçersiz sayı"},
        {R"('a' 'b: ''' '\x41' '\u{15F}')", "'a' 'a : ''' 'A' 'ş'"},
        {R"('\x41)", "1. satır: karakter kapanmadı"},
        {R"("\u{110000}\u}\q\xZZ\u{D800}")", R"("??q??")"},
        {"\"a\\\n\n  b\" c '\n' \"\\u{\n}\"", "@3 \"ab\" c @4 '\n' @5 \"?\""},
        {R"(r#"a"b"## r"\n" "open\)", R"("a"b" # "\n" "open\")"},
        {"r#\"a\"", "1. satır: dizge kapanmadı"},
        {"_ _x ğüş x² ....<<=>>", "_ _x ğüş x² ... . <<= >>"},
        {"€", "1. satır: beklenmeyen karakter '€'"},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(tokens_of(source), expected) << source;
}

TEST(Parser, NamesWhatWasExpectedAndWhatWasFound) {
    const struct {
        std::string_view source, wanted, found;
    } cases[] = {
        {"fn", "ad", "dosya sonu"},
        {"let x = 1;", "öğe (fn, struct, enum, impl)", "let"},
        {"unsafe impl X {}", "öğe (fn, struct, enum, impl)", "unsafe"},
        {"struct S {};", "öğe (fn, struct, enum, impl)", ";"},
        {"struct S where", "';'", "where"},
        {"impl S { pub(crate) fn f() {} }", "fn", "("},
        {"impl S { type T", "fn", "dosya sonu"},
        {"fn f(x) {}", "':'", ")"},
        {"fn f(x: Map<K, V,>) {}", "ad", ">"},
        {"fn f() { x as i32 < y }", "'>'", "}"},
        {"fn f() { x y }", "';'", "y"},
        {"fn f() { a..b..c }", "';'", ".."},
        {"fn f() { use x", "'}'", "dosya sonu"},
        {"fn f() { x.", "alan ya da yöntem adı", "dosya sonu"},
        {"fn f() { g(,) }", "ifade", ","},
        {"fn f() { g(a b) }", "','", "b"},
        {"fn f() { [x y] }", "']'", "y"},
        {"fn f() { m! x }", "makro argümanları", "x"},
        {"fn f() { S { ..s, } }", "alan adı", ","},
        {"fn f() { || -> i32 1 }", "'{'", "1"},
        {"fn f() { for x y {} }", "in", "y"},
        {"fn f() { 'a loop {} }", "':'", "loop"},
        {"fn f() { match v { 1 => x 2 => y } }", "','", "2"},
        {"fn f() { match v { - x => 1 } }", "sayı", "x"},
        {"fn f() { match v { 0..[n] => 1 } }", "aralık sonu", "=>"},
    };
    for (const auto& [source, wanted, found] : cases)
        EXPECT_EQ(run(source), base::format("1. satır: {} bekleniyordu, '{}' bulundu", wanted, found)) << source;
}

// What the language does not read is named where it stands, not reported as the token that the parser met after it.
TEST(Parser, SaysWhatItDoesNotRead) {
    const std::string_view bound = "sınır olamaz: sınırlar sayı ya da karakter sabiti olmalı; yerine bir koşul yazın "
                                   "(n if n < 0 gibi)";
    const Case cases[] = {
        {"let c = b'é';", "2. satır: bayt sabitinde yalnız ASCII karakterler olabilir"},
        {"let s = b\"a\\u{41}\";", "2. satır: bayt sabitinde \\u{…} olamaz: \\x ile yazın"},
        {"let s = br#\"ş\"#;", "2. satır: bayt sabitinde yalnız ASCII karakterler olabilir"},
        {"match v { i64::MIN..=-1 => 1, _ => 2 }", "2. satır: aralık örüntüsünde 'i64::MIN' {}"},
        {"match v {\n MIN...0 => 1 }", "3. satır: aralık örüntüsünde 'MIN' {}"},
        {"match v { lo..5 => 1 }", "2. satır: aralık örüntüsünde 'lo' {}"},
        {"match v { 0..n => 1 }", "2. satır: aralık örüntüsünde 'n' {}"},
        {"match v { 1..=\nu8::MAX => 1 }", "3. satır: aralık örüntüsünde 'u8::MAX' {}"},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(run(base::format("fn main() {{\n{} }}", body)), base::replace_all(expected, "{}", bound)) << body;

    // What still reads as before: a byte-like name apart from its literal, a rest after a name in a slice.
    expect_values({{"let b = 'a'; let br = \"x\"; (b, br)", "('a', \"x\")"},
                   {"(b'a', b'\\xff', b\"a\\x01\", br#\"\\n\"#, b\"\")", "(97, 255, [97, 1], [92, 110], [])"},
                   {"let [first, ..] = [1, 2]; let [a ..] = [3]; (first, a)", "(1, 3)"}});
}

TEST(Parser, ReadsOverWhatTheLanguageDoesNotUse) {
    EXPECT_EQ(run(R"(
        #![allow(dead_code)] use std::{fmt, io}; extern crate x; type T = Vec<u8>;
        mod m { fn main() { broken } }  trait Tr<T>: Sized { fn f(&self) { broken } }
        #[derive(Debug)] pub(crate) struct S<'a, T: Into<Vec<u8>>> { #[x] pub a: &'a mut T b: *const Vec<u8> }
        enum E { A = 0 B(i32 Box<dyn Fn(i32) -> Vec<Vec<u8>> + Send>) C { x: ! } D(&'a mut [u8; 4], *const (u8, _)) }
        impl<T> Tr<T> for S<'a, T> where T: Clone { type U = u8; const N: u8 = 1; const unsafe fn f(&'a mut self); }
        static mut COUNT: i64 = 3;
        async fn main() { use a::b; #[inline] ;; print!("{:?}", unsafe { S { a: COUNT b: Vec::<u8>::new().await } }) }
        type Unfinished)"),
              "S { a: 3, b: [] }");
}

TEST(Parser, PrecedenceAndItsOddities) {
    expect_values({
        {"(10 - 3 - 2, 1 + 2 * 3 % 4, 1 << 2 + 1, 6 & 3 | 8 ^ 1, -2i64.pow(2), -1 as u8)", "(5, 3, 8, 11, -4, 255)"},
        {"(true || false && false, 1 < 2 == true, 1 + 1..2 * 3)", "(true, true, 2..6)"},
        {"let a; let b; a = b = 3; (a, b)", "((), 3)"},
        {"let t = ((0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), (11,)); (t.0.10, t.0.1, t.1.0)", "(10, 1, 11)"},
        // A statement that begins with a block ends at its brace, unless a "." or "?" goes on from there.
        {"let x = match 5 { n => n } - 1; x", "4"},
        {"match 5i64 { n => n }.pow(2) - 1", "24"},
        {"let mut n = 1; let r = &mut n; if true {} *r += 1; n", "2"},
        {"let v = [1, 2]; match 1 { _ => {} } [v[0], 5]", "[1, 5]"},
        {"if true { 1 } else { 2 }; (3, 4)", "(3, 4)"},
        {"for _ in 0..1 {} (3)", "3"},
        {"'a: loop { break 'a } -1", "-1"},
        {"match 1 { 1 => {} -2 => {} _ => {} } unsafe { 7 }", "7"},
        {"(|p q| p - q)(3, 1) + (move || -> i32 { 1 })()", "3"},
    });
}

TEST(Parser, EveryWayToNestIsBounded) {
    const struct {
        std::string_view before, unit, middle, closing;
    } cases[] = {
        {"", "(", "1", ")"},         {"", "{", "1", "}"},
        {"", "-", "1", ""},          {"", "|x| ", "1", ""},
        {"", "f(", "1", ")"},        {"", "1 + ", "1", ""},
        {"x", ".f()", "", ""},       {"1", " as u8", "", ""},
        {"", "x = ", "1", ""},       {"", "'a: ", "loop {}", ""},
        {"", "fn f() {", "", "}"},   {"", "if x {} else ", "{}", ""},
        {"let ", "Some(", "x", ")"}, {"let ", "x @ ", "1", ""},
        {"let x: ", "& ", "u8", ""}, {"", "let _ = 1 else {", "", "};"},
    };
    for (const auto& [before, unit, middle, closing] : cases) {
        const std::string body =
            base::format("{}{}{}{}", before, repeated(unit, 5000), middle, repeated(closing, 5000));
        EXPECT_EQ(run("fn main() {\n" + body + "}"), "2. satır: ifade çok derin iç içe") << unit;
    }

    // No chain is long and no bracket deep, but together they would make a tree of 10,000 levels.
    const std::string chains = repeated("(", 100) + "1" + repeated(repeated("+1", 100) + ")", 100);
    EXPECT_EQ(run("fn main() {" + chains + "}"), "1. satır: ifade çok derin iç içe");
    expect_values({{repeated("1 + ", 400) + "1", "401"}, {repeated("(", 200) + "1" + repeated(")", 200), "1"}});
}

TEST(Parser, EveryPrefixOfAProgramIsAnErrorWithALine) {
    const auto file = support::read_file("tests/scripts/calculator.rs");
    const std::string_view source = base::as_text(file);
    for (size_t length = 0; length < source.size(); length += 7) {
        const auto items = parser::parse(source.substr(0, length));
        EXPECT_TRUE(items || items.error().contains(". satır: ")) << length;
    }
}

} // namespace
} // namespace script
