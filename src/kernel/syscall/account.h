// The call that switches Education mode on and off.
#pragma once

#include "kernel/syscall/user_memory.h"

namespace kernel::syscall {

enum class AccountOperation : uint64_t { EnableEducation, DisableEducation };

// Padded with zeros.
using ErrorText = std::array<char, 128>;

SysResult sys_account(AccountOperation operation, UserText password, UserOut<ErrorText> error);

} // namespace kernel::syscall
