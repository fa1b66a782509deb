// The two texts of the top panel. They are built once a second, and the scene only draws them.
#pragma once

#include <string>

#include "gui/system.h"

namespace gui::draw {

// `time` is local, and nothing when the clock cannot be read.
std::string clock_text(const theme::Prefs& prefs, const std::optional<base::CivilTime>& time);

std::string status_text(const theme::Prefs& prefs, System& system);

} // namespace gui::draw
