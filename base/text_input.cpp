#include "base/text_input.h"

#include <algorithm>

#include "base/graphemes.h"
#include "base/unicode.h"
#include "base/utf8.h"

namespace base {

size_t TextInput::length() const {
    return utf8::count(text);
}

size_t TextInput::caret() const {
    return std::min(cursor.value_or(SIZE_MAX), length());
}

std::optional<TextInput::Range> TextInput::selection() const {
    const size_t here = caret();
    const size_t there = std::min(anchor.value_or(here), length());
    if (here == there)
        return std::nullopt;
    return Range{std::min(here, there), std::max(here, there)};
}

std::string_view TextInput::slice(Range range) const {
    return utf8::first(text, range.end).substr(byte(text, range.start));
}

void TextInput::erase(Range range) {
    const size_t erased = slice(range).size();
    text.erase(byte(text, range.start), erased);
    cursor = range.start;
    anchor.reset();
    if (erased > 0)
        refused_past.reset();
}

bool TextInput::delete_selection() {
    const auto selected = selection();
    if (selected)
        erase(*selected);
    return selected.has_value();
}

bool TextInput::insert(std::string_view addition, size_t limit) {
    std::u32string kept = utf8::to_utf32(addition);
    std::erase_if(kept, unicode::is_control);

    // All of it or nothing: a password pasted in part would be another password, and a name another name. A refused
    // addition leaves the selection as it was.
    const auto selected = selection();
    const size_t replaced = selected ? selected->end - selected->start : 0;
    if (kept.empty())
        return false;
    if (length() - replaced + kept.size() > limit) {
        refused_past = limit;
        return false;
    }

    // An anchor that sat on the caret would select what is typed here, and the next key would delete it.
    delete_selection();
    anchor.reset();

    const size_t position = caret();
    text.insert(byte(text, position), utf8::encode(kept));
    cursor = position + kept.size();
    refused_past.reset();
    return true;
}

size_t TextInput::letter_before(size_t position) const {
    const std::string_view before = utf8::first(text, position);
    size_t letter = 0;
    for (size_t at = 0; at < before.size();) {
        const size_t length = unicode::cluster_length(before.substr(at));
        if (at + length >= before.size())
            break;
        letter += utf8::count(before.substr(at, length));
        at += length;
    }
    return letter;
}

size_t TextInput::letter_after(size_t position) const {
    position = std::min(position, length());
    const std::string_view rest = std::string_view{text}.substr(byte(text, position));
    return position + utf8::count(rest.substr(0, unicode::cluster_length(rest)));
}

size_t TextInput::byte(std::string_view text, size_t index) {
    return utf8::first(text, index).size();
}

} // namespace base
