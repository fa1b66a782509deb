#include "apps/setup/editing.h"

#include "abi/window.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "user/src/gui.h"

namespace setup {
namespace {

using base::TextInput;

constexpr uint32_t ctrl(char letter) {
    return letter - 'A' + 1;
}

size_t previous_word_start(std::u32string_view text, size_t position) {
    for (const bool in_word : {false, true}) {
        while (position > 0 && base::unicode::is_alphanumeric(text[position - 1]) == in_word)
            --position;
    }
    return position;
}

size_t next_word_end(std::u32string_view text, size_t position) {
    for (const bool in_word : {false, true}) {
        while (position < text.size() && base::unicode::is_alphanumeric(text[position]) == in_word)
            ++position;
    }
    return position;
}

// Where a key takes the caret; nothing if it is no cursor key.
std::optional<size_t> destination(const TextInput& input, uint32_t key) {
    const std::u32string text = base::utf8::to_utf32(input.text);
    const size_t caret = input.caret();
    const bool by_word = key & abi::key::CTRL;
    const auto abandoned = key & abi::key::SHIFT ? std::nullopt : input.selection();

    switch (key & ~(abi::key::SHIFT | abi::key::CTRL)) {
    case abi::key::HOME: return 0;
    case abi::key::END: return text.size();
    case abi::key::LEFT:
        if (abandoned)
            return abandoned->start;
        return by_word ? previous_word_start(text, caret) : input.letter_before(caret);
    case abi::key::RIGHT:
        if (abandoned)
            return abandoned->end;
        return by_word ? next_word_end(text, caret) : input.letter_after(caret);
    default: return std::nullopt;
    }
}

void move_caret(TextInput& input, size_t position, bool selecting) {
    input.anchor = selecting ? std::optional(input.anchor.value_or(input.caret())) : std::nullopt;
    input.cursor = position;
}

void copy_selection(const TextInput& input) {
    if (const auto selected = input.selection())
        static_cast<void>(kovra::gui::clipboard_set(input.slice(*selected)));
}

// The window system's own key codes begin at UP.
bool is_printable(uint32_t key) {
    return key < abi::key::UP && base::utf8::is_scalar(key) && !base::unicode::is_control(key);
}

} // namespace

void Field::edit(uint32_t key) {
    if (const auto position = destination(input, key))
        return move_caret(input, *position, key & abi::key::SHIFT);

    const size_t caret = input.caret();
    switch (key) {
    case ctrl('A'):
        input.anchor = 0;
        input.cursor = input.length();
        break;
    case ctrl('C'):
    case ctrl('X'):
        if (!is_secret)
            copy_selection(input);
        if (!is_secret && key == ctrl('X'))
            input.delete_selection();
        break;
    case ctrl('V'):
    case abi::key::PASTE: input.insert(kovra::gui::clipboard_get(), limit); break;
    case abi::key::BACKSPACE:
        input.erase(input.selection().value_or(TextInput::Range{input.letter_before(caret), caret}));
        break;
    case abi::key::DELETE:
        input.erase(input.selection().value_or(TextInput::Range{caret, input.letter_after(caret)}));
        break;
    default:
        if (is_printable(key))
            input.insert(base::utf8::encode(key), limit);
    }
}

} // namespace setup
