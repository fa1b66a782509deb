// exFAT directory entries: sets of a file slot, a stream slot and name slots. Checksums and hashes are written, and
// ignored when reading.
#include <bit>

#include "base/math.h"
#include "base/try.h"
#include "base/utf8.h"
#include "fs/exfat/exfat.h"
#include "fs/exfat/layout.h"

namespace fs::exfat {
namespace {

using fat::Slot;

// The order of a set's slots.
constexpr size_t FILE_SLOT = 0;
constexpr size_t STREAM_SLOT = 1;
constexpr size_t FIRST_NAME_SLOT = 2;

uint16_t add_to_checksum(uint16_t sum, uint8_t byte) {
    return std::rotr(sum, 1) + byte;
}

bool is_secondary(const Slot& slot) {
    return slot.front() >= (type::IN_USE | type::SECONDARY);
}

std::string name_of(std::span<const Slot> set) {
    std::u16string units;
    for (size_t index = FIRST_NAME_SLOT; index < set.size() && set[index].front() == type::NAME; ++index)
        units += read_units(set[index], name_slot::UNITS);
    return base::utf8::from_utf16(std::u16string_view{units}.substr(0, stream_slot::NAME_LENGTH.get(set[STREAM_SLOT])));
}

} // namespace

uint16_t set_checksum(std::span<const Slot> set) {
    uint16_t sum = 0;
    for (size_t offset = 0; offset < set.size() * fat::SLOT_SIZE; ++offset) {
        if (offset - file_slot::SET_CHECKSUM.offset >= sizeof sum)
            sum = add_to_checksum(sum, set[offset / fat::SLOT_SIZE][offset % fat::SLOT_SIZE]);
    }
    return sum;
}

Metadata Exfat::describe(const Entry& entry) const {
    const bool read_only = entry.attributes & fat::attribute::READ_ONLY;
    return {.name = entry.name,
            .size = entry.is_directory() ? 0 : entry.data.size,
            .mode = static_cast<uint16_t>(read_only ? 0555 : 0755),
            .read_only = read_only,
            .kind = entry.is_directory() ? Kind::Directory : Kind::File};
}

std::u16string Exfat::upper_case(std::string_view name) const {
    std::u16string units = base::utf8::to_utf16(name);
    for (char16_t& unit : units)
        unit = upcase_[unit];
    return units;
}

uint16_t Exfat::name_hash(std::string_view name) const {
    return name_hash(base::utf8::to_utf16(name));
}

uint16_t Exfat::name_hash(std::u16string_view units) const {
    uint16_t hash = 0;
    for (const char16_t unit : units) {
        const char16_t upper = upcase_[unit];
        hash = add_to_checksum(add_to_checksum(hash, upper & 0xFF), upper >> 8);
    }
    return hash;
}

bool Exfat::same_name(std::string_view first, std::string_view second) const {
    return upper_case(first) == upper_case(second);
}

uint32_t Exfat::name_key(std::string_view name) const {
    const std::u16string units = upper_case(name);
    return PlaceTable::hash(std::string_view{reinterpret_cast<const char*>(units.data()), units.size() * 2});
}

bool Exfat::is_deleted(uint8_t first_byte) const {
    return !(first_byte & type::IN_USE);
}

uint8_t Exfat::as_deleted(uint8_t first_byte) const {
    return first_byte & ~type::IN_USE;
}

// The root has no entry to give its length, and fills its chain.
Result<uint64_t> Exfat::directory_bytes(Entry& directory) {
    const uint64_t allocated = TRY(Driver::directory_bytes(directory));
    return directory.is_root() ? allocated : std::min(allocated, directory.data.size);
}

Result<void> Exfat::directory_grew(Entry& directory) {
    return directory.is_root() ? Result<void>{} : update_entry(directory);
}

// The set whose file slot has this index, or nothing when it is malformed.
Result<std::optional<Entry>> Exfat::read_set(Entry& directory, uint64_t index, uint64_t slot_count) {
    Entry entry{.slots = {TRY(slot_location(directory, index))}, .index = index};
    std::vector<Slot> set{TRY(read_slot(entry.slots.front()))};
    const size_t length = 1 + file_slot::SECONDARY_COUNT.get(set[FILE_SLOT]);
    if (length <= FIRST_NAME_SLOT || length > slot_count - index)
        return std::nullopt;

    // A count that is too large must not make the next set a part of this one.
    while (set.size() < length) {
        const uint64_t position = TRY(slot_location(directory, index + set.size()));
        const Slot slot = TRY(read_slot(position));
        if (!is_secondary(slot))
            break;
        set.push_back(slot);
        entry.slots.push_back(position);
    }
    if (set.size() <= STREAM_SLOT || set[STREAM_SLOT].front() != type::STREAM)
        return std::nullopt;

    const Slot& stream = set[STREAM_SLOT];
    entry.name = name_of(set);
    entry.attributes = file_slot::ATTRIBUTES.get(set[FILE_SLOT]);
    entry.data = {.first_cluster = FIRST_CLUSTER.get(stream),
                  .size = DATA_LENGTH.get(stream),
                  .valid_size = stream_slot::VALID_DATA_LENGTH.get(stream),
                  .no_fat_chain = (stream_slot::FLAGS.get(stream) & stream_slot::NO_FAT_CHAIN) != 0};
    return entry;
}

Result<void> Exfat::scan(Entry& directory, uint64_t from, Visitor<Entry&> visit) {
    const uint64_t slot_count = TRY(directory_bytes(directory)) / fat::SLOT_SIZE;
    for (uint64_t index = from; index < slot_count;) {
        const uint8_t slot_type = TRY(read_slot(TRY(slot_location(directory, index)))).front();
        if (slot_type == fat::END_OF_DIRECTORY)
            break;

        std::optional<Entry> entry;
        if (slot_type == type::FILE_ENTRY)
            entry = TRY(read_set(directory, index, slot_count));
        index += entry ? entry->slots.size() : 1;
        if (entry && visit(*entry))
            break;
    }
    return {};
}

// Stores what changes over an entry's life in the set, and writes the set to its slots.
Result<void> Exfat::write_set(const Entry& entry, std::span<Slot> set, fat::Timestamp stamp) {
    file_slot::ATTRIBUTES.set(set[FILE_SLOT], entry.attributes);
    file_slot::MODIFIED.set(set[FILE_SLOT], stamp.joined());
    file_slot::ACCESSED.set(set[FILE_SLOT], stamp.joined());

    const fat::Allocation& data = entry.data;
    Slot& stream = set[STREAM_SLOT];
    stream_slot::FLAGS.set(stream,
                           stream_slot::ALLOCATION_POSSIBLE | (data.no_fat_chain ? stream_slot::NO_FAT_CHAIN : 0));
    stream_slot::VALID_DATA_LENGTH.set(stream, data.valid_size);
    FIRST_CLUSTER.set(stream, data.first_cluster < fat::FIRST_CLUSTER ? 0 : data.first_cluster);
    DATA_LENGTH.set(stream, data.size);

    file_slot::SET_CHECKSUM.set(set[FILE_SLOT], set_checksum(set));
    return write_slots(entry.slots, set);
}

Result<void> Exfat::update_entry(const Entry& entry) {
    std::vector<Slot> set;
    for (const uint64_t position : entry.slots)
        set.push_back(TRY(read_slot(position)));
    return write_set(entry, set, now());
}

Result<void> Exfat::insert(Entry& parent, Entry& entry, const Entry* replaced) {
    const std::u16string units = base::utf8::to_utf16(entry.name);
    std::vector<Slot> set(FIRST_NAME_SLOT + base::div_ceil(units.size(), name_slot::UNITS));
    SlotRun run = TRY(reserve_slots(parent, set.size(), replaced, set.size()));
    entry.slots = std::move(run.positions);
    entry.index = run.first;
    if (entry.is_directory())
        entry.data.size = entry.data.valid_size = TRY(extend_directory(entry));

    const fat::Timestamp stamp = now();
    set[FILE_SLOT].front() = type::FILE_ENTRY;
    file_slot::SECONDARY_COUNT.set(set[FILE_SLOT], set.size() - 1);
    file_slot::CREATED.set(set[FILE_SLOT], stamp.joined());

    set[STREAM_SLOT].front() = type::STREAM;
    stream_slot::NAME_LENGTH.set(set[STREAM_SLOT], units.size());
    stream_slot::NAME_HASH.set(set[STREAM_SLOT], name_hash(entry.name));

    for (size_t index = 0; index < units.size(); ++index) {
        Slot& slot = set[FIRST_NAME_SLOT + index / name_slot::UNITS];
        slot.front() = type::NAME;
        base::store_le<uint16_t>(slot, UNITS_OFFSET + index % name_slot::UNITS * sizeof(char16_t), units[index]);
    }
    return write_set(entry, set, stamp);
}

} // namespace fs::exfat
