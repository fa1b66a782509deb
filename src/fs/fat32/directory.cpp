// FAT32 directory entries: the pieces of a long name, if any, followed by one 8.3 slot.
#include <set>

#include "base/ascii.h"
#include "base/math.h"
#include "base/try.h"
#include "base/utf8.h"
#include "fs/fat32/fat32.h"
#include "fs/fat32/layout.h"

namespace fs::fat32 {
namespace {

using fat::Slot;
namespace attribute = fat::attribute;

constexpr size_t MAX_PIECES = long_slot::NUMBER_MASK;
constexpr unsigned MAX_ALIAS_NUMBER = 9999;
constexpr size_t CLUSTERS_ADDED_PER_ENTRY = 1;

// The long-name slots seen since the last entry. Neither their checksums nor their completeness are examined.
class LongName {
public:
    bool empty() const { return pieces_.empty(); }
    void clear() { *this = {}; }
    std::vector<uint64_t>& positions() { return positions_; }

    // Answers whether this piece starts the name afresh.
    bool add(const Slot& slot, uint64_t position) {
        if (pieces_.size() == MAX_PIECES)
            clear();
        pieces_.insert(std::ranges::upper_bound(pieces_, number_of(slot), {}, number_of), slot);
        positions_.push_back(position);
        return pieces_.size() == 1;
    }

    std::string text() const {
        std::u16string units;
        for (const Slot& piece : pieces_) {
            for (const size_t offset : long_slot::UNIT_OFFSETS) {
                const char16_t unit = base::load_le<uint16_t>(piece, offset);
                if (unit == 0 || unit == long_slot::PADDING)
                    return base::utf8::from_utf16(units);
                units.push_back(unit);
            }
        }
        return base::utf8::from_utf16(units);
    }

private:
    static uint8_t number_of(const Slot& piece) { return long_slot::SEQUENCE.get(piece) & long_slot::NUMBER_MASK; }

    std::vector<Slot> pieces_; // Sorted by number.
    std::vector<uint64_t> positions_;
};

std::vector<Slot> long_name_slots(std::string_view name, uint8_t checksum) {
    constexpr size_t UNITS = long_slot::UNIT_OFFSETS.size();
    std::u16string units = base::utf8::to_utf16(name);
    const size_t count = base::div_ceil(units.size(), UNITS);
    units.push_back(0);
    units.resize(count * UNITS, long_slot::PADDING);

    std::vector<Slot> slots;
    for (size_t number = count; number > 0; --number) {
        Slot& slot = slots.emplace_back();
        long_slot::SEQUENCE.set(slot, number == count ? number | long_slot::LAST_PIECE : number);
        short_slot::ATTRIBUTES.set(slot, long_slot::ATTRIBUTES_VALUE);
        long_slot::CHECKSUM.set(slot, checksum);
        for (size_t unit = 0; unit < UNITS; ++unit)
            base::store_le<uint16_t>(slot, long_slot::UNIT_OFFSETS[unit], units[(number - 1) * UNITS + unit]);
    }
    return slots;
}

void set_first_cluster(base::MutableBytes slot, fat::Cluster cluster) {
    short_slot::CLUSTER_HIGH.set(slot, cluster >> 16);
    short_slot::CLUSTER_LOW.set(slot, cluster);
}

void set_contents(base::MutableBytes slot, const fat::Allocation& data, fat::Timestamp stamp) {
    set_first_cluster(slot, data.first_cluster);
    short_slot::SIZE.set(slot, data.size);
    short_slot::WRITE_TIME.set(slot, stamp.time);
    short_slot::WRITE_DATE.set(slot, stamp.date);
    short_slot::ACCESS_DATE.set(slot, stamp.date);
}

// Calls `take` with the 8.3 names that an entry stands for: the one it stores, and the one its name is exactly.
void for_each_short_name(const Entry& entry, const ShortName& stored, base::FunctionRef<void(const ShortName&)> take) {
    take(stored);
    if (const auto shown = exact_short_name(base::ascii::to_upper(entry.name)))
        take(*shown);
}

uint32_t short_key(const ShortName& name) {
    return PlaceTable::hash(name);
}

} // namespace

Slot new_short_slot(const ShortName& name, uint8_t attributes, fat::Cluster cluster, fat::Timestamp stamp) {
    Slot slot{};
    base::copy(slot, name);
    short_slot::ATTRIBUTES.set(slot, attributes);
    short_slot::CREATION_DATE.set(slot, stamp.date);
    set_first_cluster(slot, cluster);
    return slot;
}

Metadata Fat32::describe(const Entry& entry) const {
    const bool read_only = entry.attributes & attribute::READ_ONLY;
    return {.name = entry.name,
            .size = entry.data.size,
            .mode = static_cast<uint16_t>(read_only && !entry.is_directory() ? 0555 : 0755),
            .read_only = read_only,
            .kind = entry.is_directory() ? Kind::Directory : Kind::File};
}

Result<void> Fat32::scan_slots(Entry& directory, uint64_t from,
                               base::FunctionRef<bool(Entry&, const ShortName&)> visit) {
    LongName pending;
    uint64_t first = from; // The slot of the first pending piece.
    const uint64_t slot_count = TRY(directory_bytes(directory)) / fat::SLOT_SIZE;
    for (uint64_t index = from; index < slot_count; ++index) {
        const uint64_t position = TRY(slot_location(directory, index));
        const Slot slot = TRY(read_slot(position));
        const uint8_t attributes = short_slot::ATTRIBUTES.get(slot);
        if (slot.front() == fat::END_OF_DIRECTORY)
            break;
        if (!is_deleted(slot.front()) && attributes == long_slot::ATTRIBUTES_VALUE) {
            if (pending.add(slot, position))
                first = index;
            continue;
        }

        LongName long_name = std::exchange(pending, {});
        const uint64_t entry_index = long_name.empty() ? index : first;
        if (is_deleted(slot.front()) || attributes & attribute::VOLUME_LABEL)
            continue;

        const ShortName short_name = *base::Reader{slot}.array<sizeof(ShortName)>();
        const fat::Cluster cluster =
            uint32_t{short_slot::CLUSTER_HIGH.get(slot)} << 16 | short_slot::CLUSTER_LOW.get(slot);
        const uint32_t size = short_slot::SIZE.get(slot);
        Entry entry{
            .name =
                long_name.empty() ? short_name_text(short_name, short_slot::CASE_FLAGS.get(slot)) : long_name.text(),
            .slots = std::move(long_name.positions()),
            .attributes = attributes,
            .data = {.first_cluster = cluster, .size = size, .valid_size = size},
            .index = entry_index,
        };
        entry.slots.push_back(position);
        if (entry.is_directory() && cluster == 0) // how ".." names the root
            entry.data.first_cluster = geometry_.root_cluster;
        if (visit(entry, short_name))
            break;
    }
    return {};
}

Result<void> Fat32::scan(Entry& directory, uint64_t from, Visitor<Entry&> visit) {
    return scan_slots(directory, from, [&](Entry& entry, const ShortName&) { return visit(entry); });
}

bool Fat32::same_name(std::string_view first, std::string_view second) const {
    return base::ascii::equals_ignoring_case(first, second);
}

uint32_t Fat32::name_key(std::string_view name) const {
    return PlaceTable::hash(base::ascii::to_lower(name));
}

bool Fat32::may_remove(const Entry& entry) const {
    return (entry.attributes & (attribute::SYSTEM | attribute::HIDDEN)) != attribute::SYSTEM;
}

bool Fat32::is_deleted(uint8_t first_byte) const {
    return first_byte == short_slot::DELETED;
}

uint8_t Fat32::as_deleted(uint8_t) const {
    return short_slot::DELETED;
}

// A large directory keeps the 8.3 names of its entries in its index, so that finding one costs a read or two; a small
// one has no index and is searched from the start.
Result<DirectoryIndex*> Fat32::short_name_index(Entry& directory) {
    DirectoryIndex* index = TRY(index_of(directory));
    if (index && !index->short_names_known) {
        TRY(scan_slots(directory, 0, [&](Entry& entry, const ShortName& stored) {
            for_each_short_name(entry, stored,
                                [&](const ShortName& each) { index->short_names.add(short_key(each), entry.index); });
            return false;
        }));
        index->short_names_known = true;
    }
    return index;
}

// Other systems open an entry by its 8.3 alias too ("LONGNA~1.TXT"), whatever its case, so this one does.
namespace {

// A name that could be an 8.3 name is keyed by it, so that it meets the key of the alias that it would find. The first
// byte is left out, since a deleted slot no longer holds it.
uint32_t short_key_of(const ShortName& name) {
    return PlaceTable::hash(std::span{name}.subspan(1)) ^ 0x5F3759DFu;
}

} // namespace

uint32_t Fat32::change_key(std::string_view name) const {
    if (const std::optional<ShortName> alias = exact_short_name(base::ascii::to_upper(name)))
        return short_key_of(*alias);
    return name_key(name);
}

Result<std::optional<uint32_t>> Fat32::other_change_key(uint64_t position) {
    const Slot slot = TRY(read_slot(position));
    ShortName stored;
    std::copy_n(slot.begin(), stored.size(), stored.begin());
    return short_key_of(stored);
}

Result<std::optional<Entry>> Fat32::find_alias(Entry& directory, std::string_view name) {
    const std::optional<ShortName> alias = exact_short_name(base::ascii::to_upper(name));
    if (!alias)
        return std::nullopt;
    std::optional<Entry> found;
    const auto take = [&](Entry& entry, const ShortName& stored) {
        if (stored == *alias)
            found = std::move(entry);
        return found.has_value();
    };
    DirectoryIndex* index = TRY(short_name_index(directory));
    if (!index) {
        TRY(scan_slots(directory, 0, take));
        return found;
    }
    for (const uint32_t place : index->short_names.places(short_key(*alias))) {
        TRY(scan_slots(directory, place, [&](Entry& entry, const ShortName& stored) {
            if (entry.index == place)
                take(entry, stored);
            return true;
        }));
        if (found)
            return found;
    }
    return std::nullopt;
}

// Other systems find an entry by either of its names, so the 8.3 name must differ from all names of both kinds.
Result<ShortName> Fat32::choose_short_name(Entry& parent, std::string_view name, const Entry* replaced) {
    const auto other = [&](const Entry& entry) { return !replaced || entry.id() != replaced->id(); };
    std::set<ShortName> taken;
    DirectoryIndex* index = TRY(short_name_index(parent));
    if (!index) {
        TRY(scan_slots(parent, 0, [&](Entry& entry, const ShortName& stored) {
            if (other(entry))
                for_each_short_name(entry, stored, [&](const ShortName& each) { taken.insert(each); });
            return false;
        }));
    }

    const auto is_taken = [&](const ShortName& candidate) -> Result<bool> {
        if (!index)
            return taken.contains(candidate);
        for (const uint32_t place : index->short_names.places(short_key(candidate))) {
            bool found = false;
            TRY(scan_slots(parent, place, [&](Entry& entry, const ShortName& stored) {
                if (entry.index == place && other(entry))
                    for_each_short_name(entry, stored, [&](const ShortName& each) { found |= each == candidate; });
                return true;
            }));
            if (found)
                return true;
        }
        return false;
    };

    if (const auto exact = exact_short_name(name))
        return TRY(is_taken(*exact)) ? Result<ShortName>{std::unexpect, FsError::Exists} : *exact;
    for (unsigned number = 1; number <= MAX_ALIAS_NUMBER; ++number) {
        if (const ShortName alias = short_name_candidate(name, number); !TRY(is_taken(alias)))
            return alias;
    }
    return std::unexpected(FsError::Exists);
}

// Gives a new directory its cluster, with "." and "..".
Result<void> Fat32::start_directory(const Entry& parent, Entry& directory, fat::Timestamp stamp) {
    TRY(extend_directory(directory));

    const fat::Cluster above = parent.data.first_cluster == geometry_.root_cluster ? 0 : parent.data.first_cluster;
    const std::array slots{
        new_short_slot(*exact_short_name("."), attribute::DIRECTORY, directory.data.first_cluster, stamp),
        new_short_slot(*exact_short_name(".."), attribute::DIRECTORY, above, stamp),
    };
    const uint64_t start = geometry_.cluster_position(directory.data.first_cluster);
    return fill_slots(std::array{start, start + fat::SLOT_SIZE}, slots);
}

Result<void> Fat32::insert(Entry& parent, Entry& entry, const Entry* replaced) {
    const ShortName short_name = TRY(choose_short_name(parent, entry.name, replaced));
    std::vector<Slot> slots;
    if (!exact_short_name(entry.name))
        slots = long_name_slots(entry.name, lfn_checksum(short_name));
    SlotRun run = TRY(reserve_slots(parent, slots.size() + 1, replaced, CLUSTERS_ADDED_PER_ENTRY));
    entry.slots = std::move(run.positions);
    entry.index = run.first;
    if (DirectoryIndex* index = names_.find(parent.data.first_cluster); index && index->short_names_known)
        for_each_short_name(entry, short_name,
                            [&](const ShortName& each) { index->short_names.add(short_key(each), entry.index); });

    const fat::Timestamp stamp = now();
    if (entry.is_directory())
        TRY(start_directory(parent, entry, stamp));

    Slot& slot = slots.emplace_back(new_short_slot(short_name, entry.attributes, entry.data.first_cluster, stamp));
    short_slot::CREATION_TIME.set(slot, stamp.time);
    set_contents(slot, entry.data, stamp);
    return write_slots(entry.slots, slots);
}

Result<void> Fat32::update_entry(const Entry& entry) {
    const fat::Timestamp stamp = now();
    set_contents(TRY(cache_.modify_at(entry.slots.back(), fat::SLOT_SIZE)), entry.data, stamp);
    return {};
}

} // namespace fs::fat32
