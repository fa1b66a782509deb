// The pairs of a map or set, in the order of their insertion, with a hash index beside them.
#pragma once

#include <ranges>

#include "user/src/zyl/vm/value.h"

namespace kovra::zyl::vm {

// Keys that are equal hash alike; other integers, however large, do not share a hash by that alone.
uint64_t hash_key(const V& key);

class Table {
public:
    struct Pair {
        V key;
        V value;
        uint32_t hash;
        bool removed = false;
    };

    size_t size() const { return size_; }
    auto pairs() const {
        return pairs_ | std::views::filter([](const Pair& pair) { return !pair.removed; });
    }

    // The pair with an equal key, or null. The pointer holds until the table is changed.
    Result<Pair*> find(const V& key);

    // For a key that is not there. The table keeps a deep copy, which a change to the original cannot misplace.
    Result<Pair*> append(const V& key, V value);

    // Gives the value that was replaced, if any.
    Result<std::optional<V>> insert(const V& key, V value);

    V remove(Pair& pair);

private:
    static constexpr uint32_t FREE = UINT32_MAX;

    void link(uint32_t position);
    void reindex();

    std::vector<Pair> pairs_;
    std::vector<uint32_t> buckets_; // positions in `pairs_`; a power of two of them, at most half in use
    size_t size_ = 0;
};

} // namespace kovra::zyl::vm
