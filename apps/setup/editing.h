// What keys do to the text in a field.
#pragma once

#include <cstdint>

#include "base/text_input.h"

namespace setup {

struct Field {
    size_t limit;   // in characters
    bool is_secret; // shown masked, and never given to the clipboard
    base::TextInput input;

    // Takes a key code of the window system; those that mean nothing here are ignored.
    void edit(uint32_t key);
};

} // namespace setup
