// The one limit of a password, in one unit, for every field that takes one: the console's masked answer (sign-in,
// recovery, sudo and passwd), the desktop's first-account and sign-in forms and the setup wizard. The account code
// refuses a longer password, so that a password made in one field can be typed in every other.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/utf8.h"

namespace base {

// Characters, not bytes: a Turkish passphrase takes more bytes than characters, and a person counts characters.
constexpr size_t MAX_PASSWORD_CHARACTERS = 128;

// The most bytes such a password can take in UTF-8, for a program that passes one.
constexpr size_t MAX_PASSWORD_BYTES = 4 * MAX_PASSWORD_CHARACTERS;

// Whether a field holding `password` may take one more character.
inline bool password_has_room(std::string_view password) {
    return utf8::count(password) < MAX_PASSWORD_CHARACTERS;
}

inline bool is_too_long_for_a_password(std::string_view password) {
    return utf8::count(password) > MAX_PASSWORD_CHARACTERS;
}

} // namespace base
