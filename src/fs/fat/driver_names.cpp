// Paths and directory slots, for FAT32 and exFAT alike.
#include "base/try.h"
#include "base/utf8.h"
#include "fs/fat/driver.h"
#include "fs/path.h"

namespace fs::fat {
namespace {

constexpr std::string_view FORBIDDEN_IN_NAMES = "\"*:<>?\\|";

// Directories of fewer bytes are searched from the start.
constexpr uint64_t INDEXED_BYTES = 4096;

uint64_t key_of(const Entry& directory) {
    return directory.data.first_cluster;
}

} // namespace

Entry Driver::root() const {
    return {.name = "/", .attributes = attribute::DIRECTORY, .data = {.first_cluster = geometry_.root_cluster}};
}

Result<DirectoryIndex*> Driver::index_of(Entry& directory) {
    if (DirectoryIndex* index = names_.find(key_of(directory)); index && !index->too_large) {
        // A chain through the FAT is forgotten when the FAT changes; one without follows from the length.
        const bool known = index->chain && (!directory.data.no_fat_chain || index->chain_size == directory.data.size);
        if (!directory.chain && known)
            directory.chain = index->chain;
        if (!known) {
            index->chain = *TRY(chain_of(directory));
            index->chain_size = directory.data.size;
        }
        return index;
    } else if (index) {
        return nullptr;
    }
    if (TRY(directory_bytes(directory)) < INDEXED_BYTES)
        return nullptr;

    DirectoryIndex& index = names_.start(key_of(directory));
    const auto note = [&](Entry& entry) {
        index.too_large = index.names.size() >= NameIndexes::MAX_NAMES || entry.index >= UINT32_MAX;
        if (!index.too_large)
            index.names.add(name_key(entry.name), entry.index);
        return index.too_large;
    };
    if (const auto scanned = scan(directory, 0, note); !scanned) {
        names_.forget(key_of(directory));
        return std::unexpected(scanned.error());
    }
    if (index.too_large) {
        index = {key_of(directory), true};
        return nullptr;
    }
    return &index;
}

Result<std::optional<Entry>> Driver::entry_at(Entry& directory, uint64_t place) {
    std::optional<Entry> found;
    TRY(scan(directory, place, [&](Entry& entry) {
        if (entry.index == place)
            found = std::move(entry);
        return true;
    }));
    return found;
}

Result<Entry> Driver::find(Entry& directory, std::string_view name) {
    if (!directory.is_directory())
        return std::unexpected(FsError::NotDirectory);

    // Places in ascending order, so the first entry of that name wins, as in a search from the start.
    if (const DirectoryIndex* index = TRY(index_of(directory))) {
        for (const uint32_t place : index->names.places(name_key(name))) {
            std::optional<Entry> found = TRY(entry_at(directory, place));
            if (found && same_name(found->name, name))
                return std::move(*found);
        }
    } else {
        std::optional<Entry> found;
        TRY(scan(directory, 0, [&](Entry& entry) {
            if (same_name(entry.name, name))
                found = std::move(entry);
            return found.has_value();
        }));
        if (found)
            return std::move(*found);
    }
    return TRY_OR(TRY(find_alias(directory, name)), FsError::NotFound);
}

Result<Entry> Driver::lookup(std::string_view path, Entry* parent) {
    Entry current = root();
    for (const std::string_view component : components(path)) {
        Entry next = TRY(find(current, component));
        if (parent)
            *parent = std::move(current);
        current = std::move(next);
    }
    return current;
}

Result<Driver::Listing> Driver::read_dir_page(Entry& directory, uint64_t from, size_t limit) {
    if (!directory.is_directory())
        return std::unexpected(FsError::NotDirectory);

    Listing page;
    TRY(scan(directory, from, [&](Entry& entry) {
        if (page.entries.size() == limit) {
            page.next = entry.index;
            return true;
        }
        page.entries.push_back(std::move(entry));
        return false;
    }));
    return page;
}

Result<uint64_t> Driver::slot_location(Entry& directory, uint64_t index) {
    return position_in(*TRY(chain_of(directory)), index * SLOT_SIZE);
}

Result<Slot> Driver::read_slot(uint64_t position) {
    Slot slot;
    base::copy(slot, TRY(cache_.read_at(position, SLOT_SIZE)));
    return slot;
}

Result<void> Driver::write_slots(std::span<const uint64_t> positions, std::span<const Slot> slots) {
    if (const auto mark = std::exchange(end_mark_, std::nullopt))
        TRY(cache_.modify_at(*mark, SLOT_SIZE)).front() = END_OF_DIRECTORY;
    return fill_slots(positions, slots);
}

Result<void> Driver::fill_slots(std::span<const uint64_t> positions, std::span<const Slot> slots) {
    for (size_t index = 0; index < slots.size(); ++index)
        base::copy(TRY(cache_.modify_at(positions[index], SLOT_SIZE)), slots[index]);
    return {};
}

// `parent` holds the entry.
Result<void> Driver::erase(Entry& parent, const Entry& entry) {
    for (const uint64_t position : entry.slots) {
        uint8_t& first_byte = TRY(cache_.modify_at(position, SLOT_SIZE)).front();
        first_byte = as_deleted(first_byte);
    }
    if (DirectoryIndex* index = names_.find(key_of(parent)); index && !index->too_large) {
        index->names.remove(name_key(entry.name), entry.index);
        index->first_free = std::min(index->first_free, entry.index);
    }
    if (entry.is_directory())
        names_.forget(key_of(entry));
    return {};
}

void Driver::note_added(Entry& parent, const Entry& entry) {
    if (DirectoryIndex* index = names_.find(key_of(parent)); index && !index->too_large)
        index->names.add(name_key(entry.name), entry.index);
}

// Fewer than `count` slots when the directory has no such run. No slot before `from` may be free.
Result<Driver::SlotRun> Driver::find_free_slots(Entry& directory, size_t count, const Entry* replaced, uint64_t from) {
    const uint64_t slot_count = TRY(directory_bytes(directory)) / SLOT_SIZE;
    SlotRun run{.first = from, .first_free = slot_count};
    bool past_end = false;

    uint64_t index = from;
    for (; index < slot_count && run.positions.size() < count; ++index) {
        const uint64_t position = TRY(slot_location(directory, index));
        const uint8_t first_byte = TRY(read_slot(position)).front();
        past_end |= first_byte == END_OF_DIRECTORY;
        if (past_end || is_deleted(first_byte) || (replaced && std::ranges::contains(replaced->slots, position))) {
            if (run.positions.empty())
                run.first = index;
            run.first_free = std::min(run.first_free, index);
            run.positions.push_back(position);
        } else {
            run.positions.clear();
        }
    }

    // What lies behind the end mark need not be zero, and must not come to light when the mark is overwritten. The
    // mark is set with the new slots, so that the directory's sectors reach the disk after the clusters they name.
    end_mark_.reset();
    if (past_end && index < slot_count)
        end_mark_ = TRY(slot_location(directory, index));
    return run;
}

// A large directory remembers where its first free slot may be, so that a search need not pass all before it.
Result<Driver::SlotRun> Driver::reserve_slots(Entry& directory, size_t count, const Entry* replaced,
                                              size_t max_growth) {
    for (size_t grown = 0;; ++grown) {
        DirectoryIndex* index = TRY(index_of(directory));
        uint64_t from = index ? index->first_free : 0;
        if (replaced)
            from = std::min(from, replaced->index);

        SlotRun run = TRY(find_free_slots(directory, count, replaced, from));
        if (run.positions.size() == count) {
            if (index)
                index->first_free = run.first == run.first_free ? run.first + count : run.first_free;
            if (replaced)
                TRY(erase(directory, *replaced));
            return run;
        }

        // The directory keeps what it has gained, so that trying again gets further. Nothing else has changed yet.
        if (grown == max_growth) {
            TRY(cache_.commit());
            return std::unexpected(FsError::NoSpace);
        }

        directory.data.size = directory.data.valid_size = TRY(extend_directory(directory));
        TRY(directory_grew(directory));
        if (DirectoryIndex* index = names_.find(key_of(directory))) { // its chain has just been forgotten
            index->chain = directory.chain;
            index->chain_size = directory.data.size;
        }
    }
}

bool Driver::is_valid_name(std::string_view name) const {
    return name.find_first_of(FORBIDDEN_IN_NAMES) == std::string_view::npos && can_hold_name(name);
}

bool Driver::can_hold_name(std::string_view name) {
    // A unit holds at most three bytes of UTF-8 (a character of four takes two units).
    return name.size() <= 3 * MAX_NAME_UNITS && base::utf8::to_utf16(name).size() <= MAX_NAME_UNITS;
}

Result<Entry> Driver::create(std::string_view path, bool directory, uint64_t* folder) {
    const ParentAndName target = TRY_OR(split(path), FsError::InvalidPath);
    if (!is_valid_name(target.name))
        return std::unexpected(FsError::InvalidPath);

    return operate([&]() -> Result<Entry> {
        Entry parent = TRY(lookup(target.parent));
        if (folder)
            *folder = parent.id();
        if (TRY(if_found(find(parent, target.name))))
            return std::unexpected(FsError::Exists);

        Entry entry{.name = std::string{target.name},
                    .attributes = directory ? attribute::DIRECTORY : attribute::ARCHIVE,
                    .chain = ClusterChain{}};
        TRY(insert(parent, entry, nullptr));
        note_added(parent, entry);
        return entry;
    });
}

Result<Entry> Driver::remove(std::string_view path, uint64_t* folder) {
    return operate([&]() -> Result<Entry> {
        Entry parent;
        Entry entry = TRY(lookup(path, &parent));
        if (entry.is_root())
            return std::unexpected(FsError::InvalidPath);
        if (folder)
            *folder = parent.id();

        bool has_children = false;
        if (entry.is_directory())
            TRY(scan(entry, 0, [&](Entry& child) { return has_children = child.name != "." && child.name != ".."; }));
        if (has_children)
            return std::unexpected(FsError::NotEmpty);
        if (!may_remove(entry))
            return std::unexpected(FsError::PermissionDenied);

        TRY(erase(parent, entry));
        TRY(free_all(entry));
        return entry;
    });
}

Result<Driver::Renamed> Driver::rename(std::string_view from, std::string_view to, RenameFolders* folders) {
    return operate([&]() -> Result<Renamed> {
        Entry source_parent;
        const Entry source = TRY(lookup(from, &source_parent));
        if (folders)
            folders->from = source_parent.id();
        if (source.is_directory())
            return std::unexpected(FsError::NotSupported);

        // A new name that differs only in case finds the source itself, which stays as it is.
        std::optional<Entry> replaced = TRY(if_found(lookup(to)));
        if (replaced && replaced->id() == source.id())
            return Renamed{source.id(), source, std::nullopt, source.name, {}};
        if (replaced && replaced->is_directory())
            return std::unexpected(FsError::IsDirectory);
        if (!may_remove(source) || (replaced && !may_remove(*replaced)))
            return std::unexpected(FsError::PermissionDenied);

        const ParentAndName target = TRY_OR(split(to), FsError::InvalidPath);
        if (!is_valid_name(target.name))
            return std::unexpected(FsError::InvalidPath);

        Entry parent = TRY(lookup(target.parent));
        if (folders)
            folders->to = parent.id();
        Entry entry{.name = std::string{target.name}, .attributes = attribute::ARCHIVE, .data = source.data};
        TRY(insert(parent, entry, replaced ? &*replaced : nullptr));
        note_added(parent, entry);
        TRY(erase(source_parent, source));
        if (!replaced)
            return Renamed{source.id(), entry, std::nullopt, source.name, {}};

        TRY(free_all(*replaced));
        return Renamed{source.id(), entry, replaced->id(), source.name, replaced->name};
    });
}

} // namespace fs::fat
