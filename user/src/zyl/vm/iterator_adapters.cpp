// The iterator methods. All of them are eager: each runs at once over a snapshot of a list and gives a new list or a
// single value.
#include <algorithm>
#include <ranges>

#include "base/math.h"
#include "base/try.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/table.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

Items snapshot(const Call& call) {
    return call.self.list();
}

// For the methods that run no script code.
std::span<const V> elements(const Call& call) {
    return call.self.list().view();
}

V list_of(auto&& values) {
    return V(std::vector<V>(std::from_range, values));
}

Result<size_t> count_arg(const Call& call, int64_t at_least) {
    return std::max(TRY(call.int_arg()), at_least);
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

Result<V> take(const Call& call) {
    return list_of(elements(call).first(std::min(TRY(count_arg(call, 0)), elements(call).size())));
}

Result<V> skip(const Call& call) {
    return list_of(elements(call).subspan(std::min(TRY(count_arg(call, 0)), elements(call).size())));
}

Result<V> step_by(const Call& call) {
    const size_t stride = TRY(count_arg(call, 1));
    Items kept;
    for (size_t position = 0; position < elements(call).size(); position += stride)
        kept.push_back(elements(call)[position]);
    return V(std::move(kept));
}

Result<V> chain(const Call& call) {
    Items both = snapshot(call);
    const Items added = TRY(call.items_arg());
    TRY(check_list_size(both.size() + added.size()));
    for (const V& element : added)
        both.push_back(element);
    return V(std::move(both));
}

Result<V> zip(const Call& call) {
    const Items others = TRY(call.items_arg());
    std::vector<V> pairs;
    pairs.reserve(std::min(elements(call).size(), others.size()));
    for (const auto& [left, right] : std::views::zip(elements(call), others.view()))
        pairs.push_back(V::pair(left, right));
    return V(std::move(pairs));
}

Result<V> enumerate(const Call& call) {
    std::vector<V> pairs;
    pairs.reserve(elements(call).size());
    for (const V& element : elements(call))
        pairs.push_back(V::pair(size_value(pairs.size()), element));
    return V(std::move(pairs));
}

Result<V> windows(const Call& call) {
    const size_t size = TRY(count_arg(call, 1));
    const size_t runs_count = elements(call).size() >= size ? elements(call).size() - size + 1 : 0;
    TRY(check_list_size(runs_count > MAX_ELEMENTS / size ? MAX_ELEMENTS + 1 : runs_count * size));
    Items runs;
    for (auto rest = elements(call); rest.size() >= size; rest = rest.subspan(1))
        runs.push_back(list_of(rest.first(size)));
    return V(std::move(runs));
}

Result<V> chunks(const Call& call) {
    const size_t size = TRY(count_arg(call, 1));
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

// Calls the closure on each element and lets `gather` build a list from the element and the answer, until it says no.
// It never keeps more than it is given, so room for that much is taken at once.
Result<V> adapt(const Call& call, auto gather) {
    const Items originals = snapshot(call);
    const Closure closure(call);
    std::vector<V> gathered;
    gathered.reserve(originals.size());
    for (const V& element : originals) {
        V answer = TRY(closure(element));
        if (!gather(gathered, element, answer))
            break;
    }
    return gathered.empty() ? V(Items()) : V(std::move(gathered));
}

Result<V> map(const Call& call) {
    const Items originals = snapshot(call);
    const Closure closure(call);
    std::vector<V> answers;
    answers.reserve(originals.size());
    for (const V& element : originals)
        answers.push_back(TRY(closure(element)));
    return V(std::move(answers));
}

template <bool goes_on>
Result<V> keep_accepted(const Call& call) {
    return adapt(call, [](std::vector<V>& kept, const V& element, const V& answer) {
        if (truthy(answer))
            kept.push_back(element);
        return goes_on || truthy(answer);
    });
}

template <bool goes_on>
Result<V> keep_payloads(const Call& call) {
    return adapt(call, [](std::vector<V>& kept, const V&, const V& answer) {
        const V* payload = inside_some(answer);
        if (payload)
            kept.push_back(*payload);
        return goes_on || payload;
    });
}

// The closure is called for every element all the same.
Result<V> skip_while(const Call& call) {
    return adapt(call, [](std::vector<V>& kept, const V& element, const V& answer) {
        if (!kept.empty() || !truthy(answer))
            kept.push_back(element);
        return true;
    });
}

Result<V> for_each(const Call& call) {
    const Closure closure(call);
    for (const V& element : snapshot(call))
        TRY(closure(element));
    return V();
}

Result<V> inspect(const Call& call) {
    Items seen = snapshot(call);
    TRY(for_each(call));
    return V(std::move(seen));
}

Result<V> flat_map(const Call& call) {
    Items all;
    for (const V& element : snapshot(call)) {
        const Items part = TRY(items(TRY(call.apply(element))));
        TRY(check_list_size(all.size() + part.size()));
        for (const V& inner : part)
            all.push_back(inner);
    }
    return V(std::move(all));
}

// The position of the first element that the closure answers with `wanted`.
Result<std::optional<size_t>> search(const Call& call, const Items& list, bool wanted) {
    const Closure closure(call);
    for (size_t position = 0; position < list.size(); ++position) {
        if (TRY(closure.accepts(list[position])) == wanted)
            return position;
    }
    return std::nullopt;
}

Result<V> find(const Call& call) {
    const Items list = snapshot(call);
    return opt(TRY(search(call, list, true)).transform([&](size_t position) { return list[position]; }));
}

Result<V> rposition(const Call& call) {
    const Items list = snapshot(call);
    for (size_t position = list.size(); position-- > 0;) {
        if (TRY(call.accepts(list[position])))
            return some(size_value(position));
    }
    return none();
}

Result<V> find_map(const Call& call) {
    const Closure closure(call);
    for (const V& element : snapshot(call)) {
        if (V answer = TRY(closure(element)); inside_some(answer))
            return answer;
    }
    return none();
}

Result<V> fold(const Call& call) {
    V total = call.arg(0);
    for (const V& element : snapshot(call))
        total = TRY(call.vm.call_value(call.arg(1), {&total, &element}));
    return total;
}

Result<V> reduce(const Call& call) {
    const Closure closure(call);
    std::optional<V> total;
    for (const V& element : snapshot(call))
        total = total ? TRY(closure(*total, element)) : element;
    return opt(std::move(total));
}

enum class Extreme { Least, Greatest };

// The last of the greatest elements, or the first of the least.
template <Extreme wanted, Comparison compare, bool by_key = false>
Result<V> extreme(const Call& call) {
    std::optional<V> best;
    V best_key;
    for (const V& element : snapshot(call)) {
        V key = by_key ? TRY(call.apply(element)) : element;
        if (!best || (TRY(compare(call, key, best_key)) == Order::Less) == (wanted == Extreme::Least)) {
            best = element;
            best_key = std::move(key);
        }
    }
    return opt(std::move(best));
}

// Sums or multiplies: as floats when the hint or any element asks for that.
template <bool multiply>
Result<V> total(const Call& call) {
    const auto is_float = [](const V& element) { return deref(element).is_float(); };
    if (call.hint.starts_with('f') || std::ranges::any_of(elements(call), is_float)) {
        // An f32 total is rounded at every step, and a sum starts from -0.0, as Rust's: an empty one is -0.0.
        const bool single = call.hint == "f32" || std::ranges::any_of(elements(call), [](const V& element) {
                                return deref(element).is_f32();
                            });
        const FloatType type = single ? FloatType::F32 : call.hint == "f64" ? FloatType::F64 : FloatType::Inferred;
        V result(multiply ? 1.0 : -0.0, type);
        for (const V& element : elements(call))
            result = V(multiply ? result.real() * as_f(element) : result.real() + as_f(element), type);
        return result;
    }

    // In the type that the hint names, or else in that of the elements: a sum of u64 values may pass the largest
    // i64, and one of u8 values may not pass 255.
    V result(uint64_t{multiply}, int_type_named(call.hint).value_or(IntType::Inferred));
    for (const V& wrapped : elements(call)) {
        const V& element = deref(wrapped);
        if (!element.is_int())
            return panic("toplama sayı ister");
        const IntType type = result_type(result, element);
        Wide exact;
        const bool overflowed = multiply ? __builtin_mul_overflow(wide(result), wide(element), &exact)
                                         : __builtin_add_overflow(wide(result), wide(element), &exact);
        if (overflowed || !fits(exact, type))
            return panic("taşma");
        result = V(static_cast<uint64_t>(exact), type);
    }
    return result;
}

Result<V> joined(const Call& call, std::string_view separator) {
    std::string text;
    for (std::string_view before; const V& element : elements(call)) {
        text += std::exchange(before, separator);
        TRY(call.vm.show(element, Style::Display, text));
    }
    return V(std::move(text));
}

// The first None or Err, or else the list of all the payloads.
Result<V> collect_payloads(const Call& call, V (*wrap)(V)) {
    Items payloads;
    for (const V& wrapped : elements(call)) {
        const V& element = deref(wrapped);
        if (element.is_variant(code::OPTION, code::NONE) || element.is_variant(code::RESULT, code::ERR))
            return element;
        payloads.push_back(element.is(V::Enum) && !element.fields().empty() ? element.fields()[0] : element);
    }
    return wrap(V(std::move(payloads)));
}

Result<V> collect_table(const Call& call, bool is_set) {
    V collected = V::map(is_set, call.hint.starts_with("BTree"));
    for (const V& element : elements(call)) {
        if (is_set)
            TRY(collected.table().insert(element, V()));
        else if (const auto pair = as_pair(element); !pair.empty())
            TRY(collected.table().insert(pair[0], pair[1]));
    }
    return collected;
}

// Lists of lists make one list, as slices of slices do in Rust; anything else makes a string.
Result<V> concat(const Call& call) {
    const auto& parts = elements(call);
    if (parts.empty() || !std::ranges::all_of(parts, [](const V& part) { return deref(part).is(V::List); }))
        return joined(call, "");
    Items all;
    for (const V& part : parts) {
        TRY(check_list_size(all.size() + deref(part).list().size()));
        for (const V& element : deref(part).list().view())
            all.push_back(element);
    }
    return V(std::move(all));
}

Result<V> collect(const Call& call) {
    if (call.hint == "String")
        return joined(call, "");
    if (call.hint == "Option" || call.hint == "Result")
        return collect_payloads(call, call.hint == "Option" ? some : ok);
    if (call.hint == "HashMap" || call.hint == "BTreeMap")
        return collect_table(call, false);
    if (call.hint == "HashSet" || call.hint == "BTreeSet")
        return collect_table(call, true);
    return V(snapshot(call));
}

constexpr Native ADAPTERS[] = {
    {"fuse peekable", [](const Call& call) { return snapshot(call); }},
    {"rev", [](const Call& call) { return list_of(std::views::reverse(elements(call))); }},
    {"take", take},
    {"skip", skip},
    {"step_by", step_by},
    {"chain", chain},
    {"zip", zip},
    {"enumerate", enumerate},
    {"windows", windows},
    {"chunks", chunks},
    {"split_at", split_at},
    {"unzip", unzip},
    {"last_n", [](const Call&) { return Items(); }},

    {"map", map},
    {"filter", keep_accepted<true>},
    {"take_while", keep_accepted<false>},
    {"filter_map", keep_payloads<true>},
    {"map_while", keep_payloads<false>},
    {"skip_while", skip_while},
    {"inspect", inspect},
    {"for_each", for_each},
    {"flat_map", flat_map},
    {"any", [](const Call& call) -> Result<V> { return V(TRY(search(call, snapshot(call), true)).has_value()); }},
    {"all", [](const Call& call) -> Result<V> { return V(!TRY(search(call, snapshot(call), false))); }},
    {"position",
     [](const Call& call) -> Result<V> { return opt(TRY(search(call, snapshot(call), true)).transform(size_value)); }},
    {"find", find},
    {"rposition", rposition},
    {"find_map", find_map},
    {"fold", fold, 2},
    {"reduce", reduce},

    {"max", extreme<Extreme::Greatest, natural_order>},
    {"min", extreme<Extreme::Least, natural_order>},
    {"max_by", extreme<Extreme::Greatest, closure_order>},
    {"min_by", extreme<Extreme::Least, closure_order>},
    {"max_by_key", extreme<Extreme::Greatest, natural_order, true>},
    {"min_by_key", extreme<Extreme::Least, natural_order, true>},
    {"sum", total<false>},
    {"product", total<true>},
    {"join", [](const Call& call) -> Result<V> { return joined(call, TRY(call.text_arg()).text()); }},
    {"concat", concat},
    {"to_string", [](const Call& call) { return joined(call, ""); }},
    {"collect", collect},
};

} // namespace

Natives iterator_adapters() {
    return ADAPTERS;
}

} // namespace kovra::zyl::vm
