// The checker: directory tree, unattached inodes, link counts and blocks, then bitmaps and free counts.
// Each repair is an operation of its own, so what was repaired before a failure stays repaired.
#include <set>

#include "base/buffer.h"
#include "base/format.h"
#include "base/scope.h"
#include "base/utf8.h"
#include "fs/ext2/ext2.h"

namespace fs::ext2 {
namespace {

constexpr std::string_view LOST_AND_FOUND = "lost+found";
constexpr uint16_t LOST_AND_FOUND_MODE = MODE_DIRECTORY | 0700;

// One bit for each block or inode. The volume decides the size, so making one can fail.
class Marks {
public:
    [[nodiscard]] bool reset(uint64_t count) { return bits_.resize(base::div_ceil(count, 8)); }
    bool has(uint64_t number) const { return test_bit(bits_.span(), number); }

    // Answers whether the mark is new.
    bool add(uint64_t number) {
        if (has(number))
            return false;
        flip_bit(bits_.span(), number);
        return true;
    }

private:
    base::Buffer<uint8_t> bits_;
};

} // namespace

class Checker {
public:
    Checker(Ext2& volume, Reporter reporter, bool repair)
        : volume_(volume), geometry_(volume.geometry_), reporter_(reporter), repair_(repair) {}

    Result<CheckReport> run() {
        TRY(prepare());

        reporter_("1/4 dizin ağacı taranıyor");
        seen_.add(ROOT_INODE);
        TRY(check_walk(ROOT_INODE));

        reporter_("2/4 bağlantısız inode'lar aranıyor");
        TRY(check_unattached());

        reporter_("3/4 bağlantı sayıları ve bloklar denetleniyor");
        for (uint64_t number = 1; number <= geometry_.inodes_count; ++number) {
            if (is_reserved(number) || seen_.has(number))
                TRY(check_inode(number));
        }

        reporter_("4/4 bit eşlemleri ve boş alan sayaçları denetleniyor");
        for (uint32_t group = 0; group < geometry_.group_count; ++group)
            TRY(check_group(group));
        TRY(check_totals());
        return report_;
    }

private:
    using Bitmap = Ext2::Bitmap;

    // One pass over the blocks of an inode.
    struct TreeWalk {
        base::FunctionRef<void(BlockNumber)> visit;
        bool clear_bad_pointers;
        uint32_t bad_pointers = 0;
        std::set<BlockNumber> entered = {}; // Indirect blocks may lead in a circle.
    };

    template <class... Args>
    void say(base::FormatString<Args...> pattern, const Args&... args) {
        reporter_(base::format(pattern, args...));
    }

    template <class... Args>
    void problem(base::FormatString<Args...> pattern, const Args&... args) {
        ++report_.problems;
        say(pattern, args...);
    }

    bool is_reserved(InodeNumber number) const { return number < geometry_.first_inode && number != ROOT_INODE; }
    bool is_inside(BlockNumber block) const {
        return block >= geometry_.first_data_block && block < geometry_.blocks_count;
    }

    void count_reference(InodeNumber number) {
        references_[number] = base::saturating_add<uint16_t>(references_[number], 1);
    }

    Result<void> write_inode(InodeNumber number, const Inode& inode) {
        return volume_.transact([&] { return volume_.write_inode(number, inode); });
    }

    Result<void> prepare() {
        const uint64_t inode_numbers = uint64_t{geometry_.inodes_count} + 1;
        if (geometry_.inodes_count < ROOT_INODE)
            return std::unexpected(Error::Corrupt);
        if (!used_blocks_.reset(geometry_.blocks_count) || !seen_.reset(inode_numbers) ||
            !references_.resize(inode_numbers) || !directories_.resize(geometry_.group_count))
            return std::unexpected(Error::NoSpace);
        return mark_metadata(used_blocks_);
    }

    Result<void> mark_metadata(Marks& marks) {
        const auto mark = [&](uint64_t first, uint64_t count) {
            for (uint64_t block = first; block < std::min<uint64_t>(first + count, geometry_.blocks_count); ++block)
                marks.add(block);
        };

        const uint64_t copy_blocks = 1 + geometry_.descriptor_blocks() + geometry_.reserved_descriptor_blocks;
        for (uint32_t number = 0; number < geometry_.group_count; ++number) {
            if (!geometry_.sparse_super || has_super(number))
                mark(geometry_.first_block_of(number), copy_blocks);

            const Group group = TRY(volume_.group(number));
            mark(group.block_bitmap, 1);
            mark(group.inode_bitmap, 1);
            mark(group.inode_table, geometry_.inode_table_blocks());
        }
        return {};
    }

    // The directory tree

    Result<void> check_walk(InodeNumber start) {
        std::vector<InodeNumber> pending{start};
        while (!pending.empty()) {
            const InodeNumber directory = pending.back();
            pending.pop_back();
            ++report_.directories;

            // The listing goes a page at a time; what fails in the walk itself ends the check.
            std::optional<Error> walk_failed;
            const auto listed = volume_.for_each_entry(directory, [&](const DirEntry& entry) -> Result<void> {
                const auto is_new_directory = check_entry(directory, entry);
                if (!is_new_directory)
                    return std::unexpected(*(walk_failed = is_new_directory.error()));
                if (*is_new_directory)
                    pending.push_back(entry.inode);
                return {};
            });
            if (walk_failed)
                return std::unexpected(*walk_failed);

            // A directory that is sound but out of reach must not have its files treated as lost.
            if (!listed && repair_ && (listed.error() == Error::Io || listed.error() == Error::NoSpace))
                return std::unexpected(listed.error());
            if (!listed)
                problem("inode {}: dizin okunamadı (bozuk)", directory);
        }
        return {};
    }

    // Answers whether the entry names a directory that has yet to be walked.
    Result<bool> check_entry(InodeNumber directory, const DirEntry& entry) {
        if (entry.inode > geometry_.inodes_count) {
            problem("inode {}: '{}' geçersiz inode {} gösteriyor", directory, entry.name, entry.inode);
            discard(directory, entry);
            return false;
        }
        if (entry.name == "." || entry.name == "..") {
            count_reference(entry.inode);
            return false;
        }

        const Inode inode = TRY(volume_.inode(entry.inode));
        if (inode.is_deleted()) {
            problem("'{}' silinmiş inode {} gösteriyor", entry.name, entry.inode);
            discard(directory, entry);
            return false;
        }

        count_reference(entry.inode);
        const bool first_visit = seen_.add(entry.inode);
        if (inode.is_directory() && !first_visit)
            problem("dizin inode {} birden fazla yerde bağlı", entry.inode);
        if (!inode.is_directory() && first_visit)
            ++report_.files;
        return inode.is_directory() && first_visit;
    }

    void discard(InodeNumber directory, const DirEntry& entry) {
        const auto is_it = [&](const Record& record) {
            return record.inode == entry.inode && base::utf8::lossy(record.name) == entry.name;
        };
        const auto remove = [&]() -> Result<void> {
            return volume_.remove_entry(directory, TRY_OR(TRY(volume_.find_record(directory, is_it)), Error::NotFound));
        };
        if (repair_ && volume_.transact(remove))
            ++report_.fixes;
    }

    // Unattached inodes

    Result<void> check_unattached() {
        const std::vector<InodeNumber> unattached = TRY(find_unattached());
        if (unattached.empty())
            return {};

        report_.problems += unattached.size();
        say("{} bağlantısız inode bulundu", unattached.size());
        if (!repair_)
            return {};

        // The bitmaps are not corrected yet, so the allocator is told what is really in use.
        Marks live_blocks;
        Marks live_inodes;
        TRY(mark_everything_live(live_blocks, live_inodes));
        volume_.in_use_ = [&](Bitmap bitmap, uint32_t number) {
            return (bitmap == Bitmap::Blocks ? live_blocks : live_inodes).has(number);
        };
        const base::OnExit trust_bitmaps{[&] { volume_.in_use_ = nullptr; }};

        const InodeNumber lost_and_found = TRY(find_lost_and_found());
        for (const InodeNumber number : unattached) {
            if (seen_.add(number))
                TRY(reattach(number, lost_and_found));
        }
        reporter_("bağlantısız dosyalar /lost+found altına taşındı");
        return {};
    }

    // Directories come first, and of those the tops of lost trees, because everything below them returns with them.
    Result<std::vector<InodeNumber>> find_unattached() {
        std::vector<InodeNumber> directories;
        std::vector<InodeNumber> files;
        for (uint64_t number = std::max(geometry_.first_inode, 1u); number <= geometry_.inodes_count; ++number) {
            if (seen_.has(number) || !TRY(is_marked_used(number)))
                continue;

            const Inode inode = TRY(volume_.inode(number));
            if (!inode.is_deleted() && inode.links != 0)
                (inode.is_directory() ? directories : files).push_back(number);
        }

        std::vector<InodeNumber> tops;
        std::vector<InodeNumber> lower;
        for (const InodeNumber number : directories) {
            const auto parent = volume_.find(number, "..");
            (parent && std::ranges::binary_search(directories, *parent) ? lower : tops).push_back(number);
        }
        tops.append_range(lower);
        tops.append_range(files);
        return tops;
    }

    Result<bool> is_marked_used(InodeNumber number) {
        const Group group = TRY(volume_.group(geometry_.group_of(number)));
        return test_bit(TRY(volume_.cache_.read(group.inode_bitmap)), (number - 1) % geometry_.inodes_per_group);
    }

    Result<void> mark_everything_live(Marks& blocks, Marks& inodes) {
        if (!blocks.reset(geometry_.blocks_count) || !inodes.reset(uint64_t{geometry_.inodes_count} + 1))
            return std::unexpected(Error::NoSpace);
        TRY(mark_metadata(blocks));

        const auto mark = [&](BlockNumber block) { blocks.add(block); };
        for (uint64_t number = 1; number <= geometry_.inodes_count; ++number) {
            Inode inode = TRY(volume_.inode(number));
            if (inode.is_deleted() && !is_reserved(number) && !seen_.has(number))
                continue;

            inodes.add(number);
            TreeWalk walk{mark, false};
            TRY(walk_blocks(inode, walk));
        }
        return {};
    }

    Result<InodeNumber> find_lost_and_found() {
        if (const auto existing = TRY(if_found(volume_.find(ROOT_INODE, LOST_AND_FOUND))))
            return *existing;

        const InodeNumber made = TRY(volume_.create(base::format("/{}", LOST_AND_FOUND), LOST_AND_FOUND_MODE, 0, 0));
        seen_.add(made);
        count_reference(made);
        TRY(check_walk(made));
        return made;
    }

    // An inode that cannot be given a name is left as it is, with all its blocks.
    Result<void> reattach(InodeNumber number, InodeNumber lost_and_found) {
        const Inode inode = TRY(volume_.inode(number));
        const auto link = [&] {
            return volume_.add_entry(lost_and_found, base::format("#{}", number), number, inode.mode);
        };
        const auto point_upwards = [&]() -> Result<void> {
            if (const auto place = TRY(if_found(volume_.find_name(number, ".."))))
                return volume_.repoint_entry(*place, lost_and_found, MODE_DIRECTORY);
            return volume_.add_entry(number, "..", lost_and_found, MODE_DIRECTORY);
        };

        if (volume_.transact(link)) {
            count_reference(number);
            ++report_.fixes;
            if (inode.is_directory())
                (void)volume_.transact(point_upwards); // a damaged directory is reported by the walk
        } else {
            still_unattached_.insert(number);
        }
        return inode.is_directory() ? check_walk(number) : Result<void>{};
    }

    // Link counts and blocks

    Result<void> check_inode(InodeNumber number) {
        Inode inode = TRY(volume_.inode(number));
        const bool reserved = is_reserved(number);
        if (reserved && inode.mode == 0 && inode.pointers == Inode{}.pointers)
            return {};

        if (!reserved && inode.is_directory())
            ++directories_[geometry_.group_of(number)];
        if (!reserved && !still_unattached_.contains(number))
            TRY(check_links(number, inode));

        const uint64_t block_count = TRY(check_pointers(number, inode));
        if (!reserved)
            TRY(check_sectors(number, inode, block_count * geometry_.sectors_per_block()));

        ++report_.inodes;
        return check_ownership(number, inode);
    }

    Result<void> check_links(InodeNumber number, Inode& inode) {
        if (inode.links == references_[number])
            return {};

        problem("inode {}: bağlantı sayısı {} (olması gereken {})", number, inode.links, references_[number]);
        if (!repair_)
            return {};

        inode.links = references_[number];
        ++report_.fixes;
        return write_inode(number, inode);
    }

    // Returns the number of blocks that the inode owns.
    Result<uint64_t> check_pointers(InodeNumber number, Inode& inode) {
        uint64_t block_count = 0;
        const auto count = [&](BlockNumber) { ++block_count; };
        TreeWalk walk{count, repair_};
        TRY(walk_blocks(inode, walk));
        if (walk.bad_pointers == 0)
            return block_count;

        report_.problems += walk.bad_pointers;
        say("inode {}: {} geçersiz blok işaretçisi", number, walk.bad_pointers);
        if (repair_) {
            report_.fixes += walk.bad_pointers;
            TRY(write_inode(number, inode));
        }
        return block_count;
    }

    Result<void> check_sectors(InodeNumber number, Inode& inode, uint64_t expected) {
        if (inode.sectors == expected)
            return {};

        problem("inode {}: ayrılmış alan {} sektör (olması gereken {})", number, inode.sectors, expected);
        if (!repair_)
            return {};

        inode.sectors = expected;
        ++report_.fixes;
        return write_inode(number, inode);
    }

    // The resize inode owns the reserved descriptor blocks, and attribute blocks are shared by design.
    Result<void> check_ownership(InodeNumber number, Inode& inode) {
        const auto take = [&](BlockNumber block) {
            const bool shared_attributes = block == inode.attribute_block && !attribute_blocks_.insert(block).second;
            if (!used_blocks_.add(block) && number != RESIZE_INODE && !shared_attributes)
                problem("blok {} birden fazla yerde kullanılıyor (inode {})", block, number);
        };
        TreeWalk walk{take, false};
        return walk_blocks(inode, walk);
    }

    // Bad pointers of the inode itself are cleared in `inode` only; the caller writes it.
    Result<void> walk_blocks(Inode& inode, TreeWalk& walk) {
        const size_t pointer_count = inode.owns_blocks(geometry_) ? inode.pointers.size() : 0;
        for (size_t pointer = 0; pointer < pointer_count; ++pointer) {
            if (TRY(check_tree(inode.pointers[pointer], levels_below(pointer), walk)))
                inode.pointers[pointer] = 0;
        }

        if (TRY(check_tree(inode.attribute_block, 0, walk))) {
            inode.sectors = base::saturating_sub(inode.sectors, geometry_.sectors_per_block());
            inode.attribute_block = 0;
        }
        return {};
    }

    // Visits the blocks below one pointer. Answers whether that pointer is to be cleared.
    Result<bool> check_tree(BlockNumber block, size_t levels, TreeWalk& walk) {
        if (block == 0)
            return false;
        if (!is_inside(block) || (levels > 0 && !volume_.checked(block))) {
            ++walk.bad_pointers;
            return walk.clear_bad_pointers;
        }

        walk.visit(block);
        if (levels == 0 || !walk.entered.insert(block).second)
            return false;

        std::vector<BlockNumber> children = TRY(volume_.read_pointers(block));
        bool cleared = false;
        for (BlockNumber& child : children) {
            if (TRY(check_tree(child, levels - 1, walk))) {
                child = 0;
                cleared = true;
            }
        }
        if (cleared)
            TRY(write_block(block, {reinterpret_cast<const uint8_t*>(children.data()), geometry_.block_size}));
        return false;
    }

    Result<void> write_block(BlockNumber block, base::Bytes bytes) {
        return volume_.transact([&]() -> Result<void> {
            base::copy(TRY(volume_.cache_.modify(TRY(volume_.checked(block)))), bytes);
            return {};
        });
    }

    // Bitmaps and free counts

    Result<void> check_group(uint32_t number) {
        const Group stored = TRY(volume_.group(number));
        const uint32_t free_blocks = TRY(check_bitmap(Bitmap::Blocks, number, stored.block_bitmap));
        const uint32_t free_inodes = TRY(check_bitmap(Bitmap::Inodes, number, stored.inode_bitmap));
        report_.free_blocks += free_blocks;
        report_.free_inodes += free_inodes;

        Group counted = stored;
        counted.free_blocks = std::min<uint32_t>(free_blocks, UINT16_MAX);
        counted.free_inodes = std::min<uint32_t>(free_inodes, UINT16_MAX);
        counted.used_directories = directories_[number];
        if (counted == stored)
            return {};

        ++report_.counter_mismatches;
        return repair_ ? volume_.transact([&] { return volume_.write_group(number, counted); }) : Result<void>{};
    }

    // Returns the number of members that are really free.
    Result<uint32_t> check_bitmap(Bitmap bitmap, uint32_t group, BlockNumber holder) {
        const bool blocks = bitmap == Bitmap::Blocks;
        std::vector<uint8_t> bits{std::from_range, TRY(volume_.cache_.read(holder))};
        uint32_t free_count = 0;
        bool corrected = false;

        for (uint32_t member = 0, end = volume_.members(bitmap, group); member < end; ++member) {
            const uint32_t number = volume_.first_member(bitmap, group) + member;
            const bool used = blocks ? used_blocks_.has(number) : is_reserved(number) || seen_.has(number);
            free_count += !used;
            if (used == test_bit(bits, member))
                continue;

            if (!used)
                ++(blocks ? report_.leaked_blocks : report_.leaked_inodes);
            else if (blocks)
                problem("blok {} kullanımda ama boş işaretli", number);
            else
                problem("inode {} kullanımda ama boş işaretli", number);
            flip_bit(bits, member);
            corrected = true;
        }

        if (corrected && repair_)
            TRY(write_block(holder, bits));
        return free_count;
    }

    Result<void> check_totals() {
        const base::Bytes stored = TRY(volume_.cache_.read_at(superblock::POSITION, superblock::SIZE));
        if (superblock::FREE_BLOCKS_COUNT.get(stored) != report_.free_blocks ||
            superblock::FREE_INODES_COUNT.get(stored) != report_.free_inodes)
            ++report_.counter_mismatches;

        if (report_.leaked_blocks != 0)
            say("{} blok boşta ama dolu işaretli", report_.leaked_blocks);
        if (report_.leaked_inodes != 0)
            say("{} inode boşta ama dolu işaretli", report_.leaked_inodes);
        if (report_.counter_mismatches != 0)
            say("{} boş alan sayacı hatalı", report_.counter_mismatches);
        if (!repair_)
            return {};

        report_.fixes += report_.leaked_blocks + report_.leaked_inodes + report_.counter_mismatches;
        return volume_.transact([&]() -> Result<void> {
            const uint32_t now = volume_.clock_();
            const base::MutableBytes bytes = TRY(volume_.modify_superblock());
            superblock::FREE_BLOCKS_COUNT.set(bytes, report_.free_blocks);
            superblock::FREE_INODES_COUNT.set(bytes, report_.free_inodes);
            superblock::STATE.set(bytes, superblock::STATE_CLEAN);
            superblock::LAST_CHECK_TIME.set(bytes, now);
            superblock::MOUNT_COUNT.set(bytes, 0);
            return {};
        });
    }

    Ext2& volume_;
    const Geometry& geometry_;
    Reporter reporter_;
    const bool repair_;
    CheckReport report_;

    Marks used_blocks_;
    Marks seen_;
    base::Buffer<uint16_t> references_;  // The entries that name each inode.
    base::Buffer<uint16_t> directories_; // In each group.
    std::set<InodeNumber> still_unattached_;
    std::set<BlockNumber> attribute_blocks_;
};

Result<CheckReport> Ext2::check(Reporter reporter, bool repair) {
    if (repair && geometry_.read_only)
        return std::unexpected(Error::ReadOnly);

    const base::OnExit forget_hint{[&] { hint_ = {}; }};
    return Checker{*this, reporter, repair}.run();
}

} // namespace fs::ext2
