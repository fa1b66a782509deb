// Both walks are recursive, and any user can nest folders; so their depth is bounded.
#include "kernel/rescue/tree.h"

#include "base/text.h"
#include "fs/vfs.h"
#include "log/log.h"

namespace kernel::rescue {
namespace {

constexpr size_t MAX_DEPTH = 64;

fs::Result<> grant(std::string_view path, const Rights& rights) {
    if (!TRY(fs::resolve(path)).volume.is_ext2())
        return {};

    TRY(fs::chown(path, rights.uid, rights.gid));
    return rights.mode ? fs::chmod(path, *rights.mode) : fs::Result<>{};
}

// All of it is read first, so that an unreadable original does not cost the file that it was to replace.
fs::Result<> copy_file(std::string_view source, std::string_view destination, const Rights& rights,
                       ContentsRule rule) {
    const auto contents = TRY_OR(rule(source, destination, TRY(fs::read_all(source))), fs::FsError::Corrupt);
    return put_file(destination, contents.span(), rights);
}

void count_failure(std::string_view path, CopyCounters& counters) {
    log::print("  ! {}\n", base::printable(path));
    ++counters.errors;
}

} // namespace

fs::Result<std::vector<fs::Metadata>> entries_of(std::string_view directory) {
    if (fs::components(directory).size() > MAX_DEPTH)
        return std::unexpected(fs::FsError::InvalidPath);
    return fs::read_dir(directory);
}

fs::Result<> provide_directory(std::string_view path, const Rights& rights) {
    const auto existing = TRY(fs::if_found(fs::stat(path)));
    if (!existing)
        TRY(fs::mkdir_as(path, 0, 0, 0755));
    else if (!existing->is_directory())
        return std::unexpected(fs::FsError::NotDirectory);
    return grant(path, rights);
}

fs::Result<> put_file(std::string_view path, base::Bytes contents, const Rights& rights) {
    auto file = TRY(fs::vfs::File::open(path, fs::vfs::REPLACE));
    TRY(grant(path, rights));
    return file.write_all(contents);
}

std::optional<base::Buffer<>> unchanged(std::string_view, std::string_view, base::Buffer<> contents) {
    return contents;
}

void copy_tree(std::string_view source, std::string_view destination, RightsRule rule, ContentsRule contents,
               CopyCounters& counters) {
    const auto original = fs::stat(source);
    if (!original)
        return count_failure(source, counters);

    const Rights rights = rule(destination, *original);
    if (!original->is_directory()) {
        if (!copy_file(source, destination, rights, contents))
            return count_failure(source, counters);
        ++counters.files;
        return;
    }

    if (!provide_directory(destination, rights))
        return count_failure(destination, counters);

    const auto entries = entries_of(source);
    if (!entries)
        return count_failure(source, counters);
    for (const fs::Metadata& entry : *entries)
        copy_tree(fs::join(source, entry.name), fs::join(destination, entry.name), rule, contents, counters);
}

uint64_t remove_tree(std::string_view path) {
    const auto entry = fs::stat(path);
    const uint64_t left_inside = entry && entry->is_directory() ? remove_contents(path) : 0;
    return left_inside + (fs::remove(path) ? 0 : 1);
}

uint64_t remove_contents(std::string_view directory) {
    uint64_t left = 0;
    for (const fs::Metadata& entry : entries_of(directory).value_or(std::vector<fs::Metadata>{}))
        left += remove_tree(fs::join(directory, entry.name));
    return left;
}

} // namespace kernel::rescue
