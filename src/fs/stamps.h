// What tells a walk that something it read of a volume may have changed since: a table of counters, each raised by
// the changes that fall on it. A name in a folder has one, and so has each file or folder for what its entry shows
// (size, times, mode, owner, and where a FAT folder's slots lie) and for its rights alone. A reader notes the values
// of the counters of what it read; what it read is still true while they hold them.
//
// Two names may share a counter; that only makes a change stale what it need not, so the table is large enough that
// tens of thousands of changes leave most of what was read true. A counter is never reset, so no change can be
// missed; one that wraps has been raised 2^32 times since. Counters are raised by the file system, under the
// volume's lock, before the change is over; a reader notes them under the same lock, or, for an answer that nothing
// acts on, checks that they still hold without it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace fs {

class Stamp {
public:
    static constexpr size_t COUNTERS = size_t{1} << 20;

    // One that always holds, for what no change can reach.
    constexpr Stamp() = default;

    // For the name `key` (as `FileSystem::change_key` gives it) in the folder `folder` of the volume `volume`.
    static uint32_t of_name(uint64_t volume, uint64_t folder, uint32_t key) {
        return slot(volume * 0x9E3779B97F4A7C15u ^ folder * 0xC2B2AE3D27D4EB4Fu ^ key * 0x165667B19E3779F9u);
    }
    // For what the entry of the file or folder `node` shows.
    static uint32_t of_state(uint64_t volume, uint64_t node) {
        return slot(volume * 0x9E3779B97F4A7C15u ^ node * 0xD6E8FEB86659FD93u ^ 0x27D4EB2F165667C5u);
    }
    // For the mode and owner of `node`, which are all that a walk through it asks of it.
    static uint32_t of_rights(uint64_t volume, uint64_t node) {
        return slot(volume * 0x9E3779B97F4A7C15u ^ node * 0xD6E8FEB86659FD93u ^ 0x94D049BB133111EBu);
    }

    static Stamp read(uint32_t at) { return Stamp{at, COUNTER[at].load(std::memory_order_acquire)}; }
    static void raise(uint32_t at) { COUNTER[at].fetch_add(1, std::memory_order_acq_rel); }

    bool holds() const { return at_ == NONE || COUNTER[at_].load(std::memory_order_acquire) == value_; }

private:
    static constexpr uint32_t NONE = UINT32_MAX;

    constexpr Stamp(uint32_t at, uint32_t value) : at_(at), value_(value) {}

    static uint32_t slot(uint64_t mixed) {
        mixed ^= mixed >> 31;
        mixed *= 0xBF58476D1CE4E5B9u;
        return static_cast<uint32_t>(mixed >> 40) & (COUNTERS - 1);
    }

    // Zeros, in memory that the image does not carry.
    inline static std::array<std::atomic<uint32_t>, COUNTERS> COUNTER{};

    uint32_t at_ = NONE;
    uint32_t value_ = 0;
};

// The stamps of one step of a walk: of its name in its folder (none for a volume's root), of what its entry shows,
// and of its rights.
struct Seal {
    Stamp name;
    Stamp state;
    Stamp rights;
    bool sealed = false;   // else nothing says when it goes stale, and it is not kept
    bool contents = false; // a folder's place says where its contents lie (`FileSystem::places_hold_contents`)

    // Still true enough to pass through to a step that was found in it: its name leads where it did, with the same
    // rights.
    bool leads_on() const { return sealed && name.holds() && rights.holds(); }
    // Still true enough to look a name up in: where the place holds the contents, also to the same contents.
    bool lets_through() const { return leads_on() && (!contents || state.holds()); }
    // Still true, what its entry shows included. A change of the rights raises the state too.
    bool holds() const { return sealed && name.holds() && state.holds(); }
};

} // namespace fs
