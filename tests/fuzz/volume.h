// What the three file-system fuzzers do with a volume: read all of it, change all of it, and read it again.
// Any error is fine. A crash, a hang or a transfer outside the disk is not.
#pragma once

#include "fs/path.h"
#include "tests/support/memory_disk.h"

namespace fuzz {

inline std::shared_ptr<fs::Disk> disk_of(const uint8_t* data, size_t size) {
    return std::make_shared<fs::Disk>(std::make_shared<support::MemoryDisk>(std::vector<uint8_t>{data, data + size}));
}

// Returns the paths it has found, parents first. Directories may contain themselves, hence the limit.
inline std::vector<std::string> read_everything(fs::FileSystem& files) {
    constexpr size_t MAX_PATHS = 24;

    std::vector<std::string> paths{"/"};
    std::vector<uint8_t> buffer(20'000);
    for (size_t index = 0; index < paths.size(); ++index) {
        const auto node = files.open(paths[index]);
        if (!node)
            continue;

        (void)files.read(**node, 0, buffer);
        (void)files.read(**node, files.size(**node).value_or(0) - 1, buffer);
        for (const fs::Metadata& entry : files.list(**node).value_or(std::vector<fs::Metadata>{})) {
            if (paths.size() < MAX_PATHS)
                paths.push_back(fs::join(paths[index], entry.name));
        }
    }
    return paths;
}

inline void exercise(fs::FileSystem& files) {
    const std::vector<uint8_t> data(3000, 'x');
    const std::vector<std::string> paths = read_everything(files);
    (void)files.capacity();

    for (size_t index = paths.size(); index-- > 0;) {
        const std::string& path = paths[index];
        (void)files.create(path + "/a new entry with a long name", index % 2 ? fs::Kind::File : fs::Kind::Directory,
                           {});
        if (const auto node = files.open(path)) {
            (void)files.write(**node, files.size(**node).value_or(0) + 700, data);
            if (index % 3 == 0)
                (void)files.truncate(**node);
        }

        (void)files.remove(path + "/a new entry with a long name");
        if (index % 2 == 0)
            (void)files.rename(path, paths[index / 2] + (index % 4 ? "/moved" : ""));
        (void)files.remove(path);
    }
    read_everything(files);
}

} // namespace fuzz
