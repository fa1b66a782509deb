// Names: looking up, listing, creating, removing and renaming. Hashed indexes on the disk are not kept up; a changed
// directory loses its index flag and is then an ordinary one. Large directories get an index in memory instead.
#include <bit>

#include "base/utf8.h"
#include "fs/ext2/ext2.h"
#include "fs/path.h"

namespace fs::ext2 {
namespace {

bool is_entry(const Record& record) {
    return record.inode != 0 && !record.name.empty();
}

bool is_dot_or_dot_dot(std::string_view name) {
    return name == "." || name == "..";
}

// Directories of fewer blocks are searched from the start. A walk searches every folder on its way, and one of a
// thousand names read from its start costs six times a lookup through its index, so every folder is indexed.
constexpr uint64_t INDEXED_BLOCKS = 1;

// The bytes at the start of a record that a new entry cannot have.
size_t space_in_use(const Record& record) {
    if (record.inode == 0)
        return 0;
    return record.name.empty() ? record.length : Record::space_for(record.name.size());
}

// The largest record that would fit behind this one.
uint32_t room_in(const Record& record) {
    return base::saturating_sub(record.length, space_in_use(record));
}

// A stored name and its spelling with replacement characters hash alike, as both find it.
uint32_t name_key(std::string_view name) {
    return base::utf8::is_valid(name) ? PlaceTable::hash(name) : PlaceTable::hash(base::utf8::lossy(name));
}

} // namespace

// The first record, free ones included, that `wanted` accepts, from byte `from` of the directory on and before block
// `end`. `wanted` must not call the driver.
//
// A position may have fallen inside a record since it was handed out, when a removal let the record before swallow
// the one there; so its block is walked from its start, and what lies before the position is passed over.
Result<std::optional<Ext2::Place>>
Ext2::find_record(InodeNumber directory, base::FunctionRef<bool(const Record&)> wanted, uint64_t from, uint64_t end) {
    return find_place(directory, [&](const Record& record, const Place&) { return wanted(record); }, from, end);
}

Result<std::optional<Ext2::Place>> Ext2::find_place(InodeNumber directory,
                                                    base::FunctionRef<bool(const Record&, const Place&)> wanted,
                                                    uint64_t from, uint64_t end) {
    const Inode node = TRY(inode(directory));
    if (!node.is_directory())
        return std::unexpected(Error::NotDirectory);
    return find_place(node, wanted, from, end);
}

Result<std::optional<Ext2::Place>> Ext2::find_place(const Inode& node,
                                                    base::FunctionRef<bool(const Record&, const Place&)> wanted,
                                                    uint64_t from, uint64_t end) {
    std::optional<Place> found;
    const auto search = [&](uint64_t index, BlockNumber block) -> Result<bool> {
        Place place{block, 0, 0, index};
        const size_t skipped = index == from / geometry_.block_size ? from % geometry_.block_size : 0;
        const base::Bytes bytes = TRY(cache_.read(place.block));
        while (bytes.size() - place.offset >= Record::HEADER_SIZE) {
            const Record record = TRY(Record::parse(bytes.subspan(place.offset)));
            place.inode = record.inode;
            if (place.offset >= skipped && wanted(record, place)) {
                found = place;
                return true;
            }
            place.offset += record.length;
        }
        return false;
    };
    TRY(dir_blocks(node, from / geometry_.block_size, end, search));
    return found;
}

// The blocks of a directory that hold records, from file block `from` up to `end` and its size, holes left out.
// They are mapped one at a time, so that a search that ends early reads no more pointers than it needs.
Result<void> Ext2::dir_blocks(const Inode& node, uint64_t from, uint64_t end,
                              base::FunctionRef<Result<bool>(uint64_t index, BlockNumber block)> visit) {
    const uint64_t block_count = base::div_ceil(node.size, geometry_.block_size);
    if (block_count > geometry_.blocks_count)
        return std::unexpected(Error::Corrupt);

    for (uint64_t index = from; index < std::min(block_count, end); ++index) {
        const BlockNumber block = TRY(map_block(node, index));
        if (block != 0 && TRY(visit(index, block)))
            break;
    }
    return {};
}

// The index of a directory large enough to need one, made now if need be. Nothing while the checker runs, which
// changes directories on its own, and nothing for a directory with too many names or places that no key can name.
Result<DirectoryIndex*> Ext2::index_of(InodeNumber directory, const Inode& node) {
    if (!index_names_)
        return nullptr;
    if (DirectoryIndex* index = names_.find(directory))
        return index->too_large ? nullptr : index;

    if (!node.is_directory() || node.size < INDEXED_BLOCKS * geometry_.block_size)
        return nullptr;

    const uint64_t blocks = base::div_ceil(node.size, geometry_.block_size);
    DirectoryIndex& index = names_.start(directory);
    if (!key_of(blocks - 1, 0)) {
        index.too_large = true;
        return nullptr;
    }
    index.room.assign(blocks, 0);
    const auto note = [&](const Record& record, const Place& place) {
        const auto key = key_of(place.index, place.offset);
        if (is_entry(record) && key)
            index.names.add(name_key(record.name), *key);
        index.room[place.index] = std::max(index.room[place.index], room_in(record));
        return index.too_large = !key || index.names.size() > NameIndexes::MAX_NAMES;
    };
    if (const auto walked = find_place(node, note, 0, UINT64_MAX); !walked) {
        names_.forget(directory);
        return std::unexpected(walked.error());
    }
    if (index.too_large) {
        index = {directory, true};
        return nullptr;
    }
    return &index;
}

// After a change of one block of an indexed directory.
Result<void> Ext2::note_room(InodeNumber directory, uint64_t block) {
    DirectoryIndex* index = names_.find(directory);
    if (!index || index->too_large)
        return {};

    uint32_t room = 0;
    TRY(find_record(
        directory,
        [&](const Record& record) {
            room = std::max(room, room_in(record));
            return false;
        },
        block * geometry_.block_size, block + 1));
    index->room.resize(std::max<uint64_t>(index->room.size(), block + 1));
    index->room[block] = room;
    return {};
}

// Index keys: a directory block's number within the directory, then the offset of a record in words. No two records
// of a block start within one word, since none is shorter than two. Nothing for a record that does not start on a word,
// which only damage leaves, nor for a block beyond what a key holds; a directory with either is not indexed.
uint32_t Ext2::word_bits() const {
    return std::countr_zero(geometry_.block_size) - 2;
}

std::optional<uint32_t> Ext2::key_of(uint64_t index, size_t offset) const {
    if (index >= uint64_t{1} << (32 - word_bits()) || offset % 4 != 0)
        return std::nullopt;
    return static_cast<uint32_t>(index << word_bits() | offset / 4);
}

// The record that an index key names, if `wanted` takes it. Records never move while they are in use, and a key
// goes when its record does, so the key's offset is the start of a record.
Result<std::optional<Ext2::Place>> Ext2::record_at(const Inode& node, uint32_t key,
                                                   base::FunctionRef<bool(const Record&)> wanted) {
    const uint64_t index = key >> word_bits();
    const size_t offset = (key & ((size_t{1} << word_bits()) - 1)) * 4;
    if (index >= base::div_ceil(node.size, geometry_.block_size))
        return std::nullopt;
    const BlockNumber block = TRY(map_block(node, index));
    if (block == 0)
        return std::nullopt;

    const base::Bytes bytes = TRY(cache_.read(block));
    if (bytes.size() - offset < Record::HEADER_SIZE)
        return std::nullopt;
    const Record record = TRY(Record::parse(bytes.subspan(offset)));
    if (!wanted(record))
        return std::nullopt;
    return Place{block, offset, record.inode, index};
}

Result<Ext2::Place> Ext2::find_name(InodeNumber directory, std::string_view name) {
    return find_name(directory, TRY(inode(directory)), name);
}

Result<Ext2::Place> Ext2::find_name(InodeNumber directory, const Inode& node, std::string_view name) {
    // A stored name that is not UTF-8 is listed with replacement characters, and is found under that spelling too.
    const bool maybe_replaced = name.contains("\uFFFD");
    const auto matches = [&](const Record& record) {
        return is_entry(record) && (record.name == name || (maybe_replaced && base::utf8::lossy(record.name) == name));
    };
    if (!node.is_directory())
        return std::unexpected(Error::NotDirectory);

    if (DirectoryIndex* index = TRY(index_of(directory, node))) {
        for (const uint32_t key : index->names.places(name_key(name))) {
            if (const auto place = TRY(record_at(node, key, matches)))
                return *place;
        }
        return std::unexpected(Error::NotFound);
    }
    const auto found =
        TRY(find_place(node, [&](const Record& record, const Place&) { return matches(record); }, 0, UINT64_MAX));
    return TRY_OR(found, Error::NotFound);
}

Result<InodeNumber> Ext2::find(InodeNumber directory, std::string_view name) {
    return TRY(find_name(directory, name)).inode;
}

Result<Inode> Ext2::record(InodeNumber number) {
    if (number == last_folder_.inode && number != 0)
        return last_folder_.node;
    Inode node = TRY(inode(number));
    // Not while the checker runs, which changes records on its own.
    if (node.is_directory() && index_names_)
        last_folder_ = {{}, number, node};
    return node;
}

Result<Ext2::Found> Ext2::step(InodeNumber directory, std::string_view directory_path, std::string_view name) {
    const Inode folder = TRY(record(directory));
    if (last_folder_.inode == directory && last_folder_.path != directory_path)
        last_folder_.path = directory_path;
    const InodeNumber number = TRY(find_name(directory, folder, name)).inode;
    return Found{number, TRY(record(number))};
}

Result<InodeNumber> Ext2::lookup(std::string_view path) {
    const auto walk = [&](InodeNumber from, std::string_view below) -> Result<InodeNumber> {
        for (const std::string_view component : components(below))
            from = TRY(find(from, component));
        return from;
    };

    if (last_folder_.inode != 0 && !path.empty() && path == last_folder_.path)
        return last_folder_.inode;
    const size_t slash = path.rfind('/');
    if (slash == 0 || slash == std::string_view::npos)
        return walk(ROOT_INODE, path);
    const std::string_view folder = path.substr(0, slash);
    if (last_folder_.inode == 0 || folder != last_folder_.path) {
        const InodeNumber found = TRY(walk(ROOT_INODE, folder));
        last_folder_ = {std::string{folder}, found, TRY(inode(found))};
    }
    const std::string_view name = path.substr(slash + 1);
    return name.empty() ? last_folder_.inode : TRY(find_name(last_folder_.inode, last_folder_.node, name)).inode;
}

Result<Ext2::Listing> Ext2::read_dir_page(InodeNumber directory, uint64_t from, size_t limit) {
    Listing page;
    const auto collect = [&](const Record& record) {
        if (!is_entry(record))
            return false;
        if (page.entries.size() == limit)
            return true;
        page.entries.push_back({base::utf8::lossy(record.name), record.inode, record.type});
        return false;
    };
    if (const auto rest = TRY(find_record(directory, collect, from)))
        page.next = rest->index * geometry_.block_size + rest->offset;

    for (DirEntry& entry : page.entries) {
        if (!geometry_.file_types && entry.inode <= geometry_.inodes_count)
            entry.kind = file_type_of(TRY(inode(entry.inode)).mode);
    }
    return page;
}

Result<void> Ext2::for_each_entry(InodeNumber directory, base::FunctionRef<Result<void>(const DirEntry&)> visit) {
    // A directory that cannot be read to its end yields nothing, as it would if it were read whole.
    TRY(find_record(directory, [](const Record&) { return false; }));

    std::optional<uint64_t> from = 0;
    while (from) {
        const Listing page = TRY(read_dir_page(directory, *from, LISTING_PAGE));
        for (const DirEntry& entry : page.entries)
            TRY(visit(entry));
        from = page.next;
    }
    return {};
}

FileType Ext2::stored_type(uint16_t mode) const {
    return geometry_.file_types ? file_type_of(mode) : FileType::Unknown;
}

Result<void> Ext2::touch_directory(InodeNumber directory) {
    Inode node = TRY(inode(directory));
    node.modification_time = node.change_time = clock_();
    node.flags &= ~Inode::FLAG_HASHED_INDEX;
    return write_inode(directory, node);
}

// The caller has made sure that the name is not taken.
Result<void> Ext2::add_entry(InodeNumber directory, std::string_view name, InodeNumber number, uint16_t mode) {
    if (name.empty() || name.contains('/') || name.contains('\0'))
        return std::unexpected(Error::InvalidPath);
    if (name.size() > Record::MAX_NAME)
        return std::unexpected(Error::NameTooLong);

    // The first block with room is the one that a search from the start would reach first.
    const size_t needed = Record::space_for(name.size());
    const auto has_room = [&](const Record& record) { return room_in(record) >= needed; };
    DirectoryIndex* known = TRY(index_of(directory, TRY(inode(directory))));
    std::optional<Place> place;
    if (known) {
        const uint64_t roomy =
            std::ranges::find_if(known->room, [&](uint32_t room) { return room >= needed; }) - known->room.begin();
        place = TRY(find_record(directory, has_room, roomy * geometry_.block_size, roomy + 1));
        if (!place && roomy < known->room.size()) { // the index went wrong; it must not change where entries go
            names_.forget(directory);
            known = nullptr;
        }
    }
    if (!known)
        place = TRY(find_record(directory, has_room));
    if (place) {
        const base::MutableBytes rest = TRY(cache_.modify(place->block)).subspan(place->offset);
        const Record host = TRY(Record::parse(rest));
        const size_t kept = space_in_use(host);
        Record::set_length(rest, kept);
        Record{number, host.length - kept, stored_type(mode), name}.serialize(rest.subspan(kept));
        if (const auto key = key_of(place->index, place->offset + kept); known && key) {
            known->names.add(name_key(name), *key);
            TRY(note_room(directory, place->index));
        } else if (known) {
            names_.forget(directory);
        }
        return touch_directory(directory);
    }

    Inode node = TRY(inode(directory));
    const uint64_t index = base::div_ceil(node.size, geometry_.block_size);
    node.size = (index + 1) * geometry_.block_size;
    if (node.size > max_size(node))
        return std::unexpected(Error::NoSpace);

    const BlockNumber mapped = TRY(map_block(node, index));
    const base::MutableBytes bytes =
        mapped != 0 ? TRY(cache_.claim(mapped)) : TRY(alloc_zeroed_block(directory, node, index));
    Record{number, geometry_.block_size, stored_type(mode), name}.serialize(bytes);
    TRY(write_inode(directory, node));
    if (const auto key = key_of(index, 0); known && key) {
        known->names.add(name_key(name), *key);
        TRY(note_room(directory, index));
    } else if (known) {
        names_.forget(directory);
    }
    return touch_directory(directory);
}

// The record before it swallows the entry; the first record of a block stays as a free one.
Result<void> Ext2::remove_entry(InodeNumber directory, const Place& place) {
    const base::MutableBytes bytes = TRY(cache_.modify(place.block));
    const Record removed = TRY(Record::parse(bytes.subspan(place.offset)));
    if (DirectoryIndex* known = names_.find(directory); known && !known->too_large) {
        if (const auto key = key_of(place.index, place.offset))
            known->names.remove(name_key(removed.name), *key);
    }

    std::optional<size_t> previous;
    size_t at = 0;
    while (at < place.offset) {
        previous = at;
        at += TRY(Record::length_of(bytes.subspan(at)));
    }
    if (at != place.offset)
        return std::unexpected(Error::Corrupt); // not where a walk of its block leads

    const size_t end = place.offset + removed.length;
    if (previous)
        Record::set_length(bytes.subspan(*previous), end - *previous);
    else
        Record::INODE.set(bytes, 0);

    // Only the record that took the removed one's space changed, and it has at least the room the removed one had,
    // so the block's most room is the larger of what it was and what that record has now.
    DirectoryIndex* index = names_.find(directory);
    if (index && !index->too_large && place.index < index->room.size()) {
        const Record grown = TRY(Record::parse(bytes.subspan(previous.value_or(0))));
        index->room[place.index] = std::max(index->room[place.index], room_in(grown));
    } else {
        TRY(note_room(directory, place.index));
    }
    return touch_directory(directory);
}

// Lets an entry name another inode.
Result<void> Ext2::repoint_entry(const Place& place, InodeNumber number, uint16_t mode) {
    const base::MutableBytes rest = TRY(cache_.modify(place.block)).subspan(place.offset);
    Record record = TRY(Record::parse(rest));
    record.inode = number;
    record.type = stored_type(mode);
    record.serialize(rest);
    return {};
}

Result<void> Ext2::add_links(InodeNumber number, int difference) {
    Inode node = TRY(inode(number));
    if (node.links + difference > Inode::MAX_LINKS)
        return std::unexpected(Error::NoSpace);
    node.links = std::max(node.links + difference, 0);
    return write_inode(number, node);
}

// Directories are spread out so that their files find room beside them. Of equal groups the last wins.
Result<uint32_t> Ext2::emptiest_group() {
    uint32_t best = 0;
    uint16_t most = 0;
    for (uint32_t number = 0; number < geometry_.group_count; ++number) {
        if (const uint16_t free_inodes = TRY(group(number)).free_inodes; free_inodes >= most) {
            most = free_inodes;
            best = number;
        }
    }
    return best;
}

// Gives a new directory its first block, with "." and "..".
Result<void> Ext2::start_directory(InodeNumber number, Inode& inode, InodeNumber parent) {
    const base::MutableBytes bytes = TRY(alloc_zeroed_block(number, inode, 0));
    const size_t dot_length = Record::space_for(1);
    Record{number, dot_length, stored_type(MODE_DIRECTORY), "."}.serialize(bytes);
    Record{parent, bytes.size() - dot_length, stored_type(MODE_DIRECTORY), ".."}.serialize(bytes.subspan(dot_length));

    inode.size = geometry_.block_size;
    inode.links = 2;
    TRY(add_links(parent, +1));
    return count_directories(number, +1);
}

Result<InodeNumber> Ext2::create(std::string_view path, uint16_t mode, uint32_t uid, uint32_t gid) {
    return transact([&]() -> Result<InodeNumber> {
        cache_.settle_in_any_order(); // it only adds
        const ParentAndName target = TRY_OR(split(path), Error::InvalidPath);
        const InodeNumber parent = TRY(lookup(target.parent));
        if (TRY(if_found(find(parent, target.name))))
            return std::unexpected(Error::Exists);

        Inode node{.mode = mode, .uid = uid, .gid = gid, .links = 1};
        node.access_time = node.change_time = node.modification_time = clock_();

        const uint32_t goal = node.is_directory() ? TRY(emptiest_group()) : geometry_.group_of(parent);
        const InodeNumber number = TRY(alloc_bit(Bitmap::Inodes, goal));
        if (node.is_directory())
            TRY(start_directory(number, node, parent));

        TRY(write_new_inode(number, node));
        TRY(add_entry(parent, target.name, number, mode));
        return number;
    });
}

// Accounts for an entry of `parent` that no longer names this inode. A directory must be empty.
Result<Ext2::Released> Ext2::drop_name(InodeNumber parent, InodeNumber number) {
    Inode node = TRY(inode(number));
    if (node.is_deleted())
        return std::nullopt; // its pointers may name blocks that other files have by now

    if (node.is_directory()) {
        const auto is_child = [](const Record& record) { return is_entry(record) && !is_dot_or_dot_dot(record.name); };
        if (TRY(find_record(number, is_child)))
            return std::unexpected(Error::NotEmpty);

        TRY(add_links(parent, -1));
        TRY(count_directories(number, -1));
        names_.forget(number);
    } else if (node.links > 1) {
        --node.links;
        node.change_time = clock_();
        TRY(write_inode(number, node));
        return std::nullopt;
    }

    TRY(release_inode(number, node));
    return number;
}

Result<Ext2::Released> Ext2::remove(std::string_view path) {
    return transact([&]() -> Result<Released> {
        // What it gives back stays unused until it ends. A rename keeps its order, since it moves a name.
        cache_.settle_in_any_order();
        const ParentAndName target = TRY_OR(split(path), Error::InvalidPath);
        const InodeNumber parent = TRY(lookup(target.parent));
        const Place place = TRY(find_name(parent, target.name));
        TRY(remove_entry(parent, place));
        return drop_name(parent, place.inode);
    });
}

Result<void> Ext2::refuse_move_into_itself(InodeNumber moved, InodeNumber target_parent) {
    // The marker jumps ahead at growing intervals; meeting it again means that ".." leads in a circle.
    InodeNumber marker = 0;
    uint64_t steps = 0;
    for (InodeNumber above = target_parent; above != ROOT_INODE; above = TRY(find(above, ".."))) {
        if (above == moved)
            return std::unexpected(Error::InvalidPath);
        if (above == marker)
            return std::unexpected(Error::Corrupt);
        if (std::has_single_bit(++steps))
            marker = above;
    }
    return {};
}

// The target's own record takes the source, so the name is never absent and no space is needed.
Result<Ext2::Released> Ext2::replace_entry(InodeNumber parent, const Place& target, InodeNumber number,
                                           const Inode& source) {
    if (TRY(inode(target.inode)).is_directory() != source.is_directory())
        return std::unexpected(source.is_directory() ? Error::NotDirectory : Error::IsDirectory);

    TRY(repoint_entry(target, number, source.mode));
    TRY(touch_directory(parent));
    return drop_name(parent, target.inode);
}

Result<Ext2::Released> Ext2::rename(std::string_view from, std::string_view to) {
    return transact([&]() -> Result<Released> {
        const ParentAndName old_name = TRY_OR(split(from), Error::InvalidPath);
        const ParentAndName new_name = TRY_OR(split(to), Error::InvalidPath);
        const InodeNumber old_parent = TRY(lookup(old_name.parent));
        const InodeNumber new_parent = TRY(lookup(new_name.parent));
        const InodeNumber number = TRY(find(old_parent, old_name.name));
        const std::optional<Place> target = TRY(if_found(find_name(new_parent, new_name.name)));

        Inode source = TRY(inode(number));
        if (source.is_directory())
            TRY(refuse_move_into_itself(number, new_parent));
        if (target && target->inode == number)
            return std::nullopt;

        Released released;
        if (target)
            released = TRY(replace_entry(new_parent, *target, number, source));
        else
            TRY(add_entry(new_parent, new_name.name, number, source.mode));
        TRY(remove_entry(old_parent, TRY(find_name(old_parent, old_name.name))));

        if (source.is_directory() && old_parent != new_parent) {
            TRY(repoint_entry(TRY(find_name(number, "..")), new_parent, MODE_DIRECTORY));
            TRY(add_links(old_parent, -1));
            TRY(add_links(new_parent, +1));
        }

        source.change_time = clock_();
        TRY(write_inode(number, source));
        return released;
    });
}

} // namespace fs::ext2
