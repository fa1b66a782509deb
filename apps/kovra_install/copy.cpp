#include "apps/kovra_install/copy.h"

#include <ranges>

#include "abi/machine.h"

namespace kovra_install {
namespace {

using namespace kovra;

// Without /etc/users, the new system asks for its first account; and since no account goes with it, no home does
// either, so that no account made there is handed a home of this one's (the installer makes /home empty). What belongs
// to this machine alone (its backup key, its counts of wrong passwords, its pairing with the online service) is left
// out too, so that the new one makes its own instead of sharing this one's.
constexpr std::string_view NOT_COPIED[] = {"/dev", "/mnt", "/tmp", "/boot", "/media", "/home", "/etc/users"};

bool is_copied(std::string_view path, std::span<const std::string> skipped) {
    return !std::ranges::contains(NOT_COPIED, path) && !std::ranges::contains(abi::MACHINE_OWN, path) &&
           !std::ranges::contains(skipped, path);
}

struct Pending {
    std::string path;
    sys::Stat stat;
};

// Last entry first, so that taking them from the back follows the directory's order.
Outcome<> queue_entries(std::string_view directory, std::vector<Pending>& pending) {
    const auto entries = TRY(about(directory, kovra::fs::read_dir(directory)));
    for (const kovra::fs::DirEntry& entry : entries | std::views::reverse)
        pending.push_back({kovra::fs::join(directory, entry.name), entry.stat});
    return {};
}

Outcome<> copy_rights(const std::string& target, const sys::Stat& stat) {
    TRY(about(target, kovra::fs::chmod(target, stat.mode)));
    return about(target, kovra::fs::chown(target, stat.uid, stat.gid));
}

// The rights are set while the copy is still empty, so a secret is never readable by others.
Outcome<uint64_t> copy_file(const Pending& source, const std::string& target, base::MutableBytes buffer) {
    const auto from = TRY(about(source.path, kovra::fs::File::open(source.path)));
    const auto to = TRY(about(target, kovra::fs::File::open(target, kovra::fs::REPLACE)));
    TRY(copy_rights(target, source.stat));

    uint64_t copied = 0;
    while (const size_t count = TRY(about(source.path, from.read(buffer)))) {
        TRY(about(target, to.write_all(buffer.first(count))));
        copied += count;
    }
    return copied;
}

} // namespace

Outcome<CopyStats> copy_tree(std::string_view source, std::string_view target_root,
                             std::span<const std::string> skipped) {
    CopyStats stats;
    std::vector<uint8_t> buffer(abi::MAX_TRANSFER_BYTES);
    std::vector<Pending> pending;
    TRY(queue_entries(source, pending));

    while (!pending.empty()) {
        const Pending next = std::move(pending.back());
        pending.pop_back();
        if (!is_copied(next.path, skipped))
            continue;

        const std::string target = std::string(target_root) + next.path;
        if (next.stat.kind == abi::FileKind::File) {
            stats.bytes += TRY(copy_file(next, target, buffer));
            ++stats.files;
        } else if (next.stat.kind == abi::FileKind::Directory) {
            if (!kovra::fs::exists(target))
                TRY(about(target, kovra::fs::mkdir(target)));
            TRY(copy_rights(target, next.stat));
            ++stats.directories;
            TRY(queue_entries(next.path, pending));
        }
    }
    return stats;
}

} // namespace kovra_install
