// The longest account name, for the account code, which refuses a longer one, and for the desktop's form of the first
// account, which refuses the key that would make one, so that nobody types a name in whole to be told that its
// letters are wrong. A name is lower-case ASCII, so its bytes are its characters.
#pragma once

#include <cstddef>

namespace base {

constexpr size_t MAX_ACCOUNT_NAME_CHARACTERS = 32;

} // namespace base
