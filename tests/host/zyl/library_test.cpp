// Built-in functions and methods where they fail or differ from Rust's. What is alike is checked by tests/scripts/.
#include <cmath>
#include <gtest/gtest.h>
#include <set>

#include "tests/host/zyl/script.h"
#include "user/src/zyl/vm/table.h"

namespace script {
namespace {

TEST(Library, Functions) {
    expect_values({
        {R"((String::from('5'), max(2, 3), min("y", "x"), sqrt(-1), Box::new()))", R"(("5", 3, "x", NaN, ()))"},
        {"default()", "! varsayılan değerin türü bilinmiyor: türünü yazın"},
        {"(char::from_u32(0xD800), char::from_digit(12, 16), char::from_digit(10))", "(None, Some('c'), None)"},
        {R"((u32::from_str_radix("-1", 10), i64::from_str_radix(" 1", 10)))",
         R"((Err(ParseIntError { kind: InvalidDigit }), Err(ParseIntError { kind: InvalidDigit })))"},
        {"char::from_digit(1, 37)", "! taban en çok 36 olabilir"},
        {"sleep(Duration::from_secs(61)); sleep(-1); kovra::clear()", "<61000 ms><0 ms>\x1b[2J\x1b[H()"},
        {"(kovra::random(6), kovra::random(0), env::args().collect::<Vec<_>>(), io::stdout().flush())",
         R"((5, 0, ["betik", "bir"], Ok(())))"},
        // The system's own work in u64s, as the machine does: what they are given and give is of that type.
        {"let r = kovra::random(1); let w = 10; kovra::sleep_ms(w); (r.wrapping_sub(1), kovra::uptime_ms() + w)",
         "<10 ms>(18446744073709551615, 10)"},
        {"let w = 10; kovra::sleep_ms(w); w - 11", "! aritmetik taşma"},
        {R"((fs::read_to_string("f"), fs::write("f", 1)))",
         "(Err(\"stream did not contain valid UTF-8\"), Err(\"salt okunur\"))"},
        {"let mut b = true; (mem::take(&mut b), b)", "(true, false)"},
        // Two `&mut` of one array given to one call, which rustc refuses (E0499).
        {"let mut v = [1, 2]; mem::swap(&mut v[0], &mut v[1])",
         "1. satır: 'v' 1. satırda değiştirilebilir ödünç alınmışken (&mut) değiştirilemez: ödünç 1. satırda yine "
         "kullanılıyor, ki rustc bunu derlemez; ödüncü değişiklikten önce son kez kullanın ya da bir kopyasını alın "
         "(clone)"},
        {"let mut v = [1]; mem::take(&mut v[0])", "! mem::take bu alanı ya da öğeyi boşaltamaz"},
        {"max(1)", "! 'max' 2 argüman ister"},
        {"exit(1.0)", "1. satır: uyumsuz türler: 'main' içinde bir değer hem i32 hem {float} olmalı, ki rustc bunu "
                      "derlemez: birini öbürüne 'as' ile çevirin"},
        {"foo::bar()", "! 'foo::bar' bilinmiyor ya da desteklenmiyor (bar)"},
    });
}

TEST(Library, MissingMethodsNameTheirFamily) {
    expect_values(
        {
            {"4.trunc()", "! tamsayı üzerinde 'trunc' yöntemi yok"},
            {"1.0.cmp(2)", "1. satır: uyumsuz türler: 'main' içinde bir değer hem {integer} hem {float} olmalı, ki "
                           "rustc bunu derlemez: birini öbürüne 'as' ile çevirin"},
            {"true.f()", "! bool üzerinde 'f' yöntemi yok"},
            {"'a'.f()", "! char üzerinde 'f' yöntemi yok"},
            {R"("a".f::<T>())", "1. satır: &str üzerinde 'f' yöntemi yok, ki rustc bunu derlemez"},
            {"(1..3).f()", "! aralık üzerinde 'f' yöntemi yok"},
            {"[1].iter().f()", "! yineleyici üzerinde 'f' yöntemi yok"},
            {"HashMap::new().f()", "! eşleme üzerinde 'f' yöntemi yok"},
            {"HashMap::new().entry(1).f()", "! entry üzerinde 'f' yok"},
            {"None.f()", "! Option/Result üzerinde 'f' yöntemi yok"},
            {"Less.f()", "! Ordering üzerinde 'f' yok"},
            {"stdin().f()", "! Stdin üzerinde 'f' yok"},
            {R"(S("ş".repeat(50)).f())", "! 'f' yöntemi bulunamadı (S(\"şşşşşşşşşşşşşşşşşşşşşşşşşşşşşşşşşşşşş)"},
            {"let mut n = 1; let r = &mut n; r.push(1)",
             "! tamsayıda 'push' yöntemi yok (or_default() her türe 0 koyar: or_insert_with(Vec::new) gibi bir değer "
             "verin)"},
            {"stdin().read_line(1)", "! read_line bir &mut String ister"},
            {"[S(0), [1, 2], S(0)].map(|x| x.len())", "[7, 2, 7]"},
        },
        "struct S(T); impl S { fn len(&self) { 7 } }");
}

TEST(Library, Numbers) {
    expect_values({
        {"(1.0.exp(), 10.0.ln(), 0.0.cos(), 3.0.sin())",
         "(2.718281828459045, 2.302585092994046, 1.0, 0.1411200080598672)"},
        {"(0.5.atan(), 1.0.tan(), 2.0.powf(0.5), 1.0.atan())",
         "(0.4636476090008061, 1.5574077246549023, 1.4142135623730951, 0.7853981633974483)"},
        {"(710.0.exp(), (-746.0).exp(), (-1.0).ln(), 0.0.ln(), (-8.0).powf(0.5), 0.0.powf(-0.5), 2.0.powf(-10.0))",
         "(inf, 0.0, NaN, -inf, NaN, inf, 0.0009765625)"},
        {"(consts::PI.sin(), (-0.0).atan2(-1.0), 1e300.atan(), 5e-324.ln(), (-744.0).exp() > 0.0)",
         "(1.2246467991473532e-16, -3.141592653589793, 1.5707963267948966, -744.4400719213812, true)"},
        {"((-2.5).round(), (-0.4).round(), (-0.5).trunc(), 0.49999999999999994.round(), 0.0.signum(), 9.sqrt())",
         "(-3.0, -0.0, -0.0, 0.0, 1.0, 3.0)"},
        {"((-1.0).powi(i32::MAX), (-1.0).powi(i32::MAX - 1), (-2.0).powi(1 << 30), 2.0.powi(-2))",
         "(-1.0, 1.0, inf, 0.25)"},
        {"(-1.0).powi(1i64 << 31)", "1. satır: uyumsuz türler: 'main' içinde bir değer hem i32 hem i64 olmalı, ki "
                                    "rustc bunu derlemez: birini öbürüne 'as' ile çevirin"},
        {"((-2).pow(63) == i64::MIN, (i64::MIN + 1).abs(), 7.rem_euclid(3), 7.div_euclid(-2))",
         "(true, 9223372036854775807, 1, -3)"},
        {"(5.saturating_sub(7), 5usize.saturating_sub(7), i64::MIN.checked_div(-1))", "(-2, 0, None)"},
        {"2.pow(63)", "! aritmetik taşma"},
        {"1.clamp(2, 1)", "! clamp: alt sınır üst sınırdan büyük"},
    });
}

TEST(Library, Strings) {
    expect_values({
        {R"(("  12 ".parse::<u8>(), "-5".parse::<u32>(), "300".parse::<u8>(), "3.5".parse(), " x".parse::<String>()))",
         R"((Err(ParseIntError { kind: InvalidDigit }), Err(ParseIntError { kind: InvalidDigit }), )"
         R"(Err(ParseIntError { kind: PosOverflow }), Err(ParseIntError { kind: InvalidDigit }), Ok(" x")))"},
        {R"(("x".parse::<f64>(), "1".parse::<bool>(), "ab".parse::<char>()))",
         R"((Err(ParseFloatError { kind: Invalid }), Err(ParseBoolError), Err(ParseCharError { kind: TooManyChars })))"},
        {R"(("p,q,".split_terminator(',').collect::<Vec<_>>(), "pXqX".replacen("X", "-", 1), )"
         R"("ß".to_ascii_uppercase(), "çağ".to_ascii_uppercase()))",
         R"((["p", "q"], "p-qX", "ß", "çAğ"))"},
        {R"(("abc".get(1..10), "abc".get(1..3), "abc".get(2..1)))", R"((None, Some("bc"), None))"},
        {R"("abc".get(1))", "! aralık bekleniyordu: 'get' yöntemine tamsayı verildi"},
        // A list's methods and the machine's own steps are no text's.
        {R"("xy".rev())", "1. satır: &str üzerinde 'rev' yöntemi yok, ki rustc bunu derlemez"},
        {R"(String::from("ça").char_count())",
         "1. satır: String üzerinde 'char_count' yöntemi yok, ki rustc bunu derlemez"},
        {R"(let mut s = String::from("ça"); s.truncate(3); s.truncate(-1); s.push('5'); s.push_str("6"); s)",
         R"("ça56")"},
        {R"(let mut s = String::from("ça"); s.truncate(1); s)", "! karakter sınırında değil"},
        {R"(String::from("ç").remove(1))", "! geçersiz dizin"},
        {R"(String::from("ç").insert(-1, 'a'))", "! karakter sınırında değil"},
        // What only a `String` has is no `&str`'s.
        {R"(let mut s = "ça"; s.push('5'); s)", "1. satır: &str üzerinde 'push' yöntemi yok, ki rustc bunu derlemez"},
        {R"("ab".repeat(1 << 62))", "! dizge çok büyük"},
    });
}

// Every method that looks for a pattern takes a text, a character, a list of characters or a closure.
TEST(Library, Patterns) {
    expect_values({
        {R"("a1b22c333".split(|c: char| c.is_ascii_digit()).collect::<Vec<_>>())",
         R"(["a", "b", "", "c", "", "", ""])"},
        {R"(("a, b;c".split([',', ';']).collect::<Vec<_>>(), "ab".split("").collect::<Vec<_>>(), )"
         R"("a-b-c".splitn(2, |c| c == '-').collect::<Vec<_>>()))",
         R"((["a", " b", "c"], ["", "a", "b", ""], ["a", "b-c"]))"},
        {R"(("x1y".find(|c: char| c.is_numeric()), "x1y2".rfind(|c: char| c.is_numeric()), "héllo".rfind('l')))",
         "(Some(1), Some(3), Some(4))"},
        {R"(("a1".contains(|c: char| c.is_numeric()), "1a".starts_with(|c: char| c.is_numeric()), "a1".ends_with(['1'])))",
         "(true, true, true)"},
        {R"(("#ab".strip_prefix(|c| c == '#'), "ab!".strip_suffix(['!', '?']), "ab".strip_prefix("b")))",
         R"((Some("ab"), Some("ab"), None))"},
        {R"(("k = v".split_once(|c: char| c == '='), "a1b2c".replace(|c: char| c.is_numeric(), "_")))",
         R"((Some(("k ", " v")), "a_b_c"))"},
        {R"(("pXqXr".replacen("X", "-", 1), "aaa".replacen('a', "b", 2), "ab".replacen("", "-", 9)))",
         R"(("p-qXr", "bba", "-a-b-"))"},
        {R"(let mut n = 0; "abc".split(|c| { n += 1; c == 'b' }); n)", "3"},
        {R"("a".split(|c| c.f()))", "! char üzerinde 'f' yöntemi yok"},
    });
}

// A method or function given a value of a kind that it does not take says so, and names itself.
TEST(Library, ArgumentsOfAKindThatIsNotTaken) {
    expect_values(
        {
            {R"("ab".split(1))", "! dizge, karakter, karakter listesi ya da kapanış bekleniyordu: 'split' yöntemine "
                                 "tamsayı verildi"},
            {R"("ab".contains([1]))", "! dizge, karakter, karakter listesi ya da kapanış bekleniyordu: 'contains' "
                                      "yöntemine liste verildi"},
            {R"("ab".replace("a", 1))", "! dizge bekleniyordu: 'replace' yöntemine tamsayı verildi"},
            {R"(let mut s = String::new(); s.push(5))", "! karakter bekleniyordu: 'push' yöntemine tamsayı verildi"},
            {R"(let mut s = String::new(); s.push("a"))", "! karakter bekleniyordu: 'push' yöntemine dizge verildi"},
            {R"(let mut s = String::new(); s.push_str('a'))",
             "! dizge bekleniyordu: 'push_str' yöntemine karakter verildi"},
            {R"(String::from("ab").insert(0, "c"))", "! karakter bekleniyordu: 'insert' yöntemine dizge verildi"},
            {R"(String::from("ab").insert_str(0, S))", "! dizge bekleniyordu: 'insert_str' yöntemine S verildi"},
            {R"("ab".eq_ignore_ascii_case(None))",
             "! dizge bekleniyordu: 'eq_ignore_ascii_case' yöntemine Option verildi"},
            {"String::from(5)", "1. satır: uyumsuz türler: 'main' içinde bir değer hem String hem {integer} olmalı, ki "
                                "rustc bunu derlemez"},
            {R"("ab".repeat("3"))",
             "1. satır: uyumsuz türler: 'main' içinde bir değer hem &str hem usize olmalı, ki rustc bunu derlemez"},
            {R"("ab".splitn(1))", "! 'splitn' 2 argüman ister"},
            {"exit()", "! tamsayı argüman bekleniyordu: 'exit' işlevine 1. argüman verilmedi"},
            {R"(1.0.max("2"))",
             "1. satır: uyumsuz türler: 'main' içinde bir değer hem &str hem {float} olmalı, ki rustc bunu derlemez"},
            {"1.5.clamp(0, [2])", "1. satır: uyumsuz türler: 'main' içinde bir değer hem {integer} hem {float} olmalı, "
                                  "ki rustc bunu derlemez: birini öbürüne 'as' ile çevirin"},
            {"sqrt('a')", "! sayı bekleniyordu: 'sqrt' işlevine karakter verildi"},
            {"[1].extend(2)", "! yinelenebilir değer bekleniyordu: 'extend' yöntemine tamsayı verildi"},
            {"[1].zip(Ok(2))", "! yinelenebilir değer bekleniyordu: 'zip' yöntemine Result verildi"},
            {"[1, 2].join(0)", "! dizge bekleniyordu: 'join' yöntemine tamsayı verildi"},
            {"[1].map(2)", "1. satır: uyumsuz türler: 'main' içinde bir değer hem {integer} hem closure olmalı, ki "
                           "rustc bunu derlemez"},
            {"Some(1).and_then(Some(2))", "! kapanış bekleniyordu: 'and_then' yöntemine Option verildi"},
            {"[2, 1].sort_by_key(0..1)", "! kapanış bekleniyordu: 'sort_by_key' yöntemine aralık verildi"},
            {"HashSet::new().union([1])", "! küme ya da eşleme bekleniyordu: 'union' yöntemine liste verildi"},
            {R"((['a', 'b'].as_str(), String::from("ab").as_str()))", R"(("ab", "ab"))"},
            {R"("ab".as_str())", "1. satır: &str üzerinde 'as_str' yöntemi yok, ki rustc bunu derlemez"},
            {R"(let mut c = "héllo".chars(); c.next(); c.as_str())", R"("éllo")"},
            {"[1].as_str()", "! Vec üzerinde 'as_str' yöntemi yok"},
            {"1.as_str()", "! tamsayı üzerinde 'as_str' yöntemi yok"},
        },
        "struct S;");
}

// The closure that a method calls for each element: each element goes through the whole chain before the next is
// pulled, a value that is no closure is refused by an adapter when it is made and by a consumer at the first call,
// and a closure behind a reference is read anew.
TEST(Library, ClosuresThatMethodsCall) {
    expect_values({
        {"let mut seen = vec![]; let n = [3, 1, 2].iter().map(|n| { seen.push(n); n * 2 }).filter(|n| { seen.push(n); "
         "*n > 2 }).count(); (n, seen)",
         "(2, [3, 6, 1, 2, 2, 4])"},
        {"let mut seen = vec![]; let p = [1, 2, 3].iter().position(|n| { seen.push(n); n == 2 }); (p, seen)",
         "(Some(1), [1, 2])"},
        {"(Vec::new().map(2), Vec::new().any(0), [5].iter().enumerate().map(|(i, n)| i + n).sum::<i64>())",
         "1. satır: uyumsuz türler: 'main' içinde bir değer hem {integer} hem closure olmalı, ki rustc bunu derlemez"},
        {"Vec::new().filter(0)",
         "1. satır: uyumsuz türler: 'main' içinde bir değer hem {integer} hem closure olmalı, ki rustc bunu derlemez"},
        {"[1, 2].map(2)",
         "1. satır: uyumsuz türler: 'main' içinde bir değer hem {integer} hem closure olmalı, ki rustc bunu derlemez"},
        {"[1, 2].filter(|n| n.f()).count()", "! tamsayı üzerinde 'f' yöntemi yok"},
        {"let f = |n: i64| n + 1; let g = &f; ([1, 2].map(g), [1].iter().map(*g).collect::<Vec<i64>>())",
         "([2, 3], [2])"},
    });
}

TEST(Library, Lists) {
    expect_values({
        {"([1, 2, 3].get(1..9), [1, 2, 3].get(1..), [1].get(2..3), [1].get(-1), [1].nth(-1), [].last_index())",
         "(None, Some([2, 3]), None, None, None, -1)"},
        {"([1].take(-3).collect::<Vec<_>>(), (5..2).count())", "([], 0)"},
        {"(1, 2).len()", "1. satır: (i32, i32) üzerinde 'len' yöntemi yok, ki rustc bunu derlemez"},
        {"[1, 2].step_by(0).count()", "! 'step_by' sıfır alamaz"},
        {"[1, 2].windows(0).count()", "! 'windows' sıfır alamaz"},
        {"[1, 2].chunks(-1).count()", "! 'chunks' sıfır alamaz"},
        {"([1, 2.5].sum(), [1].sum::<f64>(), [].product())",
         "1. satır: uyumsuz türler: 'main' içinde bir değer hem {integer} hem {float} olmalı, ki rustc bunu derlemez: "
         "birini öbürüne 'as' ile çevirin"},
        {"[(1,), (2, 3), 4].unzip()",
         "1. satır: uyumsuz türler: 'main' içinde bir değer hem (..) hem {integer} olmalı, ki rustc bunu derlemez"},
        {"[i64::MAX, 1].sum()", "! taşma"},
        {"['a'].sum()", "! toplama sayı ister"},
        {"[1].insert(2, 0)", "! insert dizini sınır dışı"},
        {"[1].swap_remove(1)", "! remove dizini sınır dışı"},
        {"[1].swap(0, -1)", "! swap dizini sınır dışı"},
        {"[1].split_at(2)", "! split_at sınır dışı"},
        {"[1].resize(-1, 0)", "! liste çok büyük"},
        {"(0..).step_by(1 << 60).take(2).collect::<Vec<_>>()", "[0, 1152921504606846976]"},
        {"(0..).map(|x| x).count()", "! sınırsız yineleyicide 'count' hiç bitmez"},
        {"(0..).skip(1).collect::<Vec<_>>()", "! sınırsız yineleyicide 'collect' hiç bitmez"},
        {"(0..).sum::<i64>()", "! sınırsız yineleyicide 'sum' hiç bitmez"},
        {"(0..).rev().next()", "! yineleyici sondan okunamaz (sınırsız aralık)"},
        {"(0..50000001).count()", "50000001"},
        {"let mut it = [1].iter().map(|x| x); for _ in 0..3000 { it = it.map(|x| x + 1); } it.next()",
         "! yineleyici zinciri çok uzun"},
        {"fn f(n: i64) -> i64 { if n == 0 { return 0; } let mut it = [n].iter().map(|x| x); "
         "for _ in 0..20 { it = it.map(|x| x); } it.map(|x| f(x - 1) + 1).sum() } f(120)",
         "! değer çok derin iç içe"},
        {R"([1, 5, 2].skip_while(|x| { print!("{x}"); x < 3 }).collect::<Vec<_>>())", "15[5, 2]"},
        // A closure that changes the list being sorted: refused, as rustc refuses a change under the sort's &mut.
        {R"(let mut v = [3, 1, 2]; v.sort_by_key(|x| { print!("{x}"); v.clear(); x }); v)",
         "1. satır: 'v' 1. satırda değiştirilebilir ödünç alınmışken (&mut) değiştirilemez: ödünç 1. satırda yine "
         "kullanılıyor, ki rustc bunu derlemez; ödüncü değişiklikten önce son kez kullanın ya da bir kopyasını alın "
         "(clone)"},
        {"let mut v = (0..50).collect(); v.sort_by(|a, b| if (a + b) % 3 == 0 { Greater } else { 0 }); v.sum()",
         "1225"},
        // What rustc cannot judge: a sort past 20 elements whose closure reads input or calls the system stops.
        {"let mut v: Vec<i64> = (0..30).collect(); v.sort_by_key(|x| { kovra::random(6); *x }); v.len()",
         "! 'sort_by_key' 20 öğeden uzun listede kapanışı Rust'ınkinden başka sırada ve sayıda çağırır; bu çağrılar "
         "görülür: kapanış kovra:: işlevi çağırıyor"},
        {"let mut v: Vec<i64> = (0..21).collect(); v.sort_by(|a, b| { let mut s = String::new(); "
         "io::stdin().read_line(&mut s).unwrap(); a.cmp(b) }); v.len()",
         "! 'sort_by' 20 öğeden uzun listede kapanışı Rust'ınkinden başka sırada ve sayıda çağırır; bu çağrılar "
         "görülür: kapanış girdi okuyor"},
        {"let mut v: Vec<i64> = (0..20).collect(); v.sort_by_key(|x| { kovra::random(6); -x }); v[0]", "19"},
    });
}

// Strings and lists stop growing at the same bound however they grow; a string one byte past half of it is enough to
// show that each way is refused before the memory is taken.
TEST(Library, GrowthIsBounded) {
    expect_values(
        {
            {"let mut s = half(); let t = half(); s = s + &t; 0", "! dizge çok büyük"},
            {"let mut s = half(); let t = s.clone(); s += &t; 0", "! dizge çok büyük"},
            {"let mut s = half(); let t = s.clone(); s.push_str(&t); s.len()", "! dizge çok büyük"},
            {"let mut s = half(); let t = s.clone(); s.insert_str(1, &t); 0", "! dizge çok büyük"},
            {"let s = half(); s.repeat(2); 0", "! dizge çok büyük"},
            {R"(format!("{:>16777216}{:>16777216}", 1, 2).len())", "33554432"},
            {"(0..20000).collect::<Vec>().windows(10000).len()", "! liste çok büyük"},
            {"[0; 50000001]", "! liste çok büyük"},
        },
        R"(fn half() -> String { "ab".repeat(1 << 28) + "c" })");
}

// Large integers hash by their value; a float that holds one exactly stays the same key.
TEST(Library, KeysHashByTheirExactValue) {
    using vm::V;
    std::set<uint32_t> hashes;
    for (int64_t key = int64_t{1} << 62; key < (int64_t{1} << 62) + 4096; ++key)
        hashes.insert(static_cast<uint32_t>(vm::hash_key(V(key))));
    EXPECT_GT(hashes.size(), 4000u);

    for (const int64_t key : {int64_t{0}, int64_t{1} << 53, int64_t{1} << 62, INT64_MIN, int64_t{-7}})
        EXPECT_EQ(vm::hash_key(V(key)), vm::hash_key(V(static_cast<double>(key)))) << key;
    EXPECT_EQ(vm::hash_key(V(0.0)), vm::hash_key(V(-0.0)));

    expect_values({
        {"let mut m = HashMap::new(); m.insert(1i64 << 62, 'a'); m.insert((1 << 62) + 1, 'b'); "
         "(m.get(1 << 62).copied(), m.get((1 << 62) + 1).copied(), m.len())",
         "(Some('a'), Some('b'), 2)"},
        // A float is never the key of an integer, however alike they hash.
        {"let mut m = HashMap::new(); m.insert(4, 'c'); m.get(4.0)",
         "1. satır: uyumsuz türler: 'main' içinde bir değer hem {integer} hem {float} olmalı, ki rustc bunu derlemez: "
         "birini öbürüne 'as' ile çevirin"},
    });
}

using vm::V;

V set_of(std::initializer_list<V> members) {
    V set = V::map(true);
    for (const V& member : members)
        EXPECT_TRUE(set.table().append(member, V()));
    return set;
}

// Keys that differ deep inside, or only in what a set holds, do not share a hash, and equal ones do, whatever the
// order of a set's members. A NaN equals nothing, so NaN keys need not share one either. Such keys once all went to
// one chain of the table, which made a map of them quadratic.
TEST(Library, KeysHashWhatEqualityCompares) {
    std::set<uint32_t> nested, sets, nans, lists;
    for (int64_t key = 0; key < 4096; ++key) {
        nested.insert(uint32_t(vm::hash_key(vm::some(vm::some(vm::some(vm::some(vm::some(vm::some(V(key))))))))));
        sets.insert(uint32_t(vm::hash_key(set_of({V(key), V(-key), V("a")}))));
        nans.insert(uint32_t(vm::hash_key(vm::some(V(std::nan(""))))));
        lists.insert(uint32_t(vm::hash_key(V(std::vector<V>{V(0), set_of({V(0), vm::some(V(key))})}))));
    }
    for (const auto* hashes : {&nested, &sets, &nans, &lists})
        EXPECT_GT(hashes->size(), 4000u);

    EXPECT_EQ(vm::hash_key(set_of({V(1), V(2), V(3)})), vm::hash_key(set_of({V(3), V(1), V(2.0)})));
    EXPECT_EQ(vm::hash_key(vm::some(set_of({V("x"), vm::some(V(1))}))),
              vm::hash_key(vm::some(set_of({vm::some(V(1.0)), V("x")}))));

    expect_values({
        {"let mut s = HashSet::new(); s.insert([1, 2].collect::<BTreeSet>()); s.contains([2, 1].collect::<BTreeSet>())",
         "true"},
        {"let mut m = HashMap::new(); for i in 0..3000 { m.insert(Some(Some(Some(Some(Some(i))))), i); }; "
         "(m.get(Some(Some(Some(Some(Some(2999)))))).copied(), m.len())",
         "(Some(2999), 3000)"},
    });
}

// Past what a hash looks at whole, a key still hashes parts from its whole extent: keys of bytes, or of pairs, that
// differ in a run of 16 parts at either end or in the middle spread, and equal ones (an integer against its float)
// hash alike.
TEST(Library, LongKeysSpread) {
    const auto key = [](size_t length, size_t at, int64_t value, bool pairs) {
        std::vector<V> parts;
        for (size_t position = 0; position < length; ++position) {
            const V part(position >= at && position < at + 16 ? value : 0);
            parts.push_back(pairs ? V::pair(V(1), part) : part);
        }
        return V(std::move(parts));
    };
    for (const bool pairs : {false, true}) {
        for (const size_t length : {size_t{66'048}, size_t{70'000}, size_t{200'000}}) {
            std::set<uint64_t> hashes;
            for (int64_t value = 1; value <= 50; ++value) {
                for (const size_t at : {size_t{0}, length / 2, length - 16})
                    hashes.insert(vm::hash_key(key(length, at, value, pairs)));
            }
            EXPECT_EQ(hashes.size(), 150u) << length << (pairs ? " pairs" : " bytes");
        }
    }
    std::vector<V> floats(70'000, V(0.0));
    std::fill(floats.end() - 16, floats.end(), V(5.0));
    EXPECT_EQ(vm::hash_key(key(70'000, 69'984, 5, false)), vm::hash_key(V(std::move(floats))));
}

TEST(Library, MapsAndOptions) {
    expect_values({
        {"let mut m = BTreeMap::new(); for k in [3, 1, 2, 1] { m.insert(k, m.len()); } m", "{1: 3, 2: 2, 3: 0}"},
        {"let mut m = HashMap::new(); for k in [3, 1, 2, 1] { m.insert(k, m.len()); } m", "{3: 0, 1: 3, 2: 2}"},
        // A float is no key, since a NaN is unequal to itself.
        {"let mut s = HashSet::new(); let n = 0.0 / 0.0; [n, n, 0.0, -0.0].map(|k| s.insert(k))",
         "1. satır: 'insert': HashSet anahtarı {float}, ki Hash ve Eq değil, rustc bunu derlemez"},
        {"let mut s = HashSet::new(); let mut k = [1]; s.insert(k); k.push(2); (s.contains([1]), s.contains(k))",
         "(true, false)"},
        {"let mut s = (0..5000).collect::<HashSet>(); for k in 0..5000 { if k % 999 != 0 { s.remove(k); } } "
         "s.insert(1); s",
         "{0, 999, 1998, 2997, 3996, 4995, 1}"},
        {"let mut m = HashMap::new(); *m.entry(1).or_insert_with(|| { for k in 2..99 { m.insert(k, 0); } 5 }) += 1; "
         "m[1]",
         "6"},
        {"[(1, 2), (3, 4)].collect::<HashMap>() == [(3, 4), (1, 2)].collect::<HashMap>()", "true"},
        {"let s = [1, 2].collect::<HashSet>(); (s.union([2, 3].collect::<HashSet>()).collect::<Vec<_>>(), "
         "s.difference(HashSet::new()).collect::<Vec<_>>())",
         "([1, 2, 3], [1, 2])"},
        {"let mut o = Some(1); (o.take(), o, None.unwrap_or_default(), Ok(5).is_some(), Ok(1).filter(|_| 1))",
         "(Some(1), None, 0, true, None)"},
        {"None.unwrap()", "! None değeri üzerinde unwrap"},
        {R"(Err("x").unwrap())", "! Err değeri üzerinde unwrap: x"},
        {R"(Err("x").expect("neden"))", "! neden"},
    });
}

} // namespace
} // namespace script
