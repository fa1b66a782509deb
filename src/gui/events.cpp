// Key codes and the event queue.
#include "gui/events.h"

namespace gui {
namespace {

uint32_t control_code(char32_t character, bool shift) {
    const char32_t letter = character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
    if (letter == 'v' && shift)
        return abi::key::PASTE;
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a' + 1;
    if (character == '+' || character == '-' || character == '0' || character == '=')
        return character | abi::key::CTRL;
    return character == '\\' ? abi::key::CTRL_BACKSLASH : character;
}

} // namespace

uint32_t key_code(const KeyEvent& event) {
    using namespace abi::key;
    const uint32_t modifiers = (event.shift ? SHIFT : 0) | (event.ctrl ? CTRL : 0);

    switch (event.kind) {
    case KeyKind::Char: return event.ctrl ? control_code(event.character, event.shift) : event.character;
    case KeyKind::Enter: return ENTER;
    case KeyKind::Backspace: return BACKSPACE;
    case KeyKind::Tab: return event.ctrl ? TAB | modifiers : TAB;
    case KeyKind::Escape: return ESCAPE;
    case KeyKind::Up: return UP | modifiers;
    case KeyKind::Down: return DOWN | modifiers;
    case KeyKind::Left: return LEFT | modifiers;
    case KeyKind::Right: return RIGHT | modifiers;
    case KeyKind::Home: return HOME | modifiers;
    case KeyKind::End: return END | modifiers;
    case KeyKind::Delete: return DELETE | modifiers;
    case KeyKind::PageUp: return PAGE_UP | modifiers;
    case KeyKind::PageDown: return PAGE_DOWN | modifiers;
    case KeyKind::Insert: return INSERT;
    case KeyKind::Function: return event.function >= 1 && event.function <= 12 ? FUNCTION + event.function : 0;
    case KeyKind::Super: return 0;
    }
    return 0;
}

namespace app {

void EventQueue::push(const Event& event) {
    if (event.kind == abi::EVENT_MOVE && !empty() && at(count_ - 1).kind == abi::EVENT_MOVE)
        at(count_ - 1) = event;
    else if (count_ < CAPACITY)
        at(count_++) = event;
}

std::optional<Event> EventQueue::pop() {
    if (empty())
        return std::nullopt;

    const Event event = at(0);
    oldest_ = (oldest_ + 1) % CAPACITY;
    --count_;
    return event;
}

} // namespace app
} // namespace gui
