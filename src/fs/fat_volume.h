// The FAT32 or exFAT driver as a `FileSystem`.
#pragma once

#include "fs/fat/driver.h"
#include "fs/open_nodes.h"

namespace fs {

class FatVolume final : public FileSystem {
public:
    FatVolume(std::string_view kind, std::unique_ptr<fat::Driver> driver, Origin origin)
        : FileSystem(std::move(origin)), kind_(kind), driver_(std::move(driver)) {}

    std::string_view kind() const override { return kind_; }
    std::string label() const override { return driver_->label(); }
    std::string copy_in_use() const override { return driver_->copy_in_use(); }
    bool found_in_use() const override { return driver_->found_in_use(); }
    Result<Capacity> capacity() override { return driver_->capacity(); }
    Result<void> flush() override { return driver_->flush(); }
    Result<void> close() override { return driver_->close(); }

    uint32_t change_key(std::string_view name) const override { return driver_->change_key(name); }
    uint64_t root_number() const override { return fat::Entry{}.id(); }
    bool places_hold_contents() const override { return true; } // a folder's place holds its entry

    bool name_fits(std::string_view name) const override { return fat::Driver::can_hold_name(name); }
    Result<Metadata> stat(std::string_view path) override;
    Result<Found> look_up(const Place& folder, std::string_view folder_path, std::string_view name) override;
    Result<NodeHandle> open(std::string_view path) override;
    Result<NodeHandle> create(std::string_view path, Kind kind, Ownership ownership) override;
    Result<void> remove(std::string_view path) override;
    Result<void> rename(std::string_view from, std::string_view to) override;

    Result<uint64_t> size(Node& node) override;
    Result<uint64_t> read(Node& node, uint64_t offset, base::MutableBytes buffer) override;
    Result<uint64_t> write(Node& node, uint64_t offset, base::Bytes bytes) override;
    Result<void> truncate(Node& node) override;
    Result<ListingPage> list_page(Node& node, uint64_t from, size_t limit) override;
    void work_for(uint32_t owner) override { driver_->work_for(owner); }

protected:
    CheckResult examine(Reporter reporter, bool repair) override { return driver_->check(reporter, repair); }
    void adopt(FileSystem& repaired) override;
    void continue_from(const FileSystem& original) override {
        driver_->continue_from(*static_cast<const FatVolume&>(original).driver_);
    }
    void found_whole() override { driver_->found_whole(); }

private:
    struct OpenEntry : Node {
        fat::Entry entry;

        // A directory grows without its node being asked, so it is looked up afresh. It cannot be renamed.
        std::string directory_path;

        // As it was looked up for the first page of a listing; the later pages follow its clusters.
        std::optional<fat::Entry> listed;
    };

    NodeHandle share(std::string_view path, fat::Entry entry);
    // The name at `path` in the directory `folder` changed, or, where the directory was not found, perhaps; and the
    // folder's entry too where a directory grew since the count was `grown_before`.
    void changed_name(std::optional<uint64_t> folder, std::string_view path, uint64_t grown_before);
    // The entry `name` whose last slot lies at `position` came or went in `folder`.
    void changed_entry(std::optional<uint64_t> folder, std::string_view name, uint64_t position);

    std::string_view kind_;
    std::unique_ptr<fat::Driver> driver_;
    OpenNodes<OpenEntry> open_;
};

} // namespace fs
