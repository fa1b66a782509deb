// The description of one directory entry, the same for every file system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fs {

enum class Kind : uint8_t { File, Directory, Device };

inline constexpr uint16_t PERMISSION_BITS = 07777;

// Directories are read this many entries at a time, so that one of any size needs only a page of memory at once.
inline constexpr size_t LISTING_PAGE = 1024;

struct Metadata {
    std::string name; // One path component; "/" for the root.
    uint64_t size = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
    uint32_t mtime = 0; // Unix seconds.
    uint16_t mode = 0;  // The permission bits only.
    bool read_only = false;
    Kind kind = Kind::File;

    bool is_directory() const { return kind == Kind::Directory; }
};

// A directory that no volume holds: /dev, or one that exists only because mount points lie below it.
inline Metadata synthetic_directory(std::string_view name) {
    return {.name = std::string{name}, .mode = 0755, .read_only = true, .kind = Kind::Directory};
}

struct Capacity {
    uint64_t total_bytes;
    uint64_t free_bytes;
};

} // namespace fs
