// Who may run what. A command acts for the calling process, or at the console for whoever is signed in.
#pragma once

#include <string>
#include <string_view>

#include "fs/error.h"

namespace kernel::shell {

bool caller_is_root();

// Root, or an administrator in his own session even without sudo: not a program of another user that runs meanwhile.
bool caller_is_administrator();

// Root, or an administrator even without sudo. It prints the refusal.
bool require_administrator();

// The line that a refused path gets.
void refuse(std::string_view path);

} // namespace kernel::shell
