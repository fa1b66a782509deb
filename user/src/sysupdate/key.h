// Whose updates are installed. It is fixed when a program is linked; tests link their own in the place of key.cpp.
#pragma once

#include <string_view>

namespace kovra::sysupdate {

// The modulus of an RSA-2048 key in hexadecimal, the build setting KOVRA_UPDATE_KEY. Empty refuses every update.
extern const std::string_view UPDATE_KEY;

} // namespace kovra::sysupdate
