// Operators, values, text and the limits of the machine. What Rust does alike is checked by tests/scripts/.
#include <gtest/gtest.h>

#include "tests/host/zyl/script.h"

namespace script {
namespace {

TEST(Machine, Operators) {
    expect_values({
        {"i64::MAX + 1", "! aritmetik taşma"},
        {"i64::MIN * -1", "! aritmetik taşma"},
        {"i64::MIN % -1", "! aritmetik taşma"},
        {"1 << 64", "! aritmetik taşma"},
        {"-i64::MIN", "! aritmetik taşma"},
        {"7 / 0", "! sıfıra bölme"},
        {"7 % 0", "! sıfıra göre kalan"},
        {"(-7 / 2, -7 % 2, 7.5 % 2.0, 1.0 + 2.5, 7.0 / 0.0, -8 >> 1, 1i64 >> 63, !0)",
         "(-3, -1, 1.5, 3.5, inf, -4, 0, -1)"},
        {"true + true", "! bool ile bu işlem yapılamaz"},
        {"1.5 & 2.0", "! ondalık sayıyla bu işlem yapılamaz"},
        {R"(1 + "a")",
         "1. satır: uyumsuz türler: 'main' içinde bir değer hem &str hem {integer} olmalı, ki rustc bunu derlemez"},
        {R"("n=" + [1, 2])", R"(1. satır: '+' bir &str ile yapılmaz (soldaki ".." bir &str), ki rustc bunu derlemez: )"
                             R"(soldakini String yapın ("..".to_string() + ..))"},
        {"!1.0", "! bool bekleniyordu"},
        {"-true", "! sayı bekleniyordu"},
        {"(None < Some(0), [1] < [1, 0], main == main)", "(true, true, false)"},
        // Rust compares values of one type only; an integer is not a float.
        {"1 == 1.0", "1. satır: uyumsuz türler: 'main' içinde bir değer hem {integer} hem {float} olmalı, ki rustc "
                     "bunu derlemez: birini öbürüne 'as' ile çevirin"},
        {R"(2 <= "x")",
         "1. satır: uyumsuz türler: 'main' içinde bir değer hem String hem {integer} olmalı, ki rustc bunu derlemez"},
        {R"([(1, 'a')] != [(1, "a")])", "! karakter ile dizge karşılaştırılamaz"},
        {"Some(1.5) > Some(1)", "1. satır: uyumsuz türler: 'main' içinde bir değer hem {integer} hem {float} olmalı, "
                                "ki rustc bunu derlemez: birini öbürüne 'as' ile çevirin"},
        {"Some(1) == ()", "! Option ile () karşılaştırılamaz"},
        {"let n = 0.0 / 0.0; (n == n, n <= n, if n >= 1.0 { 1 } else { 0 }, if n < 1.0 { 1 } else { 0 })",
         "(false, false, 0, 0)"},
        {"(300.7 as u8, 200 as i8, -1.0 as u32, 1e300 as i64, 0xD800 as char, 'é' as f64, true as f64, Less as u8)",
         "(255, -56, 0, 9223372036854775807, '\uFFFD', 233, 1, Less)"},
        {"('a'..='c', ..=i64::MAX, 5.., ..)", "('a'..='c', ..=9223372036854775807, 5.., ..)"},
        {"((1..=3).end(), (1..3).end(), (1..=3).contains(&3), (1..3).contains(&3), (..=i64::MAX).contains(&i64::MAX))",
         "(3, 3, true, false, true)"},
        {"(u64::MAX - 2)..u64::MAX", "! aralığın ucu i64 türüne sığmaz: 18446744073709551613"},
        {"1.0..2", "1. satır: uyumsuz türler: 'main' içinde bir değer hem {integer} hem {float} olmalı, ki rustc bunu "
                   "derlemez: birini öbürüne 'as' ile çevirin"},
        {"3?", "! ? yalnızca Option ve Result ile kullanılır"},
        {"let x = 1; *x = 2", "1. satır: '*x' yazılamaz: 'x' bir başvuru değil, {integer} türünde bir değer"},
    });
}

// Numbers that fit in 32 bits are divided in 32; those at and past the edge give what a 64-bit division gives.
TEST(Machine, DivisionAtTheEdgeOf32Bits) {
    expect_values({
        {"(4294967295 / 7, 4294967295 % 7, 4294967296 / 3, 4294967296 % 3)", "(613566756, 3, 1431655765, 1)"},
        {"(4294967295 / 4294967295, 4294967296 % 4294967295, 2147483648 / 2, 2147483647 % 2147483648)",
         "(1, 1, 1073741824, 2147483647)"},
        {"(-7 / 4294967295, -7 % 4294967295, 9 / -4294967296, 9 % -4294967296, i64::MIN / 4294967296)",
         "(0, -7, 0, 9, -2147483648)"},
        {"(0 / 5, 0 % 5, 4294967295 / 65536, 4294967295 % 65536)", "(0, 0, 65535, 65535)"},
        {"0 % 0", "! sıfıra göre kalan"},
        {"4294967295 / 0", "! sıfıra bölme"},
    });
}

// An integer result that does not fit, wherever it arises, panics rather than wrapping or standing still.
TEST(Machine, EveryOverflowPanics) {
    expect_values({
        {"i64::MIN.abs()", "! aritmetik taşma"},
        {"let n = i64::MIN; n.abs()", "! aritmetik taşma"},
        {"1 >> 64", "! aritmetik taşma"},
        {"1 >> -1", "! aritmetik taşma"},
        {"let mut n = 8; n >>= 65; n", "! aritmetik taşma"},
        {"2.pow(-1)", "! pow: üs 0 ile 4294967295 arasında olmalı, -1 verildi"},
        {"1.pow(1i64 << 32)", "1. satır: uyumsuz türler: 'main' içinde bir değer hem u32 hem i64 olmalı, ki rustc bunu "
                              "derlemez: birini öbürüne 'as' ile çevirin"},
        {"i64::MIN.div_euclid(-1)", "! aritmetik taşma"},
        {"i64::MIN.rem_euclid(-1)", "! aritmetik taşma"},
        {"7.div_euclid(0)", "! sıfıra bölme"},
        {"7.rem_euclid(0)", "! sıfıra göre kalan"},
        {"((-5).rem_euclid(-3), (-5).div_euclid(-3), 7.div_euclid(-2), (-7).div_euclid(2), 7.rem_euclid(-2))",
         "(1, 2, -3, -4, 1)"},
        {"(-1 as u64, -1i8 as u32, 1e19 as u64, 1e30 as u64, u64::MAX as f64, u64::MAX as i64)",
         "(18446744073709551615, 4294967295, 10000000000000000000, 18446744073709551615, 1.8446744073709552e19, -1)"},
        {"(-5.5 as u64, 1e10 as i32, -1e10 as i16, (0.0 / 0.0) as u8, i64::MAX as u64, 'a' as u128)",
         "(0, 2147483647, -32768, 0, 9223372036854775807, 97)"},
        {"Duration::from_secs(u64::MAX / 999_999_999)", "! Duration 584 yıldan uzun olamaz"},
        {R"(("300".parse::<u8>(), "-129".parse::<i8>(), "-1".parse::<usize>(), "9223372036854775808".parse::<u64>()))",
         R"((Err(ParseIntError { kind: PosOverflow }), Err(ParseIntError { kind: NegOverflow }), )"
         R"(Err(ParseIntError { kind: InvalidDigit }), Ok(9223372036854775808)))"},
        {R"(("99999999999999999999".parse::<i64>(), "1x".parse::<i64>(), "4294967295".parse::<u32>()))",
         R"((Err(ParseIntError { kind: PosOverflow }), Err(ParseIntError { kind: InvalidDigit }), Ok(4294967295)))"},
        {R"((i32::from_str_radix("ffffffff", 16), u32::from_str_radix("-1", 10), i32::from_str_radix("-80000000", 16)))",
         R"((Err(ParseIntError { kind: PosOverflow }), Err(ParseIntError { kind: InvalidDigit }), Ok(-2147483648)))"},
    });
}

TEST(Machine, FieldsAndIndexes) {
    expect_values(
        {
            {"[1, 2, 3][-1]", "! dizin sınır dışı: uzunluk 3 ama dizin -1"},
            {"let mut v = [1]; v[1] = 0", "! dizin sınır dışı: uzunluk 1 ama dizin 1"},
            {R"(([1, 2, 3][1..3], "hello"[1..3]))", R"(([2, 3], "el"))"},
            {"[1, 2, 3][1..10]", "! dilim sınır dışı"},
            {R"("hello"[1..10])", "! dizge dilimi sınır dışı"},
            {"[1, 2, 3][4..5]", "! dilim sınır dışı"},
            {R"("héllo"[0..2])", "! dizge dilimi karakter sınırında değil"},
            {R"("hello"[1])", "! bu değer dizinlenemez"},
            {"HashMap::new()[0] = 1", "! eşlemede dizinle atama yok: insert, get_mut ya da entry kullanın"},
            {"(1, 2)[0] = 1", "! dizinle atama desteklenmiyor"},
            {"[(1, 2), (3,)].map(|t| t.1)", "! demet alanı yok"},
            {"let mut t = (1, 2); t.5 = 0; t", "(1, 2)"},
            {"[A { x: 1, y: 2 }.x, B { y: 3, x: 4 }.x, A { x: 5, y: 6 }.x]", "[1, 4, 5]"},
            {"A { x: 1, y: 2 }.z", "! 'z' alanı yok"},
            {"true.x", "! 'x' alanı okunamaz"},
            {"true.x = 1", "! alan atanamaz"},
            {"[0; -1]", "! tekrar sayısı negatif olamaz"},
            {"[0; 1 << 62]", "! liste çok büyük"},
            {"let mut n = 0; for i in 5.. { if i > 7 { break; } n += i; } n", "18"},
            {"let mut n = 0; for i in i64::MIN..1 { n += 1; if n == 3 { break; } } n", "3"},
            {"for _ in Ok(1) {}", "! değer yinelenebilir değil"},
        },
        "struct A { x: X, y: Y } struct B { y: Y, x: X }");
}

// The loader reads locals late, shares constants and copies lists only when it must; none of that may show.
TEST(Machine, SharingAndTheOrderOfReads) {
    expect_values(
        {
            // An assignment shares the list, which a program cannot see: a use after the move is refused.
            {"let v = vec![1]; let mut w = v; let c = v.clone(); w.push(2); (v, c)",
             "1. satır: taşınmış değer ödünç alınıyor: 'v' 1. satırda taşındı, ki rustc bunu derlemez; ikisi de "
             "gerekiyorsa önce bir kopyasını alın (clone)"},
            {"let a = [1]; let mut b = a; b[0] = 2; let t = (1, a); let mut u = t; u.1[0] = 3; (a, b, t, u)",
             "([1], [2], (1, [1]), (1, [3]))"},
            {"let mut x = 1; (x, { x = 2; x }, x + { x += 5; x })", "(1, 2, 9)"},
            {"let mut x = 1; [x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x,x, { x = 100; x }].sum()", "118"},
            {"let (mut a, mut b) = (1, 2); (a, { for _ in 0..3 { a += b; } a })", "(1, 7)"},
            {"let mut p = P { x: 1 }; (p, p.bump(), p)", "(P { x: 1 }, (), P { x: 2 })"},
            {R"((0..2).map(|n| { let mut s = String::from("a"); s.push_str(&n.to_string()); s }).collect::<Vec<_>>())",
             R"(["a0", "a1"])"},
            {"let mut v = [1, 2]; for x in v { v.push(x); v[1] = 9; } v", "[1, 9, 1, 2]"},
            // A change of a list that an iterator still walks is refused, as rustc refuses it.
            {"let mut v = [1, 2]; let mut it = v.iter(); (it.next(), v.push(3), it.next(), it.next(), v)",
             "1. satır: 'v' 1. satırda ödünç alınmışken (&) değiştirilemez: ödünç 1. satırda yine kullanılıyor, ki "
             "rustc "
             "bunu derlemez; ödüncü değişiklikten önce son kez kullanın ya da bir kopyasını alın (clone)"},
            {"let mut v = [3, 4]; v.map(|x| { v = []; x })", "[3, 4]"},
            {"let mut v = [1]; v.extend(v); v.resize(3, v); v",
             "1. satır: uyumsuz türler: 'main' içinde bir değer hem {integer} hem Vec olmalı, ki rustc bunu derlemez"},
            {R"(let mut s = String::from("0123456789abcdef"); s.push_str(s); s.insert_str(1, s); s.len())",
             "1. satır: taşınmış değer ödünç alınıyor: 's' 1. satırda taşındı, ki rustc bunu derlemez; ikisi de "
             "gerekiyorsa önce bir kopyasını alın (clone)"},
            {"let mut x = 1; x = &mut x; x + 1", "2"},
            {"two(1, 2)", "(1, 2)"},
        },
        "#[derive(Copy)] struct P { x: X } impl P { fn bump(&mut self) { self.x += 1; } } fn two(a: A, b: B) { (a, b) "
        "}");
}

// The loader tests a loop again at its end rather than jumping back, also where an inner loop ends an outer one, lets
// steps read a local rather than its copy where nothing can change the local in between, and the inner loop keeps
// comparisons and unpacked tuples on its fast paths; each must still give what the plain steps give.
TEST(Machine, WhatTheLoaderLeavesOutChangesNothing) {
    expect_values(
        {
            {"let mut v = [0, 0, 0]; let mut i = 0; v[i] += { i += 1; 10 }; (v, i)", "([10, 0, 0], 1)"},
            {"let mut w = [1, 2]; w[0] += { w = [5, 6]; 1 }; w", "[5, 6]"},
            {"let mut u = [1, 2]; let mut k = 1; for _ in 0..3 { u[k] *= 3; k = 1 - k; }; (u, k)", "([3, 18], 0)"},
            {"let mut s = [0; 3]; let mut j = 0; while j < 3 { let c = j; s[c] += c + j; j += 1; } s", "[0, 2, 4]"},
            {"let mut m = [[1, 2], [3, 4]]; let r = 1; m[r][0] += m[0][1]; (m, m[r])", "([[1, 2], [5, 4]], [5, 4])"},
            {"let mut x = 5; let y = x; x += 1; (x, y)", "(6, 5)"},
            {"let mut s = 0; for i in 0..3 { for j in 0..i { s = s * 10 + j; } } s", "1"},
            {"let mut s = 0; for i in 0..4 { for j in 0..4 { if j > i { break; } s += j; } } s", "10"},
            {"let mut s = []; let mut i = 0; while i < 3 { i += 1; let mut j = i; while j > 0 { j -= 1; s.push(j); } } "
             "s",
             "[0, 1, 0, 2, 1, 0]"},
            {"let mut s = 0; 'o: for i in 0..5 { for j in 0..5 { if j == 2 { continue 'o; } s += i * j; } } s", "10"},
            {"let mut n = 0; for _ in 0..3 { for _ in 0..0 { n += 100; } n += 1; } n", "3"},
            {"let mut v = [0, 0]; for _ in 0..3 { for j in 0..2 { v[j] += j + 1; } } v", "[3, 6]"},
            {"[1, 2, 3].map(|n| (n % 2 != 1, n == 2, n < 2, n > 1, n <= 1, n >= 3))",
             "[(false, false, true, false, true, false), (true, true, false, true, false, false), "
             "(false, false, false, true, false, true)]"},
            {"(['a', 'c'].map(|c| c < 'b'), [1.5].map(|x| x >= 1.5), [0.0 / 0.0].map(|x| (x <= x, x == x)))",
             "([true, false], [true], [(false, false)])"},
            {"([1.0].map(|n| n == 1.0), [\"a\"].map(|t| t < \"b\"), [(1, 2)].map(|p| p == (1, 2)))",
             "([true], [true], [true])"},
            {"[(1, 'a'), (2, 'b')].map(|(n, c)| (c, n))", "[('a', 1), ('b', 2)]"},
            {"let (a, b, c) = (1, 2); (a, b, c)", "! 3 öğeli demet deseni 2 öğeli değerle eşleşmez"},
            {"let [a, b] = [3, 4]; let P(x, y) = P(5, 6); let (p, q) = (p_of(), 0); (a, b, x, y, p, q)",
             "(3, 4, 5, 6, P(7, 8), 0)"},
        },
        "struct P(A, B); fn p_of() { P(7, 8) }");
}

// A list keeps where its elements lie beside its storage; every way of changing it must leave that right.
TEST(Machine, ListsChangedInPlaceEveryWay) {
    expect_values({
        {"let mut q = VecDeque::new(); for i in 0..40 { q.push_back(i); } let mut s = 0; "
         "for _ in 0..30 { s += q.pop_front().unwrap(); } q.push_front(99); q.insert(1, 98); q.push_back(7); "
         "(s, q.len(), q[0], q[1], q[2], q.iter().sum::<i64>())",
         "(435, 13, 99, 98, 30, 549)"},
        {"let mut v = vec![1, 2, 3, 4, 5]; let w = v.clone(); v.truncate(2); let n = v.len(); v.insert(1, 9); "
         "v.remove(0); v.push(6); v[0] += 10; (v, w, n)",
         "([19, 2, 6], [1, 2, 3, 4, 5], 2)"},
        {"let mut r = vec![3, 1, 2]; let before = r.clone(); r.sort(); r.retain(|x| *x != 2); r.extend([8, 9]); "
         "let last = r.pop(); r.clear(); r.push(4); (r, before, last)",
         "([4], [3, 1, 2], Some(9))"},
    });
}

TEST(Machine, Text) {
    expect_values(
        {
            {"(3.0, 1e16, -0.0, 1e-7, (7,), '\\'')", "(3.0, 1e16, -0.0, 1e-7, (7,), '\\'')"},
            {R"("\t\n\"\\")", R"("\t\n\"\\")"},
            {R"(format!("{:+} {:+} {:X} {:.1} {:.1} a}b", -0.0, 0.0 / 0.0, -1, 2, 2.0))",
             R"("-0 NaN FFFFFFFF 2 2.0 a}b")"},
            {R"(format!("[{:05}] [{:<05}] [{:^+06}] [{:05}] [{:05?}] [{:x<5}]", "ab", 3, 4, -7, 8, 'c'))",
             R"("[ab   ] [00003] [+00004] [-0007] [00008] [cxxxx]")"},
            {R"(format!("[{:+.2}] [{:08.3}] [{:.0}]", 3, -1.5, 9))", R"("[+3] [-001.500] [9]")"},
            {R"(format!("{:x}", 1.5))", "! '{:x}' biçimi yalnızca tamsayı gösterir"},
            {R"(format!("{:b}", "1"))", "! '{:b}' biçimi yalnızca tamsayı gösterir"},
            {R"(format!("{:.70000}", 1.0))", "! biçim genişliği çok büyük"},
            {R"(format!("{:99999999999999999999999}", 1))", "! biçim genişliği çok büyük"},
            {R"(format!("{:>4} {:?} {:?}", N(1), [N(2)], N(3)))", R"x("<1> [N(2)] N(3)")x"},
            {R"(format!("{}", [N(2)]))", "! '{}' liste göstermez: Rust'ta Display gerçeklemez ('{:?}' ile gösterin)"},
            {"(io::stdin(), [1, 1].collect::<HashSet>())", "(Stdin, {1})"},
            {"main", "! bir işlev ya da kapanış gösterilemez: Rust'ta Debug gerçeklemez"},
            {"HashMap::<i32, i32>::new().entry(1)",
             "! bir eşleme girdisi (entry) gösterilemez: Rust'ın gösterdiği iç yapı burada yok"},
            {"[1, 2].iter()",
             "! bir yineleyici gösterilemez: Rust'ın gösterdiği iç yapı burada yok; önce toplayın (collect)"},
        },
        R"(struct N(i64); impl Display for N { fn fmt(&self, f: F) { write!(f, "<{}>", self.0) } })");
}

// A placeholder that asks for what the machine cannot write is refused by the compiler, and by the machine when a
// program comes without it.
TEST(Machine, UnsupportedFormatSpecs) {
    for (const std::string_view spec : {"e", "E", "#x", "#?", "x?", "08.3e", "-", "1$", ".*", "p", ">+#5"}) {
        const std::string refusal = base::format("desteklenmeyen biçim belirtimi '{{:{}}}'", spec);
        EXPECT_EQ(run(base::format("fn main() {{\nprint!(\"{{:{}}}\", 1); }}", spec)),
                  base::format("2. satır: {}", refusal));

        code::Program program = *compiler::compile(R"(fn main() { print!("{}", 1); })");
        for (code::Constant& constant : program.constants) {
            if (auto* text = std::get_if<std::string>(&constant); text && *text == "{}")
                *text = base::format("a{{:{}}}", spec);
        }
        EXPECT_EQ(run(std::move(program)), base::format("'main' içinde panik (1. satır): {}\n[101]", refusal));
    }
}

TEST(Machine, HowARunEnds) {
    EXPECT_EQ(run("fn f() {\n[1].map(|x|\nx / 0) }\nfn main() { f(); }"),
              "'closure#1' içinde panik (3. satır): sıfıra bölme\n[101]");
    EXPECT_EQ(run("fn f() { [1].map(|x| x);\n[].foo() }\nfn main() { f(); }"),
              "'f' içinde panik (2. satır): Vec üzerinde 'foo' yöntemi yok\n[101]");
    EXPECT_EQ(run("fn main() { [1].for_each(|_| std::process::exit(0x100000003)); print!(\"no\"); }"), "[3]");
    EXPECT_EQ(run(R"(fn main() -> R { "x".parse::<u8>()?; Ok(()) })"),
              "hata: ParseIntError { kind: InvalidDigit }\n[1]");
}

TEST(Machine, ThreeHundredCallsDeepByEveryRoad) {
    for (const std::string_view descend : {"down(n - 1)", "(down)(n - 1)", "[n - 1].map(down)", "D(n - 1).fmt(())",
                                           "[n - 1, 0].sort_by_key(down)", R"(format!("{}", D(n - 1)))"}) {
        const auto run_from = [&](int levels) {
            return run(
                base::format("struct D(i64); impl D {{ fn fmt(&self, f: F) {{ let n = self.0; if n > 0 {{ {0}; }} }} }}"
                             "fn down(n: i64) {{ if n > 0 {{ {0}; }} }} fn main() {{ down({1}); }}",
                             descend, levels));
        };
        EXPECT_EQ(run_from(298), "") << descend;
        EXPECT_TRUE(run_from(299).ends_with("içinde panik (1. satır): yığın taştı (çok derin özyineleme)\n[101]"))
            << descend;
    }
}

TEST(Machine, DeepValuesAreFreedAndRefusedWithoutRecursion) {
    constexpr std::string_view TOO_DEEP = "! değer çok derin iç içe";
    expect_values(
        {
            {"chain(100000); 1", "1"},
            {"chain(500).clone() == chain(500)", "true"},
            {"chain(5000).clone()", TOO_DEEP},
            {"chain(5000) == chain(5000)", TOO_DEEP},
            {"chain(5000) < chain(5000)", TOO_DEEP},
            {"chain(5000)", TOO_DEEP},
            {"HashSet::new().insert(chain(5000))", TOO_DEEP},
        },
        "struct Node { v: i64, next: Option<Box<Node>> } "
        "fn chain(n: i64) -> Option<Box<Node>> { let mut head = None; for i in 0..n { head = Some(Box::new(Node { v: "
        "i, "
        "next: head })); } head }");
    // Records of one field each, which are compared and freed in a loop, count their levels all the same.
    expect_values(
        {
            {"wrap(1000) == wrap(1000)", "true"},
            {"wrap(1000) == wrap(999)", "false"},
            {"wrap(1100) == wrap(1100)", TOO_DEEP},
            {"wrap(1100) != wrap(1100)", TOO_DEEP},
            {"let w = wrap(100000); 1", "1"},
        },
        "struct W(Option<Box<W>>); "
        "fn wrap(n: i64) -> W { let mut w = W(None); for _ in 0..n { w = W(Some(Box::new(w))); } w }");
}

} // namespace
} // namespace script
