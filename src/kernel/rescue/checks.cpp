// The refusals and the typed confirmation.
#include "kernel/rescue/checks.h"

#include "base/text.h"
#include "kernel/recovery.h"
#include "kernel/shell/input.h"
#include "kernel/shell/rights.h"
#include "log/log.h"

namespace kernel::rescue {

bool require_root(std::string_view command) {
    if (shell::caller_is_root())
        return true;

    log::print("{}: yönetici yetkisi gerekir (sudo ya da kurtarma kipi)\n", command);
    return false;
}

bool require_recovery(std::string_view command) {
    if (recovery::ACTIVE)
        return require_root(command);

    log::print("{}: yalnızca kurtarma kipinde (açılışta B tuşu) kullanılabilir\n", command);
    return false;
}

bool confirm(std::string_view warning, std::string_view word) {
    log::print("{}\nOnaylamak için '{}' yazın: ", warning, word);
    const std::string answer = shell::read_plain();
    log::print("\n");
    return base::trim(answer) == word;
}

} // namespace kernel::rescue
