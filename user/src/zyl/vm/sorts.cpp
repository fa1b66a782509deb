// The sorts of a list. Rust does not say how it sorts, but what it does can be seen: up to `SHORT_LIST` elements
// every one of its sorts, stable or not, inserts each element in turn among those before it, asking from the
// nearest whether it goes before, `element < earlier` (the elements' `lt`, or the closure's answer `Less`), and its
// key sorts ask the key of both sides of every comparison.
// There the sorts here make the same calls in the same order, so that a closure that counts, records or prints them
// sees what it sees under Rust. Past that length they merge, which gives the order of Rust's stable sorts but other
// calls; the compiler marks a sort whose calls the program could see (see `compiler/effects.cpp`), and such a sort
// stops there before any call. An unstable sort past that length stops too where two elements compare equal but can
// be told apart, since Rust's algorithm would decide their order.
//
// The sorts work on a copy, which the list becomes when every call has succeeded.
#include <algorithm>

#include "base/format.h"
#include "base/text.h"
#include "base/try.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

constexpr size_t SHORT_LIST = 20;

// What the compiler found, in the hint of the call, of the calls that a sort past `SHORT_LIST` would make: after a
// '!', why those of its closure could be seen; after a '?', lines of a type's method (`T::lt` or `T::partial_cmp`)
// and why its calls could be, for each such method. Neither begins a type's name.
std::string_view seen_closure(const Call& call) {
    return call.hint.starts_with('!') ? call.hint.substr(1) : std::string_view();
}

// What a tuple, a list, a struct or an enum holds, in order.
std::span<const V> parts(const V& value) {
    return value.is(V::List) ? value.list().view() : value.fields();
}

bool is_composite(const V& value) {
    return value.is(V::List) || value.is(V::Tuple) || value.has_named_type();
}

// Of the types that a value holds at any depth, the first whose own `lt` or `partial_cmp` a comparison could call
// where the program could see it: the method, and why.
Result<std::optional<base::TextPair>> seen_order(const Call& call, const V& compared) {
    const V& value = deref(compared);
    if (!call.hint.starts_with('?') || !is_composite(value))
        return std::nullopt;
    if (value.has_named_type()) {
        const std::string_view type = call.vm.types()[value.shape().type()].name;
        for (std::string_view rest = call.hint.substr(1); !rest.empty();) {
            const auto [line, after] = base::split_once(rest, "\n").value_or(base::TextPair(rest, ""));
            const auto entry = base::split_once(line, "\t");
            if (const auto method = entry ? base::rsplit_once(entry->first, "::") : std::nullopt;
                method && method->first == type)
                return entry;
            rest = after;
        }
    }
    const Descent descent;
    TRY(descent.check());
    for (const V& part : parts(value)) {
        if (const auto found = TRY(seen_order(call, part)))
            return found;
    }
    return std::nullopt;
}

// Past `SHORT_LIST`, before any call that could be seen.
Result<void> check_seen(const Call& call, const V* compared) {
    if (!seen_closure(call).empty())
        return panic(base::format("'{}' {} öğeden uzun listede kapanışı Rust'ınkinden başka sırada ve sayıda "
                                  "çağırır; bu çağrılar görülür: {}",
                                  call.name, SHORT_LIST, seen_closure(call)));
    if (const auto own = compared ? TRY(seen_order(call, *compared)) : std::nullopt)
        return panic(base::format("'{}' {} öğeden uzun listede '{}' yöntemini Rust'ınkinden başka "
                                  "sırada ve sayıda çağırır; bu çağrılar görülür: {}",
                                  call.name, SHORT_LIST, own->first, own->second));
    return {};
}

// Whether `left` goes before `right`, which is all that Rust's sorts ask: `Less` where it does, and anything else
// where it does not. An `Order`, so that `cmp` of numbers and strings answers without a step between.
using Precedes = Result<Order> (*)(const Call&, const V& left, const V& right);

// `left < right` of `PartialOrd`, by the own `lt` of a type that writes one.
Result<Order> lt_order(const V& left, const V& right) {
    return TRY(test(code::Operator::Less, left, right)) ? Order::Less : Order::Greater;
}

Result<Order> by_lt(const Call&, const V& left, const V& right) {
    return lt_order(left, right);
}

// The same where no type of the program writes its own comparisons, so that only `cmp` can answer: numbers, strings
// and derived orders go through no step between.
Result<Order> by_machine(const Call&, const V& left, const V& right) {
    return cmp(left, right, OrderKind::Partial);
}

Result<Order> by_key(const Call& call, const V& left, const V& right) {
    const V left_key = TRY(call.apply(left));
    const V right_key = TRY(call.apply(right));
    return own_comparisons ? lt_order(left_key, right_key) : cmp(left_key, right_key, OrderKind::Partial);
}

// Of a key and its element's position, as `sort_by_cached_key` sorts them: by `<` of the pairs, which asks
// `partial_cmp` of the keys and, of equal ones, `<` of the positions. The earlier element always stands on the
// left here, so a tie of keys never puts the right one first.
Result<Order> by_cached_key(const Call&, const V& left, const V& right) {
    return cmp(left.fields()[0], right.fields()[0], OrderKind::Partial);
}

// Of the pairs of a key and a value that a `collect` gathers into a BTreeSet, and into a BTreeMap.
Result<Order> by_element_lt(const Call&, const V& left, const V& right) {
    return lt_order(left.fields()[0], right.fields()[0]);
}

Result<Order> by_key_cmp(const Call&, const V& left, const V& right) {
    return cmp(left.fields()[0], right.fields()[0], OrderKind::Total);
}

// Whether two values cannot be told apart, so that no sort can show which of them came first. Floats go by their
// bits, as 0.0 and -0.0 print differently; what holds a function or a cell is taken as it compares.
Result<bool> identical(const V& wrapped_left, const V& wrapped_right) {
    const V& left = deref(wrapped_left);
    const V& right = deref(wrapped_right);
    if (left.is_float() && right.is_float())
        return left.float_type() == right.float_type() &&
               std::bit_cast<uint64_t>(left.real()) == std::bit_cast<uint64_t>(right.real());
    if (!is_composite(left) || !left.shape().matches(right.shape()))
        return eq(left, right);
    if (parts(left).size() != parts(right).size())
        return false;
    const Descent descent;
    TRY(descent.check());
    for (size_t position = 0; position < parts(left).size(); ++position) {
        if (!TRY(identical(parts(left)[position], parts(right)[position])))
            return false;
    }
    return true;
}

// The sort that keeps the order of ties, which an unstable sort's panic points to.
std::string stable_twin(std::string_view name) {
    std::string stable(name);
    if (const size_t found = stable.find("_unstable"); found != stable.npos)
        stable.erase(found, std::string_view("_unstable").size());
    return stable;
}

template <Precedes precedes>
struct Sorting {
    const Call& call;
    bool watch_ties;  // an unstable sort past `SHORT_LIST`, of elements that may tie without being identical
    bool check_order; // a comparison of the program's past `SHORT_LIST`, which may contradict itself

    Result<bool> operator()(const V& left, const V& right) const {
        return TRY(precedes(call, left, right)) == Order::Less;
    }

    // Each element moves towards the front past every earlier one that it goes before.
    Result<void> insert_each(std::span<V> values) const {
        for (size_t next = 1; next < values.size(); ++next) {
            V moving = std::move(values[next]);
            size_t place = next;
            for (; place > 0 && TRY((*this)(moving, values[place - 1])); --place)
                values[place] = std::move(values[place - 1]);
            values[place] = std::move(moving);
        }
        return {};
    }

    // Two elements that an unstable sort would order as Rust's algorithm decides, if neither goes before the other.
    [[gnu::noinline]] Result<void> check_tie(const V& left, const V& right) const {
        if (TRY((*this)(left, right)) || TRY(identical(left, right)))
            return {};
        return panic(
            base::format("'{}' {} öğeden uzun listede eşit sayılan ama farklı öğelerin sırasını Rust'ınki gibi "
                         "veremez; bu sırayı '{}' belirler",
                         call.name, SHORT_LIST, stable_twin(call.name)));
    }

    // Stable, and safe with a comparison that contradicts itself.
    Result<void> merge(std::span<V> values, std::span<V> scratch) const {
        if (values.size() < 2)
            return {};

        const size_t half = values.size() / 2;
        TRY(merge(values.first(half), scratch));
        TRY(merge(values.subspan(half), scratch));

        std::ranges::move(values.first(half), scratch.begin());
        for (size_t left = 0, right = half, merged = 0; left < half; ++merged) {
            bool take_right = false;
            if (right < values.size()) {
                take_right = TRY((*this)(values[right], scratch[left]));
                if (watch_ties && !take_right) [[unlikely]]
                    TRY(check_tie(scratch[left], values[right]));
            }
            values[merged] = std::move(take_right ? values[right++] : scratch[left++]);
        }
        return {};
    }

    // Rust's sorts stop where they find that the order contradicts itself, which they find where ours cannot: past
    // `SHORT_LIST`, a result that is not in order by the comparison stops too.
    Result<void> in_order(std::span<const V> values) const {
        for (size_t next = 1; next < values.size(); ++next) {
            if (TRY((*this)(values[next], values[next - 1])))
                return panic(base::format("'{}' karşılaştırması tutarlı bir tam sıra değil", call.name));
        }
        return {};
    }

    Result<void> operator()(std::span<V> values) const {
        if (values.size() <= SHORT_LIST)
            return insert_each(values);
        std::vector<V> scratch(values.size() / 2);
        TRY(merge(values, scratch));
        return check_order ? in_order(values) : Result<void>();
    }
};

bool is_unstable(const Call& call) {
    return call.name.contains("unstable");
}

// Of numbers, characters and strings, a tie is of equal values. A list holds one type.
bool ties_are_identical(std::span<const V> values) {
    const V& value = values.empty() ? Call::NOTHING : deref(values.front());
    return value.is_int() || value.is(V::Str) || value.is(V::Char) || value.is(V::Bool) || values.empty();
}

// Of the elements' own `partial_cmp`, only the first element is asked: a list holds one type.
bool has_own_order(const Call& call, std::span<const V> values) {
    return !values.empty() && call.vm.has_own_order(values.front());
}

template <Precedes precedes>
Result<V> sort(const Call& call) {
    constexpr bool natural = precedes == by_lt || precedes == by_machine;
    std::vector<V> values(std::from_range, call.self.list().view());
    if (values.size() > SHORT_LIST) {
        // A key's types are known from a key; where the key closure's calls could be seen, none is made.
        const bool keyed = precedes == by_key && seen_closure(call).empty() && call.hint.starts_with('?');
        const V key = keyed ? TRY(call.apply(values.front())) : V();
        TRY(check_seen(call, natural ? &values.front() : keyed ? &key : nullptr));
    }
    const bool calls_script = !natural || has_own_order(call, values);
    const bool watch_ties = is_unstable(call) && (calls_script || !ties_are_identical(values));
    const bool ties = watch_ties && values.size() > SHORT_LIST;
    TRY(Sorting<precedes>{call, ties, precedes == closure_order || call.vm.has_own_orders()}(values));
    call.self.list() = Items(std::move(values));
    return V();
}

} // namespace

Result<V> sort_naturally(const Call& call) {
    return own_comparisons ? sort<by_lt>(call) : sort<by_machine>(call);
}

Result<V> sort_by_closure(const Call& call) {
    return sort<closure_order>(call);
}

Result<V> sort_by_key(const Call& call) {
    return sort<by_key>(call);
}

Result<void> sort_for_tree(const Call& call, std::span<V> pairs, bool is_set) {
    if (pairs.size() > SHORT_LIST)
        TRY(own_comparisons->check_unseen(pairs.front().fields()[0], is_set,
                                          base::format("'{}' {} öğeden uzun listede", call.name, SHORT_LIST)));
    if (is_set)
        return Sorting<by_element_lt>{call, false, true}(pairs);
    return Sorting<by_key_cmp>{call, false, true}(pairs);
}

// Each key once, in the order of the elements, then the keys sorted with their positions: what Rust does, whose
// order of equal keys is that of their elements.
Result<V> sort_by_cached_key(const Call& call) {
    // A copy, for the key closure may change the list.
    const std::vector<V> elements(std::from_range, call.self.list().view());
    if (elements.size() < 2)
        return V();
    std::vector<V> keyed;
    keyed.reserve(elements.size());
    for (size_t position = 0; position < elements.size(); ++position) {
        V pair = V::record(V::Tuple, 2);
        pair.fields()[0] = TRY(call.apply(elements[position]));
        pair.fields()[1] = size_value(position);
        keyed.push_back(std::move(pair));
    }
    // The key closure is called as Rust's is, whatever the length; the keys' own order may not be.
    if (elements.size() > SHORT_LIST)
        TRY(check_seen(call, &keyed.front().fields()[0]));
    TRY(Sorting<by_cached_key>{call, false, call.vm.has_own_orders()}(keyed));
    std::vector<V> sorted;
    sorted.reserve(keyed.size());
    for (const V& pair : keyed)
        sorted.push_back(elements[pair.fields()[1].integer()]);
    call.self.list() = Items(std::move(sorted));
    return V();
}

} // namespace kovra::zyl::vm
