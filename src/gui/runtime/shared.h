// What the kernel side of the desktop shares among its own files.
#pragma once

#include <memory>

#include "gfx/display.h"
#include "gui/desktop.h"
#include "sched/mutex.h"

namespace gui {

// Null while no desktop runs. It is taken before every other lock: the display's, the network stack's, the channels'.
extern sched::mutex::Mutex<std::unique_ptr<Desktop>> DESKTOP;

// Draws the desktop's damage into the back buffer, and returns whether there is anything to present.
bool compose_frame(Desktop& desktop, gfx::display::Display& display);

// Tells the watchdog that the desktop is alive, and returns the time in nanoseconds.
uint64_t heartbeat();

namespace control {

// One line for the user about the last slow action, which the query report carries.
void set_notice(std::string text);

} // namespace control
} // namespace gui
