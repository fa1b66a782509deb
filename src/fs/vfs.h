// The virtual file system: operations on absolute paths, and the one header that its users need. Each walks its path
// once (fs/walk.h) and acts on what the walk found, under the lock of its volume. They refuse only /dev and the
// protected file; the `Rights` they are given judge the rest, and kernel callers have full rights.
#pragma once

#include "base/buffer.h"
#include "fs/file.h"
#include "fs/guard.h"
#include "fs/mount.h"
#include "fs/path.h"
#include "fs/walk.h"

namespace fs {

Result<Metadata> stat(std::string_view path, const Rights& rights = FULL_RIGHTS);

// The volume's own entries without "." and "..", then the mount points that it has no directory for.
Result<std::vector<Metadata>> read_dir(std::string_view path, const Rights& rights = FULL_RIGHTS);

// `NoSpace` when the contents do not fit in memory.
Result<base::Buffer<uint8_t>> read_all(std::string_view path);

// Creates the file or replaces its contents. `uid` and `gid` own it if it is new.
Result<void> write_all(std::string_view path, base::Bytes bytes, uint32_t uid = 0, uint32_t gid = 0);

Result<void> mkdir_as(std::string_view path, uint32_t uid, uint32_t gid, uint16_t mode,
                      const Rights& rights = FULL_RIGHTS);

// A file or an empty directory. A path that ends in "." or ".." is refused with `InvalidPath`: it names a folder
// by where the walk came from, not by its name.
Result<void> remove(std::string_view path, const Rights& rights = FULL_RIGHTS);

// Within one volume. An existing target is replaced; FAT32 and exFAT rename no directories.
Result<void> rename(std::string_view from, std::string_view to, const Rights& rights = FULL_RIGHTS);

// These two need ext2.
Result<void> chmod(std::string_view path, uint16_t mode, const Rights& rights = FULL_RIGHTS);
Result<void> chown(std::string_view path, uint32_t uid, uint32_t gid);

} // namespace fs
