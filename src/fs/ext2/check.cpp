// The checker: inode records and the blocks they claim, the directory tree, unattached inodes, link counts, then
// bitmaps and free counts. Each repair is an operation of its own, so what was repaired before a failure stays
// repaired. A repair never takes a block from the inode that claimed it first, and never hands out a block that any
// inode names; after repairing, the volume is checked once more and whatever is left is reported as unrepaired.
#include <map>
#include <numeric>
#include <set>

#include "base/buffer.h"
#include "base/format.h"
#include "base/scope.h"
#include "base/utf8.h"
#include "fs/ext2/ext2.h"
#include "fs/marks.h"

namespace fs::ext2 {
namespace {

constexpr std::string_view LOST_AND_FOUND = "lost+found";
constexpr InodeNumber BAD_BLOCKS_INODE = 1;
constexpr InodeNumber JOURNAL_INODE = 8;
constexpr uint32_t COMPATIBLE_JOURNAL = 0x0004;
constexpr uint32_t COMPATIBLE_IMAGIC_INODES = 0x0002;
constexpr uint32_t FLAG_IMAGIC = 0x2000;
constexpr uint32_t FLAG_IMMUTABLE = 0x10; // Only files and directories may have these two.
constexpr uint32_t FLAG_APPEND_ONLY = 0x20;
constexpr uint16_t LOST_AND_FOUND_MODE = MODE_DIRECTORY | 0700;
constexpr uint16_t ROOT_MODE = MODE_DIRECTORY | 0755;

constexpr uint32_t COMPATIBLE_DIRECTORY_INDEX = 0x0020;
constexpr uint32_t FLAG_EXTENTS = 0x80000;
constexpr uint32_t FLAG_INLINE_DATA = 0x10000000;
constexpr uint32_t FLAG_ENCRYPTED = 0x800;
constexpr uint32_t FLAG_CASEFOLD = 0x40000000;
// Flags of features that a volume this driver mounts never has.
constexpr uint32_t FOREIGN_FLAGS = FLAG_EXTENTS | FLAG_INLINE_DATA | FLAG_ENCRYPTED | FLAG_CASEFOLD;

// Raw inode fields that this volume's features leave unused, and that must therefore be zero.
constexpr Field<uint32_t> FRAGMENT_ADDRESS{112};
constexpr Field<uint16_t> BLOCKS_HIGH{116};
constexpr Field<uint16_t> ATTRIBUTE_BLOCK_HIGH{118};
constexpr Field<uint32_t> DIRECTORY_SIZE_HIGH{108};

// Times of records longer than 128 bytes: the seconds, and the field whose low two bits extend them.
constexpr std::array<std::pair<Field<uint32_t>, Field<uint32_t>>, 4> EXTRA_TIMES{{
    {{12}, {132}}, // change
    {{16}, {136}}, // modification
    {{8}, {140}},  // access
    {{144}, {148}}, // creation
}};
constexpr uint32_t EPOCH_BITS = 0x3;

constexpr Field<uint32_t> LAST_ORPHAN{232};

// Groups whose bitmaps or inode table are yet to be written, which needs a feature that this driver refuses.
constexpr Field<uint16_t> DESCRIPTOR_FLAGS{18};
constexpr uint16_t UNINITIALISED = 0x3;
constexpr size_t DESCRIPTOR_UNUSED = 20; // From here on, the fields of checksums and of groups not yet written.

constexpr Field<uint32_t> ATTRIBUTE_BLOCKS{8}; // of an attribute block: how many blocks it spans

// The root of a hashed directory index, after "." and "..".
namespace index_root {
constexpr Field<uint32_t> RESERVED{24};
constexpr Field<uint8_t> HASH_VERSION{28};
constexpr Field<uint8_t> INFO_LENGTH{29};
constexpr Field<uint8_t> LEVELS{30};
constexpr Field<uint8_t> FLAGS{31};
constexpr Field<uint16_t> LIMIT{32};
constexpr Field<uint16_t> COUNT{34};
} // namespace index_root

constexpr Field<uint8_t> NAME_LENGTH{6};
constexpr Field<uint8_t> TYPE{7};
constexpr size_t DOT_LENGTH = Record::space_for(2);

bool is_known_type(uint16_t mode) {
    switch (mode & MODE_TYPE) {
    case MODE_FIFO:
    case MODE_CHARACTER_DEVICE:
    case MODE_DIRECTORY:
    case MODE_BLOCK_DEVICE:
    case MODE_REGULAR:
    case MODE_SYMLINK:
    case MODE_SOCKET: return true;
    default: return false;
    }
}

// The type byte that a directory record of this inode carries on a volume with file types.
uint8_t record_type(uint16_t mode) {
    switch (mode & MODE_TYPE) {
    case MODE_REGULAR: return 1;
    case MODE_DIRECTORY: return 2;
    case MODE_CHARACTER_DEVICE: return 3;
    case MODE_BLOCK_DEVICE: return 4;
    case MODE_FIFO: return 5;
    case MODE_SOCKET: return 6;
    default: return 7;
    }
}

} // namespace

class Checker : Findings {
public:
    Checker(Ext2& volume, Reporter reporter, bool repair)
        : Findings(reporter, repair), volume_(volume), geometry_(volume.geometry_) {}

    ~Checker() {
        if (descriptors_patched_)
            volume_.cache_.roll_back();
    }

    Result<CheckReport> run() {
        TRY(prepare());

        reporter_("1/4 dizin ağacı taranıyor");
        for (uint64_t number = 1; number <= geometry_.inodes_count; ++number)
            TRY(scan_inode(number));
        TRY(check_attribute_references());

        // From here on the bitmaps are not to be trusted, so the allocator is told what is really in use.
        volume_.in_use_ = [&](Bitmap bitmap, uint32_t number) {
            return (bitmap == Bitmap::Blocks ? used_blocks_ : live_).has(number);
        };
        const base::OnExit trust_bitmaps{[&] { volume_.in_use_ = nullptr; }};
        TRY(resolve_shared_blocks());
        TRY(rebuild_resize_inode());
        TRY(rebuild_root());
        TRY(fill_directory_holes());

        seen_.add(ROOT_INODE);
        TRY(check_walk(ROOT_INODE, ROOT_INODE));

        reporter_("2/4 bağlantısız inode'lar aranıyor");
        TRY(check_unattached());

        reporter_("3/4 bağlantı sayıları ve bloklar denetleniyor");
        for (uint64_t number = 1; number <= geometry_.inodes_count; ++number)
            TRY(check_links(number));

        reporter_("4/4 bit eşlemleri ve boş alan sayaçları denetleniyor");
        if (repair_)
            TRY(recount_blocks());
        for (uint32_t group = 0; group < geometry_.group_count; ++group)
            TRY(check_group(group));
        TRY(check_totals());
        return report_;
    }

private:
    using Bitmap = Ext2::Bitmap;

    // A second claim on a data block, which gets a copy of its own.
    struct Claim {
        InodeNumber owner;
        BlockNumber holder; // The indirect block that holds the pointer, or 0 for the inode itself.
        size_t entry;
        BlockNumber block;
    };

    // One pass over the blocks of an inode.
    struct TreeWalk {
        InodeNumber owner;
        bool first_claims; // Whether the blocks are being claimed, or only counted again.
        uint32_t bad_pointers = 0;
        uint32_t detached = 0; // Pointers to indirect blocks that an earlier inode claimed.
        uint64_t blocks = 0;   // Data and indirect blocks.
        uint64_t data = 0;
        std::optional<uint64_t> last = std::nullopt;
        std::set<BlockNumber> entered = {};
    };

    // A finding that is mended in place when repairing.
    template <class... Args>
    bool fixable(base::FormatString<Args...> pattern, const Args&... args) {
        problem(pattern, args...);
        report_.fixes += repair_;
        return repair_;
    }

    bool is_reserved(InodeNumber number) const { return number < geometry_.first_inode && number != ROOT_INODE; }
    bool owns_reserved_blocks(InodeNumber number) const {
        return number == BAD_BLOCKS_INODE || number == RESIZE_INODE || (number == JOURNAL_INODE && has_journal_);
    }
    bool is_inside(BlockNumber block) const {
        return block > geometry_.first_data_block && block < geometry_.blocks_count;
    }
    uint64_t covered(size_t levels) const {
        uint64_t blocks = 1;
        while (levels-- > 0)
            blocks *= geometry_.pointers_per_block();
        return blocks;
    }

    void count_reference(InodeNumber number) {
        references_[number] = base::saturating_add<uint16_t>(references_[number], 1);
    }

    uint32_t now() const { return std::max(volume_.clock_(), geometry_.inodes_count + 1); }

    Result<void> write_inode(InodeNumber number, const Inode& inode) {
        return volume_.transact([&] { return volume_.write_inode(number, inode); });
    }

    Result<void> write_block(BlockNumber block, base::Bytes bytes) {
        return volume_.transact([&]() -> Result<void> {
            base::copy(TRY(volume_.cache_.modify(TRY(volume_.checked(block)))), bytes);
            return {};
        });
    }

    Result<std::vector<uint8_t>> read_block(BlockNumber block) {
        return std::vector<uint8_t>{std::from_range, TRY(volume_.cache_.read(TRY(volume_.checked(block))))};
    }

    Result<void> prepare() {
        const uint64_t inode_numbers = uint64_t{geometry_.inodes_count} + 1;
        if (geometry_.inodes_count < ROOT_INODE)
            return std::unexpected(Error::Corrupt);
        if (!used_blocks_.reset(geometry_.blocks_count) || !seen_.reset(inode_numbers) ||
            !live_.reset(inode_numbers) || !directories_.reset(inode_numbers) ||
            !references_.resize(inode_numbers) || !modes_.resize(inode_numbers) || !directories_per_group_.resize(geometry_.group_count))
            return std::unexpected(Error::NoSpace);
        has_journal_ = TRY(has_feature(COMPATIBLE_JOURNAL));
        TRY(check_descriptors());
        return mark_metadata(used_blocks_);
    }

    // Group descriptors

    bool is_sound(uint32_t number, const Group& group) const {
        const uint64_t first = geometry_.first_block_of(number);
        const uint64_t end = first + volume_.members(Bitmap::Blocks, number);
        const uint64_t copy_end = first + (has_copy(number) ? copy_blocks() : 0);
        const auto inside = [&](uint64_t block, uint64_t count) {
            return block >= copy_end && block + count <= end;
        };
        const uint64_t table_end = uint64_t{group.inode_table} + geometry_.inode_table_blocks();
        const auto outside_table = [&](uint64_t block) { return block < group.inode_table || block >= table_end; };
        return inside(group.block_bitmap, 1) && inside(group.inode_bitmap, 1) &&
               inside(group.inode_table, geometry_.inode_table_blocks()) &&
               group.block_bitmap != group.inode_bitmap && outside_table(group.block_bitmap) &&
               outside_table(group.inode_bitmap);
    }

    bool has_copy(uint32_t group) const { return !geometry_.sparse_super || has_super(group); }
    uint64_t copy_blocks() const { return 1 + geometry_.descriptor_blocks() + geometry_.reserved_descriptor_blocks; }

    // A descriptor that places its bitmaps or inode table outside its group is taken from the copy in group 1.
    Result<void> check_descriptors() {
        for (uint32_t number = 0; number < geometry_.group_count; ++number) {
            const Group stored = TRY(volume_.group(number));
            if (is_sound(number, stored))
                continue;

            problem("grup {}: tanımı bozuk", number);
            const std::optional<Group> copy = TRY(backup_descriptor(number));
            if (!copy)
                return std::unexpected(Error::Corrupt);

            Group mended = stored;
            mended.block_bitmap = copy->block_bitmap;
            mended.inode_bitmap = copy->inode_bitmap;
            mended.inode_table = copy->inode_table;
            if (!repair_) {
                // Only in memory, so that the rest can be looked at; it is forgotten when the check ends.
                descriptors_patched_ = true;
                TRY(volume_.write_group(number, mended));
                continue;
            }
            TRY(volume_.transact([&] { return volume_.write_group(number, mended); }));
            ++report_.fixes;
            say("grup {}: tanımı yedekten alındı", number);
        }
        return {};
    }

    Result<std::optional<Group>> backup_descriptor(uint32_t number) {
        if (geometry_.group_count < 2)
            return std::nullopt;
        const uint64_t position =
            geometry_.position_of(geometry_.first_block_of(1) + 1) + uint64_t{number} * Group::SIZE;
        const Group copy = Group::parse(TRY(volume_.cache_.read_at(position, Group::SIZE)));
        return is_sound(number, copy) ? std::optional{copy} : std::nullopt;
    }

    Result<void> mark_metadata(Marks& marks) {
        const auto mark = [&](uint64_t first, uint64_t count) {
            for (uint64_t block = first; block < std::min<uint64_t>(first + count, geometry_.blocks_count); ++block)
                marks.add(block);
        };

        for (uint32_t number = 0; number < geometry_.group_count; ++number) {
            if (has_copy(number))
                mark(geometry_.first_block_of(number), copy_blocks());

            const Group group = TRY(volume_.group(number));
            mark(group.block_bitmap, 1);
            mark(group.inode_bitmap, 1);
            mark(group.inode_table, geometry_.inode_table_blocks());
        }
        return {};
    }

    // Inode records

    Result<void> scan_inode(InodeNumber number) {
        Inode inode = TRY(volume_.inode(number));
        if (number == RESIZE_INODE && TRY(has_feature(superblock::COMPATIBLE_RESIZE_INODE)))
            return scan_resize_inode(inode);
        if (is_reserved(number) && number != BAD_BLOCKS_INODE) {
            // The other reserved inodes are unused on a volume without a journal, and their records empty.
            live_.add(number);
            if (number == JOURNAL_INODE && has_journal_)
                return scan_journal(inode);
            const base::Bytes record = TRY(volume_.cache_.read_at(TRY(volume_.inode_location(number)),
                                                                  CLASSIC_INODE_SIZE));
            if (std::ranges::any_of(record, [](uint8_t byte) { return byte != 0; }) &&
                fixable("inode {}: ayrılmış inode boş değil", number))
                TRY(clear_inode(number, false));
            return {};
        }
        if (number == BAD_BLOCKS_INODE) {
            live_.add(number);
            ++report_.inodes;
            if (inode.mode != 0 || inode.links != 0 || inode.flags != 0 || inode.deletion_time != 0 ||
                inode.attribute_block != 0 || inode.uid != 0 || inode.gid != 0) {
                if (fixable("inode {}: bozuk blok listesi geçersiz, boşaltıldı", number))
                    TRY(clear_inode(number, false));
                return {};
            }
            return claim_reserved_blocks(number, inode);
        }

        if (number == ROOT_INODE && !inode.is_directory()) {
            if (!TRY(starts_like_directory(number, inode.pointers[0])))
                return root_is_lost();
            const bool mended = fixable("inode {}: türü {:o}, ama kök dizin", number, inode.mode);
            inode.mode = MODE_DIRECTORY | (is_known_type(inode.mode) ? inode.mode & ~MODE_TYPE : 0755);
            if (mended)
                TRY(write_inode(number, inode));
        }

        // An inode that was never released keeps its blocks, and gets a name again if it has none.
        const bool kept = inode.deletion_time == 0 && is_known_type(inode.mode) && TRY(is_marked_used(number));
        if (inode.links == 0 && !kept && number != ROOT_INODE)
            return check_free_inode(number, inode);
        if (!is_known_type(inode.mode)) {
            if (number == ROOT_INODE)
                return root_is_lost();
            if (fixable("inode {}: geçersiz tür {:o}, silindi", number, inode.mode))
                TRY(clear_inode(number));
            return {};
        }
        if (TRY(is_really_directory(number, inode))) {
            const bool mended = fixable("inode {}: türü {:o}, ama bir dizin", number, inode.mode);
            inode.mode = MODE_DIRECTORY | (inode.mode & ~MODE_TYPE);
            if (mended)
                TRY(write_inode(number, inode));
        }
        if (number == ROOT_INODE && !inode.is_directory())
            return root_is_lost();
        if (inode.is_symlink() && !TRY(is_sound_link(inode))) {
            if (fixable("inode {}: sembolik bağ bozuk, silindi", number))
                TRY(clear_inode(number));
            return {};
        }

        live_.add(number);
        ++report_.inodes;
        modes_[number] = inode.mode;
        if (inode.is_directory()) {
            ++directories_per_group_[geometry_.group_of(number)];
            directories_.add(number);
        }

        bool changed = false;
        if (inode.deletion_time != 0 && fixable("inode {}: kullanımda ama silinme zamanı var", number)) {
            inode.deletion_time = 0;
            changed = true;
        }
        changed |= TRY(check_flags(number, inode));
        if (changed)
            TRY(write_inode(number, inode));
        TRY(check_unused_fields(number));

        TreeWalk walk{number, true};
        TRY(walk_blocks(inode, walk));
        if (walk.bad_pointers != 0) {
            report_.problems += walk.bad_pointers;
            say("inode {}: {} geçersiz blok işaretçisi", number, walk.bad_pointers);
            report_.fixes += repair_ ? walk.bad_pointers : 0;
        }
        if (repair_ && walk.bad_pointers + walk.detached != 0)
            TRY(write_inode(number, inode));
        return check_sizes(number, inode, walk);
    }

    // The blocks of a reserved inode that holds them for the volume: the bad blocks, or the journal.
    Result<void> claim_reserved_blocks(InodeNumber number, Inode& inode) {
        TreeWalk walk{number, true};
        TRY(walk_blocks(inode, walk));
        if (walk.bad_pointers != 0 && fixable("inode {}: {} geçersiz blok işaretçisi", number, walk.bad_pointers))
            TRY(write_inode(number, inode));
        return check_sizes(number, inode, walk);
    }

    // The journal is written by other systems only; this driver mounts no volume with one to replay. Its blocks are
    // in use all the same, and must never be handed to a file.
    Result<void> scan_journal(Inode& inode) {
        ++report_.inodes;
        return claim_reserved_blocks(JOURNAL_INODE, inode);
    }

    // The resize inode

    // What the resize inode must hold: its double indirect block lists the reserved descriptor blocks, and each of
    // those lists its own copies in the groups that hold a copy of the superblock.
    struct ResizeLayout {
        Inode inode;
        std::vector<std::pair<BlockNumber, std::vector<BlockNumber>>> reserved; // each with its copies
    };

    ResizeLayout resize_layout(BlockNumber table) const {
        const uint64_t descriptors = geometry_.descriptor_blocks();
        const uint64_t per_block = geometry_.pointers_per_block();
        ResizeLayout layout{};
        std::vector<uint32_t> copies;
        for (uint32_t group = 1; group < geometry_.group_count; ++group) {
            if (has_copy(group))
                copies.push_back(group);
        }
        for (uint32_t index = 0; index < geometry_.reserved_descriptor_blocks; ++index) {
            const BlockNumber primary = geometry_.first_data_block + 1 + descriptors + index;
            std::vector<BlockNumber> backups;
            for (const uint32_t group : copies)
                backups.push_back(geometry_.first_block_of(group) + 1 + descriptors + index);
            layout.reserved.emplace_back(primary, std::move(backups));
        }

        Inode& inode = layout.inode;
        inode.mode = MODE_REGULAR | 0600;
        inode.links = 1;
        inode.size = (DIRECT_POINTERS + per_block + per_block * per_block) * geometry_.block_size;
        inode.pointers[DIRECT_POINTERS + 1] = table;
        inode.sectors = (1 + layout.reserved.size() * (1 + copies.size())) * geometry_.sectors_per_block();
        return layout;
    }

    // A block of pointers, `blocks[i]` at entry `entries[i]` and zero elsewhere.
    std::vector<uint8_t> listing(std::span<const BlockNumber> blocks, const std::vector<size_t>& entries) const {
        std::vector<uint8_t> bytes(geometry_.block_size);
        for (size_t index = 0; index < blocks.size(); ++index)
            put32(bytes, pointer_entry(entries[index]), blocks[index]);
        return bytes;
    }

    std::vector<uint8_t> table_of(const ResizeLayout& layout) const {
        std::vector<BlockNumber> blocks;
        std::vector<size_t> entries;
        for (size_t index = 0; index < layout.reserved.size(); ++index) {
            blocks.push_back(layout.reserved[index].first);
            entries.push_back((geometry_.descriptor_blocks() + index) % geometry_.pointers_per_block());
        }
        return listing(blocks, entries);
    }

    std::vector<uint8_t> copies_of(const std::vector<BlockNumber>& backups) const {
        std::vector<size_t> entries(backups.size());
        std::iota(entries.begin(), entries.end(), 0);
        return listing(backups, entries);
    }

    Result<void> scan_resize_inode(const Inode& inode) {
        live_.add(RESIZE_INODE);
        ++report_.inodes;
        const BlockNumber table = inode.pointers[DIRECT_POINTERS + 1];
        bool sound = is_inside(table) && !used_blocks_.has(table);
        const ResizeLayout layout = resize_layout(table);
        const Inode& wanted = layout.inode;
        sound = sound && inode.mode == wanted.mode && inode.links == wanted.links && inode.size == wanted.size &&
                inode.pointers == wanted.pointers && inode.sectors == wanted.sectors && inode.deletion_time == 0 &&
                inode.flags == 0 && inode.attribute_block == 0;
        if (sound)
            sound = TRY(read_block(table)) == table_of(layout);
        for (size_t index = 0; sound && index < layout.reserved.size(); ++index)
            sound = TRY(read_block(layout.reserved[index].first)) == copies_of(layout.reserved[index].second);

        if (sound) {
            used_blocks_.add(table);
            return {};
        }
        resize_mended_ = fixable("inode {}: boyut değiştirme inode'u bozuk", RESIZE_INODE);
        return {};
    }

    // Builds the resize inode afresh, with a block of its own for the table.
    Result<void> rebuild_resize_inode() {
        if (!resize_mended_)
            return {};

        return volume_.transact([&]() -> Result<void> {
            const BlockNumber table = TRY(volume_.alloc_bit(Bitmap::Blocks, 0));
            used_blocks_.add(table);
            const ResizeLayout layout = resize_layout(table);
            base::copy(TRY(volume_.cache_.claim(table)), table_of(layout));
            for (const auto& [primary, backups] : layout.reserved)
                base::copy(TRY(volume_.cache_.modify(TRY(volume_.checked(primary)))), copies_of(backups));

            const uint64_t position = TRY(volume_.inode_location(RESIZE_INODE));
            const base::MutableBytes record = TRY(volume_.cache_.modify_at(position, geometry_.inode_size));
            const uint32_t time = volume_.clock_();
            std::ranges::fill(record, 0);
            if (record.size() > CLASSIC_INODE_SIZE)
                Inode::EXTRA_SIZE.set(record, Inode::EXTRA_SIZE_VALUE);
            Inode inode = layout.inode;
            inode.access_time = inode.change_time = inode.modification_time = time;
            inode.serialize(record);
            return {};
        });
    }

    Result<bool> is_marked_used(InodeNumber number) {
        const Group group = TRY(volume_.group(geometry_.group_of(number)));
        return test_bit(TRY(volume_.cache_.read(group.inode_bitmap)), (number - 1) % geometry_.inodes_per_group);
    }

    // A device, pipe or socket whose first block starts with "." and ".." has lost its type.
    Result<bool> is_really_directory(InodeNumber number, const Inode& inode) {
        if (inode.owns_blocks(geometry_) || inode.is_symlink())
            return false;
        return starts_like_directory(number, inode.pointers[0]);
    }

    Result<bool> starts_like_directory(InodeNumber number, BlockNumber block) {
        if (!is_inside(block))
            return false;
        const base::Bytes bytes = TRY(volume_.cache_.read(block));
        const auto dot = Record::parse(bytes);
        if (!dot || dot->inode != number || dot->name != "." || dot->length != DOT_LENGTH)
            return false;
        const auto dot_dot = Record::parse(bytes.subspan(DOT_LENGTH));
        return dot_dot && NAME_LENGTH.get(bytes.subspan(DOT_LENGTH)) == 2 && dot_dot->name == "..";
    }

    // A link's target fills its size exactly, in the pointers or in one block.
    Result<bool> is_sound_link(const Inode& inode) {
        const auto fills = [&](base::Bytes room) {
            return inode.size > 0 && inode.size < room.size() &&
                   std::ranges::find(room, 0) - room.begin() == static_cast<ptrdiff_t>(inode.size);
        };
        // A target that fits in the pointers is kept there.
        const base::Bytes pointers{reinterpret_cast<const uint8_t*>(inode.pointers.data()), sizeof inode.pointers};
        if (inode.size < pointers.size())
            return !inode.owns_blocks(geometry_) && fills(pointers);
        if (!inode.owns_blocks(geometry_) || !is_inside(inode.pointers[0]) || std::ranges::any_of(std::span{inode.pointers}.subspan(1), std::identity{}))
            return false;
        return fills(TRY(volume_.cache_.read(inode.pointers[0])));
    }

    // The root cannot be rebuilt; the check goes on, and the rest of the volume is mended as far as it can be.
    Result<void> root_is_lost() {
        root_lost_ = true;
        live_.add(ROOT_INODE);
        directories_.add(ROOT_INODE);
        modes_[ROOT_INODE] = ROOT_MODE;
        ++directories_per_group_[0];
        report_.fixes += repair_;
        problem("inode {}: kök dizin bozuk", ROOT_INODE);
        return {};
    }

    // An empty root in place of one that is beyond repair; what it held goes to /lost+found.
    Result<void> rebuild_root() {
        if (!root_lost_ || !repair_)
            return {};
        TRY(volume_.transact([&]() -> Result<void> {
            const BlockNumber block = TRY(volume_.alloc_bit(Bitmap::Blocks, 0));
            used_blocks_.add(block);
            write_dots(TRY(volume_.cache_.claim(block)), ROOT_INODE, ROOT_INODE);

            const uint32_t time = volume_.clock_();
            Inode root{.mode = ROOT_MODE, .size = geometry_.block_size, .links = 2};
            root.access_time = root.change_time = root.modification_time = time;
            root.sectors = geometry_.sectors_per_block();
            root.pointers[0] = block;
            return volume_.write_new_inode(ROOT_INODE, root);
        }));
        root_lost_ = false;
        return {};
    }

    // An inode that no name keeps: its record must say that it was deleted, and nothing more.
    Result<void> check_free_inode(InodeNumber number, Inode& inode) {
        const bool orphan_link = inode.deletion_time != 0 && inode.deletion_time <= geometry_.inodes_count;
        if (inode.mode != 0 && inode.deletion_time == 0) {
            if (fixable("inode {}: silinmiş ama silinme zamanı yok", number)) {
                inode.deletion_time = now();
                TRY(write_inode(number, inode));
            }
        } else if (orphan_link && fixable("inode {}: bozuk yetim listesinde", number)) {
            inode.deletion_time = now();
            TRY(write_inode(number, inode));
        }
        return {};
    }

    Result<void> clear_inode(InodeNumber number, bool deleted = true) {
        return volume_.transact([&]() -> Result<void> {
            const base::MutableBytes record =
                TRY(volume_.cache_.modify_at(TRY(volume_.inode_location(number)), geometry_.inode_size));
            std::ranges::fill(record, 0);
            if (deleted)
                Inode{.deletion_time = now()}.serialize(record);
            return {};
        });
    }

    Result<bool> has_feature(uint32_t compatible) {
        const base::Bytes superblock = TRY(volume_.cache_.read_at(superblock::POSITION, superblock::SIZE));
        return superblock::COMPATIBLE_FEATURES.get(superblock) & compatible;
    }

    // Answers whether `inode` changed.
    Result<bool> check_flags(InodeNumber number, Inode& inode) {
        const uint32_t before = inode.flags;
        if (inode.flags & Inode::FLAG_HASHED_INDEX && !TRY(has_sound_index(inode)))
            inode.flags &= ~Inode::FLAG_HASHED_INDEX;
        inode.flags &= ~FOREIGN_FLAGS;
        if (!inode.is_regular() && !inode.is_directory())
            inode.flags &= ~(FLAG_IMMUTABLE | FLAG_APPEND_ONLY);
        if (!TRY(has_feature(COMPATIBLE_IMAGIC_INODES)))
            inode.flags &= ~FLAG_IMAGIC;
        if (inode.flags == before)
            return false;
        return fixable("inode {}: geçersiz bayraklar {:x} (olması gereken {:x})", number, before, inode.flags);
    }

    Result<bool> has_sound_index(const Inode& inode) {
        if (!inode.is_directory() || !TRY(has_feature(COMPATIBLE_DIRECTORY_INDEX)))
            return false;
        if (!is_inside(inode.pointers[0]))
            return false;

        using namespace index_root;
        const base::Bytes root = TRY(volume_.cache_.read(inode.pointers[0]));
        const uint16_t limit = LIMIT.get(root);
        return RESERVED.get(root) == 0 && HASH_VERSION.get(root) <= 5 && INFO_LENGTH.get(root) == 8 &&
               LEVELS.get(root) <= 1 && FLAGS.get(root) == 0 && limit == (geometry_.block_size - 32) / 8 &&
               COUNT.get(root) >= 1 && COUNT.get(root) <= limit;
    }

    Result<void> check_unused_fields(InodeNumber number) {
        const uint64_t position = TRY(volume_.inode_location(number));
        const base::Bytes record = TRY(volume_.cache_.read_at(position, geometry_.inode_size));
        const bool stray = FRAGMENT_ADDRESS.get(record) != 0 || BLOCKS_HIGH.get(record) != 0 ||
                           ATTRIBUTE_BLOCK_HIGH.get(record) != 0;
        const size_t room = geometry_.inode_size - CLASSIC_INODE_SIZE;
        const uint16_t extra = room > 0 ? Inode::EXTRA_SIZE.get(record) : 0;
        const bool bad_extra = extra % 4 != 0 || extra > room;
        const size_t mended_extra = bad_extra ? std::min<size_t>(Inode::EXTRA_SIZE_VALUE, room) : extra;
        const auto far_times = [&](base::MutableBytes bytes) {
            bool found = false;
            for (const auto& [seconds, high] : EXTRA_TIMES) {
                if (CLASSIC_INODE_SIZE + mended_extra < high.offset + 4)
                    continue;
                // The seconds are negative and the epoch bits large: a time before 1970 that was stored badly.
                const bool far = seconds.get(bytes) >> 31 && (high.get(bytes) & EPOCH_BITS) == EPOCH_BITS;
                if (far)
                    high.set(bytes, high.get(bytes) & ~EPOCH_BITS);
                found |= far;
            }
            return found;
        };
        std::vector<uint8_t> copy{std::from_range, record};
        const bool far = far_times(copy);
        if (!stray && !bad_extra && !far)
            return {};
        if (!fixable("inode {}: kullanılmayan alanlar dolu", number))
            return {};

        return volume_.transact([&]() -> Result<void> {
            const base::MutableBytes bytes = TRY(volume_.cache_.modify_at(position, geometry_.inode_size));
            FRAGMENT_ADDRESS.set(bytes, 0);
            BLOCKS_HIGH.set(bytes, 0);
            ATTRIBUTE_BLOCK_HIGH.set(bytes, 0);
            if (bad_extra)
                Inode::EXTRA_SIZE.set(bytes, mended_extra);
            far_times(bytes);
            return {};
        });
    }

    // Sectors, and a size that leaves no block beyond the end; directories have neither holes nor a partial block.
    Result<void> check_sizes(InodeNumber number, Inode& inode, const TreeWalk& walk) {
        bool changed = false;
        const uint64_t expected = (walk.blocks + (inode.attribute_block != 0)) * geometry_.sectors_per_block();
        if (inode.sectors != expected &&
            fixable("inode {}: ayrılmış alan {} sektör (olması gereken {})", number, inode.sectors, expected)) {
            inode.sectors = expected;
            changed = true;
        }

        const uint64_t block_size = geometry_.block_size;
        if (inode.is_directory()) {
            const uint64_t wanted = (walk.last.value_or(0) + 1) * block_size;
            if (inode.size != wanted && fixable("inode {}: boyut {} (olması gereken {})", number, inode.size, wanted)) {
                inode.size = wanted;
                changed = true;
            }
            if (walk.data < walk.last.value_or(0) + 1)
                holes_.push_back(number);

        } else if (!inode.owns_blocks(geometry_) && !inode.is_symlink()) {
            if (inode.size != 0 && fixable("inode {}: boyut {} (olması gereken 0)", number, inode.size)) {
                inode.size = 0;
                changed = true;
            }
        } else if (inode.is_regular() &&
                   ((walk.last && inode.size < *walk.last * block_size) || inode.size > volume_.max_size(inode))) {
            const uint64_t wanted = walk.last ? (*walk.last + 1) * block_size : 0;
            if (fixable("inode {}: boyut {} (olması gereken {})", number, inode.size, wanted)) {
                inode.size = wanted;
                changed = true;
            }
        }
        if (!inode.is_regular())
            TRY(clear_size_high(number));
        return changed ? write_inode(number, inode) : Result<void>{};
    }

    // The high half of the size is a regular file's alone.
    Result<void> clear_size_high(InodeNumber number) {
        const uint64_t position = TRY(volume_.inode_location(number));
        const uint32_t high = DIRECTORY_SIZE_HIGH.get(TRY(volume_.cache_.read_at(position, CLASSIC_INODE_SIZE)));
        if (high == 0 || !fixable("inode {}: boyutun yüksek yarısı {}", number, high))
            return {};
        return volume_.transact([&]() -> Result<void> {
            DIRECTORY_SIZE_HIGH.set(TRY(volume_.cache_.modify_at(position, CLASSIC_INODE_SIZE)), 0);
            return {};
        });
    }

    // Visits the data, indirect and attribute blocks of an inode. Bad pointers are cleared in `inode` only; the
    // caller writes it.
    Result<void> walk_blocks(Inode& inode, TreeWalk& walk) {
        const size_t pointer_count = inode.owns_blocks(geometry_) ? inode.pointers.size() : 0;
        uint64_t first_index = 0;
        for (size_t pointer = 0; pointer < pointer_count; ++pointer) {
            if (TRY(check_tree(inode.pointers[pointer], levels_below(pointer), first_index, {0, pointer}, walk)))
                inode.pointers[pointer] = 0;
            first_index += covered(levels_below(pointer));
        }
        if (inode.attribute_block != 0 && !TRY(claim_attributes(inode.attribute_block, walk))) {
            ++walk.bad_pointers;
            if (walk.first_claims && repair_)
                inode.attribute_block = 0;
        }
        return {};
    }

    // Where a pointer lies: in an indirect block, or at `entry` of the inode's own pointers.
    struct Slot {
        BlockNumber holder;
        size_t entry;
    };

    // Visits the blocks below one pointer. Answers whether that pointer is to be cleared.
    Result<bool> check_tree(BlockNumber block, size_t levels, uint64_t first_index, Slot slot, TreeWalk& walk) {
        if (block == 0)
            return false;
        if (!is_inside(block)) {
            ++walk.bad_pointers;
            return walk.first_claims && repair_;
        }

        if (walk.first_claims && !used_blocks_.add(block)) {
            problem("blok {} birden fazla yerde kullanılıyor (inode {})", block, walk.owner);
            if (levels > 0) {
                // Indirect blocks are not copied: the later claim lets go of all it leads to.
                report_.fixes += repair_;
                walk.detached += repair_;
                return repair_;
            }
            shared_.push_back({walk.owner, slot.holder, slot.entry, block});
        } else if (!walk.first_claims) {
            used_blocks_.add(block);
        }

        ++walk.blocks;
        walk.data += levels == 0;
        if (levels == 0) {
            walk.last = std::max(walk.last.value_or(0), first_index);
            return false;
        }
        if (!walk.entered.insert(block).second)
            return false;

        std::vector<BlockNumber> children = TRY(volume_.read_pointers(block));
        bool cleared = false;
        for (size_t entry = 0; entry < children.size(); ++entry) {
            if (TRY(check_tree(children[entry], levels - 1, first_index + entry * covered(levels - 1),
                               {block, entry}, walk))) {
                children[entry] = 0;
                cleared = true;
            }
        }
        if (cleared)
            TRY(write_block(block, {reinterpret_cast<const uint8_t*>(children.data()), geometry_.block_size}));
        return false;
    }

    // Answers whether the block holds attributes that this inode may keep. Inodes with equal attributes share one.
    Result<bool> claim_attributes(BlockNumber block, TreeWalk& walk) {
        if (!is_inside(block))
            return false;
        if (!walk.first_claims) {
            used_blocks_.add(block);
            ++walk.blocks;
            return true;
        }
        if (const auto known = attribute_references_.find(block); known != attribute_references_.end()) {
            ++known->second;
            return true;
        }

        const base::Bytes header = TRY(volume_.cache_.read(block));
        if (attribute_block::MAGIC.get(header) != attribute_block::MAGIC_VALUE || ATTRIBUTE_BLOCKS.get(header) != 1 ||
            !used_blocks_.add(block))
            return false;
        attribute_references_[block] = 1;
        return true;
    }

    Result<void> check_attribute_references() {
        for (const auto& [block, references] : attribute_references_) {
            const uint32_t stored = attribute_block::REFERENCES.get(TRY(volume_.cache_.read(block)));
            if (stored == references ||
                !fixable("blok {}: {} başvuru (olması gereken {})", block, stored, references))
                continue;
            TRY(volume_.transact([&]() -> Result<void> {
                attribute_block::REFERENCES.set(TRY(volume_.cache_.modify(block)), references);
                return {};
            }));
        }
        return {};
    }

    // A data block that two inodes claim stays with the first and is copied for the second. Without room for a
    // copy the second lets go of it and keeps a hole there.
    Result<void> resolve_shared_blocks() {
        if (!repair_)
            return {};
        for (const Claim& claim : shared_) {
            const Inode owner = TRY(volume_.inode(claim.owner));
            const std::vector<uint8_t> contents = TRY(read_block(claim.block));
            const auto copy = [&]() -> Result<void> {
                const BlockNumber fresh = TRY(volume_.alloc_bit(Bitmap::Blocks, geometry_.group_of(claim.owner)));
                base::copy(TRY(volume_.cache_.claim(fresh)), contents);
                used_blocks_.add(fresh);
                return point(claim, fresh);
            };
            if (volume_.transact(copy))
                continue;

            TRY(volume_.transact([&]() -> Result<void> {
                TRY(point(claim, 0));
                Inode changed = TRY(volume_.inode(claim.owner));
                changed.sectors = base::saturating_sub(changed.sectors, geometry_.sectors_per_block());
                return volume_.write_inode(claim.owner, changed);
            }));
            if (owner.is_directory())
                holes_.push_back(claim.owner);
        }
        return {};
    }

    Result<void> point(const Claim& claim, BlockNumber block) {
        if (claim.holder != 0) {
            put32(TRY(volume_.cache_.modify(claim.holder)), pointer_entry(claim.entry), block);
            return {};
        }
        Inode owner = TRY(volume_.inode(claim.owner));
        owner.pointers[claim.entry] = block;
        return volume_.write_inode(claim.owner, owner);
    }

    // Every block of a directory up to its size holds records; a missing one gets an empty block of its own.
    Result<void> fill_directory_holes() {
        std::ranges::sort(holes_);
        const auto [end, _] = std::ranges::unique(holes_);
        for (auto directory = holes_.begin(); directory != end; ++directory) {
            const Inode node = TRY(volume_.inode(*directory));
            for (uint64_t index = 0; index < base::div_ceil(node.size, geometry_.block_size); ++index) {
                const auto block = volume_.map_block(node, index);
                if (block && *block != 0)
                    continue;
                if (!fixable("inode {}: dizin bloğu {} eksik", *directory, index))
                    continue;
                TRY(volume_.transact([&]() -> Result<void> {
                    Inode changed = TRY(volume_.inode(*directory));
                    const base::MutableBytes bytes = TRY(volume_.alloc_zeroed_block(*directory, changed, index));
                    if (index == 0)
                        write_dots(bytes, *directory, ROOT_INODE);
                    else
                        Record{0, geometry_.block_size, FileType::Unknown, ""}.serialize(bytes);
                    return volume_.write_inode(*directory, changed);
                }));
            }
        }
        return {};
    }

    // The directory tree

    void write_dots(base::MutableBytes bytes, InodeNumber directory, InodeNumber parent) const {
        const FileType type = volume_.stored_type(MODE_DIRECTORY);
        std::ranges::fill(bytes.first(2 * DOT_LENGTH), 0);
        Record{directory, DOT_LENGTH, type, "."}.serialize(bytes);
        Record{parent, bytes.size() - DOT_LENGTH, type, ".."}.serialize(bytes.subspan(DOT_LENGTH));
    }

    struct Pending {
        InodeNumber directory;
        InodeNumber parent;
    };

    Result<void> check_walk(InodeNumber start, InodeNumber parent) {
        std::vector<Pending> pending{{start, parent}};
        while (!pending.empty()) {
            const Pending next = pending.back();
            pending.pop_back();
            ++report_.directories;
            TRY(check_directory(next, pending));
        }
        return {};
    }

    Result<void> check_directory(Pending directory, std::vector<Pending>& pending) {
        const Inode node = TRY(volume_.inode(directory.directory));
        if (!node.is_directory())
            return {};

        const uint64_t block_count = std::min<uint64_t>(base::div_ceil(node.size, geometry_.block_size),
                                                        geometry_.blocks_count);
        std::set<std::string, std::less<>> names;
        bool reported = false;
        for (uint64_t index = 0; index < block_count; ++index) {
            const auto block = volume_.map_block(node, index);
            if (!block && block.error() == Error::Io) {
                cannot_list(directory.directory, reported);
                continue;
            }
            if (!block && block.error() == Error::NoSpace)
                return std::unexpected(block.error());
            if (!block || *block == 0 || !is_inside(*block))
                continue;

            auto read = read_block(*block);
            if (!read && read.error() == Error::Io) {
                cannot_list(directory.directory, reported);
                continue;
            }
            std::vector<uint8_t> bytes = TRY(std::move(read));
            bool changed = fix_records(directory.directory, index, bytes);
            changed |= TRY(check_records(directory, index, bytes, names, pending));
            if (changed && repair_)
                TRY(write_block(*block, bytes));
        }
        return {};
    }

    // A directory block that the disk will not give: what it names stays unknown, so the tree is not whole. The walk
    // goes on with the rest, and the finding is made once for each directory.
    void cannot_list(InodeNumber directory, bool& reported) {
        tree_incomplete_ = true;
        if (!std::exchange(reported, true))
            problem("inode {}: dizin okunamadı (bozuk)", directory);
    }

    // Makes the records of a block follow each other to its end, keeping those before the first bad one.
    bool fix_records(InodeNumber directory, uint64_t index, base::MutableBytes bytes) {
        const size_t size = bytes.size();
        std::optional<size_t> previous;
        size_t offset = 0;
        bool changed = false;
        while (size - offset >= Record::HEADER_SIZE) {
            const base::MutableBytes rest = bytes.subspan(offset);
            const auto record = Record::parse(rest);
            const bool sound_length = record && record->length % 4 == 0;
            if (sound_length && NAME_LENGTH.get(rest) + Record::HEADER_SIZE <= record->length) {
                previous = std::exchange(offset, offset + record->length);
                continue;
            }
            if (sound_length && record->inode == 0) {
                problem("inode {}: dizin bloğu {} konum {}: bozuk boş kayıt", directory, index, offset);
                NAME_LENGTH.set(rest, 0);
                report_.fixes += repair_;
                changed = true;
                continue;
            }

            problem("inode {}: dizin bloğu {} konum {}: bozuk kayıt uzunluğu", directory, index, offset);
            end_block_at(bytes, previous, offset);
            report_.fixes += repair_;
            return true;
        }
        if (offset != size) {
            problem("inode {}: dizin bloğu {} kayıtları blok sonuna varmıyor", directory, index);
            end_block_at(bytes, previous, offset);
            report_.fixes += repair_;
            changed = true;
        }
        return changed;
    }

    // What lies from `offset` on is given to the record before it, or becomes one free record.
    static void end_block_at(base::MutableBytes bytes, std::optional<size_t> previous, size_t offset) {
        if (previous) {
            Record::set_length(bytes.subspan(*previous), bytes.size() - *previous);
            return;
        }
        Record{0, bytes.size(), FileType::Unknown, ""}.serialize(bytes.subspan(offset));
    }

    // Answers whether the block changed. Its records already follow each other soundly.
    Result<bool> check_records(Pending directory, uint64_t index, base::MutableBytes bytes,
                               std::set<std::string, std::less<>>& names, std::vector<Pending>& pending) {
        bool changed = false;
        std::optional<size_t> previous;
        for (size_t offset = 0, position = 0; offset < bytes.size(); ++position) {
            const base::MutableBytes rest = bytes.subspan(offset);
            if (index == 0 && position < 2) {
                const Dots dots = TRY(check_dot(directory, position, rest));
                if (dots == Dots::DoNotFit) {
                    problem("inode {}: '.' ve '..' kayıtlarına yer yok", directory.directory);
                    report_.fixes += repair_;
                    write_dots(bytes, directory.directory, directory.parent);
                    if (position == 0)
                        count_reference(directory.directory);
                    count_reference(directory.parent);
                    return true;
                }
                changed |= dots == Dots::Mended;
                previous = std::exchange(offset, offset + TRY(Record::parse(rest)).length);
                continue;
            }

            const Record record = TRY(Record::parse(rest));
            if (record.inode == 0) {
                previous = std::exchange(offset, offset + record.length);
                continue;
            }
            std::optional<std::string> flaw = check_entry(directory, record);
            if (!flaw && !names.emplace(record.name).second)
                flaw = base::format("inode {}: '{}' ({}) ikinci kez", directory.directory,
                                    base::utf8::lossy(record.name), record.inode);
            if (flaw) {
                ++report_.problems;
                reporter_(*flaw);
                report_.fixes += repair_;
                changed = true;
                if (previous) {
                    Record::set_length(bytes.subspan(*previous), offset + record.length - *previous);
                    offset += record.length;
                    continue;
                }
                Record::INODE.set(rest, 0);
            } else {
                changed |= check_type(record, rest);
                take_entry(directory, record, pending);
            }
            previous = std::exchange(offset, offset + record.length);
        }
        return changed;
    }

    enum class Dots : uint8_t { Sound, Mended, DoNotFit };

    // The first two records of a directory are "." and "..", naming it and its parent.
    Result<Dots> check_dot(Pending directory, size_t position, base::MutableBytes rest) {
        const std::string_view name = position == 0 ? "." : "..";
        const InodeNumber wanted = position == 0 ? directory.directory : directory.parent;
        const FileType type = volume_.stored_type(MODE_DIRECTORY);
        Record record = TRY(Record::parse(rest));
        const size_t length = record.length;
        bool mended = false;

        if (record.name != name || record.inode == 0) {
            problem("inode {}: '{}' kaydı yok", directory.directory, name);
            report_.fixes += repair_;
            if (length < DOT_LENGTH)
                return Dots::DoNotFit;
            mended = true;
        } else if (record.inode != wanted) {
            problem("inode {}: '{}' inode {} gösteriyor (olması gereken {})", directory.directory, name, record.inode,
                    wanted);
            report_.fixes += repair_;
            mended = true;
        }
        mended |= record.type != type;
        const base::Bytes padding = rest.subspan(Record::HEADER_SIZE + name.size(), DOT_LENGTH - Record::HEADER_SIZE -
                                                                                         name.size());
        mended |= std::ranges::any_of(padding, std::identity{});

        // "." takes only its own room, so that ".." can follow it.
        const bool split = position == 0 && length >= 2 * DOT_LENGTH;
        if (position == 0 && !split && rest.size() - length < DOT_LENGTH)
            return Dots::DoNotFit;
        if (mended || split) {
            std::ranges::fill(rest.subspan(Record::HEADER_SIZE, DOT_LENGTH - Record::HEADER_SIZE), 0);
            Record{wanted, split ? DOT_LENGTH : length, type, name}.serialize(rest);
            if (split)
                Record{0, length - DOT_LENGTH, FileType::Unknown, ""}.serialize(rest.subspan(DOT_LENGTH));
        }
        count_reference(wanted);
        return mended || split ? Dots::Mended : Dots::Sound;
    }

    // Why an entry must go, if it must, as a finding.
    std::optional<std::string> check_entry(Pending directory, const Record& record) const {
        const std::string_view name = record.name;
        const std::string shown = base::utf8::lossy(name);
        const auto flaw = [&](std::string_view what) {
            return base::format("inode {}: '{}' ({}) {}", directory.directory, shown, record.inode, what);
        };
        if (name.empty())
            return flaw("adı boş");
        if (name.contains('/') || name.contains('\0'))
            return flaw("adı geçersiz");
        if (name == "." || name == "..")
            return flaw("yersiz");
        if (record.inode > geometry_.inodes_count)
            return base::format("inode {}: '{}' geçersiz inode {} gösteriyor", directory.directory, shown, record.inode);
        if (record.inode < geometry_.first_inode)
            return flaw("ayrılmış inode gösteriyor");
        if (!live_.has(record.inode))
            return base::format("'{}' silinmiş inode {} gösteriyor", shown, record.inode);

        const bool directory_inode = directories_.has(record.inode);
        if (directory.directory == ROOT_INODE && name == LOST_AND_FOUND && !directory_inode)
            return flaw("dizin değil");
        if (directory_inode && seen_.has(record.inode))
            return base::format("dizin inode {} birden fazla yerde bağlı", record.inode);
        return std::nullopt;
    }

    // Answers whether the record's type byte was wrong.
    bool check_type(const Record& record, base::MutableBytes rest) {
        const uint8_t wanted = geometry_.file_types ? record_type(modes_[record.inode]) : 0;
        if (std::to_underlying(record.type) == wanted)
            return false;
        problem("inode {}: '{}' kaydının türü {} (olması gereken {})", record.inode, base::utf8::lossy(record.name),
                std::to_underlying(record.type), wanted);
        report_.fixes += repair_;
        TYPE.set(rest, wanted);
        return true;
    }

    void take_entry(Pending directory, const Record& record, std::vector<Pending>& pending) {
        count_reference(record.inode);
        if (!seen_.add(record.inode))
            return;
        if (directories_.has(record.inode))
            pending.push_back({record.inode, directory.directory});
        else
            ++report_.files;
    }

    // Unattached inodes

    Result<void> check_unattached() {
        const std::vector<InodeNumber> unattached = TRY(find_unattached());
        if (unattached.empty())
            return {};

        report_.problems += unattached.size();
        say("{} bağlantısız inode bulundu", unattached.size());
        if (!repair_ || root_lost_)
            return {};
        if (tree_incomplete_) {
            // A directory that could not be read may name them still, and a second name would be one too many.
            still_unattached_.insert_range(unattached);
            return {};
        }

        const auto found = find_lost_and_found();
        if (!found && found.error() == Error::NoSpace) {
            // Without room for /lost+found they stay as they are, with all their blocks.
            still_unattached_.insert_range(unattached);
            return {};
        }
        const InodeNumber lost_and_found = TRY(found);
        for (const InodeNumber number : unattached) {
            if (!seen_.has(number))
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
            if (live_.has(number) && !seen_.has(number))
                (directories_.has(number) ? directories : files).push_back(number);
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

    Result<InodeNumber> find_lost_and_found() {
        if (const auto existing = TRY(if_found(volume_.find(ROOT_INODE, LOST_AND_FOUND)));
            existing && directories_.has(*existing))
            return *existing;

        const InodeNumber made = TRY(volume_.create(base::format("/{}", LOST_AND_FOUND), LOST_AND_FOUND_MODE, 0, 0));
        live_.add(made);
        directories_.add(made);
        modes_[made] = LOST_AND_FOUND_MODE;
        ++directories_per_group_[geometry_.group_of(made)];
        seen_.add(made);
        count_reference(made);
        TRY(check_walk(made, ROOT_INODE));
        return made;
    }

    // An inode that cannot be given a name is left as it is, with all its blocks.
    Result<void> reattach(InodeNumber number, InodeNumber lost_and_found) {
        const Inode inode = TRY(volume_.inode(number));
        const auto link = [&] {
            return volume_.add_entry(lost_and_found, base::format("#{}", number), number, inode.mode);
        };
        if (!volume_.transact(link)) {
            still_unattached_.insert(number);
            return {};
        }

        seen_.add(number);
        count_reference(number);
        ++report_.fixes;
        TRY(set_record_type(lost_and_found, base::format("#{}", number), inode.mode));
        return inode.is_directory() ? check_walk(number, lost_and_found) : Result<void>{};
    }

    // The driver's entries say only file, directory or link; a device, pipe or socket needs its own type.
    Result<void> set_record_type(InodeNumber directory, std::string_view name, uint16_t mode) {
        if (!geometry_.file_types)
            return {};
        const Ext2::Place place = TRY(volume_.find_name(directory, name));
        return volume_.transact([&]() -> Result<void> {
            TYPE.set(TRY(volume_.cache_.modify(place.block)).subspan(place.offset), record_type(mode));
            return {};
        });
    }

    // Link counts

    Result<void> check_links(InodeNumber number) {
        if (is_reserved(number) || !live_.has(number) || still_unattached_.contains(number) || !seen_.has(number))
            return {};

        Inode inode = TRY(volume_.inode(number));
        if (inode.links == references_[number])
            return {};

        problem("inode {}: bağlantı sayısı {} (olması gereken {})", number, inode.links, references_[number]);
        // Names in a directory that could not be read were not counted; too low a count frees a file that has one.
        if (!repair_ || references_[number] == 0 || (tree_incomplete_ && references_[number] < inode.links))
            return {};

        inode.links = references_[number];
        ++report_.fixes;
        return write_inode(number, inode);
    }

    // Bitmaps and free counts

    // After repairs the blocks in use are those that the records now name.
    Result<void> recount_blocks() {
        if (!used_blocks_.reset(geometry_.blocks_count))
            return std::unexpected(Error::NoSpace);
        TRY(mark_metadata(used_blocks_));
        for (uint64_t number = 1; number <= geometry_.inodes_count; ++number) {
            if (!live_.has(number) || (is_reserved(number) && !owns_reserved_blocks(number)))
                continue;
            Inode inode = TRY(volume_.inode(number));
            TreeWalk walk{static_cast<InodeNumber>(number), false};
            TRY(walk_blocks(inode, walk));
        }
        return {};
    }

    Result<void> check_group(uint32_t number) {
        const Group stored = TRY(volume_.group(number));
        const uint32_t free_blocks = TRY(check_bitmap(Bitmap::Blocks, number, stored.block_bitmap));
        const uint32_t free_inodes = TRY(check_bitmap(Bitmap::Inodes, number, stored.inode_bitmap));
        report_.free_blocks += free_blocks;
        report_.free_inodes += free_inodes;

        Group counted = stored;
        counted.free_blocks = std::min<uint32_t>(free_blocks, UINT16_MAX);
        counted.free_inodes = std::min<uint32_t>(free_inodes, UINT16_MAX);
        counted.used_directories = directories_per_group_[number];
        const base::Bytes record = TRY(volume_.cache_.read_at(volume_.descriptor_position(number), Group::SIZE));
        const bool stray = DESCRIPTOR_FLAGS.get(record) & UNINITIALISED ||
                           std::ranges::any_of(record.subspan(DESCRIPTOR_UNUSED), std::identity{});
        if (counted == stored && !stray)
            return {};
        if (counted == stored)
            problem("grup {}: tanımın kullanılmayan alanları dolu", number);

        ++report_.counter_mismatches;
        return repair_ ? volume_.transact([&] { return volume_.write_group(number, counted); }) : Result<void>{};
    }

    // Returns the number of members that are really free.
    Result<uint32_t> check_bitmap(Bitmap bitmap, uint32_t group, BlockNumber holder) {
        const bool blocks = bitmap == Bitmap::Blocks;
        std::vector<uint8_t> bits = TRY(read_block(holder));
        uint32_t free_count = 0;
        bool corrected = false;

        for (uint32_t member = 0, end = volume_.members(bitmap, group); member < end; ++member) {
            const uint32_t number = volume_.first_member(bitmap, group) + member;
            const bool used = blocks ? used_blocks_.has(number) : live_.has(number);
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

        // Past the last member the bitmap is full, as the allocator never looks there.
        for (uint32_t member = volume_.members(bitmap, group); member < geometry_.block_size * 8; ++member) {
            if (test_bit(bits, member))
                continue;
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
        const bool orphans = LAST_ORPHAN.get(stored) != 0;
        if (orphans)
            problem("yetim listesi boşaltılmamış (inode {})", LAST_ORPHAN.get(stored));

        if (report_.leaked_blocks != 0)
            say("{} blok boşta ama dolu işaretli", report_.leaked_blocks);
        if (report_.leaked_inodes != 0)
            say("{} inode boşta ama dolu işaretli", report_.leaked_inodes);
        if (report_.counter_mismatches != 0)
            say("{} boş alan sayacı hatalı", report_.counter_mismatches);
        if (!repair_)
            return {};

        report_.fixes += report_.leaked_blocks + report_.leaked_inodes + report_.counter_mismatches + orphans;
        return volume_.transact([&]() -> Result<void> {
            const uint32_t now = volume_.clock_();
            const base::MutableBytes bytes = TRY(volume_.modify_superblock());
            superblock::FREE_BLOCKS_COUNT.set(bytes, report_.free_blocks);
            superblock::FREE_INODES_COUNT.set(bytes, report_.free_inodes);
            superblock::STATE.set(bytes, superblock::STATE_CLEAN);
            superblock::LAST_CHECK_TIME.set(bytes, now);
            superblock::MOUNT_COUNT.set(bytes, 0);
            LAST_ORPHAN.set(bytes, 0);
            return {};
        });
    }

    Ext2& volume_;
    const Geometry& geometry_;

    Marks used_blocks_;
    Marks live_;        // Inodes in use: reserved, or kept by a links count and of a known type.
    Marks directories_; // Of the live inodes.
    Marks seen_;        // Reached from the root.
    base::Buffer<uint16_t> references_; // The entries that name each inode.
    base::Buffer<uint16_t> modes_;
    base::Buffer<uint16_t> directories_per_group_;
    std::map<BlockNumber, uint32_t> attribute_references_;
    std::vector<Claim> shared_;
    std::vector<InodeNumber> holes_;
    std::set<InodeNumber> still_unattached_;
    bool root_lost_ = false;
    bool tree_incomplete_ = false; // Some directory could not be read to its end.
    bool resize_mended_ = false;
    bool has_journal_ = false;
    bool descriptors_patched_ = false;
};

Result<CheckReport> Ext2::check(Reporter reporter, bool repair) {
    if (repair && geometry_.read_only)
        return std::unexpected(Error::ReadOnly);

    const base::OnExit forget_hint{[&] { hint_ = {}; }};
    CheckReport report = TRY(Checker(*this, reporter, repair).run());
    if (!repair)
        return report;

    // What the repair could not mend shows in a second look.
    std::vector<std::string> left;
    const auto keep = [&](std::string_view line) {
        if (!line.contains("/4 "))
            left.emplace_back(line);
    };
    const CheckReport again = TRY(Checker(*this, keep, false).run());
    report.unrepaired = again.problems + again.leaked_blocks + again.leaked_inodes + again.counter_mismatches;
    if (report.unrepaired == 0)
        return report;
    for (const std::string& line : left)
        reporter(base::format("onarılamadı: {}", line));
    reporter(base::format("{} sorun onarılamadı", report.unrepaired));
    return report;
}

} // namespace fs::ext2
