// What stands between a person and a dangerous command. The two requirements print their own refusal.
#pragma once

#include <string_view>

namespace kernel::rescue {

bool require_root(std::string_view command);

// Recovery mode, and root.
bool require_recovery(std::string_view command);

// Shows the warning and has the word typed exactly. The command says that it was cancelled.
bool confirm(std::string_view warning, std::string_view word);

} // namespace kernel::rescue
