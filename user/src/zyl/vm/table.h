// The pairs of a map or set, in the order of their insertion, or of their keys for the BTree kinds, with a hash index
// beside them.
#pragma once

#include <ranges>

#include "user/src/zyl/vm/value.h"

namespace kovra::zyl::vm {

// Keys that are equal hash alike; other integers, however large, do not share a hash by that alone.
uint64_t hash_key(const V& key);

inline uint64_t mix(uint64_t hash, uint64_t word) {
    constexpr uint64_t GOLDEN_RATIO = 0x9E37'79B9'7F4A'7C15;
    const auto product = static_cast<unsigned __int128>(hash ^ word ^ GOLDEN_RATIO) * GOLDEN_RATIO;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

class Table {
public:
    struct Pair {
        V key;
        V value;
        uint32_t hash;
        bool removed = false;
    };

    // A table of the BTree kinds, whose pairs are read in the order of their keys.
    static Table in_key_order() {
        Table table;
        table.key_ordered_ = true;
        return table;
    }
    bool is_key_ordered() const { return key_ordered_; }

    // An empty table of the same kind.
    Table emptied() const { return key_ordered_ ? in_key_order() : Table(); }

    size_t size() const { return size_; }
    // In the order of insertion; call `order` first where the order of the keys counts.
    auto pairs() const {
        return pairs_ | std::views::filter([](const Pair& pair) { return !pair.removed; });
    }

    // Puts the pairs of a key-ordered table in the order of their keys, once for all that were added since. A key
    // is put where it belongs when it is read in order, not when it is added, so filling a map costs no shifting.
    Result<void> order();

    // A key that goes after every key of a key-ordered table, where Rust's `collect` puts it: its tree is built in
    // the order that it sorted the keys in itself, which the table takes as its order of keys, asking no `cmp`.
    Result<Pair*> append_last(const V& key, V value);

    // Of a key-ordered table that `collect` filled past one node of Rust's tree, which Rust's searches from its
    // root by `cmp`: fails where neighbours are not in the order of `cmp`, where a halving would find other keys.
    Result<void> check_collected();

    // The pair with an equal key, or null. The pointer holds until the table is changed.
    Result<Pair*> find(const V& key);

    // The same for a key that is a number, character, flag or text, which compare by their contents alone, and that
    // meets no key of another shape on its way; nothing when `find` must decide. It never fails. The inner loop
    // looks up numbers itself, so that the common case takes no call.
    [[gnu::always_inline]] std::optional<Pair*> find_plain(const V& key) {
        if (key.is(V::Str))
            return find_text(key);
        if (!key.is_int() && !key.is(V::Char) && !key.is(V::Bool))
            return std::nullopt;
        if (size_ == 0)
            return nullptr;

        const auto hash = static_cast<uint32_t>(mix(0, key.integer()));
        bool undecided = false;
        Pair* found = search(hash, [&](const Pair& pair) {
            undecided = pair.key.shape() != key.shape(); // 1 and 1.0, or integers of two types
            return undecided || pair.key.integer() == key.integer();
        });
        if (undecided)
            return std::nullopt;
        return found;
    }

    // For a key that is not there. The table keeps a deep copy, which a change to the original cannot misplace.
    Result<Pair*> append(const V& key, V value);
    // The same for a key whose hash is known, such as a copy of another table's key.
    Result<Pair*> append(const V& key, V value, uint32_t hash);

    // Another table of the same pairs in the same order, with keys kept as `append` keeps them and deep copies of
    // the values.
    Result<Table> copy() const;

    // Gives the value that was replaced, if any.
    Result<std::optional<V>> insert(const V& key, V value);

    V remove(Pair& pair);

private:
    static constexpr uint32_t FREE = UINT32_MAX;

    // Up to this many pairs a search reads them all, and no index is kept: most maps and sets that are keys or
    // elements of others are this small, and so cost one allocation less to make, copy and free.
    static constexpr size_t FEW = 8;

    // The pair at which `ends` ends a search for the hash, among the pairs of the hash that are not removed, in the
    // order in which a search meets them: all the pairs while there is no index, else those along the probe of the
    // hash. Null when it ends at none.
    template <typename Ends>
    [[gnu::always_inline]] Pair* search(uint32_t hash, Ends&& ends) {
        if (buckets_.empty()) [[unlikely]] {
            for (Pair& pair : pairs_) {
                if (pair.hash == hash && !pair.removed && ends(pair))
                    return &pair;
            }
            return nullptr;
        }
        const uint32_t* buckets = buckets_.data();
        Pair* pairs = pairs_.data();
        const size_t mask = buckets_.size() - 1;
        for (size_t bucket = hash & mask;; bucket = (bucket + 1) & mask) {
            const uint32_t position = buckets[bucket];
            if (position == FREE)
                return nullptr;
            Pair& pair = pairs[position];
            if (pair.hash == hash && !pair.removed && ends(pair))
                return &pair;
        }
    }

    std::optional<Pair*> find_text(const V& key);
    Result<Pair*> find(const V& key, uint32_t hash);
    Result<Pair*> find_in_order(const V& key);
    void drop_removed();
    void link(uint32_t position);
    void reindex();

    // In an order that leaves no gaps, so that a table's cell is small enough to be recycled.
    std::vector<Pair> pairs_;
    // Positions in `pairs_`; a power of two of them, at most half in use. None while there are few pairs.
    std::vector<uint32_t> buckets_;
    size_t size_ = 0;
    size_t sorted_ = 0; // of a key-ordered table that is not in order: how many pairs at the front are
    // Of a key-ordered table with the program's own comparisons: where the search that found no key found that it
    // belongs, for the append that follows it, and whether it has held more keys than one node of Rust's tree.
    std::optional<size_t> place_;
    bool grown_ = false;
    bool key_ordered_ = false;
    bool in_order_ = true; // of a key-ordered table: no pair was added since `order`
};

inline Table& V::table() const {
    return cell<CellOf<Table>>().content;
}

} // namespace kovra::zyl::vm
