// Where the desktop meets the drivers: preferences that are theirs to carry out, sounds, power, and what they report.
#pragma once

#include "gui/system.h"

namespace gui {

constexpr uint8_t DEFAULT_VOLUME = 80;

// Hands one preference to its driver. Most have none, and one that is absent leaves the driver alone.
void apply_pref(control::Pref pref, const theme::Prefs& prefs);

// The same for all of them, when the desktop starts.
void apply_system_prefs(const theme::Prefs& prefs);

// These two return at once.
void sound(uint32_t hertz, uint32_t milliseconds);
void start_machine_action(control::Action action);

std::optional<base::CivilTime> local_time();
MachineStatus machine_status();

} // namespace gui
