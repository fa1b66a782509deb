// A fresh, empty root for code of the user library that runs on the build machine.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "base/panic.h"
#include "user/host/host.h"

namespace support {

// While it lives, absolute paths begin in a temporary folder. Its end also removes any interception of calls.
class Sandbox {
public:
    Sandbox() {
        kovra::host::ROOT = std::filesystem::temp_directory_path() / "kovra-XXXXXX";
        base::ensure(mkdtemp(kovra::host::ROOT.data()), "cannot make a temporary folder");
    }

    Sandbox(const Sandbox&) = delete;

    ~Sandbox() {
        kovra::host::INTERCEPT = nullptr;
        std::filesystem::remove_all(std::exchange(kovra::host::ROOT, ""));
    }
};

} // namespace support
