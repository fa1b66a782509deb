// The ext2 driver as a `FileSystem`.
#pragma once

#include "fs/ext2/ext2.h"
#include "fs/open_nodes.h"

namespace fs {

class Ext2Volume final : public FileSystem {
public:
    static constexpr std::string_view KIND = "ext2";

    Ext2Volume(ext2::Ext2 driver, Origin origin) : FileSystem(std::move(origin)), driver_(std::move(driver)) {}

    std::string_view kind() const override { return KIND; }
    std::string label() const override { return driver_.geometry().label; }
    std::string copy_in_use() const override;
    bool found_in_use() const override { return driver_.found_in_use() && !driver_.geometry().read_only; }
    Result<Capacity> capacity() override;
    Result<void> flush() override;
    Result<void> close() override;
    uint64_t root_number() const override { return ext2::ROOT_INODE; }

    bool name_fits(std::string_view name) const override { return name.size() <= ext2::Record::MAX_NAME; }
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

    Result<void> change_ownership(std::string_view path, base::FunctionRef<void(Ownership&)> change) override;
    void work_for(uint32_t owner) override { driver_.work_for(owner); }
    void keep_reserve(ext2::ReserveRule may_take) override {
        reserve_ = may_take;
        driver_.keep_reserve(may_take);
    }

protected:
    CheckResult examine(Reporter reporter, bool repair) override;
    void adopt(FileSystem& repaired) override;
    void found_whole() override { driver_.found_whole(); }

private:
    struct OpenInode : Node {
        ext2::InodeNumber number;
    };

    Result<Metadata> describe(std::string_view name, ext2::InodeNumber number);
    static Metadata describe(std::string_view name, const ext2::Inode& inode);

    // The name at `path` changed, and with it what its folder shows.
    void changed_name(std::string_view path);

    ext2::Ext2 driver_;
    ext2::ReserveRule reserve_ = nullptr;
    OpenNodes<OpenInode> open_;
};

} // namespace fs
