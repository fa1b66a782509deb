// The methods that look into a list or change it. Those that call a closure work on a snapshot, since the closure may
// change the list itself, and write back only when every call has succeeded.
#include <algorithm>

#include "base/format.h"
#include "base/try.h"
#include "base/utf8.h"
#include "user/src/zyl/vm/iterators.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

Items& list(const Call& call) {
    return call.self.list();
}

// A negative position is past every end, here and below.
V element_at(const Call& call, size_t position) {
    return position < list(call).size() ? some(list(call)[position]) : none();
}

// What is taken out of the list is the program's own: an Option of a `Copy` value that a read copies.
V remove_at(const Call& call, size_t position) {
    if (position >= list(call).size())
        return none();
    return owned(some(list(call).remove(position)));
}

Result<size_t> position_arg(const Call& call, size_t argument, size_t limit, std::string_view complaint) {
    const size_t position = TRY(call.int_arg(argument));
    if (position >= limit)
        return panic(complaint);
    return position;
}

Result<V> get(const Call& call) {
    const V& position = deref(call.arg());
    if (position.is(V::Range))
        return opt(slice(list(call), position.bounds()));
    return position.is_int() ? element_at(call, position.integer()) : none();
}

// The element itself, which shares its cells with the list, so that a change through it reaches the list. A
// number has no cell: a change through what Rust lends of it stops as one through `iter_mut` does. A part named by
// a range would be a list of its own, and a change to it lost.
Result<V> get_mut(const Call& call) {
    const V& position = deref(call.arg());
    if (position.is(V::Range))
        return panic("aralıkla get_mut desteklenmiyor (v[a..b] kullanın)");
    return position.is_int() ? element_at(call, position.integer()) : none();
}

// Rust's `capacity` where it is certain (`Items::room`); where Rust's growth would have chosen it, a panic. It hangs
// on whether the elements take room, which the compiler tells by the hint: "sizeless" where they take none, whose
// list Rust never has to grow, so that its capacity is `usize::MAX` from the start, "room" where they take some, and
// nothing where it could not tell.
Result<V> capacity(const Call& call) {
    if (call.hint == "sizeless")
        return size_value(SIZE_MAX);
    // A list of `()` that the compiler did not tell.
    const bool sizeless = !list(call).empty() && list(call)[0].is(V::Unit);
    if (call.hint != "room")
        return panic("listenin kapasitesi bilinmiyor: öğelerinin yer tutup tutmadığı bilinmiyor (listenin türünü "
                     "yazın)");
    if (list(call).room() == Items::UNKNOWN_ROOM || sizeless)
        return panic("listenin kapasitesi bilinmiyor: yalnız Vec::new, Vec::with_capacity, vec![..], reserve_exact ve "
                     "shrink_to_fit sonrası, liste o kapasiteyi aşmadıkça bilinir");
    return size_value(list(call).room());
}

Result<size_t> additional_room(const Call& call) {
    const int64_t additional = TRY(call.int_arg());
    if (additional < 0 || static_cast<uint64_t>(additional) > MAX_ELEMENTS - std::min(list(call).size(), MAX_ELEMENTS))
        return panic("kapasite taştı");
    return list(call).size() + static_cast<size_t>(additional);
}

// `reserve` grows as Rust's does: to twice the room, or to what is asked if that is more, where the result is 8 or
// more; below that Rust's least room depends on the size of an element, which the list does not know.
Result<V> reserve(const Call& call) {
    const size_t wanted = TRY(additional_room(call));
    const size_t room = list(call).room();
    if (room != Items::UNKNOWN_ROOM && wanted > room) {
        const size_t grown = std::max(room * 2, wanted);
        list(call).set_room(grown >= 8 ? grown : Items::UNKNOWN_ROOM);
    }
    return V();
}

Result<V> reserve_exact(const Call& call) {
    const size_t wanted = TRY(additional_room(call));
    if (list(call).room() != Items::UNKNOWN_ROOM && wanted > list(call).room())
        list(call).set_room(wanted);
    return V();
}

// Room of at least `least` and of the length: Rust's gives back what is beyond both, so at or below the length the
// room is the length, whatever it was.
Result<V> shrink_to(const Call& call, size_t least) {
    const size_t kept = std::max(list(call).size(), least);
    if (least <= list(call).size() || (list(call).room() != Items::UNKNOWN_ROOM && list(call).room() > kept))
        list(call).set_room(kept);
    return V();
}

Result<V> contains(const Call& call) {
    for (const V& element : list(call)) {
        if (TRY(eq(element, call.arg())))
            return V(true);
    }
    return V(false);
}

// Rust's `needle == &self[..n]` of `starts_with`, and `needle == &self[m - n..]` of `ends_with`.
Result<V> starts_or_ends_with(const Call& call) {
    const Items needle = TRY(call.items_arg());
    if (needle.size() > list(call).size())
        return V(false);
    const size_t start = call.name == "ends_with" ? list(call).size() - needle.size() : 0;
    for (size_t position = 0; position < needle.size(); ++position) {
        if (TRY(ne(needle[position], list(call)[start + position])))
            return V(false);
    }
    return V(true);
}

// As Rust's: it halves what is left, keeping the upper half where the middle element is not greater than the one
// sought, until one element is left, which decides. So it asks `cmp(element, sought)` as Rust's does, the same
// middle twice at some lengths, and among equal elements finds the last. `order_at` orders the element at a
// position against the one sought.
template <typename OrderAt>
Result<V> halving_search(size_t size, OrderAt order_at) {
    if (size == 0)
        return err(size_value(0));
    size_t base = 0;
    while (size > 1) {
        const size_t half = size / 2;
        if (TRY(order_at(base + half)) != Order::Greater)
            base += half;
        size -= half;
    }
    const Order order = TRY(order_at(base));
    return order == Order::Equal ? ok(size_value(base)) : err(size_value(base + (order == Order::Less)));
}

Result<V> binary_search(const Call& call) {
    const Items& elements = list(call);
    return halving_search(elements.size(), [&](size_t at) { return cmp(elements[at], call.arg(), OrderKind::Total); });
}

// The same, of the key that the closure gives for each element, against the key sought.
Result<V> binary_search_by_key(const Call& call) {
    const Items elements = list(call);
    const V& callee = deref(call.arg(1));
    if (!callee.is(V::Fn)) [[unlikely]]
        return call.wrong_kind(1, "kapanış");
    return halving_search(elements.size(), [&](size_t at) -> Result<Order> {
        return cmp(TRY(call.vm.call_value(callee, {&elements[at]})), call.arg(), OrderKind::Total);
    });
}

// The elements of a range of positions, taken out of the list at once and handed out as a walk, as Rust's `Drain`
// leaves the list without them however much of it is walked. A range past the end is a panic.
Result<V> drain(const Call& call) {
    const V& range = deref(call.arg());
    if (!range.is(V::Range))
        return call.wrong_kind(0, "aralık");
    const std::optional<V> taken = slice(list(call), range.bounds());
    if (!taken)
        return panic("drain aralığı sınır dışı");
    const size_t start = range.bounds().start;
    const size_t count = taken->list().size();
    Items kept;
    for (size_t at = 0; at < list(call).size(); ++at) {
        if (at < start || at >= start + count)
            kept.push_back(list(call)[at]);
    }
    list(call) = std::move(kept);
    return V::iterator(taken->list());
}

// The elements from a position on, moved into a list of their own.
Result<V> split_off(const Call& call) {
    const size_t at = TRY(position_arg(call, 0, list(call).size() + 1, "split_off dizini sınır dışı"));
    Items rest;
    for (size_t position = at; position < list(call).size(); ++position)
        rest.push_back(list(call)[position]);
    list(call).truncate(at);
    return V(std::move(rest));
}

// Turns the list round by a count of positions, which may be its length but not more.
template <bool left>
Result<V> rotate(const Call& call) {
    const size_t count = TRY(position_arg(call, 0, list(call).size() + 1, "döndürme sayısı uzunluktan büyük"));
    const auto elements = list(call).edit();
    if (left)
        std::ranges::rotate(elements, elements.begin() + count);
    else
        std::ranges::rotate(elements, elements.end() - count);
    return V();
}

Result<V> insert(const Call& call) {
    const size_t position = TRY(position_arg(call, 0, list(call).size() + 1, "insert dizini sınır dışı"));
    TRY(check_list_size(list(call).size() + 1));
    list(call).insert(position, call.arg(1));
    return V();
}

Result<V> push(const Call& call) {
    TRY(check_list_size(list(call).size() + 1));
    list(call).push_back(call.arg());
    return V();
}

Result<V> push_front(const Call& call) {
    TRY(check_list_size(list(call).size() + 1));
    list(call).insert(0, call.arg());
    return V();
}

Result<size_t> removed_position(const Call& call) {
    return position_arg(call, 0, list(call).size(), "remove dizini sınır dışı");
}

Result<V> swap_remove(const Call& call) {
    const size_t position = TRY(removed_position(call));
    const auto elements = list(call).edit();
    std::swap(elements[position], elements.back());
    return list(call).remove(elements.size() - 1);
}

Result<V> swap(const Call& call) {
    const size_t first = TRY(call.int_arg(0));
    const size_t second = TRY(call.int_arg(1));
    if (std::max(first, second) >= list(call).size())
        return panic("swap dizini sınır dışı");

    const auto elements = list(call).edit();
    std::swap(elements[first], elements[second]);
    return V();
}

// What is left of a string's characters, as `Chars` gives it; a list of anything else has no such method.
Result<V> as_str(const Call& call) {
    std::string text;
    for (const V& element : list(call)) {
        if (!deref(element).is(V::Char))
            return panic(base::format("Vec üzerinde '{}' yöntemi yok", call.name));
        base::utf8::append(text, deref(element).character());
    }
    return V(std::move(text));
}

Result<V> truncate(const Call& call) {
    list(call).truncate(TRY(call.int_arg()));
    return V();
}

// What is added from a slice or a lent walk is taken by value: a `Copy` element is copied.
Result<V> extend(const Call& call) {
    const V& from = deref(call.arg());
    const Items added = TRY(from.is(V::Iterator) ? drain(from, "extend", gathering(from)) : call.items_arg());
    TRY(check_list_size(list(call).size() + added.size()));
    // `extend_from_slice` clones what it adds; `extend` takes values, or copies of `Copy` ones through `&`s.
    const bool clones = own_clones && call.name == "extend_from_slice";
    for (const V& element : added)
        list(call).push_back(TRY(clones ? clone_value(element) : copy_of(element)));
    return V();
}

Result<V> append(const Call& call) {
    TRY(extend(call));
    if (call.arg().is(V::Ref) && deref(call.arg()).is(V::List))
        deref(call.arg()).list().truncate(0);
    return V();
}

Result<V> resize(const Call& call) {
    const size_t count = TRY(call.int_arg(0));
    TRY(pad(list(call), count, call.arg(1)));
    list(call).truncate(count);
    return V();
}

Result<V> fill(const Call& call) {
    Items filled;
    TRY(pad(filled, list(call).size(), call.arg()));
    list(call) = std::move(filled);
    return V();
}

Result<V> dedup(const Call& call) {
    Items kept;
    for (const V& element : list(call)) {
        if (kept.empty() || !TRY(eq(element, kept.view().back())))
            kept.push_back(element);
    }
    list(call) = std::move(kept);
    return V();
}

Result<V> retain(const Call& call) {
    Items kept;
    for (const V& element : Items(list(call))) {
        if (TRY(call.accepts(element)))
            kept.push_back(element);
    }
    list(call) = std::move(kept);
    return V();
}

constexpr Native LIST_QUERIES[] = {
    {"len count", [](const Call& call) { return size_value(list(call).size()); }},
    {"is_empty", [](const Call& call) { return list(call).empty(); }},
    {"last_index", [](const Call& call) { return list(call).size() - 1; }},
    {"get", get},
    {"nth", [](const Call& call) -> Result<V> { return element_at(call, TRY(call.int_arg())); }},
    {"first front", [](const Call& call) { return element_at(call, 0); }},
    {"last back", [](const Call& call) { return element_at(call, list(call).size() - 1); }},
    {"contains", contains},
    {"starts_with ends_with", starts_or_ends_with},
    {"binary_search", binary_search},
    {"binary_search_by_key", binary_search_by_key, 2},
    {"cmp", compare_method},
    {"partial_cmp", partial_compare_method},
    {"as_str", as_str},
    // What an iterator's `next` is to a copy; a string (the characters of `to_lowercase`) is one.
    {"next", [](const Call& call) { return remove_at(call, 0); }},
};

// A string answers none of these: its characters are a list of their own, and a change to that would be lost.
constexpr Native LIST_CHANGES[] = {
    {"push push_back", push},
    {"push_front", push_front},
    {"insert", insert, 2},
    {"pop pop_back", [](const Call& call) { return remove_at(call, list(call).size() - 1); }},
    {"pop_front", [](const Call& call) { return remove_at(call, 0); }},
    {"remove",
     [](const Call& call) -> Result<V> {
         // A `VecDeque`'s gives `None` for a position past its end, where a `Vec`'s panics.
         if (call.hint == "VecDeque") {
             const int64_t position = TRY(call.int_arg(0));
             return position >= 0 && static_cast<size_t>(position) < list(call).size()
                        ? some(list(call).remove(static_cast<size_t>(position)))
                        : none();
         }
         return list(call).remove(TRY(removed_position(call)));
     }},
    {"get_mut", get_mut, 1},
    {"capacity", capacity},
    {"reserve", reserve, 1},
    {"reserve_exact", reserve_exact, 1},
    {"shrink_to_fit", [](const Call& call) { return shrink_to(call, 0); }},
    {"shrink_to", [](const Call& call) -> Result<V> { return shrink_to(call, TRY(call.int_arg())); }, 1},
    {"first_mut front_mut", [](const Call& call) { return element_at(call, 0); }},
    {"last_mut back_mut", [](const Call& call) { return element_at(call, list(call).size() - 1); }},
    {"swap_remove", swap_remove},
    {"swap", swap},
    {"truncate", truncate},
    {"clear", [](const Call& call) { list(call).truncate(0); }},
    {"reverse", [](const Call& call) { std::ranges::reverse(list(call).edit()); }},
    {"extend extend_from_slice", extend},
    {"append", append},
    {"resize", resize, 2},
    {"fill", fill},
    {"dedup", dedup},
    {"retain", retain},
    {"drain", drain, 1},
    {"split_off", split_off, 1},
    {"rotate_left", rotate<true>, 1},
    {"rotate_right", rotate<false>, 1},
    {"sort sort_unstable", sort_naturally},
    {"sort_by sort_unstable_by", sort_by_closure},
    {"sort_by_key sort_unstable_by_key", sort_by_key},
    {"sort_by_cached_key", sort_by_cached_key},
    {"concat_strings", [](const Call&) {}},
};

} // namespace

Result<Order> natural_order(const Call&, const V& left, const V& right) {
    return cmp(left, right, OrderKind::Total);
}

Result<Order> closure_order(const Call& call, const V& left, const V& right) {
    const V answer = TRY(call.apply(left, right));
    return deref(answer).is_enum(code::ORDERING) ? static_cast<Order>(deref(answer).shape().variant()) : Order::Equal;
}

Natives list_methods() {
    return LIST_QUERIES;
}

Natives list_changes() {
    return LIST_CHANGES;
}

} // namespace kovra::zyl::vm
