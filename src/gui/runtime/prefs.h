// The preferences on disk, in /etc/kovra/desktop.conf.
#pragma once

#include "gui/theme.h"

namespace gui::prefs {

// The defaults when there is no file.
theme::Prefs load();

// Returns at once. The file is written a moment later, so that dragging a slider costs one write.
void save(const theme::Prefs& prefs);

// Gives a save that is under way the time to finish, before the machine goes down.
void flush();

} // namespace gui::prefs
