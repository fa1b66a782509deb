// The player's colours. Of the desktop's theme it uses only the accent and whether it is dark.
#pragma once

#include "gui/graphics.h"
#include "gui/theme.h"

namespace k_player {

struct Palette {
    explicit Palette(const gui::theme::Theme& theme)
        : primary(theme.pick(gui::WHITE, 0xFF15141Au)), secondary(theme.pick(0xAAFFFFFFu, 0xA015141Au)),
          accent(theme.accent) {}

    // The primary colour, letting the glass show through.
    uint32_t veil(uint8_t alpha) const { return gui::with_alpha(primary, alpha); }

    uint32_t primary;
    uint32_t secondary;
    uint32_t accent;
};

} // namespace k_player
