// One mounted exFAT volume. Only the first FAT and the first allocation bitmap are used.
// exfat.cpp holds mounting, the bitmap and the FAT, directory.cpp the entry sets.
#pragma once

#include <set>

#include "fs/fat/driver.h"

namespace fs::exfat {

using fat::Entry;

// The upper-case form of each of the 65536 UTF-16 units, from the form that a volume stores.
std::vector<char16_t> decompress_upcase(base::Bytes stored);

uint16_t set_checksum(std::span<const fat::Slot> set);

// Of a boot region's first sectors, leaving out the fields that may change without it; and whether the region's last
// sector repeats it.
uint32_t boot_checksum(base::Bytes region, size_t sector_bytes);
bool checksum_holds(base::Bytes region, size_t sector_bytes);

class Exfat final : public fat::Driver {
public:
    // A device that holds something else is `NotSupported`. Where it refuses, `why` gets a line that names the
    // structure and the field.
    static Result<std::unique_ptr<Exfat>> mount(std::shared_ptr<Device> device, fat::Clock clock,
                                                std::string* why = nullptr);

    Metadata describe(const Entry& entry) const override;
    std::string copy_in_use() const override;

private:
    using Driver::Driver;

    Result<void> scan_root_slots(base::FunctionRef<Result<bool>(uint64_t position, const fat::Slot& slot)> visit);
    Result<void> read_root_slots(std::string* why = nullptr);
    Result<fat::ClusterChain> table_clusters(fat::Cluster first, uint64_t bytes) const;
    uint64_t bitmap_bytes() const;
    Result<void> load_bitmap(const fat::Slot& slot);
    void set_bitmap_length(uint64_t bytes);
    Result<void> load_upcase(const fat::Slot& slot);
    Result<void> scan_bits(fat::Cluster from, fat::Cluster to, bool used, Visitor<fat::Cluster> visit);
    Result<void> forget_percent_in_use();
    Result<bool> in_use_mark() override;
    Result<void> set_in_use_mark(bool in_use) override;
    Result<void> fat_set(fat::Cluster cluster, uint32_t value);
    Result<void> mark(const fat::ClusterChain& clusters, bool used);

    Result<fat::ClusterChain> load_chain(const Entry& entry) override;
    Result<std::optional<fat::Cluster>> next_cluster(fat::Cluster cluster) override;
    Result<void> scan_free(fat::Cluster from, fat::Cluster to, Visitor<fat::Cluster> visit) override;
    Result<void> attach(fat::Allocation& data, const fat::ClusterChain& chain, const fat::ClusterChain& added) override;
    Result<void> free_chain(const fat::Allocation& data, const fat::ClusterChain& chain) override;

    Result<void> scan(Entry& directory, uint64_t from, Visitor<Entry&> visit) override;
    bool same_name(std::string_view first, std::string_view second) const override;
    uint32_t name_key(std::string_view name) const override;
    bool is_deleted(uint8_t first_byte) const override;
    uint8_t as_deleted(uint8_t first_byte) const override;
    Result<uint64_t> directory_bytes(Entry& directory) override;
    Result<void> directory_grew(Entry& directory) override;
    Result<void> insert(Entry& parent, Entry& entry, const Entry* replaced) override;
    Result<void> update_entry(const Entry& entry) override;

    // check.cpp
    Result<Link> link_after(fat::Cluster cluster) override;
    Result<void> scan_used(fat::Cluster from, fat::Cluster to, Visitor<fat::Cluster> visit) override;
    bool sizes_directories() const override { return true; }
    Result<void> check_volume(fat::Check& check) override;
    Result<void> check_directory(fat::Check& check, Entry& directory, const Entry& parent,
                                 const fat::WalkPath& path) override;
    Result<void> finish_check(fat::Check& check) override;
    Result<void> check_boot_region(fat::Check& check);
    Result<void> check_bitmap_slot(fat::Check& check);
    Result<void> check_table_links(fat::Check& check, const fat::ClusterChain& clusters, std::string_view what);
    Result<void> check_upcase(fat::Check& check);
    Result<bool> find_upcase(fat::Check& check);
    bool doubtful(const Entry& entry) const override { return doubtful_sets_.contains(entry.slots.front()); }
    Result<bool> holds_entries(fat::Cluster cluster);
    Result<bool> marked_used(fat::Cluster cluster);
    Result<bool> chained_instead(fat::Cluster first, uint64_t count, bool directory);
    Result<bool> contiguous_instead(fat::Cluster first, uint64_t count, bool directory);
    Result<const std::set<fat::Cluster>*> named_first_clusters();
    Result<uint64_t> check_set(fat::Check& check, Entry& directory, const fat::WalkPath& path, uint64_t index,
                               uint64_t slot_count);
    Result<void> check_marked_used(fat::Check& check);

    Result<std::optional<Entry>> read_set(Entry& directory, uint64_t index, uint64_t slot_count);
    Result<void> write_set(const Entry& entry, std::span<fat::Slot> set, fat::Timestamp stamp);
    std::u16string upper_case(std::string_view name) const;
    uint16_t name_hash(std::string_view name) const;
    uint16_t name_hash(std::u16string_view units) const;

    std::vector<char16_t> upcase_;
    fat::ClusterChain bitmap_;
    fat::Cluster bitmap_end_ = 0; // Clusters from here on have no bit, and are never handed out.
    // Where the root directory keeps the slots of the bitmap and of the up-case table.
    std::optional<uint64_t> bitmap_slot_;
    std::optional<uint64_t> upcase_slot_;
    fat::ClusterChain upcase_clusters_; // As the checker has found them.
    unsigned sector_shift_ = 0;
    std::set<uint64_t> doubtful_sets_; // The first slots of sets whose checksums failed, as the checker found them.
    // The first cluster of every entry that the tree names, as the driver reads it; gathered once for each check.
    std::optional<std::set<fat::Cluster>> named_first_clusters_;
    bool boot_from_copy_ = false; // The first boot region is not sound, and the volume was mounted by its copy.
};

} // namespace fs::exfat
