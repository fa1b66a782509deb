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

// A number of elements to make room for, within the lists that there may be.
Result<size_t> room_arg(const Call& call, size_t position) {
    const int64_t room = TRY(call.int_arg(position));
    if (room < 0)
        return panic("kapasite taştı");
    TRY(check_list_size(static_cast<size_t>(room)));
    return static_cast<size_t>(room);
}

// A list with no elements and room for `room`, as Rust's `capacity` tells it.
V empty_list(size_t room) {
    Items items;
    items.set_room(room);
    return V(std::move(items));
}

// `Vec::from` of an array, a slice or another list copies its elements; of a text it gives the text's bytes, as
// Rust's `From<&str> for Vec<u8>` does.
Result<V> vec_from(const Call& call) {
    const V& given = deref(call.arg());
    if (given.is(V::Str)) {
        std::vector<V> values;
        for (const uint8_t byte : given.text())
            values.emplace_back(uint64_t{byte}, IntType::U8);
        return V(std::move(values));
    }
    if (!given.is(V::List))
        return panic(base::format("'Vec::from' bir liste, dizi ya da metin bekler, {} verildi", kind_name(call.arg())));
    return copy_of(call.arg());
}

// `HashSet::from([..])` and the other collections made of an array: what `collect` into that type makes of it.
template <const std::string_view& kind>
Result<V> collection_from(const Call& call) {
    const V& given = deref(call.arg());
    if (!given.is(V::List))
        return panic(base::format("'{}::from' bir dizi bekler, {} verildi", kind, kind_name(call.arg())));
    const V walk = V::iterator(TRY(items(TRY(copy_of(given)))));
    return find_native(iterator_adapters(), "collect")->run({call.vm, walk, call.args, kind, "collect"});
}
constexpr std::string_view HASH_SET = "HashSet";
constexpr std::string_view B_TREE_SET = "BTreeSet";
constexpr std::string_view HASH_MAP = "HashMap";
constexpr std::string_view B_TREE_MAP = "BTreeMap";

// The payload of a `Some`; null for anything else.
const V* inside_some(const V& value) {
    const V& option = deref(value);
    return option.is_variant(code::OPTION, code::SOME) ? &option.fields()[0] : nullptr;
}

// The iterators that `iter::once`, `iter::repeat`, `iter::successors` and `iter::from_fn` make, which pull as Rust's
// do: `repeat` clones its value for each element, `successors` calls its closure on each element as it hands it
// out, and `from_fn` calls its closure for each element asked for, as long as it gives `Some`.
class Once : public Stage {
public:
    Once(Vm& vm, V value) : Stage(vm), value_(std::move(value)) {}
    Result<StagePointer> copy() const override { return copied(*this); }
    Result<bool> next(V& element) override { return give(element); }
    Result<bool> next_back(V& element) override { return give(element); }
    Extent extent() const override { return {.exact = given_ ? 0 : 1, .trusted = Trust::Folding}; }

private:
    Result<bool> give(V& element) {
        if (given_)
            return false;
        given_ = true;
        element = std::move(value_);
        return true;
    }
    std::vector<V*> sources() override { return {&value_}; }

    V value_;
    bool given_ = false;
};

class Repeat : public Stage {
public:
    Repeat(Vm& vm, V value) : Stage(vm), value_(std::move(value)) {}
    Result<StagePointer> copy() const override { return copied(*this); }
    Result<bool> next(V& element) override {
        element = TRY(clone_value(value_));
        return true;
    }
    Result<bool> next_back(V& element) override { return next(element); }
    Extent extent() const override { return {.endless = true}; }

private:
    std::vector<V*> sources() override { return {&value_}; }

    V value_;
};

// `iter::repeat_n` gives its value `count` times, clones before the last, which is the value itself, as Rust's does.
class RepeatN : public Stage {
public:
    RepeatN(Vm& vm, V value, uint64_t count) : Stage(vm), value_(std::move(value)), left_(count) {}
    Result<StagePointer> copy() const override { return copied(*this); }
    Result<bool> next(V& element) override {
        if (left_ == 0)
            return false;
        element = --left_ == 0 ? std::move(value_) : TRY(clone_value(value_));
        return true;
    }
    Result<bool> next_back(V& element) override { return next(element); }
    Extent extent() const override { return {.exact = left_, .trusted = Trust::Folding}; }

private:
    std::vector<V*> sources() override { return {&value_}; }

    V value_;
    uint64_t left_;
};

// `iter::repeat_with` calls its closure for each element asked for, and never ends.
class RepeatWith : public Stage {
public:
    RepeatWith(Vm& vm, V function) : Stage(vm), function_(std::move(function)) {}
    Result<StagePointer> copy() const override { return copied(*this); }
    Result<bool> next(V& element) override {
        element = TRY(vm_.call_value(function_, {}));
        return true;
    }
    Extent extent() const override { return {.endless = true}; }

private:
    std::vector<V*> sources() override { return {}; }
    V* closure() override { return &function_; }

    V function_;
};

class Successors : public Stage {
public:
    Successors(Vm& vm, V first, V function) : Stage(vm), coming_(std::move(first)), function_(std::move(function)) {}
    Result<StagePointer> copy() const override { return copied(*this); }
    Result<bool> next(V& element) override {
        const V* payload = inside_some(coming_);
        if (!payload)
            return false;
        element = *payload;
        coming_ = TRY(vm_.call_function(function_, element));
        return true;
    }

private:
    std::vector<V*> sources() override { return {&coming_}; }
    V* closure() override { return &function_; }

    V coming_;
    V function_;
};

class FromFn : public Stage {
public:
    FromFn(Vm& vm, V function) : Stage(vm), function_(std::move(function)) {}
    Result<StagePointer> copy() const override { return copied(*this); }
    Result<bool> next(V& element) override {
        const V answer = TRY(vm_.call_value(function_, {}));
        const V* payload = inside_some(answer);
        if (!payload)
            return false;
        element = *payload;
        return true;
    }

private:
    std::vector<V*> sources() override { return {}; }
    V* closure() override { return &function_; }

    V function_;
};

Result<V> function_arg(const Call& call, size_t position) {
    const V& function = deref(call.arg(position));
    if (!function.is(V::Fn))
        return call.wrong_kind(position, "kapanış");
    return function;
}

Result<V> once(const Call& call) {
    return V::iterator(StagePointer(new Once(call.vm, call.arg())));
}

Result<V> repeat(const Call& call) {
    return V::iterator(StagePointer(new Repeat(call.vm, call.arg())));
}

Result<V> repeat_n(const Call& call) {
    const int64_t count = TRY(call.int_arg(1));
    return V::iterator(StagePointer(new RepeatN(call.vm, call.arg(0), static_cast<uint64_t>(count))));
}

Result<V> repeat_with(const Call& call) {
    return V::iterator(StagePointer(new RepeatWith(call.vm, TRY(function_arg(call, 0)))));
}

Result<V> successors(const Call& call) {
    const V& first = deref(call.arg(0));
    if (!first.is_enum(code::OPTION))
        return call.wrong_kind(0, "Option");
    return V::iterator(StagePointer(new Successors(call.vm, first, TRY(function_arg(call, 1)))));
}

Result<V> from_fn(const Call& call) {
    return V::iterator(StagePointer(new FromFn(call.vm, TRY(function_arg(call, 0)))));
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
    // Of two cells, the cell whose content is chosen.
    const V& given = call.arg(0);
    if (given.is(V::Ref) && (given.holder() == V::Holder::RefCell || given.holder() == V::Holder::Cell))
        return &chosen == &first ? given : call.arg(1);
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
    {"Vec::new Vec::default VecDeque::new", [](const Call&) { return empty_list(0); }},
    {"Vec::with_capacity", [](const Call& call) -> Result<V> { return empty_list(TRY(room_arg(call, 0))); }},
    {"VecDeque::from", deque_from, 1},
    {"Vec::from", vec_from, 1},
    {"String::new String::default String::with_capacity", [](const Call&) { return ""; }},
    {"String::from String::from_str", string_from},
    {"HashMap::new HashMap::with_capacity", [](const Call&) { return V::map(false); }},
    {"HashSet::new", [](const Call&) { return V::map(true); }},
    {"BTreeMap::new", [](const Call&) { return V::map(false, true); }},
    {"BTreeSet::new", [](const Call&) { return V::map(true, true); }},
    {"HashSet::from", collection_from<HASH_SET>, 1},
    {"BTreeSet::from", collection_from<B_TREE_SET>, 1},
    {"HashMap::from", collection_from<HASH_MAP>, 1},
    {"BTreeMap::from", collection_from<B_TREE_MAP>, 1},
    {"iter::once once", once, 1},
    {"iter::repeat repeat", repeat, 1},
    {"iter::repeat_n repeat_n", repeat_n, 2},
    {"iter::repeat_with repeat_with", repeat_with, 1},
    {"iter::successors successors", successors, 2},
    {"iter::from_fn from_fn", from_fn, 1},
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
    // Of the integers only a `u8` converts into a character: one of another type, or an untyped one past 255, is
    // refused by name as rustc refuses it, rather than taken as `as char` takes it.
    {"char::from", [](const Call& call) { return library_into(call.arg(), "char", call.vm.types()); }, 1},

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
