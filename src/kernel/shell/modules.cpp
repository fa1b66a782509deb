// The commands about loadable modules.
#include "base/math.h"
#include "base/text.h"
#include "fs/path.h"
#include "kernel/module/module.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/rights.h"
#include "log/log.h"

namespace kernel::shell {
namespace {

std::string module_path(std::string_view name) {
    if (name.contains('/'))
        return fs::join("/", name);

    while (const auto shorter = base::strip_suffix(name, module::SUFFIX))
        name = *shorter;
    return base::format("{}/{}{}", module::FOLDER, name, module::SUFFIX);
}

} // namespace

void cmd_lsmod(std::string_view) {
    const std::vector<module::Loaded> modules = *module::LOADED.lock();
    if (modules.empty())
        log::print("no modules loaded ({})\n", module::FOLDER);
    for (const module::Loaded& loaded : modules)
        log::print("{:<20} {:#x} {} KiB\n", loaded.name, loaded.base, loaded.size / base::KIB);
}

void cmd_insmod(std::string_view name) {
    if (name.empty())
        return print_usage("insmod");
    if (!caller_is_root())
        return log::print("insmod: yönetici yetkisi gerekir (sudo)\n");

    if (const auto loaded = module::load(module_path(name)))
        log::print("insmod: {} loaded\n", name);
    else
        log::print("insmod: {}\n", loaded.error());
}

} // namespace kernel::shell
