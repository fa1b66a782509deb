// The boot splash: the logo, a progress bar and the name of the current step, in place of the boot log. It paints
// through the display once there is one and straight into the console's framebuffer before that. Only the boot thread
// calls it, and only `finish` needs the heap or the scheduler.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace gfx::splash {

extern std::atomic<bool> ACTIVE;

// Hides the console and shows the splash.
void begin();

void progress(uint64_t done, uint64_t total);

// The text is not copied: it must outlive the splash.
void set_step(std::string_view text);

// Runs the bar to its end, which takes 400 ms or until the splash has been up for 1.5 s. The console stays hidden.
void finish();

// The part of the screen to repaint.
enum class Area { Whole, Bar, Text };

// Does nothing unless the splash is up.
void paint(Area area);

} // namespace gfx::splash
