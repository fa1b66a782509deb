// The functions that a script calls by path. Boxes wrap nothing. Durations and instants are in time.cpp.
#include <algorithm>

#include "base/format.h"
#include "base/number.h"
#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/iterators.h"
#include "user/src/zyl/vm/table.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

Result<V> string_from(const Call& call) {
    return clone_deep(TRY(call.text_arg()));
}

// A `VecDeque` is a list, made of the `Vec` or the array that it is given, which an array of `Copy` values keeps.
Result<V> deque_from(const Call& call) {
    if (!deref(call.arg()).is(V::List))
        return panic(base::format("'VecDeque::from' bir liste ya da dizi bekler, {} verildi", kind_name(call.arg())));
    return copy_of(call.arg());
}

// The program's path and its arguments, as texts.
Items program_args(const Call& call) {
    Items texts;
    for (const std::string& text : call.vm.host().args())
        texts.push_back(V(base::utf8::lossy(text)));
    return texts;
}

// An iterator, as Rust's `Args` is, whose length Rust's `zip` does not count on. The system's own `args()` is a list.
V rust_args(const Call& call) {
    V walk = V::iterator(program_args(call));
    walk.cursor().trusted = Trust::None;
    walk.cursor().arguments = true;
    return walk;
}

// `cmp::max` and `cmp::min`. Two integers share one type, as in Rust.
Result<V> choose(const Call& call, bool greatest) {
    const V& first = deref(call.arg(0));
    const V& second = deref(call.arg(1));
    const V& chosen = *TRY(ord_extreme(first, second, greatest, call.vm.types()));
    return first.is_integer() && second.is_integer() ? adopt(chosen, result_type(first, second)) : chosen;
}

Result<V> char_from_u32(const Call& call) {
    const auto code = static_cast<char32_t>(TRY(call.int_arg()));
    return base::utf8::is_scalar(code) ? some(V(code)) : none();
}

Result<V> char_from_digit(const Call& call) {
    const auto digit = static_cast<uint32_t>(TRY(call.int_arg()));
    // Rust's refuses only a radix past 36: one of 0 or 1 has no digit but the `0` of radix 1.
    const int64_t radix = call.int_arg(1).value_or(10);
    if (radix > 36)
        return panic("taban en çok 36 olabilir");
    if (digit >= radix)
        return none();
    return some(V(static_cast<char32_t>(digit < 10 ? '0' + digit : 'a' + digit - 10)));
}

Result<V> from_str_radix(const Call& call) {
    const V text = TRY(call.str_arg());
    TRY(call.int_arg(1));
    return parse_integer(call.vm, text.text(), TRY(call.radix_arg(1)), base::split_once(call.name, "::")->first);
}

Result<V> read_to_string(const Call& call) {
    auto bytes = call.vm.host().read_file(TRY(call.str_arg()).text());
    if (!bytes)
        return err(V(std::move(bytes.error())));
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return base::utf8::is_valid(text) ? ok(V(text)) : err(V(NOT_UTF8));
}

Result<V> write_file(const Call& call) {
    const V path = TRY(call.str_arg(0));
    const V contents = TRY(call.str_arg(1));
    auto written = call.vm.host().write_file(path.text(), contents.text());
    return written ? ok(V()) : err(V(std::move(written.error())));
}

// `&mut` of a field or an element is the value itself, so there only what lives in a cell can be exchanged.
bool swap_cells(const V& first, const V& second) {
    if (first.shape() != second.shape())
        return false;

    if (first.is(V::Str))
        std::swap(first.text(), second.text());
    else if (first.is(V::List))
        std::swap(first.list(), second.list());
    else if (first.is(V::Map))
        std::swap(first.table(), second.table());
    else if ((first.is(V::Tuple) || first.has_named_type()) && first.fields().size() == second.fields().size())
        std::ranges::swap_ranges(first.fields(), second.fields());
    else
        return false;
    return true;
}

Result<V> swap(const Call& call) {
    const V& first = call.arg(0);
    const V& second = call.arg(1);
    if (first.is(V::Ref) && second.is(V::Ref)) {
        V kept = first.place().content();
        first.set_content(second.place().content());
        second.set_content(std::move(kept));
    } else if (!swap_cells(V(deref(first)), V(deref(second)))) {
        return panic("mem::swap bu alanların ya da öğelerin yerini değiştiremez");
    }
    return V();
}

// What is taken from a field or an element (the value itself) must be emptied where it lies, which only a value in a
// cell of the same kind can be.
Result<V> take(const Call& call) {
    const V& place = call.arg();
    if (place.is(V::Ref) && place.writes_through()) {
        V taken = place.place().content();
        place.set_content(TRY(default_like(taken)));
        return taken;
    }

    V taken = TRY(default_like(deref(place)));
    if (!swap_cells(deref(place), taken))
        return panic("mem::take bu alanı ya da öğeyi boşaltamaz");
    return taken;
}

Result<V> replace(const Call& call) {
    const V& place = call.arg(0);
    if (place.is(V::Ref) && place.writes_through()) {
        V taken = place.place().content();
        place.set_content(call.arg(1));
        return taken;
    }

    V taken = TRY(clone_deep(call.arg(1)));
    if (!swap_cells(deref(place), taken))
        return panic("mem::replace bu alanın ya da öğenin değerini değiştiremez");
    return taken;
}

Result<V> exit(const Call& call) {
    return std::unexpected(Trap{V(TRY(call.int_arg()))});
}

Result<V> sleep(const Call& call) {
    call.vm.host().sleep_ms(std::max<int64_t>(TRY(call.int_arg()), 0));
    return V();
}

Result<V> random(const Call& call) {
    const uint64_t limit = std::max<int64_t>(TRY(call.int_arg()), 1);
    return V(call.vm.host().random() % limit);
}

constexpr Native FUNCTIONS[] = {
    {"Vec::new Vec::default VecDeque::new Vec::with_capacity", [](const Call&) { return Items(); }},
    {"VecDeque::from", deque_from, 1},
    {"String::new String::default String::with_capacity", [](const Call&) { return ""; }},
    {"String::from String::from_str", string_from},
    {"HashMap::new HashMap::with_capacity", [](const Call&) { return V::map(false); }},
    {"HashSet::new", [](const Call&) { return V::map(true); }},
    {"BTreeMap::new", [](const Call&) { return V::map(false, true); }},
    {"BTreeSet::new", [](const Call&) { return V::map(true, true); }},
    {"Box::new Some::from", [](const Call& call) { return call.arg(); }},
    {"default Default::default", [](const Call&) { return 0; }},
    {"drop mem::drop stdout io::stdout", [](const Call&) {}},
    {"stdin io::stdin", [](const Call&) { return V::standard_input(); }},
    {"env::args", [](const Call& call) { return rust_args(call); }},
    {"args", [](const Call& call) { return V(program_args(call)); }},

    {"max cmp::max", [](const Call& call) { return choose(call, true); }, 2},
    {"min cmp::min", [](const Call& call) { return choose(call, false); }, 2},
    {"sqrt f64::sqrt", [](const Call& call) -> Result<V> { return V(__builtin_sqrt(TRY(call.number_arg()))); }, 1},
    // Called as a value (`map(f64::from)`); a call by name is its argument's `into`.
    {"f64::from", [](const Call& call) { return library_into(call.arg(), "f64", call.vm.types()); }, 1},
    {"f32::from", [](const Call& call) { return library_into(call.arg(), "f32", call.vm.types()); }, 1},
    {code::F32_INSIDE, f32_inside, 1},
    {"char::from_u32", char_from_u32},
    {"char::from_digit", char_from_digit},
    {"char::from", [](const Call& call) { return cast(call.arg(), {CastTarget::Char}); }, 1},

    {"i64::from_str_radix u64::from_str_radix usize::from_str_radix i32::from_str_radix u32::from_str_radix "
     "u16::from_str_radix u8::from_str_radix i16::from_str_radix i8::from_str_radix i128::from_str_radix "
     "u128::from_str_radix",
     from_str_radix},

    {"fs::read_to_string", read_to_string},
    {"fs::write", write_file},
    {"mem::swap swap", swap, 2},
    {"mem::take take", take, 1},
    {"mem::replace replace", replace, 2},
    {"process::exit exit", exit},
    {"panic", [](const Call& call) -> Result<V> { return panic(TRY(call.str_arg()).text()); }},

    {"kovra::uptime_ms", [](const Call& call) { return call.vm.host().now_ms(); }},
    {"kovra::sleep_ms", sleep},
    {"kovra::random", random},
    {"kovra::clear", [](const Call& call) { call.vm.host().write("\x1b[2J\x1b[H", false); }},
};

} // namespace

Natives builtin_functions() {
    return FUNCTIONS;
}

} // namespace kovra::zyl::vm
