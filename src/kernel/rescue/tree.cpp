// One walk serves the copy, the removal, the backup and the restore. It holds one listing for each folder it is in,
// which the volume holds anyway, and one path.
#include "kernel/rescue/tree.h"

#include "base/text.h"
#include "fs/vfs.h"
#include "log/log.h"

namespace kernel::rescue {
namespace {

fs::Result<> grant(std::string_view path, const Rights& rights) {
    if (!TRY(fs::resolve(path)).volume.is_ext2())
        return {};

    TRY(fs::chown(path, rights.uid, rights.gid));
    return rights.mode ? fs::chmod(path, *rights.mode) : fs::Result<>{};
}

// All of it is read first, so that an unreadable original does not cost the file that it was to replace.
fs::Result<> copy_file(std::string_view source, std::string_view destination, const Rights& rights, ContentsRule rule) {
    const auto contents = TRY_OR(rule(source, destination, TRY(fs::read_all(source))), fs::FsError::Corrupt);
    return put_file(destination, contents.span(), rights);
}

void count_failure(std::string_view path, CopyCounters& counters) {
    log::print("  ! {}\n", base::printable(path));
    ++counters.errors;
}

} // namespace

void walk_tree(std::string_view top, TreeVisitor& visitor) {
    struct Folder {
        std::vector<fs::Metadata> entries;
        size_t next = 0;
        size_t length = 0; // of its path
    };
    std::string path{top};
    std::vector<Folder> folders;
    const auto arrive = [&] {
        if (!visitor.visit(path, fs::stat(path)))
            return;
        auto entries = fs::read_dir(path);
        if (!entries)
            return visitor.unlisted(path);
        folders.push_back({*std::move(entries), 0, path.size()});
    };

    arrive();
    while (!folders.empty()) {
        Folder& folder = folders.back();
        path.resize(folder.length);
        if (folder.next == folder.entries.size()) {
            folders.pop_back();
            visitor.left(path);
            continue;
        }
        const std::string_view name = folder.entries[folder.next++].name;
        if (!path.ends_with('/'))
            path += '/';
        path += name;
        arrive();
    }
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
    struct Copy final : TreeVisitor {
        std::string_view source, destination;
        RightsRule rule;
        ContentsRule contents;
        CopyCounters& counters;

        Copy(std::string_view source, std::string_view destination, RightsRule rule, ContentsRule contents,
             CopyCounters& counters)
            : source(source), destination(destination), rule(rule), contents(contents), counters(counters) {}

        bool visit(std::string_view from, const fs::Result<fs::Metadata>& original) override {
            if (!original) {
                count_failure(from, counters);
                return false;
            }
            const std::string to = base::format("{}{}", destination, from.substr(source.size()));
            const Rights rights = rule(to, *original);
            if (!original->is_directory()) {
                if (!copy_file(from, to, rights, contents))
                    count_failure(from, counters);
                else
                    ++counters.files;
                return false;
            }
            if (!provide_directory(to, rights)) {
                count_failure(to, counters);
                return false;
            }
            return true;
        }
        void unlisted(std::string_view from) override { count_failure(from, counters); }
    } copy{source, destination, rule, contents, counters};
    walk_tree(source, copy);
}

uint64_t remove_tree(std::string_view path) {
    // Each folder goes once what it holds has gone.
    struct Removal final : TreeVisitor {
        uint64_t left_behind = 0;

        bool visit(std::string_view place, const fs::Result<fs::Metadata>& found) override {
            if (found && found->is_directory())
                return true;
            left_behind += fs::remove(place) ? 0 : 1;
            return false;
        }
        void unlisted(std::string_view folder) override { left(folder); }
        void left(std::string_view folder) override { left_behind += fs::remove(folder) ? 0 : 1; }
    } removal;
    walk_tree(path, removal);
    return removal.left_behind;
}

uint64_t remove_contents(std::string_view directory) {
    uint64_t left = 0;
    for (const fs::Metadata& entry : fs::read_dir(directory).value_or(std::vector<fs::Metadata>{}))
        left += remove_tree(fs::join(directory, entry.name));
    return left;
}

} // namespace kernel::rescue
