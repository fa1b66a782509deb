// The methods that consume an iterator, pulling one element at a time as Rust's do, and those of slices, which take
// the elements of a list at once.
#include <algorithm>
#include <cmath>
#include <ranges>

#include "base/format.h"
#include "base/math.h"
#include "base/try.h"
#include "base/utf8.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/iterators.h"
#include "user/src/zyl/vm/table.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

// For the methods that run no script code.
std::span<const V> elements(const Call& call) {
    return call.self.list().view();
}

V list_of(auto&& values) {
    return V(std::vector<V>(std::from_range, values));
}

// The payload of a `Some`, or null.
const V* inside_some(const V& value) {
    return deref(value).is_variant(code::OPTION, code::SOME) ? &deref(value).fields()[0] : nullptr;
}

// The two values of a tuple; none for anything else.
std::span<const V> as_pair(const V& value) {
    const V& tuple = deref(value);
    return tuple.is(V::Tuple) && tuple.fields().size() >= 2 ? tuple.fields() : std::span<V>();
}

Result<V> windows(const Call& call) {
    const size_t size = TRY(nonzero_count(call));
    const size_t runs_count = elements(call).size() >= size ? elements(call).size() - size + 1 : 0;
    TRY(check_list_size(runs_count > MAX_ELEMENTS / size ? MAX_ELEMENTS + 1 : runs_count * size));
    Items runs;
    for (auto rest = elements(call); rest.size() >= size; rest = rest.subspan(1))
        runs.push_back(list_of(rest.first(size)));
    return V(std::move(runs));
}

Result<V> chunks(const Call& call) {
    const size_t size = TRY(nonzero_count(call));
    Items runs;
    for (auto rest = elements(call); !rest.empty(); rest = rest.subspan(std::min(size, rest.size())))
        runs.push_back(list_of(rest.first(std::min(size, rest.size()))));
    return V(std::move(runs));
}

Result<V> split_at(const Call& call) {
    const size_t position = TRY(call.int_arg());
    if (position > elements(call).size())
        return panic("split_at sınır dışı");
    return V::pair(list_of(elements(call).first(position)), list_of(elements(call).subspan(position)));
}

Result<V> unzip(const Call& call) {
    Items firsts;
    Items seconds;
    for (const V& element : elements(call)) {
        if (const auto pair = as_pair(element); !pair.empty()) {
            firsts.push_back(pair[0]);
            seconds.push_back(pair[1]);
        }
    }
    return V::pair(V(std::move(firsts)), V(std::move(seconds)));
}

// The receiver as a source to pull from: an Iterator or a Range itself, which the consumer moves on as Rust's does,
// or a snapshot of a list.
Result<V> source(const Call& call) {
    return call.self.is(V::Range) ? call.self : iterator_over(call.self);
}

// Two lists: the elements that the closure accepts, in order, and those that it refuses.
Result<V> partition(const Call& call) {
    const Closure closure(call);
    Items accepted;
    Items refused;
    TRY(fold_over(TRY(source(call)), [&](const V& element) -> Result<bool> {
        (TRY(closure.accepts(element)) ? accepted : refused).push_back(element);
        return true;
    }));
    return V::pair(V(std::move(accepted)), V(std::move(refused)));
}

Result<V> for_each(const Call& call) {
    const Closure closure(call);
    TRY(fold_over(TRY(source(call)), [&](const V& element) -> Result<bool> {
        TRY(closure(element));
        return true;
    }));
    return V();
}

// The position of the first element that the closure answers with `wanted`, and the element.
Result<std::optional<std::pair<size_t, V>>> search(const Call& call, bool wanted, const V& from) {
    const Closure closure(call);
    std::optional<std::pair<size_t, V>> found;
    size_t position = 0;
    TRY(walk(from, [&](const V& element) -> Result<bool> {
        if (TRY(closure.accepts(element)) == wanted)
            found.emplace(position, element);
        ++position;
        return !found;
    }));
    return found;
}

Result<std::optional<std::pair<size_t, V>>> search(const Call& call, bool wanted) {
    return search(call, wanted, TRY(source(call)));
}

Result<V> find(const Call& call) {
    const V from = TRY(source(call));
    return handed(from, TRY(search(call, true, from)).transform([](auto found) { return found.second; }));
}

Result<V> position(const Call& call) {
    return opt(TRY(search(call, true)).transform([](auto found) { return size_value(found.first); }));
}

// From the back, counting down from the length, as Rust's needs an exact one.
Result<V> rposition(const Call& call) {
    const V from = TRY(source(call));
    const auto length = extent_of(from).exact;
    if (!length)
        return panic("rposition uzunluğu bilinen bir yineleyici ister");
    size_t position = *length;
    for (V element; TRY(pull_back(from, element));) {
        --position;
        if (TRY(call.accepts(element)))
            return some(size_value(position));
    }
    return none();
}

Result<V> find_map(const Call& call) {
    const Closure closure(call);
    V found = none();
    TRY(walk(TRY(source(call)), [&](const V& element) -> Result<bool> {
        V answer = TRY(closure(element));
        if (!inside_some(answer))
            return true;
        found = std::move(answer);
        return false;
    }));
    return found;
}

Result<V> fold(const Call& call) {
    V total = call.arg(0);
    TRY(fold_over(TRY(source(call)), [&](const V& element) -> Result<bool> {
        total = TRY(call.vm.call_value(call.arg(1), {&total, &element}));
        return true;
    }));
    return total;
}

Result<V> reduce(const Call& call) {
    const Closure closure(call);
    std::optional<V> total;
    const V from = TRY(source(call));
    TRY(reduce_over(from, [&](const V& element) -> Result<bool> {
        total = total ? TRY(closure(*total, element)) : element;
        return true;
    }));
    return handed(from, std::move(total));
}

// The source of a consumer that needs every element, which an endless one would never give.
Result<V> finite(V from, std::string_view consumer) {
    if (extent_of(from).endless)
        return panic(base::format("sınırsız yineleyicide '{}' hiç bitmez", consumer));
    return from;
}

Result<V> finite_source(const Call& call) {
    return finite(TRY(source(call)), call.name);
}

Result<V> count(const Call& call) {
    size_t counted = 0;
    TRY(fold_over(TRY(finite_source(call)), [&](const V&) -> Result<bool> { return ++counted; }));
    return size_value(counted);
}

Result<V> last(const Call& call) {
    std::optional<V> seen;
    const V from = TRY(finite_source(call));
    TRY(fold_over(from, [&](const V& element) -> Result<bool> {
        seen = element;
        return true;
    }));
    return handed(from, std::move(seen));
}

// The elements before the one wanted are pulled too, so their closures run.
Result<V> nth(const Call& call) {
    uint64_t wanted = TRY(call.int_arg());
    std::optional<V> found;
    const V from = TRY(source(call));
    // Through the adapters that pass Rust's `nth` on, to a program's own `nth` below them.
    if (from.is(V::Iterator) && !from.walks_plainly()) {
        V element;
        if (TRY(nth_of(from, wanted, element)))
            found = std::move(element);
        return handed(from, std::move(found));
    }
    TRY(walk(from, [&](const V& element) -> Result<bool> {
        if (wanted-- > 0)
            return true;
        found = element;
        return false;
    }));
    return handed(from, std::move(found));
}

enum class Extreme { Least, Greatest };

// The last of the greatest elements, or the first of the least. As in Rust, the best so far is compared with each
// new one, in that order.
template <Extreme wanted, Comparison compare, bool by_key = false>
Result<V> extreme(const Call& call) {
    const bool runs_nothing = !by_key && compare == natural_order;
    std::optional<V> best;
    V best_key;
    const V from = TRY(runs_nothing ? finite_source(call) : source(call));
    TRY(reduce_over(from, [&](const V& element) -> Result<bool> {
        V key = by_key ? TRY(call.apply(element)) : element;
        if (!best || (TRY(compare(call, best_key, key)) == Order::Greater) == (wanted == Extreme::Least)) {
            best = element;
            best_key = std::move(key);
        }
        return true;
    }));
    return handed(from, std::move(best));
}

// Sums or multiplies, one element at a time, so that an overflow stops the pulling where Rust's does: as floats when
// the hint or an element asks for that.
template <bool multiply>
Result<V> total(const Call& call) {
    // A type of the program's that implements `Sum` or `Product` makes its own total of the walk, as Rust's does.
    if (!call.hint.empty()) {
        if (const auto own = call.vm.method_of_type(call.hint, multiply ? "product" : "sum")) {
            const V walk = TRY(source(call));
            return call.vm.call_with(*own, walk);
        }
    }
    const V from = TRY(finite_source(call));

    // In the type that the hint names, or else in that of the elements: a sum of u64 values may pass the largest
    // i64, and one of u8 values may not pass 255.
    // Floats are added in the type of the hint or of an f32 among them, an f32 rounded at every step; a sum starts
    // from -0.0, as Rust's does, so that an empty one is -0.0.
    bool floats = call.hint.starts_with('f');
    bool single = call.hint == "f32";
    bool counted = false;
    double real = multiply ? 1.0 : -0.0;
    V result(uint64_t{multiply}, int_type_named(call.hint).value_or(IntType::Inferred));
    const code::Operator operation = multiply ? code::Operator::Multiply : code::Operator::Add;
    TRY(fold_over(from, [&](const V& wrapped) -> Result<bool> {
        const V& element = deref(wrapped);
        if (element.is_float() && !floats) {
            floats = true;
            if (counted)
                real = as_f(result);
        }
        if (floats) {
            single = single || element.is_f32();
            const double sum = multiply ? real * as_f(element) : real + as_f(element);
            real = as_type(sum, single ? FloatType::F32 : FloatType::Inferred);
            return true;
        }
        counted = true;
        // An i128 or u128 past 64 bits, as an element or as the total, is worked out whole.
        if (!element.is_int() || result.is_wide()) [[unlikely]] {
            if (!element.is_integer())
                return panic("toplama sayı ister");
            result = TRY(integer_binary(operation, result, element));
            return true;
        }
        const IntType type = result_type(result, element);
        // Where neither side nor the result may lie past i64::MAX, a total that does not overflow 64 bits is the
        // exact one, and the common case needs no arithmetic in 128 bits.
        int64_t quick;
        if (!is_unsigned_wide(type) && !is_unsigned_wide(result.int_type()) && !is_unsigned_wide(element.int_type()) &&
            !(multiply ? __builtin_mul_overflow(result.integer(), element.integer(), &quick)
                       : __builtin_add_overflow(result.integer(), element.integer(), &quick))) [[likely]] {
            if (!fits_quickly(quick, type))
                return panic("taşma");
            if (type == IntType::Inferred && leaves_i32(result.integer(), element.integer(), quick)) [[unlikely]]
                return untyped_past_i32();
            result = V(static_cast<uint64_t>(quick), type);
            return true;
        }
        if (is_wide_type(type)) {
            result = TRY(integer_binary(operation, result, element));
            return true;
        }
        Wide exact;
        const bool overflowed = multiply ? __builtin_mul_overflow(wide(result), wide(element), &exact)
                                         : __builtin_add_overflow(wide(result), wide(element), &exact);
        if (overflowed || !fits(exact, exact < 0, type))
            return panic("taşma");
        result = V(static_cast<uint64_t>(exact), type);
        return true;
    }));
    if (!floats)
        return result;
    return V(real, single ? FloatType::F32 : call.hint == "f64" ? FloatType::F64 : FloatType::Inferred);
}

Result<V> joined(const Call& call, std::string_view separator) {
    std::string text;
    for (std::string_view before; const V& element : elements(call)) {
        text += std::exchange(before, separator);
        TRY(call.vm.show(element, Style::Display, text));
    }
    return V(std::move(text));
}

// The first None or Err, which ends the pulling, or else the list of all the payloads.
Result<V> collect_payloads(const V& from, V (*wrap)(V)) {
    Items payloads;
    std::optional<V> failure;
    TRY(walk(from, [&](const V& wrapped) -> Result<bool> {
        const V& element = deref(wrapped);
        if (element.is_variant(code::OPTION, code::NONE) || element.is_variant(code::RESULT, code::ERR)) {
            failure = element;
            return false;
        }
        TRY(check_list_size(payloads.size() + 1));
        payloads.push_back(element.is(V::Enum) && !element.fields().empty() ? element.fields()[0] : element);
        return true;
    }));
    return failure ? *failure : wrap(V(std::move(payloads)));
}

// What Rust's `collect` into a `BTreeMap` or `BTreeSet` does, which a type's own comparisons see: it sorts what it
// gathered (see `sort_for_tree`), keeps the last of each run of neighbours that `!=` does not tell apart, asking
// `key != next` of each but the last, and builds its tree of what is left, in that order, asking nothing more.
Result<V> collect_into_tree(const Call& call, const V& from, bool is_set) {
    std::vector<V> pairs;
    TRY(walk(
        from,
        [&](const V& element) -> Result<bool> {
            TRY(check_list_size(pairs.size() + 1));
            V pair = V::record(V::Tuple, 2);
            if (is_set) {
                pair.fields()[0] = element;
            } else if (const auto parts = as_pair(element); !parts.empty()) {
                pair.fields()[0] = parts[0];
                pair.fields()[1] = parts[1];
            } else {
                return true;
            }
            pairs.push_back(std::move(pair));
            return true;
        },
        gathering(from)));
    TRY(sort_for_tree(call, pairs, is_set));
    V collected = V::map(is_set, true);
    for (size_t position = 0; position < pairs.size(); ++position) {
        const V& key = pairs[position].fields()[0];
        if (position + 1 < pairs.size() && !TRY(ne(key, pairs[position + 1].fields()[0])))
            continue;
        TRY(collected.table().append_last(key, pairs[position].fields()[1]));
    }
    TRY(collected.table().check_collected());
    return collected;
}

// A `BTreeMap` or `BTreeSet` takes the elements as a `Vec` does, a `HashMap` or `HashSet` by folding over them.
Result<V> collect_table(const Call& call, const V& from, bool is_set) {
    const bool ordered = call.hint.starts_with("BTree");
    if (ordered && own_comparisons) [[unlikely]]
        return collect_into_tree(call, from, is_set);
    V collected = V::map(is_set, ordered);
    auto each = [&](const V& element) -> Result<bool> {
        if (is_set)
            TRY(collected.table().insert(element, V()));
        else if (const auto pair = as_pair(element); !pair.empty())
            TRY(collected.table().insert(pair[0], pair[1]));
        return true;
    };
    TRY(walk(from, each, ordered ? gathering(from) : Consuming::Folding));
    return collected;
}

Result<V> collect(const Call& call) {
    const V from = TRY(source(call));
    if (call.hint == "Option" || call.hint == "Result")
        return collect_payloads(from, call.hint == "Option" ? some : ok);
    if (call.hint == "HashMap" || call.hint == "BTreeMap")
        return collect_table(call, from, false);
    if (call.hint == "HashSet" || call.hint == "BTreeSet")
        return collect_table(call, from, true);
    if (call.hint != "String")
        return V(TRY(drain(from, "collect", gathering(from))));
    std::string text; // by folding, as Rust's `String` takes them
    TRY(fold_over(TRY(finite(from, call.name)), [&](const V& element) -> Result<bool> {
        TRY(call.vm.show(element, Style::Display, text));
        return true;
    }));
    return V(std::move(text));
}

// Lists of lists make one list of copies, as slices of slices do in Rust, with the separator between them (its
// elements, when it is a slice); anything else makes a string. What an empty list makes, which its value does not
// show, the compiler tells: a list where its elements are lists.
Result<V> joined_lists(const Call& call, const V* separator) {
    const auto& parts = elements(call);
    const bool lists = parts.empty()
                           ? call.hint == "Vec"
                           : std::ranges::all_of(parts, [](const V& part) { return deref(part).is(V::List); });
    if (!lists)
        return separator ? joined(call, TRY(call.text_arg()).text()) : joined(call, "");
    const std::span<const V> between = !separator                      ? std::span<const V>()
                                       : deref(*separator).is(V::List) ? deref(*separator).list().view()
                                                                       : std::span<const V>(&deref(*separator), 1);
    // Rust clones each element, which only a type's own `clone` tells from a copy.
    const auto taken = [](const V& element) { return own_clones ? clone_value(element) : copy_of(element); };
    Items all;
    for (bool first = true; const V& part : parts) {
        const auto& list = deref(part).list();
        TRY(check_list_size(all.size() + list.size() + (first ? 0 : between.size())));
        for (const V& element : std::exchange(first, false) ? std::span<const V>() : between)
            all.push_back(TRY(taken(element)));
        for (const V& element : list.view())
            all.push_back(TRY(taken(element)));
    }
    return V(std::move(all));
}

bool is_nan(const V& wrapped_left, const V& wrapped_right) {
    const V& left = deref(wrapped_left);
    const V& right = deref(wrapped_right);
    return left.is_float() && right.is_float() && (std::isnan(left.real()) || std::isnan(right.real()));
}

// Rust's `Iterator::eq`, `cmp` and the others: element by element, each side pulled once a step, the receiver first,
// until two elements differ or a side ends (and then the other is pulled once more), so that the closures of both
// sides run as often as there. `eq` and `ne` ask `==` of the elements, which `Unordered` stands for failing; the
// others their order.
Result<Order> compare_walks(const Call& call) {
    const bool equality = call.name == "eq" || call.name == "ne";
    const OrderKind kind = call.name == "cmp" ? OrderKind::Total : OrderKind::Partial;
    const V& given = deref(call.arg());
    const V mine = TRY(source(call));
    const V theirs = given.is(V::Range) ? given : TRY(iterator_over(call.vm, given));
    for (V left, right;;) {
        if (!TRY(pull(mine, left)))
            return TRY(pull(theirs, right)) ? Order::Less : Order::Equal;
        if (!TRY(pull(theirs, right)))
            return Order::Greater;
        if (equality) {
            if (!TRY(eq(left, right)))
                return Order::Unordered;
        } else if (kind == OrderKind::Partial && is_nan(left, right)) {
            return Order::Unordered; // a NaN has no place in an order
        } else if (const Order order = TRY(cmp(left, right, kind)); order != Order::Equal) {
            return order;
        }
    }
}

Result<V> compare_walks_method(const Call& call) {
    const Order order = TRY(compare_walks(call));
    const std::string_view name = call.name;
    if (name == "cmp")
        return ordering(order);
    if (name == "partial_cmp")
        return order == Order::Unordered ? none() : some(ordering(order));
    const bool holds = name == "eq"   ? order == Order::Equal
                       : name == "ne" ? order != Order::Equal
                       : name == "lt" ? order == Order::Less
                       : name == "le" ? order == Order::Less || order == Order::Equal
                       : name == "gt" ? order == Order::Greater
                                      : order == Order::Greater || order == Order::Equal;
    return V(holds);
}

// These pull one element at a time from a lazy iterator or a range, and walk a list's snapshot.
constexpr Native CONSUMERS[] = {
    {"eq ne lt le gt ge cmp partial_cmp", compare_walks_method, 1},
    {"for_each", for_each},
    {"any", [](const Call& call) -> Result<V> { return V(TRY(search(call, true)).has_value()); }},
    {"all", [](const Call& call) -> Result<V> { return V(!TRY(search(call, false))); }},
    {"position", position},
    {"find", find},
    {"rposition", rposition},
    {"find_map", find_map},
    {"fold", fold, 2},
    {"partition", partition, 1},
    {"reduce", reduce},
    {"count", count},
    {"last", last},
    {"nth", nth},
    {"max", extreme<Extreme::Greatest, natural_order>},
    {"min", extreme<Extreme::Least, natural_order>},
    {"max_by", extreme<Extreme::Greatest, closure_order>},
    {"min_by", extreme<Extreme::Least, closure_order>},
    {"max_by_key", extreme<Extreme::Greatest, natural_order, true>},
    {"min_by_key", extreme<Extreme::Least, natural_order, true>},
    {"sum", total<false>},
    {"product", total<true>},
    {"collect", collect},
};

// The methods of slices, which take the elements all at once.
constexpr Native SLICE_METHODS[] = {
    {"windows", walked<windows>},
    {"chunks", walked<chunks>},
    {"split_at", split_at},
    {"unzip", unzip},
    {"last_n", [](const Call&) { return Items(); }},
    {"join", [](const Call& call) { return joined_lists(call, &call.arg()); }, 1},
    {"concat", [](const Call& call) { return joined_lists(call, nullptr); }},
    {"to_string", [](const Call& call) { return joined(call, ""); }},
};

// An iterator's own: those that must not take every element, and those that take none.
Result<V> peek(const Call& call) {
    Peeking* peeking = call.self.walks_plainly() ? nullptr : call.self.cursor().stage->peeking();
    if (!peeking)
        return panic(base::format("'{}' yalnızca peekable() ile yapılmış yineleyicide var", call.name));
    return peeking->peek();
}

Result<V> next_if(const Call& call) {
    const V seen = TRY(peek(call));
    if (seen.is_variant(code::OPTION, code::NONE))
        return seen;
    const bool wanted =
        call.name == "next_if_eq" ? TRY(eq(seen.fields()[0], call.arg())) : TRY(call.accepts(seen.fields()[0]));
    if (!wanted)
        return none();
    V element;
    TRY(pull(call.self, element));
    return handed(call.self, std::move(element));
}

// The characters still to come, as `Chars::as_str` gives them, without taking them.
Result<V> rest_as_str(const Call& call) {
    if (!call.self.walks_plainly())
        return panic("as_str yalnızca chars() yineleyicisinde var");
    const Cursor& cursor = call.self.cursor();
    std::string text;
    for (uint64_t position = cursor.end - cursor.left; position < cursor.end; ++position) {
        const V& element = deref(cursor.snapshot[position]);
        if (!element.is(V::Char))
            return panic("as_str yalnızca chars() yineleyicisinde var");
        base::utf8::append(text, element.character());
    }
    return V(std::move(text));
}

Result<V> length(const Call& call) {
    const auto exact = extent_of(call.self).exact;
    if (!exact)
        return panic("bu yineleyicinin uzunluğu bilinmiyor (len yok)");
    return size_value(*exact);
}

Result<V> next_back(const Call& call) {
    V element;
    return TRY(pull_back(call.self, element)) ? handed(call.self, std::move(element)) : none();
}

constexpr Native ITERATOR_METHODS[] = {
    {"next",
     [](const Call& call) -> Result<V> {
         V element;
         return TRY(pull(call.self, element)) ? handed(call.self, std::move(element)) : none();
     }},
    {"next_back", next_back},
    {"peek", peek},
    {"next_if next_if_eq", next_if, 1},
    {"as_str", rest_as_str},
    {"len", length},
    {"is_empty", [](const Call& call) -> Result<V> { return V(TRY(length(call)).integer() == 0); }},
};

} // namespace

Natives iterator_adapters() {
    return CONSUMERS;
}

Natives slice_methods() {
    return SLICE_METHODS;
}

Natives iterator_methods() {
    return ITERATOR_METHODS;
}

} // namespace kovra::zyl::vm
