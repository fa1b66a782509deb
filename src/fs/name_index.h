// Where the names of a large directory lie, so that finding one need not read the directory from its start.
//
// A directory's index maps a 32-bit hash of each name to the place of its entry: a record of an ext2 directory (its
// block, and its offset within it), the first slot of a FAT32 or exFAT entry. A hash only narrows the search. The
// driver reads the places in ascending order and takes the first entry whose name matches, so the answer is the one a
// search from the start would give, as long as the index holds the place of every entry; a place that no longer holds
// its entry only costs a read. The driver adds a place whenever it writes an entry, and forgets every index when an
// operation fails.
//
// A volume keeps the indexes of as many directories as fit into its budget of memory, found by a hash of the
// directory, the least recently used going first, but never one larger than the index they make room for; none for a
// directory with more names than the limit, which is searched from the start as before. So a volume cannot make the
// indexes grow without end, a program that works in many small folders by turns finds each folder's index still
// there, and the index of a folder of a million names is not pushed out by a small folder that a walk passes.
//
// The budget is shared among the owners whose walks use the indexes, as the lookup caches share theirs
// (fs/cache_shares.h): an index is charged to the owner who last used it, the one that the volume works for
// (`work_for`, said when a walk takes the volume's lock; the system's until then). The system's indexes, up to an
// eighth of the budget, and each user's, up to his floor, go only for their owner's own, so that one user who reads
// thousands of folders leaves the indexes of the others' folders where they were.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <list>
#include <span>
#include <string_view>
#include <vector>

#include "fs/cache_shares.h"
#include "fs/fat/cluster_chain.h"

namespace fs {

// A multiset of (hash, place) pairs with open addressing: eight bytes a slot, at most three quarters full.
class PlaceTable {
public:
    static uint32_t hash(std::span<const uint8_t> bytes) {
        uint32_t value = 2166136261u;
        for (const uint8_t byte : bytes)
            value = (value ^ byte) * 16777619u;
        return value;
    }
    static uint32_t hash(std::string_view text) {
        return hash(std::span{reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    }

    size_t size() const { return used_; }
    // The memory that the table holds.
    size_t bytes() const { return slots_.capacity() * sizeof(uint64_t); }

    void add(uint32_t hash, uint32_t place) {
        if ((used_ + deleted_ + 1) * 4 > slots_.size() * 3)
            grow();
        for (size_t at = start(hash);; at = (at + 1) & mask()) {
            if (slots_[at] == EMPTY || slots_[at] == DELETED) {
                deleted_ -= slots_[at] == DELETED;
                slots_[at] = pack(hash, place);
                ++used_;
                return;
            }
        }
    }

    // Once, if it is there.
    void remove(uint32_t hash, uint32_t place) {
        if (slots_.empty())
            return;
        for (size_t at = start(hash); slots_[at] != EMPTY; at = (at + 1) & mask()) {
            if (slots_[at] == pack(hash, place)) {
                slots_[at] = DELETED;
                --used_;
                ++deleted_;
                return;
            }
        }
    }

    // The places of one hash. Nearly always there are one or two, which are kept without allocating.
    class Places {
    public:
        const uint32_t* begin() const { return spilled_.empty() ? held_.data() : spilled_.data(); }
        const uint32_t* end() const { return begin() + size(); }
        size_t size() const { return spilled_.empty() ? count_ : spilled_.size(); }

    private:
        friend class PlaceTable;
        static constexpr size_t HELD = 4;

        void add(uint32_t place) {
            if (spilled_.empty() && count_ < HELD) {
                held_[count_++] = place;
                return;
            }
            if (spilled_.empty())
                spilled_.assign(held_.begin(), held_.end());
            spilled_.push_back(place);
        }
        // Ascending, each once.
        void sort() {
            const std::span<uint32_t> all = spilled_.empty() ? std::span{held_}.first(count_) : std::span{spilled_};
            std::ranges::sort(all);
            const size_t unique = std::ranges::unique(all).begin() - all.begin();
            if (spilled_.empty())
                count_ = unique;
            else
                spilled_.resize(unique);
        }

        std::array<uint32_t, HELD> held_{};
        size_t count_ = 0;
        std::vector<uint32_t> spilled_;
    };

    Places places(uint32_t hash) const {
        Places found;
        if (slots_.empty())
            return found;
        for (size_t at = start(hash); slots_[at] != EMPTY; at = (at + 1) & mask()) {
            if (slots_[at] != DELETED && slots_[at] >> 32 == hash)
                found.add(static_cast<uint32_t>(slots_[at]));
        }
        found.sort();
        return found;
    }

private:
    static constexpr uint64_t EMPTY = UINT64_MAX;
    static constexpr uint64_t DELETED = UINT64_MAX - 1; // a place that no directory reaches
    static constexpr size_t FIRST_SIZE = 64;

    static uint64_t pack(uint32_t hash, uint32_t place) { return uint64_t{hash} << 32 | place; }
    size_t mask() const { return slots_.size() - 1; }
    size_t start(uint32_t hash) const { return (hash * 2654435761u) & mask(); }

    void grow() {
        std::vector<uint64_t> old(std::max(FIRST_SIZE, used_ * 2 >= slots_.size() ? slots_.size() * 2 : slots_.size()),
                                  EMPTY);
        old.swap(slots_);
        used_ = deleted_ = 0;
        for (const uint64_t slot : old) {
            if (slot != EMPTY && slot != DELETED)
                add(slot >> 32, static_cast<uint32_t>(slot));
        }
    }

    std::vector<uint64_t> slots_;
    size_t used_ = 0;
    size_t deleted_ = 0;
};

// What a driver knows about one directory beyond its names. Each driver uses the parts that it needs.
struct DirectoryIndex {
    uint64_t directory;
    bool too_large = false; // then nothing else is kept, and the directory is searched from the start
    PlaceTable names;
    PlaceTable short_names;         // FAT32: the 8.3 names that new aliases must avoid
    bool short_names_known = false; // whether `short_names` has been filled
    std::vector<uint32_t> room;     // ext2: per block, the largest record that would fit into it
    uint64_t first_free = 0;        // FAT32 and exFAT: no slot before this one is free

    // FAT32 and exFAT: the directory's clusters, which would otherwise be followed through the FAT at every lookup,
    // and the length they were taken for. Forgotten when the FAT changes where the chain lies.
    std::optional<fat::ClusterChain> chain;
    uint64_t chain_size = 0;
};

class NameIndexes {
public:
    static constexpr size_t MAX_NAMES = size_t{1} << 20;
    // The index of a directory of a million names takes 16 MiB (a table of 2^21 places once it holds more than
    // 0.75 x 2^20), so such a directory gets one with room to spare for the folders around it.
    static constexpr size_t DEFAULT_BUDGET = size_t{24} << 20;
    // What each user's indexes are kept up to, while so many floors fit: those of a thousand folders of some
    // hundred names.
    static constexpr size_t USER_FLOOR = size_t{2} << 20;

    explicit NameIndexes(size_t budget = DEFAULT_BUDGET) : budget_(budget), shares_(budget, USER_FLOOR) {}
    NameIndexes(NameIndexes&& other) noexcept : shares_(other.budget_, USER_FLOOR) { *this = std::move(other); }
    NameIndexes& operator=(NameIndexes&& other) noexcept {
        indexes_ = std::move(other.indexes_);
        table_ = std::move(other.table_);
        budget_ = other.budget_;
        charged_ = other.charged_;
        shares_ = other.shares_;
        asker_ = other.asker_;
        owner_ = other.owner_;
        other.clear();
        return *this;
    }

    // Whose use the next calls are: the uid that a walk is for, and `CacheShares::SYSTEM` for the system's.
    void work_for(CacheShares::Owner owner) {
        owner_ = owner;
        asker_ = shares_.account_of(owner, asker_);
    }

    // The index of a directory, made the most recently used; nothing if it has none yet.
    DirectoryIndex* find(uint64_t directory) {
        settle();
        Held** slot = slot_of(directory);
        if (!slot || !*slot)
            return nullptr;
        Held& held = **slot;
        indexes_.splice(indexes_.begin(), indexes_, held.self);
        shares_.move(held.account, asker_, held.charged);
        return &held.index;
    }

    // A new, empty index, in place of any earlier one.
    DirectoryIndex& start(uint64_t directory) {
        forget(directory);
        settle();
        Held& held = indexes_.emplace_front(DirectoryIndex{directory});
        held.self = indexes_.begin();
        held.account = asker_;
        insert(&held);
        charge(held);
        evict();
        return held.index;
    }

    void forget(uint64_t directory) {
        Held** slot = slot_of(directory);
        if (slot && *slot)
            drop(**slot);
    }
    void clear() {
        indexes_.clear();
        table_.clear();
        charged_ = 0;
        shares_ = CacheShares{budget_, USER_FLOOR};
        asker_ = shares_.account_of(owner_);
    }
    // After a change of the FAT entry of `cluster`, which only the chain that holds it can feel.
    void forget_chains(fat::Cluster cluster) {
        for (Held& held : indexes_) {
            DirectoryIndex& index = held.index;
            if (index.chain && std::ranges::any_of(index.chain->runs(), [&](const fat::ClusterChain::Run& run) {
                    return cluster >= run.first && cluster < run.end();
                })) {
                index.chain.reset();
                charge(held);
            }
        }
    }

    size_t count() const { return indexes_.size(); }
    // The memory that the indexes held when they were last looked at, of all owners and of the one worked for.
    size_t bytes() const { return charged_; }
    size_t bytes_of_asker() const { return shares_.held(asker_); }

private:
    struct Held {
        DirectoryIndex index;
        std::list<Held>::iterator self{};
        size_t charged = 0;
        CacheShares::Account account = CacheShares::SYSTEM_ACCOUNT;
    };

    static size_t bytes_of(const DirectoryIndex& index) {
        return sizeof(Held) + 4 * sizeof(void*) + index.names.bytes() + index.short_names.bytes() +
               index.room.capacity() * sizeof(uint32_t) +
               (index.chain ? index.chain->runs().size() * sizeof(fat::ClusterChain::Run) : 0);
    }

    static size_t start_of(uint64_t directory, size_t mask) {
        return static_cast<size_t>((directory * 0x9E3779B97F4A7C15u) >> 32) & mask;
    }

    // The slot that holds the directory, or the empty one where it would go; nothing while the table is empty.
    Held** slot_of(uint64_t directory) {
        if (table_.empty())
            return nullptr;
        const size_t mask = table_.size() - 1;
        for (size_t at = start_of(directory, mask);; at = (at + 1) & mask) {
            if (!table_[at] || table_[at]->index.directory == directory)
                return &table_[at];
        }
    }

    void insert(Held* held) {
        if ((indexes_.size() + 1) * 2 > table_.size()) {
            std::vector<Held*> old(std::max<size_t>(16, table_.size() * 2), nullptr);
            old.swap(table_);
            for (Held* kept : old) {
                if (kept)
                    *slot_of(kept->index.directory) = kept;
            }
        }
        *slot_of(held->index.directory) = held;
    }

    // Linear probing without tombstones: the entries after the hole that would no longer be found move into it.
    void erase(uint64_t directory) {
        const size_t mask = table_.size() - 1;
        size_t hole = static_cast<size_t>(slot_of(directory) - table_.data());
        table_[hole] = nullptr;
        for (size_t at = (hole + 1) & mask; table_[at]; at = (at + 1) & mask) {
            const size_t home = start_of(table_[at]->index.directory, mask);
            // Whether `home` lies cyclically in (hole, at]: then the entry is still found where it is.
            const bool stays = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
            if (!stays) {
                table_[hole] = std::exchange(table_[at], nullptr);
                hole = at;
            }
        }
    }

    void drop(Held& held) {
        charged_ -= held.charged;
        shares_.uncharge(held.account, held.charged);
        erase(held.index.directory);
        indexes_.erase(held.self);
    }

    void charge(Held& held) {
        const size_t now = bytes_of(held.index);
        charged_ = charged_ - held.charged + now;
        if (now > held.charged)
            shares_.charge(held.account, now - held.charged);
        else
            shares_.uncharge(held.account, held.charged - now);
        held.charged = now;
    }

    // The index handed out last may have grown since; the least recently used go until the rest fit. The most
    // recent one stays, whatever its size.
    void settle() {
        if (indexes_.empty())
            return;
        charge(indexes_.front());
        evict();
    }

    // Those larger than the most recent stay too, so that the budget holds at most one index more than it would: one
    // that is not larger than any other that is kept. So do those that another owner keeps within his floor, or the
    // system within its reserve.
    void evict() {
        const size_t newest = indexes_.front().charged;
        const CacheShares::Account asker = indexes_.front().account;
        auto after = indexes_.end(); // the candidate is the one before
        while (charged_ > budget_ && std::prev(after) != indexes_.begin()) {
            const auto candidate = std::prev(after);
            if (candidate->charged <= newest && shares_.may_take(candidate->account, asker, candidate->charged))
                drop(*candidate);
            else
                after = candidate;
        }
    }

    std::list<Held> indexes_;
    std::vector<Held*> table_; // open addressing, at most half full
    size_t budget_ = DEFAULT_BUDGET;
    size_t charged_ = 0;
    CacheShares shares_;
    CacheShares::Owner owner_ = CacheShares::SYSTEM;
    CacheShares::Account asker_ = CacheShares::SYSTEM_ACCOUNT;
};

} // namespace fs
