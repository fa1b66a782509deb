// Reading what a person types at the console. These sleep until Enter, and only the boot thread calls them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kernel/shell/line_editor.h"

namespace kernel::shell {

// A command line, not trimmed; empty after Ctrl+C. The caller has printed the prompt.
std::string read_line(const History& history);

std::string read_plain();

// Shows a star for each character.
std::string read_secret(std::string_view question);

// Asks twice. When the answers differ it says so, and gives nothing.
std::optional<std::string> ask_twice(std::string_view question, std::string_view second_question);
std::optional<std::string> ask_new_password();

// Forgets the keys that were typed at the console and have not been read.
void drop_typed_ahead();

// Whether the console has waited for what a person types: from then on the boot is over and the screen the shell's.
bool has_waited_for_keys();

} // namespace kernel::shell
