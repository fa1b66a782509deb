// The commands about files. The shell has no working directory: every path is walked from "/". Each command walks its
// path once, as the user, and acts on what the walk found.
#include "base/graphemes.h"
#include "base/text.h"
#include "base/try.h"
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

fs::UserRights user_rights() {
    return fs::UserRights{users::effective_uid()};
}

// The path as the user's walk spells it, for the command and its messages. Where the walk fails, or where the end of
// the text says more than the name does ("/", "." or ".."), the text itself, so that the command says why.
std::string absolute(std::string_view name) {
    std::string path = fs::join("/", name.empty() ? "/" : name);
    const auto walked = fs::Walker{user_rights()}.walk(path);
    return walked && !walked->wants_directory ? walked->path() : path;
}

// A user's refusal gets the shell's own line, which points to sudo; what is refused to root too (the protected file,
// /dev) and everything else is the command's error.
void report(std::string_view command, std::string_view path, fs::FsError error) {
    if (error == fs::FsError::PermissionDenied && users::effective_uid() != users::ROOT_UID)
        return refuse(path);
    log::print("{}: {}: {}\n", command, path, error);
}

// Whoever wrote the volume chose the name, which must not steer the terminal.
// The name padded to a column of 28 cells. The console draws each letter with its marks, and each character that it
// cannot draw, in one cell; a wide character of East Asia is such a one, which a width worked out by `format` counts
// as two.
std::string name_column(std::string_view name) {
    constexpr size_t CELLS = 28;
    const size_t taken = base::unicode::cluster_count(name);
    return std::string(name) + std::string(CELLS - std::min(taken, CELLS), ' ');
}

void print_entry(const fs::Metadata& entry) {
    const std::string name = name_column(base::printable(entry.name));
    switch (entry.kind) {
    case fs::Kind::File: return log::print("  {} {:>10}\n", name, entry.size);
    case fs::Kind::Directory: return log::print("  {} <dir>\n", name);
    case fs::Kind::Device: return log::print("  {} <dev> {:>10}\n", name, entry.size);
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
    auto file = fs::vfs::File::open(path, fs::vfs::READ, 0, 0, user_rights());
    auto contents = file.and_then([](fs::vfs::File& opened) -> fs::Result<base::Buffer<uint8_t>> {
        auto bytes = TRY_OR(base::Buffer<uint8_t>::create(TRY(opened.checked_size())), fs::FsError::NoSpace);
        bytes.truncate(TRY(opened.read(bytes.span())));
        return bytes;
    });
    if (contents)
        print_contents(contents->span());
    else
        report("cat", path, contents.error());
}

} // namespace

void cmd_ls(std::string_view name) {
    const auto walked = fs::Walker{user_rights()}.walk(absolute(name));
    if (!walked || !walked->found())
        return report("ls", absolute(name), walked ? fs::FsError::NotFound : walked.error());
    const std::string path = walked->path();

    // A directory of a volume's own is read a page at a time, so that one of any size needs little memory. /dev and
    // directories with mount points below take the whole listing, which adds those.
    if (path != "/" && !path.starts_with("/dev") && fs::child_mounts(path).empty()) {
        auto directory = fs::vfs::File::open(path, fs::vfs::READ, 0, 0, user_rights());
        for (uint64_t index = 0; directory; ++index) {
            const auto entry = directory->dir_entry(index);
            if (!entry)
                return report("ls", path, entry.error());
            if (!*entry)
                return;
            print_entry(**entry);
        }
        return report("ls", path, directory.error());
    }

    const auto entries = fs::read_dir(path, user_rights());
    if (!entries)
        return report("ls", path, entries.error());
    for (const fs::Metadata& entry : *entries)
        print_entry(entry);
}

void cmd_cat(std::string_view names) {
    for (const std::string_view name : base::words(names))
        print_file(absolute(name));
}

void cmd_write(std::string_view arguments) {
    const auto parts = base::split_once(arguments, " ");
    if (!parts)
        return print_usage("write");

    const std::string path = absolute(parts->first);
    const std::string line = base::format("{}\n", parts->second);
    const auto write = [&](fs::vfs::File file) { return file.write_all(base::as_bytes(line)); };
    if (const auto written = fs::open_as(users::effective_uid(), path, fs::vfs::REPLACE).and_then(write))
        log::print("wrote {} bytes to {}\n", line.size(), path);
    else
        report("write", path, written.error());
}

void cmd_mkdir(std::string_view name) {
    const std::string path = absolute(name);
    const uint32_t uid = users::effective_uid();
    if (const auto made = fs::mkdir_as(path, uid, uid, 0755, user_rights()); !made)
        report("mkdir", path, made.error());
}

void cmd_rm(std::string_view name) {
    const std::string path = absolute(name);
    const auto removed = fs::remove(path, user_rights());
    // The one path that names an entry the walk found and still cannot be removed as it stands.
    if (!removed && removed.error() == fs::FsError::InvalidPath)
        return log::print("rm: {}: refusing to remove '.' or '..'\n", path);
    if (!removed)
        report("rm", path, removed.error());
}

} // namespace kernel::shell
