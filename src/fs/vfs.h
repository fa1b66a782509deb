// The virtual file system: operations on absolute, normalised paths, and the one header that its users need.
// They run with full rights and refuse only /dev and the protected file; fs/permissions.h judges users.
#pragma once

#include "base/buffer.h"
#include "fs/file.h"
#include "fs/guard.h"
#include "fs/mount.h"
#include "fs/path.h"

namespace fs {

Result<Metadata> stat(std::string_view path);

// What `stat` says of each directory above `path`, the root first, until `visit` answers false. The directories that
// lie on one volume are found in one walk.
void stat_above(std::string_view path, base::FunctionRef<bool(const Result<Metadata>&)> visit);

// The volume's own entries without "." and "..", then the mount points that it has no directory for.
Result<std::vector<Metadata>> read_dir(std::string_view path);

// `NoSpace` when the contents do not fit in memory.
Result<base::Buffer<uint8_t>> read_all(std::string_view path);

// Creates the file or replaces its contents. `uid` and `gid` own it if it is new.
Result<void> write_all(std::string_view path, base::Bytes bytes, uint32_t uid = 0, uint32_t gid = 0);

Result<void> mkdir_as(std::string_view path, uint32_t uid, uint32_t gid, uint16_t mode);

// A file or an empty directory.
Result<void> remove(std::string_view path);

// Within one volume. An existing target is replaced; FAT32 and exFAT rename no directories.
Result<void> rename(std::string_view from, std::string_view to);

// These two need ext2.
Result<void> chmod(std::string_view path, uint16_t mode);
Result<void> chown(std::string_view path, uint32_t uid, uint32_t gid);

} // namespace fs
