// The methods of maps, sets and map entries. Hash and tree types are all the same: they keep the order of insertion.
#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/vm/iterators.h"
#include "user/src/zyl/vm/table.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

bool is_set(const Call& call) {
    return call.self.shape().has(V::Shape::IS_SET);
}

Result<Table::Pair*> lookup(const Call& call) {
    return call.self.table().find(call.arg());
}

// `entry` may have moved the value into a cell; what is read here must not follow later updates. A set gives the
// element that equals the one asked for, as Rust's does.
Result<V> get(const Call& call) {
    const Table::Pair* pair = TRY(lookup(call));
    if (!pair)
        return none();
    return some(is_set(call) ? pair->key : deref(pair->value));
}

Result<V> get_mut(const Call& call) {
    const Table::Pair* pair = TRY(lookup(call));
    return pair ? some(pair->value) : none();
}

Result<V> insert(const Call& call) {
    auto replaced = TRY(call.self.table().insert(call.arg(0), is_set(call) ? V() : call.arg(1)));
    return is_set(call) ? V(!replaced) : owned(opt(std::move(replaced)));
}

Result<V> remove(const Call& call) {
    std::optional<V> removed;
    if (Table::Pair* pair = TRY(lookup(call)))
        removed = call.self.table().remove(*pair);
    return is_set(call) ? V(removed.has_value()) : owned(opt(std::move(removed)));
}

Result<Items> column(const V& map, V Table::Pair::* member) {
    TRY(map.table().order());
    Items values;
    for (const Table::Pair& pair : map.table().pairs())
        values.push_back(pair.*member);
    return values;
}

template <V Table::Pair::* member>
Result<V> keys_or_values(const Call& call) {
    V walk = V::iterator(TRY(column(call.self, member)));
    walk.cursor().trusted = map_trust(call.self);
    walk.cursor().lent = call.name == "values_mut" ? Lent::Mutable : Lent::Shared;
    return walk;
}

// The argument of a set operation; anything but a map counts as an empty one.
Result<V> other_map(const Call& call) {
    if (!deref(call.arg()).is(V::Map))
        return call.wrong_kind(0, "küme ya da eşleme");
    return deref(call.arg());
}

// Adds the keys of `map` that `other` has, or those that it lacks.
Result<V> with_keys(Items keys, const V& map, const V& other, bool shared) {
    TRY(map.table().order());
    for (const Table::Pair& pair : map.table().pairs()) {
        if ((TRY(other.table().find(pair.key)) != nullptr) == shared)
            keys.push_back(pair.key);
    }
    return V(std::move(keys));
}

// Rust's set operations of the BTree kinds walk both sets side by side, asking `cmp` as they go, which the machine
// does otherwise: where the program could see those calls, they stop before any.
Result<void> check_set_walk(const Call& call, const V& other) {
    if (!own_comparisons || !call.self.table().is_key_ordered())
        return {};
    for (const V* map : {&call.self, &other}) {
        for (const Table::Pair& pair : map->table().pairs()) {
            TRY(own_comparisons->check_unseen(pair.key, false, base::format("'{}'", call.name)));
            break;
        }
    }
    return {};
}

// The keys of a BTree set come out in order, those of the other kinds as they were added.
Result<V> union_(const Call& call) {
    const V& other = TRY(other_map(call));
    TRY(check_set_walk(call, other));
    if (!call.self.table().is_key_ordered())
        return with_keys(TRY(column(call.self, &Table::Pair::key)), other, call.self, false);
    V all = V::map(true, true);
    for (const V* map : {&call.self, &other}) {
        for (const Table::Pair& pair : map->table().pairs())
            TRY(all.table().insert(pair.key, V()));
    }
    return V(TRY(column(all, &Table::Pair::key)));
}

template <bool shared>
Result<V> shared_keys(const Call& call) {
    const V& other = TRY(other_map(call));
    TRY(check_set_walk(call, other));
    return with_keys({}, call.self, other, shared);
}

// Whether every key of `map` is one of `other`'s, or, for `disjoint`, none is. The keys are copied first: a lookup
// may put a tree's keys in order.
Result<bool> keys_within(const V& map, const V& other, bool disjoint) {
    for (const V& key : TRY(column(map, &Table::Pair::key))) {
        if ((TRY(other.table().find(key)) != nullptr) == disjoint)
            return false;
    }
    return true;
}

template <bool subset>
Result<V> contained(const Call& call) {
    const V& other = TRY(other_map(call));
    TRY(check_set_walk(call, other));
    return V(subset ? TRY(keys_within(call.self, other, false)) : TRY(keys_within(other, call.self, false)));
}

Result<V> is_disjoint(const Call& call) {
    const V& other = TRY(other_map(call));
    TRY(check_set_walk(call, other));
    return V(TRY(keys_within(call.self, other, true)));
}

V cell_at(Table::Pair& pair);

// The closure is asked of each element of a set, or each key and a `&mut` to its value of a map, in order; what it
// refuses is removed once it has answered for all.
Result<V> retain(const Call& call) {
    const Closure keeps(call);
    std::vector<V> refused;
    for (const V& key : TRY(column(call.self, &Table::Pair::key))) {
        Table::Pair* pair = TRY(call.self.table().find(key));
        if (!pair)
            continue;
        const bool kept = is_set(call) ? TRY(keeps.accepts(key)) : truthy(TRY(keeps(key, cell_at(*pair))));
        if (!kept)
            refused.push_back(key);
    }
    for (const V& key : refused) {
        if (Table::Pair* pair = TRY(call.self.table().find(key)))
            call.self.table().remove(*pair);
    }
    return V();
}

// A set's element that equals the one given, taken out of it.
Result<V> take(const Call& call) {
    if (!is_set(call))
        return panic("eşleme üzerinde 'take' yöntemi yok");
    Table::Pair* pair = TRY(lookup(call));
    if (!pair)
        return none();
    V key = pair->key;
    call.self.table().remove(*pair);
    return owned(some(std::move(key)));
}

// The elements of a set, or the pairs of a map, inserted in order, as `insert` inserts each.
Result<V> extend(const Call& call) {
    const V& from = deref(call.arg());
    const Items added = TRY(from.is(V::Iterator) ? drain(from, "extend", gathering(from)) : call.items_arg());
    for (const V& element : added) {
        if (is_set(call)) {
            TRY(call.self.table().insert(TRY(copy_of(element)), V()));
            continue;
        }
        const V& pair = deref(element);
        if (!pair.is(V::Tuple) || pair.fields().size() != 2)
            return call.wrong_kind(0, "anahtar ve değer çiftleri");
        TRY(call.self.table().insert(TRY(copy_of(pair.fields()[0])), TRY(copy_of(pair.fields()[1]))));
    }
    return V();
}

constexpr Native MAP_METHODS[] = {
    {"len", [](const Call& call) { return size_value(call.self.table().size()); }},
    {"is_empty", [](const Call& call) { return call.self.table().size() == 0; }},
    {"get", get},
    {"get_mut", get_mut},
    {"contains contains_key", [](const Call& call) -> Result<V> { return V(TRY(lookup(call)) != nullptr); }},
    {"insert", insert},
    {"remove", remove},
    {"clear", [](const Call& call) { call.self.table() = call.self.table().emptied(); }},
    {"keys", keys_or_values<&Table::Pair::key>},
    {"values values_mut", keys_or_values<&Table::Pair::value>},
    {"entry", [](const Call& call) { return V::entry(call.self, deref(call.arg())); }},
    {"union", walked<union_, Trust::None>, 1},
    {"intersection", walked<shared_keys<true>, Trust::None>, 1},
    {"difference", walked<shared_keys<false>, Trust::None>, 1},
    {"is_subset", contained<true>, 1},
    {"is_superset", contained<false>, 1},
    {"is_disjoint", is_disjoint, 1},
    {"retain", retain, 1},
    {"take", take, 1},
    {"extend", extend, 1},
};

// Moves the value into a cell, so that an assignment through the reference changes the map.
V cell_at(Table::Pair& pair) {
    if (!pair.value.is(V::Ref))
        pair.value = V::reference(pair.value);
    return pair.value;
}

Result<Table::Pair*> occupant(const Call& call) {
    return call.self.entry_map().table().find(call.self.entry_key());
}

Result<V> or_insert(const Call& call, const V& value) {
    Table::Pair* pair = TRY(occupant(call));
    if (!pair)
        pair = TRY(call.self.entry_map().table().append(call.self.entry_key(), value));
    return cell_at(*pair);
}

// The closure may itself insert the key, so the map is asked again afterwards.
Result<V> or_insert_with(const Call& call) {
    if (Table::Pair* pair = TRY(occupant(call)))
        return cell_at(*pair);
    return or_insert(call, TRY(call.apply()));
}

// Rust knows the type of the values. Here a value already in the map tells it, and without one the default is 0.
Result<V> or_default(const Call& call) {
    if (Table::Pair* pair = TRY(occupant(call)))
        return cell_at(*pair);
    auto pairs = call.self.entry_map().table().pairs();
    // "untold": the compiler found that the values are characters or bools, whose default 0 is not.
    if (pairs.begin() == pairs.end() && call.hint == "untold")
        return panic(code::UNTOLD_DEFAULT);
    if (pairs.begin() == pairs.end())
        return or_insert(call, V(0));
    const V* sample = &pairs.begin()->value;
    while (sample->is(V::Ref) && sample->writes_through())
        sample = &sample->content();
    return or_insert(call, TRY(default_like(*sample)));
}

Result<V> and_modify(const Call& call) {
    if (Table::Pair* pair = TRY(occupant(call)))
        TRY(call.apply(cell_at(*pair)));
    return call.self;
}

constexpr Native ENTRY_METHODS[] = {
    {"key", [](const Call& call) { return call.self.entry_key(); }},
    {"or_insert", [](const Call& call) { return or_insert(call, call.arg()); }, 1},
    {"or_insert_with or_insert_with_key", or_insert_with, 1},
    {"or_default", or_default},
    {"and_modify", and_modify},
};

} // namespace

Natives map_methods() {
    return MAP_METHODS;
}

Natives entry_methods() {
    return ENTRY_METHODS;
}

} // namespace kovra::zyl::vm
