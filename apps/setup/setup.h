// The wizard's window and what happens in it.
#pragma once

namespace setup {

// Returns the exit status: 0 when the user has ended the wizard, 1 when its window could not be opened or was lost.
int run();

} // namespace setup
