// Who may open one more window: the desktop's windows and their pixels are a pool with a reserve for the system, so
// that the programs of the user who is signed in, however many windows they open, leave room for root's (a dialog of
// the system, what an administrator runs with sudo). Pure, so that the host tests it; `gui::app::create`, the one
// place where a program's window is made, asks it under the desktop lock.
//
// A window is charged to the uid of the program that opened it. Root's programs are the system's and may take any
// place that is free. The users' programs may take all but an eighth of the windows and of the pixels, which stay the
// system's. Only root and the user who is signed in may open windows at all, so the users' room is in practice one
// user's: charging him per program would give him a new floor with every program he starts. Each program holds at
// most `WINDOWS_OF_A_PROGRAM`, since every window costs the compositor time in every pass.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gui {

struct WindowLoad {
    size_t windows = 0;
    uint64_t pixels = 0;
};

class WindowPool {
public:
    static constexpr size_t WINDOWS = 256;
    static constexpr size_t WINDOWS_OF_A_PROGRAM = 32;
    // The part of the windows and of the pixels that only root's programs may take.
    static constexpr size_t SYSTEM_SHARE_DIVISOR = 8;

    // The pixels of all windows together take at most `pixels`.
    constexpr explicit WindowPool(uint64_t pixels) : pixels_(pixels) {}

    constexpr size_t system_windows() const { return WINDOWS / SYSTEM_SHARE_DIVISOR; }
    constexpr uint64_t system_pixels() const { return pixels_ / SYSTEM_SHARE_DIVISOR; }

    // Whether a program that holds `of_program` windows may open one of `pixels`, while root's programs hold
    // `system` and the users' programs `users`.
    constexpr bool admits(bool for_system, size_t of_program, WindowLoad system, WindowLoad users,
                          uint64_t pixels) const {
        if (of_program >= WINDOWS_OF_A_PROGRAM)
            return false;
        const size_t windows = system.windows + users.windows + 1;
        const uint64_t all_pixels = system.pixels + users.pixels + pixels;
        if (windows > WINDOWS || all_pixels > pixels_ || all_pixels < pixels)
            return false;
        if (for_system)
            return true;
        return users.windows + 1 <= WINDOWS - system_windows() && users.pixels + pixels <= pixels_ - system_pixels();
    }

private:
    uint64_t pixels_;
};

} // namespace gui
