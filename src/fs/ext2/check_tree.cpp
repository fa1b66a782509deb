// The directory tree from the root: records that follow each other to the end of each block, "." and "..",
// and entries that name live inodes of the right type.
#include "base/utf8.h"
#include "fs/ext2/check.h"
#include "fs/findings.h"

namespace fs::ext2 {

Result<void> Checker::fill_directory_holes() {
    std::ranges::sort(holes_);
    const auto [end, _] = std::ranges::unique(holes_);
    for (auto directory = holes_.begin(); directory != end; ++directory) {
        const Inode node = TRY(volume_.inode(*directory));
        for (uint64_t index = 0; index < base::div_ceil(node.size, geometry_.block_size); ++index) {
            const auto block = volume_.map_block(node, index);
            if (block && *block != 0)
                continue;
            if (!fixable(findings::ext2::MISSING_DIRECTORY_BLOCK, *directory, index))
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

void Checker::write_dots(base::MutableBytes bytes, InodeNumber directory, InodeNumber parent) const {
    const FileType type = volume_.stored_type(MODE_DIRECTORY);
    std::ranges::fill(bytes.first(2 * DOT_LENGTH), 0);
    Record{directory, DOT_LENGTH, type, "."}.serialize(bytes);
    Record{parent, bytes.size() - DOT_LENGTH, type, ".."}.serialize(bytes.subspan(DOT_LENGTH));
}

Result<void> Checker::check_walk(InodeNumber start, InodeNumber parent) {
    std::vector<Pending> pending{{start, parent}};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        ++report_.directories;
        TRY(check_directory(next, pending));
    }
    return {};
}

Result<void> Checker::check_directory(Pending directory, std::vector<Pending>& pending) {
    const Inode node = TRY(volume_.inode(directory.directory));
    if (!node.is_directory())
        return {};

    const uint64_t block_count =
        std::min<uint64_t>(base::div_ceil(node.size, geometry_.block_size), geometry_.blocks_count);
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

void Checker::cannot_list(InodeNumber directory, bool& reported) {
    tree_incomplete_ = true;
    if (!std::exchange(reported, true))
        problem(findings::ext2::UNREADABLE_DIRECTORY, directory);
}

bool Checker::fix_records(InodeNumber directory, uint64_t index, base::MutableBytes bytes) {
    const size_t size = bytes.size();
    std::optional<size_t> previous;
    size_t offset = 0;
    bool changed = false;
    while (size - offset >= Record::HEADER_SIZE) {
        const base::MutableBytes rest = bytes.subspan(offset);
        const auto record = Record::parse(rest);
        const bool sound_length = record && record->length % 4 == 0;
        // A "." that swallowed the records after it gives them back when they still follow on (its check cuts it
        // down), so nothing within what it swallowed is taken for a record of its own.
        if (index == 0 && offset == 0 && sound_length && record->length >= 2 * DOT_LENGTH &&
            next_sound_start(bytes, 0) == DOT_LENGTH) {
            previous = std::exchange(offset, DOT_LENGTH);
            continue;
        }
        if (sound_length && NAME_LENGTH.get(rest) + Record::HEADER_SIZE <= record->length) {
            previous = std::exchange(offset, offset + record->length);
            continue;
        }
        if (sound_length && record->inode == 0) {
            problem(findings::ext2::BAD_FREE_RECORD, directory, index, offset);
            NAME_LENGTH.set(rest, 0);
            report_.fixes += repair_;
            changed = true;
            continue;
        }

        problem(findings::ext2::BAD_RECORD_LENGTH, directory, index, offset);
        report_.fixes += repair_;
        changed = true;
        // The records from the next sound one on are kept; the bad one reaches to it (or to the end of the block),
        // or leaves its room to the record before it.
        const size_t next = next_sound_start(bytes, offset).value_or(size);
        const size_t room = next - offset;
        if (Record::INODE.get(rest) != 0 && NAME_LENGTH.get(rest) != 0 &&
            NAME_LENGTH.get(rest) + Record::HEADER_SIZE <= room) {
            Record::set_length(rest, room);
            previous = offset;
        } else if (previous) {
            Record::set_length(bytes.subspan(*previous), next - *previous);
        } else {
            Record{0, room, FileType::Unknown, ""}.serialize(rest);
            previous = offset;
        }
        offset = next;
    }
    if (offset != size) {
        problem(findings::ext2::RECORDS_SHORT_OF_END, directory, index);
        end_block_at(bytes, previous, offset);
        report_.fixes += repair_;
        changed = true;
    }
    return changed;
}

// The first place after a bad record, `at`, from which records follow each other soundly to the end of the block.
// Worked out from the end backwards, so that each place is looked at once.
bool Checker::is_sound_record(base::Bytes rest) const {
    const auto record = Record::parse(rest);
    const size_t name_length = NAME_LENGTH.get(rest);
    // A record in use has a name, which an entry made of the bytes of other records seldom has.
    return record && record->length % 4 == 0 && name_length + Record::HEADER_SIZE <= record->length &&
           record->inode <= geometry_.inodes_count && (record->inode == 0 || name_length != 0);
}

bool Checker::chains_to_end(base::Bytes bytes) const {
    size_t at = 0;
    while (bytes.size() - at >= Record::HEADER_SIZE && is_sound_record(bytes.subspan(at)))
        at += Record::parse(bytes.subspan(at))->length;
    return at == bytes.size();
}

std::optional<size_t> Checker::next_sound_start(base::Bytes bytes, size_t at) const {
    const size_t size = bytes.size();
    std::vector<bool> sound(size / 4 + 1, false);
    sound[size / 4] = true;
    std::optional<size_t> first;
    for (size_t start = (size - Record::HEADER_SIZE) / 4 * 4; start >= at + Record::HEADER_SIZE; start -= 4) {
        const auto record = Record::parse(bytes.subspan(start));
        sound[start / 4] = is_sound_record(bytes.subspan(start)) && sound[(start + record->length) / 4];
        if (sound[start / 4])
            first = start;
    }
    return first;
}

void Checker::end_block_at(base::MutableBytes bytes, std::optional<size_t> previous, size_t offset) {
    if (previous) {
        Record::set_length(bytes.subspan(*previous), bytes.size() - *previous);
        return;
    }
    Record{0, bytes.size(), FileType::Unknown, ""}.serialize(bytes.subspan(offset));
}

Result<bool> Checker::check_records(Pending directory, uint64_t index, base::MutableBytes bytes,
                                    std::set<std::string, std::less<>>& names, std::vector<Pending>& pending) {
    bool changed = false;
    std::optional<size_t> previous;
    for (size_t offset = 0, position = 0; offset < bytes.size(); ++position) {
        const base::MutableBytes rest = bytes.subspan(offset);
        if (index == 0 && position < 2) {
            const Dots dots = TRY(check_dot(directory, position, rest));
            if (dots == Dots::DoNotFit) {
                problem(findings::ext2::NO_ROOM_FOR_DOTS, directory.directory);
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
        if (!flaw && directories_.has(record.inode) && !seen_.has(record.inode) &&
            TRY(has_other_parent(directory.directory, record.inode)))
            flaw = text(findings::ext2::DIRECTORY_NAMED_TWICE, record.inode);
        if (!flaw && !names.emplace(record.name).second)
            flaw = text(findings::ext2::SECOND_NAME, directory.directory, base::utf8::lossy(record.name), record.inode);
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

Result<bool> Checker::has_other_parent(InodeNumber directory, InodeNumber child) {
    const Inode node = TRY(volume_.inode(child));
    if (!is_inside(node.pointers[0]))
        return false;
    const auto read = read_block(node.pointers[0]);
    if (!read)
        return false;
    const auto dot = Record::parse(*read);
    if (!dot || dot->name != "." || dot->length + Record::HEADER_SIZE > read->size())
        return false;
    const auto dot_dot = Record::parse(std::span{*read}.subspan(dot->length));
    if (!dot_dot || dot_dot->name != "..")
        return false;
    const InodeNumber parent = dot_dot->inode;
    if (parent == directory || parent == child || !directories_.has(parent))
        return false;

    bool named = false;
    const auto listed = volume_.for_each_entry(parent, [&](const DirEntry& entry) -> Result<void> {
        named |= entry.inode == child && entry.name != "." && entry.name != "..";
        return {};
    });
    return listed && named;
}

Result<Checker::Dots> Checker::check_dot(Pending directory, size_t position, base::MutableBytes rest) {
    const std::string_view name = position == 0 ? "." : "..";
    const InodeNumber wanted = position == 0 ? directory.directory : directory.parent;
    const FileType type = volume_.stored_type(MODE_DIRECTORY);
    Record record = TRY(Record::parse(rest));
    const size_t length = record.length;
    bool mended = false;

    if (record.name != name || record.inode == 0) {
        problem(findings::ext2::MISSING_DOT, directory.directory, name);
        report_.fixes += repair_;
        if (length < DOT_LENGTH)
            return Dots::DoNotFit;
        mended = true;
    } else if (record.inode != wanted) {
        problem(findings::ext2::WRONG_DOT, directory.directory, name, record.inode, wanted);
        report_.fixes += repair_;
        mended = true;
    }
    const base::Bytes padding =
        rest.subspan(Record::HEADER_SIZE + name.size(), DOT_LENGTH - Record::HEADER_SIZE - name.size());
    // "." takes only its own room, so that ".." can follow it; what it swallowed is kept when it still follows on.
    const bool split = position == 0 && length >= 2 * DOT_LENGTH;
    const bool follows = split && next_sound_start(rest, 0) == DOT_LENGTH;
    if (!mended && (record.type != type || std::ranges::any_of(padding, std::identity{}) || split)) {
        problem(findings::ext2::BAD_DOT, directory.directory, name);
        report_.fixes += repair_;
        mended = true;
    }
    if (position == 0 && !split && rest.size() - length < DOT_LENGTH)
        return Dots::DoNotFit;
    if (mended || split) {
        std::ranges::fill(rest.subspan(Record::HEADER_SIZE, DOT_LENGTH - Record::HEADER_SIZE), 0);
        Record{wanted, split ? DOT_LENGTH : length, type, name}.serialize(rest);
        if (split && !follows)
            Record{0, length - DOT_LENGTH, FileType::Unknown, ""}.serialize(rest.subspan(DOT_LENGTH));
    }
    count_reference(wanted);
    return mended || split ? Dots::Mended : Dots::Sound;
}

std::optional<std::string> Checker::check_entry(Pending directory, const Record& record) const {
    const std::string_view name = record.name;
    const std::string shown = base::utf8::lossy(name);
    const auto flaw = [&](const Finding<uint32_t, findings::Name, uint32_t>& finding) {
        return text(finding, directory.directory, shown, record.inode);
    };
    if (name.empty())
        return flaw(findings::ext2::EMPTY_NAME);
    if (name.contains('/') || name.contains('\0'))
        return flaw(findings::ext2::BAD_NAME);
    if (name == "." || name == "..")
        return flaw(findings::ext2::MISPLACED_DOT);
    if (record.inode > geometry_.inodes_count)
        return text(findings::ext2::INODE_BEYOND_END, directory.directory, shown, record.inode);
    if (record.inode < geometry_.first_inode)
        return flaw(findings::ext2::NAMES_RESERVED);
    if (!live_.has(record.inode))
        return text(findings::ext2::NAMES_DELETED, shown, record.inode);

    const bool directory_inode = directories_.has(record.inode);
    if (directory.directory == ROOT_INODE && name == LOST_AND_FOUND && !directory_inode)
        return flaw(findings::ext2::NOT_A_DIRECTORY);
    if (directory_inode && seen_.has(record.inode))
        return text(findings::ext2::DIRECTORY_NAMED_TWICE, record.inode);
    return std::nullopt;
}

bool Checker::check_type(const Record& record, base::MutableBytes rest) {
    const uint8_t wanted = geometry_.file_types ? record_type(modes_[record.inode]) : 0;
    if (std::to_underlying(record.type) == wanted)
        return false;
    problem(findings::ext2::WRONG_RECORD_TYPE, record.inode, base::utf8::lossy(record.name),
            std::to_underlying(record.type), wanted);
    report_.fixes += repair_;
    TYPE.set(rest, wanted);
    return true;
}

void Checker::take_entry(Pending directory, const Record& record, std::vector<Pending>& pending) {
    count_reference(record.inode);
    if (!seen_.add(record.inode))
        return;
    if (directories_.has(record.inode))
        pending.push_back({record.inode, directory.directory});
    else
        ++report_.files;
}

} // namespace fs::ext2
