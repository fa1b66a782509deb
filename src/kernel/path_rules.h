// The user database's access rules for paths on volumes that store no owners. This is all the VFS needs of it.
#pragma once

#include <cstdint>
#include <string_view>

namespace kernel::users {

bool can_read(uint32_t uid, std::string_view path);
bool can_write(uint32_t uid, std::string_view path);

} // namespace kernel::users
