// The commands about files. The shell has no working directory: every path is taken from "/".
#include "base/text.h"
#include "base/utf8.h"
#include "fs/permissions.h"
#include "fs/vfs.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/rights.h"
#include "kernel/users.h"
#include "log/log.h"
#include "log/side_doors.h"

namespace kernel::shell {
namespace {

bool may_read(std::string_view path) {
    return fs::may_access(users::effective_uid(), path, fs::Access::Read);
}

// Whoever wrote the volume chose the name, which must not steer the terminal.
void print_entry(const fs::Metadata& entry) {
    const std::string name = base::printable(entry.name);
    switch (entry.kind) {
    case fs::Kind::File: return log::print("  {:<28} {:>10}\n", name, entry.size);
    case fs::Kind::Directory: return log::print("  {:<28} <dir>\n", name);
    case fs::Kind::Device: return log::print("  {:<28} <dev> {:>10}\n", name, entry.size);
    }
}

// Every user can read the boot log, and crash reports carry it off the machine; so a file's text stays out of it.
void print_contents(base::Bytes contents) {
    constexpr size_t PIECE_SIZE = 1024;

    std::string piece;
    for (const char32_t character : base::utf8::chars(base::as_text(contents))) {
        base::utf8::append(piece, character);
        if (piece.size() >= PIECE_SIZE)
            log::print_unrecorded(std::exchange(piece, {}));
    }
    log::print_unrecorded(piece);
}

void print_file(const std::string& path) {
    if (!may_read(path))
        return refuse(path);

    if (const auto contents = fs::read_all(path))
        print_contents(contents->span());
    else
        log::print("cat: {}: {}\n", path, contents.error());
}

} // namespace

void cmd_ls(std::string_view name) {
    const std::string path = fs::normalize("/", name);
    if (!may_read(path))
        return refuse(path);

    // A directory of a volume's own is read a page at a time, so that one of any size needs little memory. /dev and
    // directories with mount points below take the whole listing, which adds those.
    if (path != "/" && !path.starts_with("/dev") && fs::child_mounts(path).empty()) {
        auto directory = fs::vfs::File::open(path, fs::vfs::READ);
        for (uint64_t index = 0; directory; ++index) {
            const auto entry = directory->dir_entry(index);
            if (!entry)
                return log::print("ls: {}: {}\n", path, entry.error());
            if (!*entry)
                return;
            print_entry(**entry);
        }
        if (directory.error() != fs::FsError::NotFound)
            return log::print("ls: {}: {}\n", path, directory.error());
    }

    const auto entries = fs::read_dir(path);
    if (!entries)
        return log::print("ls: {}: {}\n", path, entries.error());
    for (const fs::Metadata& entry : *entries)
        print_entry(entry);
}

void cmd_cat(std::string_view names) {
    for (const std::string_view name : base::words(names))
        print_file(fs::normalize("/", name));
}

void cmd_write(std::string_view arguments) {
    const auto parts = base::split_once(arguments, " ");
    if (!parts)
        return print_usage("write");

    const std::string path = fs::normalize("/", parts->first);
    if (!may_write_file(path))
        return refuse_new_entry("write", path);

    const std::string line = base::format("{}\n", parts->second);
    const auto write = [&](fs::vfs::File file) { return file.write_all(base::as_bytes(line)); };
    if (const auto written = fs::open_as(users::effective_uid(), path, fs::vfs::REPLACE).and_then(write))
        log::print("wrote {} bytes to {}\n", line.size(), path);
    else
        log::print("write: {}: {}\n", path, written.error());
}

void cmd_mkdir(std::string_view name) {
    const std::string path = fs::normalize("/", name);
    const uint32_t uid = users::effective_uid();
    if (!fs::may_modify_entry(uid, path, false))
        return refuse_new_entry("mkdir", path);

    if (const auto made = fs::mkdir_as(path, uid, uid, 0755); !made)
        log::print("mkdir: {}: {}\n", path, made.error());
}

void cmd_rm(std::string_view name) {
    const std::string path = fs::normalize("/", name);
    const auto allowed = fs::may_remove(users::effective_uid(), path);
    if (!allowed && allowed.error() == fs::FsError::PermissionDenied)
        return refuse(path);

    if (const auto removed = allowed.and_then([&] { return fs::remove(path); }); !removed)
        log::print("rm: {}: {}\n", path, removed.error());
}

} // namespace kernel::shell
