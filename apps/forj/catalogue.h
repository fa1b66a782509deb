// The window of forj: the apps that were built with it, each with a button that starts it, and a few first commands.
#pragma once

namespace forj {

// Returns the exit status, once the window has been closed.
int show_catalogue();

} // namespace forj
