#include <gtest/gtest.h>

#include "base/text.h"
#include "tests/host/zyl/script.h"

namespace script {
namespace {

// By opcode, which the file format fixes.
const auto MNEMONICS = base::words(
    "Const Unit True False Load Store LoadCell StoreCell BoxLocal LoadRef Deref StoreRef Pop Dup Binary Neg Not Jump "
    "JumpIfNot JumpIf Call CallValue Return CallBuiltin CallMethod GetField SetField Index SetIndex MakeStruct "
    "MakeEnum "
    "MakeList MakeTuple MakeRange Repeat Format Print IterStart IterNext IsVariant Unpack Cast MakeClosure Try Panic");

// The code of `f(x)`, with operands of zero left out at the end.
std::string listing(std::string_view body) {
    const auto program = compiler::compile(base::format("fn f(mut x: X) {{ {} }} fn main() {{}}", body));
    if (!program)
        return program.error();

    std::vector<std::string> lines;
    for (const auto& [op, a, b] : program->funcs.front().code) {
        std::string& line = lines.emplace_back(MNEMONICS[std::to_underlying(op)]);
        line += b != 0 ? base::format(" {} {}", a, b) : a != 0 ? base::format(" {}", a) : "";
    }
    return base::join(lines, ", ");
}

TEST(Compiler, EmitsTheFixedCode) {
    const Case cases[] = {
        {"loop { break 5; }", "Unit, Store 1, Const, Store 1, Jump 10, Unit, Pop, Unit, Pop, Jump 2, Load 1, Return"},
        {"for i in 0..3 { x += i; }",
         "Const, Const 1, MakeRange 6, IterStart, Store 1, Unit, Store 2, Load 1 1, IterNext 21, Store 3, Load 3, "
         "Store 4, Load, Load 4, Binary 0 1, Store, Unit, Pop, Unit, Pop, Jump 7, Unit, Return"},
        {"if let Some(y) = x { y }", "Load, Store 1, Load 1, IsVariant 0 1, JumpIfNot 12, Load 1, Unpack 1, Store 2, "
                                     "Load 2, Store 3, Load 3, Jump 13, Unit, Return"},
        {"x[0] += 1", "Load 0 1, Const, Cast 1, Store 1, Store 2, Load 2 1, Load 1, Load 2 1, Load 1, Index, Const 2, "
                      "Binary 0 1, SetIndex, Unit, Return"},
        {"let r = &mut x; *r -= 1",
         "BoxLocal, LoadRef, Store 1, Load 1 1, Dup, Deref, Const, Binary 1 1, StoreRef, Unit, Return"},
        {"x.a[0].push('a') && x.a",
         "Load 0 1, GetField 0 1, Const 1, Cast 2, Index 1, Const 3, Cast 4, CallMethod 5 1, "
         "Dup, JumpIfNot 13, Pop, Load 0 1, GetField, Return"},
        {"|y| Err(x + y)", "Load 0 1, MakeClosure 2 1, Return"},
        {R"(println!("{x} = {:>4}", Err(1.0)))", "Load, Const, MakeEnum 1 257, Format 1 2, Print 1, Unit, Return"},
        {"assert!(x)", "Load, JumpIf 5, Const, CallBuiltin 1 1, Pop, Unit, Return"},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(listing(body), expected) << body;
}

TEST(Compiler, NumbersFunctionsInOrderAndKeepsZerosApart) {
    const auto program = *compiler::compile("fn a() { || 1 } impl T { fn m(&self, (p, q): P) {} fn new() {} }"
                                            "fn main() { fn inner() {} || || match 0.0 { -0.0 => 0, _ => 1 } }");
    std::string functions;
    for (const code::Func& func : program.funcs)
        base::append(functions, "{}/{} ", func.name, func.arity);
    EXPECT_EQ(functions, "a/0 T::m/2 T::new/0 main/0 inner/0 closure#1/0 closure#2/0 closure#3/0 ");
    EXPECT_EQ(program.methods.size(), 1u);
    EXPECT_EQ(std::ranges::count(program.constants, code::Constant(0.0)), 2);
}

TEST(Compiler, Errors) {
    const Case cases[] = {
        {"y", "'y' bulunamadı"},
        {"y = 1", "'y' tanımlı değil"},
        {"f() = 1", "geçersiz atama hedefi"},
        {"Some", "Some argüman ister"},
        {"Some(1, 2)", "Some 1 değer alır"},
        {"Pair(1)", "Pair 2 alan alır"},
        {"Point { x: 1 }", "Point yapısında 'y' alanı eksik"},
        {"Point { x: 1, y: 2, z: 3 }", "Point yapısında 'z' alanı yok"},
        {"Shape::Square {}", "'side' alanı eksik"},
        {"let Shape::Round = 1;", "bilinmeyen varyant Shape::Round"},
        {"let Some(a, b) = 1;", "Some 1 alan alır"},
        {"for Some(a) in [] {}", "for deseni her öğeyle eşleşmeli"},
        {"|Some(a)| a", "parametre deseni her değerle eşleşmeli"},
        {"loop { || { break; }; }", "döngü dışında break"},
        {"continue", "döngü dışında continue"},
        {"'a: loop { break 'b; }", "bilinmeyen etiket 'b"},
        {"stringify!(1, 1)", "stringify! makrosu desteklenmiyor"},
        {"assert_eq!(1)", "assert_eq! en az 2 argüman ister"},
        {"println!(1)", "biçim dizgesi bekleniyordu"},
        {R"(println!("{"))", "biçim dizgesinde '}' eksik"},
        {R"(println!("{} {}", 1))", "biçim dizgesinde fazla {}"},
        {R"(println!("{1} {1}", 1, 2))", "1. biçim argümanı hiçbir yer tutucuda kullanılmıyor"},
        {R"(let x = 1; println!("{x}", x = 9))", "adlandırılmış biçim argümanı desteklenmiyor: 'x = …'"},
        {R"(let x = 1; let s = format!("{} {}", 1, x = 5))", "adlandırılmış biçim argümanı desteklenmiyor: 'x = …'"},
        {"two(1)", "'two' 2 argüman ister, 1 verildi"},
        {"two(1, 2, 3)", "'two' 2 argüman ister, 3 verildi"},
        {"Point::at(Point { x: 1, y: 2 })", "'Point::at' 2 argüman ister, 1 verildi"},
        {"fn inner(a: A) {} inner()", "'inner' 1 argüman ister, 0 verildi"},
    };
    const std::string items = "struct Pair(A, B); struct Point { x: X, y: Y } enum Shape { Square { side: S } }\n"
                              "fn two(a: A, b: B) { a + b } impl Point { fn at(&self, n: N) {} }";
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(run(base::format("{}fn main() {{\n{}; }}", items, body)), base::format("3. satır: {}", expected));

    EXPECT_EQ(run("impl T { fn main() {} }"), "main fonksiyonu bulunamadı");
    EXPECT_EQ(run("fn main() { a }\nfn last() { b }"), "2. satır: 'b' bulunamadı");
    EXPECT_EQ(run("const A = B + 1; const B = A; fn main() { A; }"), "1. satır: 'A' sabiti kendi kendine başvuruyor");
    EXPECT_EQ(run("enum E { V(" + repeated("u8,", 256) + ") } fn main() { E::V(" + repeated("0,", 256) + "); }"),
              "1. satır: bir varyant en çok 255 alan alır");
    EXPECT_EQ(run("enum E { A = 0, B = 1 } enum F { A, B = 5 } fn main() {}"),
              "1. satır: F::B: yazılan değer desteklenmiyor; değeri sırasıdır (1)");
}

TEST(Compiler, ConstantsCannotExpandWithoutBound) {
    const auto with_constants = [](int count, std::string_view step) {
        std::string source = "const C0 = ();";
        for (int level = 1; level <= count; ++level)
            base::append(source, "const C{} = {};", level,
                         base::replace_all(step, "#", base::format("C{}", level - 1)));
        return run(base::format("{} fn main() {{ C{}; }}", source, count));
    };
    EXPECT_EQ(with_constants(2000, "#.field"), "1. satır: ifade çok derin iç içe");
    EXPECT_EQ(with_constants(60, "[#, #" + repeated(", ()", 200) + "]"), "1. satır: program çok büyük");
    EXPECT_EQ(run("const A = { fn f() { A } 1 }; fn main() { A; }"), "1. satır: ifade çok derin iç içe");
}

TEST(Compiler, WhereTheLanguageIsNotRust) {
    expect_values(
        {
            {"let (b, c) = (3,); (b, c)", "! 2 öğeli demet deseni 1 öğeli değerle eşleşmez"},
            {"let [a] = [1, 2]; a", "! let deseni eşleşmedi"},
            {R"(match "a" { 1..=5 => true, _ => false })", "1. satır: uyumsuz türler: 'main' içinde bir değer hem "
                                                           "&str hem {integer} olmalı, ki rustc bunu derlemez"},
            {"let Some(x) = None; x", "! let deseni eşleşmedi"},
            {"let Some(x) = None else {}; x", "! let-else bloğu çıkmadı"},
            {"match 4 { n if n < LIMIT => 0 }", "! match hiçbir kolla eşleşmedi"},
            {"(twice(), usize::MAX, 1 && 2, while true { break 5; })", "(2, 18446744073709551615, 1, ())"},
            {"assert_eq!(1, LIMIT)", "! assert_eq! başarısız: 1 != 3"},
            {"todo!()", "! henüz yazılmadı"},
            {"dbg!(LIMIT + 1)", "[dbg] 4\n4"},
        },
        "const LIMIT: i64 = 3; fn twice() { 2 }");
}

} // namespace
} // namespace script
