// Loadable modules. They come one at a time and stay for good.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "kernel/initcall.h"
#include "sync/spin_lock.h"

namespace kernel::module {

constexpr std::string_view FOLDER = "/lib/modules";
constexpr std::string_view SUFFIX = ".kko";

struct Loaded {
    std::string name; // of its file, without the suffix
    uint64_t base;
    uint64_t size;
};

extern sync::SpinLock<std::vector<Loaded>> LOADED;

// Maps the file and runs its entry function. The error begins with the module's name.
std::expected<void, std::string> load(std::string_view path);

// Loads the modules in `FOLDER` in the order of their names, unless the command line says "nomodules".
initcall::Result init(initcall::Detail& detail);

} // namespace kernel::module
