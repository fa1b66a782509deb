// Open addressing with linear probing. A removed pair keeps its place until the index is next rebuilt.
#include "user/src/zyl/vm/table.h"

#include <algorithm>

#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/vm/operations.h"

namespace kovra::zyl::vm {
namespace {

uint64_t hash_text(std::string_view text) {
    uint64_t hash = text.size();
    for (; text.size() >= sizeof(uint64_t); text.remove_prefix(sizeof(uint64_t)))
        hash = mix(hash, base::load_le<uint64_t>(base::as_bytes(text)));

    uint64_t tail = 0;
    for (const uint8_t byte : text)
        tail = tail << 8 | byte;
    return mix(hash, tail);
}

// An integer hashes by its value, and a float that is exactly an integer as that integer, so 1 does as 1.0. A NaN
// equals nothing, itself included, so no look-up can find it: each one gets a hash of its own, which keeps a map of
// many NaN keys from putting them all on one chain.
uint64_t hash_number(const V& number) {
    constexpr double LIMIT = 0x1p63;
    static uint64_t nan_count = 0;
    if (number.is_int())
        return mix(0, number.integer());
    if (number.is_wide()) { // an i128 or u128 past 64 bits, which no other number equals
        const auto bits = static_cast<unsigned __int128>(number.wide_bits());
        return mix(mix(4, static_cast<uint64_t>(bits)), static_cast<uint64_t>(bits >> 64));
    }
    const double real = number.real();
    if (real >= -LIMIT && real < LIMIT && real == static_cast<double>(static_cast<int64_t>(real)))
        return mix(0, static_cast<int64_t>(real)); // -0.0 too
    if (__builtin_isnan(real))
        return mix(2, ++nan_count);
    return mix(1, std::bit_cast<uint64_t>(real));
}

// Parts that a hash may look at, shared out evenly among the parts of each value: equal values have parts of equal
// number at every level, so they hash alike, and the work stays bounded when references make one part appear many
// times.
// How many keys one node of Rust's BTree kinds holds: up to that many, a search asks every key from the least on.
constexpr size_t NODE_KEYS = 11;

constexpr size_t HASH_BUDGET = size_t{1} << 16;

// What each of `count` parts may take of a budget, the value's own part taken out. Most values that keys hold have
// one part, which needs no division.
size_t share_of(size_t budget, size_t count) {
    return count <= 1 ? budget - 1 : (budget - 1) / count;
}

// Past the budget, a value hashes a sample of its parts, each with a share that can still tell such parts apart: 1 for
// numbers, characters and texts, which hash whole at any share, and enough for a pair of them for any other part.
bool is_scalar(const V& part) {
    const V& value = deref(part);
    return value.is_number() || value.is(V::Char) || value.is(V::Bool) || value.is(V::Str);
}

// The parts that a hash looks at: all of them while each can have its share, else the first, the last and parts
// evenly spaced between, so that keys differing anywhere still spread. The positions depend on the count and the
// first part's kind alone, which equal values share, so equal values look at the same parts.
class Sample {
public:
    Sample(std::span<const V> parts, size_t budget) : count_(parts.size()), share_(share_of(budget, count_)) {
        const size_t least = count_ > 1 && !is_scalar(parts.front()) ? 4 : 1;
        if (share_ >= least || count_ <= 1 || budget <= 1)
            return;
        taken_ = std::clamp<size_t>((budget - 1) / least, 2, count_);
        share_ = (budget - 1) / taken_;
    }

    size_t size() const { return taken_; }
    size_t share() const { return share_; }
    // The position of the `index`th part looked at.
    size_t operator[](size_t index) const { return taken_ == count_ ? index : index * (count_ - 1) / (taken_ - 1); }

private:
    size_t count_;
    size_t share_;
    size_t taken_ = count_;
};

uint64_t hash_value(const V& wrapped, size_t budget = HASH_BUDGET, size_t depth = 0);

// Of a value that is not a record of one part.
uint64_t hash_level(const V& value, size_t budget, size_t depth) {
    std::span<const V> parts;
    switch (value.kind()) {
    case V::Int:
    case V::Float: return hash_number(value);
    case V::Bool:
    case V::Char: return mix(0, value.integer());
    case V::Duration:
    case V::Instant: return mix(3, value.integer());
    case V::Str: return hash_text(value.text());
    case V::Range: return mix(mix(value.bounds().form, value.bounds().start), value.bounds().end);
    case V::Map: break;
    case V::List: parts = value.list().view(); break;
    case V::Tuple:
    case V::Struct:
    case V::Enum: parts = value.fields(); break;
    default: return value.shape().variant();
    }

    const bool deeper = budget > 1 && depth < Descent::MAX_LEVELS;
    if (value.is(V::Map)) {
        // Which pairs a sample takes would depend on their order, which equality ignores; so a map shares out its
        // budget among all of its pairs, and past it hashes by its size alone.
        const Table& table = value.table();
        uint64_t sum = mix(3, table.size()); // a sum does not depend on the order of the pairs
        const size_t share = deeper ? share_of(budget, table.size()) : 0;
        for (const Table::Pair& pair : table.pairs()) {
            if (share == 0)
                break;
            // A key that is a number or a text hashes whole at any share, as it did when it was put in.
            const uint64_t key = is_scalar(pair.key) ? pair.hash : hash_value(pair.key, (share + 1) / 2, depth + 1);
            sum += mix(key, hash_value(pair.value, share / 2, depth + 1));
        }
        return sum;
    }

    uint64_t hash = mix(value.shape().variant(), parts.size());
    if (!deeper)
        return hash;
    const Sample sample(parts, budget);
    for (size_t index = 0; index < sample.size(); ++index)
        hash = mix(hash, hash_value(parts[sample[index]], sample.share(), depth + 1));
    return hash;
}

// Equal values hash alike: hashed are what equality compares, at any depth it reaches, the parts of a sequence in
// order and the pairs of a map or set in any order. What lies past the budget is left out. A record of one part
// (`Some(…)`, most often, or a chain of them) hands its part the whole budget less its own, in a loop.
uint64_t hash_value(const V& wrapped, size_t budget, size_t depth) {
    const V* value = &deref(wrapped);
    uint64_t levels = 0;
    const size_t top = depth;
    for (; budget > 1 && depth < Descent::MAX_LEVELS && value->fields().size() == 1 &&
           (value->is(V::Tuple) || value->has_named_type());
         --budget, ++depth) {
        levels = mix(levels, value->shape().variant());
        value = &deref(value->fields()[0]);
    }
    const uint64_t hash = hash_level(*value, budget, depth);
    return depth == top ? hash : mix(levels, hash);
}

// Keys of one shape that are numbers of a type, characters or texts are equal when their contents are; any other pair
// is left to `eq`, or of the BTree kinds to `Ord`, which Rust's compare their keys by.
Result<bool> keys_equal(const V& stored, const V& wanted, bool key_ordered) {
    if (stored.shape() == wanted.shape()) {
        if (stored.is_int() || stored.is(V::Char) || stored.is(V::Bool))
            return stored.integer() == wanted.integer();
        if (stored.is(V::Str))
            return stored.text() == wanted.text();
    }
    if (key_ordered)
        return TRY(cmp(stored, wanted, OrderKind::Total)) == Order::Equal;
    return eq(stored, wanted);
}

// An `Option` or a `Result` of a number, character or flag, at any depth: nothing changes one where it lies (a change
// of such a place puts a new value there), so a table may keep the key that it was given rather than a copy.
bool is_unchangeable(const V& key) {
    const V* level = &key;
    while ((level->is_enum(code::OPTION) || level->is_enum(code::RESULT)) && level->fields().size() == 1)
        level = &level->fields()[0];
    return !level->shape().has(V::Shape::IN_CELL) || level->is_wide();
}

// What a table keeps of a key that it is given: a deep copy, which a change to the original cannot misplace.
Result<V> kept_key(const V& key) {
    return is_unchangeable(key) ? key : clone_deep(key);
}

} // namespace

uint64_t hash_key(const V& key) {
    return hash_value(key);
}

std::optional<Table::Pair*> Table::find_text(const V& key) {
    if (size_ == 0)
        return nullptr;

    const auto hash = static_cast<uint32_t>(hash_text(key.text()));
    bool undecided = false;
    Pair* found = search(hash, [&](const Pair& pair) {
        undecided = !pair.key.is(V::Str);
        return undecided || pair.key.text() == key.text();
    });
    if (undecided)
        return std::nullopt;
    return found;
}

Result<Table::Pair*> Table::find(const V& wrapped_key) {
    const V& key = deref(wrapped_key);
    if (const auto found = find_plain(key))
        return *found;
    return find(key, static_cast<uint32_t>(hash_value(key)));
}

Result<Table::Pair*> Table::find(const V& key, uint32_t hash) {
    if (own_comparisons) [[unlikely]] {
        if (key_ordered_)
            return find_in_order(key);
        TRY(own_comparisons->check_hashed_key(key));
    }
    if (size_ == 0)
        return nullptr;

    std::optional<Trap> failure;
    Pair* found = search(hash, [&](const Pair& pair) {
        Result<bool> same = keys_equal(pair.key, key, key_ordered_);
        if (!same)
            failure = std::move(same.error());
        return !same || *same;
    });
    if (failure)
        return std::unexpected(std::move(*failure));
    return found;
}

Result<Table::Pair*> Table::append(const V& key, V value) {
    return append(key, std::move(value), static_cast<uint32_t>(hash_value(key)));
}

Result<Table::Pair*> Table::append(const V& key, V value, uint32_t hash) {
    V own_key = TRY(kept_key(key));
    if (const auto place = std::exchange(place_, std::nullopt); place && in_order_ && !grown_) {
        // In one node of Rust's tree a key goes where its search stopped, which asked all that Rust's asks.
        pairs_.insert(pairs_.begin() + static_cast<ptrdiff_t>(*place), {std::move(own_key), std::move(value), hash});
        grown_ = ++size_ > NODE_KEYS;
        reindex();
        return &pairs_[*place];
    }
    if (in_order_)
        sorted_ = pairs_.size();
    in_order_ = !key_ordered_ || size_ == 0;
    if (pairs_.size() >= FEW && 2 * pairs_.size() >= buckets_.size())
        reindex();

    if (pairs_.capacity() == 0)
        pairs_.reserve(FEW / 2);
    pairs_.push_back({std::move(own_key), std::move(value), hash});
    if (!buckets_.empty())
        link(pairs_.size() - 1);
    ++size_;
    grown_ = grown_ || size_ > NODE_KEYS;
    return &pairs_.back();
}

Result<Table> Table::copy() const {
    Table copy = emptied();
    copy.pairs_.reserve(size_);
    for (const Pair& pair : pairs())
        copy.pairs_.push_back({TRY(kept_key(pair.key)), TRY(clone_deep(pair.value)), pair.hash});
    // A clone of Rust's tree has its shape and asks no `cmp`: the copy is as far in order as the table is.
    copy.size_ = size_;
    copy.in_order_ = in_order_;
    copy.sorted_ = std::count_if(pairs_.begin(), pairs_.begin() + std::min(sorted_, pairs_.size()),
                                 [](const Pair& pair) { return !pair.removed; });
    copy.grown_ = grown_;
    copy.reindex();
    return copy;
}

// A key that is no number or text is hashed once, for the search and for the new pair.
Result<std::optional<V>> Table::insert(const V& wrapped_key, V value) {
    const V& key = deref(wrapped_key);
    Pair* pair = nullptr;
    std::optional<uint32_t> hash;
    if (const auto found = find_plain(key)) {
        pair = *found;
    } else {
        hash = static_cast<uint32_t>(hash_value(key));
        pair = TRY(find(key, *hash));
    }
    if (pair)
        return std::exchange(pair->value, std::move(value));
    TRY(hash ? append(key, std::move(value), *hash) : append(key, std::move(value)));
    return std::nullopt;
}

V Table::remove(Pair& pair) {
    place_.reset();
    V value = std::move(pair.value);
    pair.key = V();
    pair.removed = true;
    if (--size_ < pairs_.size() / 4)
        reindex();
    return value;
}

void Table::link(uint32_t position) {
    const size_t mask = buckets_.size() - 1;
    size_t bucket = pairs_[position].hash & mask;
    while (buckets_[bucket] != FREE)
        bucket = (bucket + 1) & mask;
    buckets_[bucket] = position;
}

// A merge sort, which stops at the first comparison that fails (a key too deep to compare).
Result<void> sort_by_key(std::span<Table::Pair> pairs, std::span<Table::Pair> scratch) {
    if (pairs.size() < 2)
        return {};
    const size_t half = pairs.size() / 2;
    TRY(sort_by_key(pairs.first(half), scratch));
    TRY(sort_by_key(pairs.subspan(half), scratch));

    std::ranges::move(pairs.first(half), scratch.begin());
    for (size_t left = 0, right = half, merged = 0; left < half; ++merged) {
        const bool take_right =
            right < pairs.size() && TRY(cmp(scratch[left].key, pairs[right].key, OrderKind::Total)) == Order::Greater;
        pairs[merged] = std::move(take_right ? pairs[right++] : scratch[left++]);
    }
    return {};
}

// A few pairs added to pairs in order each go where they belong, found by halving, which asks a script's own `cmp`
// far less often than a sort of them all.
Result<void> Table::order() {
    constexpr size_t FEW = 8;
    if (in_order_)
        return {};
    drop_removed();
    if (pairs_.size() - sorted_ > FEW) {
        std::vector<Pair> scratch(pairs_.size() / 2);
        TRY(sort_by_key(pairs_, scratch));
    } else {
        for (size_t added = sorted_; added < pairs_.size(); ++added) {
            size_t low = 0;
            for (size_t high = added; low < high;) {
                const size_t middle = low + (high - low) / 2;
                if (TRY(cmp(pairs_[middle].key, pairs_[added].key, OrderKind::Total)) == Order::Greater)
                    high = middle;
                else
                    low = middle + 1;
            }
            std::rotate(pairs_.begin() + low, pairs_.begin() + added, pairs_.begin() + added + 1);
        }
    }
    reindex();
    in_order_ = true;
    return {};
}

// Rust's BTree kinds find a key by `cmp`, which a type's own may answer for keys that hash apart. While the keys fit
// in one node of Rust's tree, they are asked as Rust's asks them: `cmp(key, stored)` from the least stored key on,
// up to the first that is not less than the key.
Result<Table::Pair*> Table::find_in_order(const V& key) {
    grown_ = grown_ || size_ > NODE_KEYS;
    if (grown_) // before any call
        TRY(own_comparisons->check_unseen(
            key, false, base::format("BTreeMap ve BTreeSet {} anahtardan çoğunda aramada", NODE_KEYS)));
    TRY(order());
    if (pairs_.size() != size_) // what was removed
        reindex();
    place_.reset();
    if (!grown_) {
        for (size_t position = 0; position < pairs_.size(); ++position) {
            const Order order = TRY(cmp(key, pairs_[position].key, OrderKind::Total));
            if (order == Order::Equal)
                return &pairs_[position];
            if (order != Order::Greater) {
                place_ = position;
                return nullptr;
            }
        }
        place_ = pairs_.size();
        return nullptr;
    }
    size_t low = 0;
    for (size_t high = pairs_.size(); low < high;) {
        const size_t middle = low + (high - low) / 2;
        if (TRY(cmp(pairs_[middle].key, key, OrderKind::Total)) == Order::Less)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < pairs_.size() && TRY(cmp(pairs_[low].key, key, OrderKind::Total)) == Order::Equal)
        return &pairs_[low];
    return nullptr;
}

Result<Table::Pair*> Table::append_last(const V& key, V value) {
    const bool was_in_order = in_order_;
    Pair* pair = TRY(append(key, std::move(value)));
    in_order_ = was_in_order;
    return pair;
}

Result<void> Table::check_collected() {
    // Where the program could see the calls of `cmp`, Rust's makes none here, and the first search stops.
    if (size_ <= NODE_KEYS || TRY(own_comparisons->seen_order(pairs_.front().key, false)))
        return {};
    for (size_t position = 1; position < pairs_.size(); ++position) {
        const V& key = pairs_[position].key;
        if (TRY(cmp(pairs_[position - 1].key, key, OrderKind::Total)) != Order::Less)
            return panic(base::format("BTreeMap ve BTreeSet: '{}' türünün 'cmp' yöntemi, 'collect' yönteminin {} "
                                      "anahtardan uzun ağacı kurduğu sırayla anlaşmaz; Rust'ın ağacı başka anahtarlar "
                                      "bulur",
                                      kind_name(key, own_comparisons->types()), NODE_KEYS));
    }
    return {};
}

void Table::drop_removed() {
    const auto removed = [](const Pair& pair) { return pair.removed; };
    if (!in_order_)
        sorted_ -= std::count_if(pairs_.begin(), pairs_.begin() + std::min(sorted_, pairs_.size()), removed);
    std::erase_if(pairs_, removed);
}

void Table::reindex() {
    constexpr size_t MIN_BUCKETS = 8;
    drop_removed();
    if (pairs_.size() <= FEW) {
        buckets_ = {};
        return;
    }
    buckets_.assign(std::bit_ceil(std::max(3 * size_, MIN_BUCKETS)), FREE);
    for (uint32_t position = 0; position < pairs_.size(); ++position)
        link(position);
}

} // namespace kovra::zyl::vm
