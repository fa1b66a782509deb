// The rest of the kernel, as far as the VFS and the disk registry call it. Tests set what it answers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace fs_test {

struct KernelModel {
    std::string cmdline;
    uint64_t thread_id = 1;
    uint64_t uptime_ms = 0;
    std::function<void()> while_asleep = [] {};
};

inline KernelModel KERNEL;

} // namespace fs_test
