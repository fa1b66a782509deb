// Paths and directory slots, for FAT32 and exFAT alike.
#include "base/try.h"
#include "fs/fat/driver.h"
#include "fs/path.h"

namespace fs::fat {
namespace {

constexpr std::string_view FORBIDDEN_IN_NAMES = "\"*:<>?\\|";

} // namespace

Entry Driver::root() const {
    return {.name = "/", .attributes = attribute::DIRECTORY, .data = {.first_cluster = geometry_.root_cluster}};
}

Result<Entry> Driver::find(Entry& directory, std::string_view name) {
    if (!directory.is_directory())
        return std::unexpected(FsError::NotDirectory);

    std::optional<Entry> found;
    TRY(scan(directory, [&](Entry& entry) {
        if (same_name(entry.name, name))
            found = std::move(entry);
        return found.has_value();
    }));
    return TRY_OR(std::move(found), FsError::NotFound);
}

Result<Entry> Driver::lookup(std::string_view path) {
    Entry current = root();
    for (const std::string_view component : components(path))
        current = TRY(find(current, component));
    return current;
}

Result<std::vector<Entry>> Driver::read_dir(Entry& directory) {
    if (!directory.is_directory())
        return std::unexpected(FsError::NotDirectory);

    std::vector<Entry> entries;
    TRY(scan(directory, [&](Entry& entry) {
        entries.push_back(std::move(entry));
        return entries.size() == MAX_LISTING;
    }));
    if (entries.size() == MAX_LISTING)
        return std::unexpected(FsError::NoSpace);
    return entries;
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

Result<void> Driver::erase(const Entry& entry) {
    for (const uint64_t position : entry.slots) {
        uint8_t& first_byte = TRY(cache_.modify_at(position, SLOT_SIZE)).front();
        first_byte = as_deleted(first_byte);
    }
    return {};
}

// Fewer than `count` slots when the directory has no such run.
Result<std::vector<uint64_t>> Driver::find_free_slots(Entry& directory, size_t count, const Entry* replaced) {
    const uint64_t slot_count = TRY(directory_bytes(directory)) / SLOT_SIZE;
    std::vector<uint64_t> run;
    bool past_end = false;

    uint64_t index = 0;
    for (; index < slot_count && run.size() < count; ++index) {
        const uint64_t position = TRY(slot_location(directory, index));
        const uint8_t first_byte = TRY(read_slot(position)).front();
        past_end |= first_byte == END_OF_DIRECTORY;
        if (past_end || is_deleted(first_byte) || (replaced && std::ranges::contains(replaced->slots, position)))
            run.push_back(position);
        else
            run.clear();
    }

    // What lies behind the end mark need not be zero, and must not come to light when the mark is overwritten. The
    // mark is set with the new slots, so that the directory's sectors reach the disk after the clusters they name.
    end_mark_.reset();
    if (past_end && index < slot_count)
        end_mark_ = TRY(slot_location(directory, index));
    return run;
}

Result<std::vector<uint64_t>> Driver::reserve_slots(Entry& directory, size_t count, const Entry* replaced,
                                                    size_t max_growth) {
    for (size_t grown = 0;; ++grown) {
        std::vector<uint64_t> run = TRY(find_free_slots(directory, count, replaced));
        if (run.size() == count) {
            if (replaced)
                TRY(erase(*replaced));
            return run;
        }

        // The directory keeps what it has gained, so that trying again gets further. Nothing else has changed yet.
        if (grown == max_growth) {
            TRY(cache_.commit());
            return std::unexpected(FsError::NoSpace);
        }

        directory.data.size = directory.data.valid_size = TRY(extend_directory(directory));
        TRY(directory_grew(directory));
    }
}

bool Driver::is_valid_name(std::string_view name) const {
    return name.find_first_of(FORBIDDEN_IN_NAMES) == std::string_view::npos && name_fits(name);
}

Result<Entry> Driver::create(std::string_view path, bool directory) {
    const ParentAndName target = TRY_OR(split(path), FsError::InvalidPath);
    if (!is_valid_name(target.name))
        return std::unexpected(FsError::InvalidPath);

    return cache_.transact([&]() -> Result<Entry> {
        Entry parent = TRY(lookup(target.parent));
        if (TRY(if_found(find(parent, target.name))))
            return std::unexpected(FsError::Exists);

        Entry entry{.name = std::string{target.name},
                    .attributes = directory ? attribute::DIRECTORY : attribute::ARCHIVE,
                    .chain = ClusterChain{}};
        TRY(insert(parent, entry, nullptr));
        return entry;
    });
}

Result<Entry> Driver::remove(std::string_view path) {
    return cache_.transact([&]() -> Result<Entry> {
        Entry entry = TRY(lookup(path));
        if (entry.is_root())
            return std::unexpected(FsError::InvalidPath);

        bool has_children = false;
        if (entry.is_directory())
            TRY(scan(entry, [&](Entry& child) { return has_children = child.name != "." && child.name != ".."; }));
        if (has_children)
            return std::unexpected(FsError::NotEmpty);
        if (!may_remove(entry))
            return std::unexpected(FsError::PermissionDenied);

        TRY(erase(entry));
        TRY(free_all(entry));
        return entry;
    });
}

Result<Driver::Renamed> Driver::rename(std::string_view from, std::string_view to) {
    return cache_.transact([&]() -> Result<Renamed> {
        const Entry source = TRY(lookup(from));
        if (source.is_directory())
            return std::unexpected(FsError::NotSupported);

        // A new name that differs only in case finds the source itself, which stays as it is.
        std::optional<Entry> replaced = TRY(if_found(lookup(to)));
        if (replaced && replaced->id() == source.id())
            return Renamed{source.id(), source, std::nullopt};
        if (replaced && replaced->is_directory())
            return std::unexpected(FsError::IsDirectory);
        if (!may_remove(source) || (replaced && !may_remove(*replaced)))
            return std::unexpected(FsError::PermissionDenied);

        const ParentAndName target = TRY_OR(split(to), FsError::InvalidPath);
        if (!is_valid_name(target.name))
            return std::unexpected(FsError::InvalidPath);

        Entry parent = TRY(lookup(target.parent));
        Entry entry{.name = std::string{target.name}, .attributes = attribute::ARCHIVE, .data = source.data};
        TRY(insert(parent, entry, replaced ? &*replaced : nullptr));
        TRY(erase(source));
        if (!replaced)
            return Renamed{source.id(), entry, std::nullopt};

        TRY(free_all(*replaced));
        return Renamed{source.id(), entry, replaced->id()};
    });
}

} // namespace fs::fat
