// Who may run what. A command acts for the calling process, or at the console for whoever is signed in.
#pragma once

#include <string>
#include <string_view>

#include "fs/error.h"

namespace kernel::shell {

bool caller_is_root();

// Root, or an administrator even without sudo. It prints the refusal.
bool require_administrator();

// The line that a refused path gets.
void refuse(std::string_view path);

// Why an entry may not be made or replaced: a folder on the way that is missing or is not a folder, where the caller
// may see that, or else a want of rights.
fs::FsError why_refused(const std::string& path);

// The line for an entry that may not be made or replaced: "mkdir: PATH: not a directory", or the refusal.
void refuse_new_entry(std::string_view command, const std::string& path);

// May the caller replace the file at this normalised path, or create it if there is none?
bool may_write_file(std::string_view path);

} // namespace kernel::shell
