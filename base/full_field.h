// What a text field shows once it has refused a key for want of room, so that nobody typing a long name or passphrase
// believes that it holds what he typed. The desktop's fields and the widgets of programs say it in the same words.
#pragma once

#include <string>

#include "base/format.h"

namespace base {

inline std::string full_field_note(size_t characters) {
    return format("en çok {} karakter", characters);
}

} // namespace base
