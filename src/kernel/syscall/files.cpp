// File calls: each walks its path once, as the caller, and acts on what it found; fs/permissions.h judges it there.
#include "kernel/syscall/files.h"

#include "base/text.h"
#include "fs/permissions.h"
#include "fs/shared_file.h"
#include "fs/vfs.h"
#include "kernel/users.h"
#include "memory/pmm.h"
#include "storage/registry.h"

namespace kernel::syscall {
namespace {

using sched::process::OpenFile;

static_assert(abi::OPEN_READ == fs::vfs::READ && abi::OPEN_WRITE == fs::vfs::WRITE &&
              abi::OPEN_CREATE == fs::vfs::CREATE && abi::OPEN_TRUNCATE == fs::vfs::TRUNCATE &&
              abi::OPEN_APPEND == fs::vfs::APPEND);

constexpr uint16_t NEW_DIRECTORY_MODE = 0755;
constexpr std::string_view DEVICE_PREFIX = "/dev/";

Result<void> require_root() {
    return permit(caller_uid() == users::ROOT_UID);
}

fs::UserRights caller_rights() {
    return fs::UserRights{caller_uid()};
}

// A path whose existence the caller may learn of, as its walk spells it.
Result<std::string> resolve_visible(UserText path) {
    return TRY(fs::Walker{caller_rights()}.walk(TRY(resolve(path)))).path();
}

Result<std::string> read_device_name(UserText device) {
    const std::string text = TRY(device.read(abi::MAX_PATH_BYTES));
    return std::string{base::strip_prefix(text, DEVICE_PREFIX).value_or(text)};
}

Result<OpenFile> file_of(uint64_t number, Errno when_other_kind) {
    const auto descriptor = TRY(descriptor_of(number));
    return TRY_OR(std::get_if<OpenFile>(&descriptor), when_other_kind);
}

abi::FileKind kind_of(const fs::Metadata& entry) {
    switch (entry.kind) {
    case fs::Kind::File: return abi::FileKind::File;
    case fs::Kind::Directory: return abi::FileKind::Directory;
    case fs::Kind::Device: return abi::FileKind::Device;
    }
    std::unreachable();
}

uint32_t block_size_of(const fs::Metadata& entry) {
    const auto disk = entry.kind == fs::Kind::Device ? fs::block_device(entry.name) : nullptr;
    return disk ? disk->block_size() : storage::SECTOR_SIZE;
}

SysResult status_of(fs::Result<> result) {
    TRY(result);
    return 0;
}

} // namespace

SysResult sys_open(UserText path, uint32_t flags) {
    const std::string name = TRY(resolve(path));

    // Asked first, so that a call that cannot succeed neither creates nor truncates anything.
    if (current().descriptors.is_full())
        return std::unexpected(Errno::TooManyDescriptors);

    auto file = TRY(fs::open_as(caller_uid(), name, flags & ~fs::vfs::CREATE_ONLY));
    return install(std::make_shared<fs::vfs::SharedFile>(std::move(file)));
}

SysResult sys_seek(uint64_t number, int64_t position, uint64_t whence) {
    const OpenFile file = TRY(file_of(number, Errno::Invalid));
    if (position < 0 || whence != abi::SEEK_FROM_START)
        return std::unexpected(Errno::Invalid);

    file->lock()->seek(position);
    return position;
}

SysResult sys_readdir(uint64_t number, uint64_t index, UserOut<abi::Dirent> out) {
    const OpenFile open_file = TRY(file_of(number, Errno::NotDirectory));
    const auto directory = open_file->lock();
    if (!(directory->flags() & abi::OPEN_READ))
        return std::unexpected(Errno::BadDescriptor);

    // The first call makes a listing that the descriptor keeps, and a program can hold many of those.
    if (!memory::pmm::can_spare(0))
        return std::unexpected(Errno::NoMemory);

    const auto entry = TRY(directory->dir_entry(index));
    if (!entry)
        return 0;

    // A name is given whole or not at all: a shortened one would lead elsewhere.
    if (entry->name.size() > abi::MAX_NAME_BYTES)
        return std::unexpected(Errno::NameTooLong);
    abi::Dirent record{kind_of(*entry), 0, entry->size, entry->mode, entry->uid, entry->gid, entry->mtime};
    record.name_length = entry->name.copy(record.name.data(), abi::MAX_NAME_BYTES);
    TRY(out.write(record));
    return 1;
}

SysResult sys_stat(UserText path, UserOut<abi::Stat> out) {
    const fs::Metadata entry = TRY(fs::stat(TRY(resolve(path)), caller_rights()));
    return out.write({kind_of(entry), entry.read_only, entry.size, entry.mode, entry.uid, entry.gid, entry.mtime,
                      block_size_of(entry)});
}

SysResult sys_mkdir(UserText path) {
    return status_of(fs::mkdir_as(TRY(resolve(path)), caller_uid(), caller_uid(), NEW_DIRECTORY_MODE, caller_rights()));
}

SysResult sys_remove(UserText path) {
    return status_of(fs::remove(TRY(resolve(path)), caller_rights()));
}

// Only a target that exists is removed, so a new name in a sticky directory such as /tmp is anyone's to take.
SysResult sys_rename(UserText from, UserText to) {
    return status_of(fs::rename(TRY(resolve(from)), TRY(resolve(to)), caller_rights()));
}

SysResult sys_chmod(UserText path, uint32_t mode) {
    return status_of(fs::chmod(TRY(resolve(path)), mode & fs::PERMISSION_BITS, caller_rights()));
}

SysResult sys_chown(UserText path, uint32_t uid, uint32_t gid) {
    TRY(require_root());
    return status_of(fs::chown(TRY(resolve_visible(path)), uid, gid));
}

SysResult sys_mount(UserText device, UserText point) {
    TRY(require_root());
    const auto volume = fs::block_device(TRY(read_device_name(device)));
    const std::string directory = TRY(resolve_visible(point));
    if (!volume)
        return std::unexpected(Errno::NotFound);
    if (!TRY(fs::stat(directory)).is_directory())
        return std::unexpected(Errno::NotDirectory);

    TRY(fs::mount_volume(volume, directory));
    return 0;
}

SysResult sys_umount(UserText point) {
    TRY(require_root());
    return status_of(fs::unmount(TRY(resolve_visible(point))));
}

SysResult sys_rescan(UserText disk) {
    TRY(require_root());
    const auto volume_count = storage::rescan(TRY(read_device_name(disk)));
    return TRY_OR(volume_count, volume_count.error() == storage::NO_SUCH_DISK ? Errno::NotFound : Errno::Busy);
}

SysResult sys_statfs(UserText path, UserOut<abi::StatFs> out) {
    const fs::Capacity capacity = TRY(fs::capacity_of(TRY(resolve_visible(path))));
    return out.write({capacity.total_bytes, capacity.free_bytes});
}

} // namespace kernel::syscall
