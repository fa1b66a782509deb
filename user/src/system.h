// The kernel's view of disks, partitions and mounts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kovra::system {

struct Disk {
    std::string name;
    uint64_t sectors; // of 512 bytes
    bool removable;
    std::string model;

    uint64_t bytes() const { return sectors * 512; }
};

struct Part {
    std::string name;
    std::string disk;
    uint64_t sectors;
    std::string kind;
    std::string guid;
};

struct Mount {
    std::string point;
    std::string device;
    std::string fs;
    std::string label;
};

struct Storage {
    std::vector<Disk> disks;
    std::vector<Part> parts;
    std::vector<Mount> mounts;

    // Lines that it does not understand are skipped.
    static Storage parse(std::string_view listing);

    // The disk that a partition lies on. Any other device is its own disk.
    std::string disk_of(std::string_view device) const;

    // The mounts of a disk and of its partitions.
    std::vector<Mount> disk_mounts(std::string_view disk) const;
};

// Empty when the kernel does not tell.
Storage storage();

// "256 MiB" or "1.5 GiB", never rounded up.
std::string size_text(uint64_t bytes);

} // namespace kovra::system
