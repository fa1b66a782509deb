// What the keyboard does: the desktop's shortcuts and the window switcher. Other keys go to the active window.
#include <ranges>

#include "gui/desktop.h"

namespace gui {
namespace {

// The top-row keys 1 and 2 are found by their scan codes, since Shift changes their characters.
constexpr uint8_t SCAN_CODE_1 = 0x02;

bool is_function_key(const KeyEvent& key, uint8_t number) {
    return key.kind == KeyKind::Function && key.function == number;
}

} // namespace

void Desktop::handle_key(const KeyEvent& key) {
    // A key typed just after Alt was let go belongs to the window that was chosen.
    commit_switcher(key.alt);

    if (menu) {
        close_menu();
        if (key.kind == KeyKind::Escape)
            return;
    }

    if (!kiosk_window() && handle_shortcut(key))
        return;

    const Window* window = active_window();
    if (const uint32_t code = key_code(key); window && code != 0)
        window->send({.kind = abi::EVENT_KEY, .value = code});
}

// Returns whether the desktop took the key for itself.
bool Desktop::handle_shortcut(const KeyEvent& key) {
    const std::optional<WindowId> active = active_id();
    const auto numbered_desktop = static_cast<uint8_t>(key.code - SCAN_CODE_1);

    if (is_launcher_open()) {
        handle_launcher_outcome(launcher->key(key));
    } else if (key.kind == KeyKind::Super) {
        open_launcher();
    } else if (key.alt && !key.ctrl && numbered_desktop < DESKTOP_COUNT) {
        if (key.shift && active) {
            move_to_desktop(*active, numbered_desktop);
            bring_forward(*active);
        }
        switch_desktop(numbered_desktop);
    } else if (key.alt && key.kind == KeyKind::Tab) {
        switch_next();
    } else if (active && key.alt && is_function_key(key, 4)) {
        request_close(*active);
    } else if (active && is_function_key(key, 11)) {
        toggle_maximize(*active);
    } else if (switcher && key.kind == KeyKind::Escape) {
        switcher.reset();
        damage_screen();
    } else {
        return false;
    }
    return true;
}

void Desktop::switch_next() {
    if (!switcher) {
        if (windows.size() < 2)
            return;

        switcher = Switcher{{}, 0};
        for (const Window& window : windows | std::views::reverse)
            switcher->windows.push_back(window.id);
    }

    switcher->selected = (switcher->selected + 1) % switcher->windows.size();
    damage_screen();
}

// Letting go of Alt chooses the selected window.
void Desktop::commit_switcher(bool alt_held) {
    if (!switcher || alt_held)
        return;

    const WindowId chosen = switcher->windows[switcher->selected];
    switcher.reset();
    bring_forward(chosen);
    damage_screen();
}

} // namespace gui
