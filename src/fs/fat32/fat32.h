// One mounted FAT32 volume, with long names. Every FAT copy receives every change. The FSInfo sector's free count and
// next free cluster are never read; the first change of the FAT makes them "unknown", which every reader accepts.
// fat32.cpp holds mounting and the allocation table, directory.cpp the slots.
#pragma once

#include "fs/fat/driver.h"
#include "fs/fat32/boot.h"
#include "fs/fat32/names.h"

namespace fs::fat32 {

using fat::Entry;

struct NamedSlot;

// An 8.3 slot as a new entry gets it.
fat::Slot new_short_slot(const ShortName& name, uint8_t attributes, fat::Cluster cluster, fat::Timestamp stamp);

class Fat32 final : public fat::Driver {
public:
    // Reads the boot sector, its copy and FSInfo. A device that holds something else is `NotSupported`. Where it
    // refuses, `why` gets a line that names the sector and the field.
    static Result<std::unique_ptr<Fat32>> mount(std::shared_ptr<Device> device, fat::Clock clock,
                                                std::string* why = nullptr);

    Metadata describe(const Entry& entry) const override;
    std::string copy_in_use() const override;
    bool table_says_what_is_used() const override { return true; }

private:
    using Driver::Driver;

    Result<void> forget_free_count();
    Result<bool> in_use_mark() override;
    Result<void> set_in_use_mark(bool in_use) override;
    Result<uint32_t> fat_get(fat::Cluster cluster);
    Result<void> fat_set(fat::Cluster cluster, uint32_t value);

    Result<fat::ClusterChain> load_chain(const Entry& entry) override;
    Result<std::optional<fat::Cluster>> next_cluster(fat::Cluster cluster) override;
    Result<void> scan_free(fat::Cluster from, fat::Cluster to, Visitor<fat::Cluster> visit) override;
    Result<void> attach(fat::Allocation& data, const fat::ClusterChain& chain, const fat::ClusterChain& added) override;
    Result<void> free_chain(const fat::Allocation& data, const fat::ClusterChain& chain) override;

    Result<void> scan(Entry& directory, uint64_t from, Visitor<Entry&> visit) override;
    bool same_name(std::string_view first, std::string_view second) const override;
    uint32_t name_key(std::string_view name) const override;
    Result<std::optional<Entry>> find_alias(Entry& directory, std::string_view name) override;
    uint32_t change_key(std::string_view name) const override;
    Result<std::optional<uint32_t>> other_change_key(uint64_t position) override;
    bool may_remove(const Entry& entry) const override;
    bool is_deleted(uint8_t first_byte) const override;
    uint8_t as_deleted(uint8_t first_byte) const override;
    Result<void> insert(Entry& parent, Entry& entry, const Entry* replaced) override;
    Result<void> update_entry(const Entry& entry) override;

    Result<Link> link_after(fat::Cluster cluster) override;
    Result<void> scan_used(fat::Cluster from, fat::Cluster to, Visitor<fat::Cluster> visit) override;
    Result<void> check_volume(fat::Check& check) override;
    Result<void> check_directory(fat::Check& check, Entry& directory, const Entry& parent,
                                 const fat::WalkPath& path) override;
    Result<void> finish_check(fat::Check& check) override;
    bool is_dot_entry(const Entry& directory, fat::Cluster parent, const Entry& entry) const override;

    // check.cpp
    Result<void> check_boot_sectors(fat::Check& check);
    Result<void> check_reserved_entries(fat::Check& check);
    Result<void> check_fat_copies(fat::Check& check);
    Result<void> check_info_sector(fat::Check& check);
    Result<void> check_label(fat::Check& check, std::optional<uint64_t> position, const ShortName& label);
    Result<void> write_boot_label(const ShortName& label);
    fat::Cluster dot_cluster(const Entry& directory, fat::Cluster parent, uint64_t index) const;
    Result<bool> starts_as_directory(fat::Cluster cluster);
    Result<void> check_dots(fat::Check& check, Entry& directory, const Entry& parent, const fat::WalkPath& path,
                            bool last_look);
    Result<void> check_short_names(fat::Check& check, Entry& directory, std::span<NamedSlot> names);
    Result<void> check_long_name_pieces(fat::Check& check, Entry& directory, const fat::WalkPath& path,
                                        uint64_t slot_count);

    Result<void> scan_slots(Entry& directory, uint64_t from, base::FunctionRef<bool(Entry&, const ShortName&)> visit);
    Result<DirectoryIndex*> short_name_index(Entry& directory);
    Result<ShortName> choose_short_name(Entry& parent, std::string_view name, const Entry* replaced);
    Result<void> start_directory(const Entry& parent, Entry& directory, fat::Timestamp stamp);

    std::optional<uint64_t> info_position_; // Of a sound FSInfo sector, in bytes.
    std::optional<uint64_t> info_place_;    // Where the boot sector puts one whose signatures are damaged.
    std::shared_ptr<Device> device_;        // Read past the cache, which shows only the first FAT.
    BlockCache::Mirror fats_;
    uint8_t media_ = 0;
    BootChoice boot_; // The boot sector and its copy as mount found them.
};

} // namespace fs::fat32
