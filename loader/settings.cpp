#include "loader/settings.h"

#include "abi/boot_protocol.h"
#include "loader/firmware.h"

namespace loader {
namespace {

using Text = View<const char>;

Text read_text(const char16_t* path) {
    const View<uint8_t> bytes = firmware::read_file(path);
    return {reinterpret_cast<const char*>(bytes.items), bytes.size};
}

Text trim(Text text) {
    const auto is_blank = [](char character) { return character == ' ' || (character >= '\t' && character <= '\r'); };
    while (!text.empty() && is_blank(text[0]))
        text = {text.items + 1, text.size - 1};
    while (!text.empty() && is_blank(text[text.size - 1]))
        --text.size;
    return text;
}

// Returns what stands before the first separator and leaves in `text` what follows it, or null when there is none.
Text cut(Text& text, char separator) {
    for (size_t index = 0; index < text.size; ++index) {
        if (text[index] == separator) {
            const Text before{text.items, index};
            text = {text.items + index + 1, text.size - index - 1};
            return before;
        }
    }
    const Text all = text;
    text = {};
    return all;
}

// The first value of a key. A comment never matches, since its key starts with '#'.
template <size_t N>
Text find(Text file, const char (&wanted)[N]) {
    while (!file.empty()) {
        Text line = cut(file, '\n');
        const Text key = trim(cut(line, '='));
        if (line.items && key.size == N - 1 && __builtin_memcmp(key.items, wanted, key.size) == 0)
            return trim(line);
    }
    return {};
}

uint32_t number_or(Text text, uint32_t fallback) {
    if (!text.empty() && text[0] == '+')
        cut(text, '+');
    uint64_t value = 0;
    for (const char digit : text) {
        value = value * 10 + (digit - '0');
        if (digit < '0' || digit > '9' || value > UINT32_MAX)
            return fallback;
    }
    return text.empty() ? fallback : value;
}

// A file edited by hand may hold more: a word cut short could name another partition or screen mode, so only whole
// words are taken.
Text whole_words_within(Text text, size_t bound) {
    if (text.size <= bound)
        return text;
    size_t end = bound;
    while (end > 0 && text[end] != ' ')
        --end;
    return {text.items, end};
}

} // namespace

Settings read_settings() {
    Settings settings;

    const Text boot = read_text(u"\\boot\\kovra.cfg");
    settings.timeout_seconds = number_or(find(boot, "timeout"), settings.timeout_seconds);
    settings.cmdline = whole_words_within(find(boot, "cmdline"), abi::boot::MAX_SETTINGS_CMDLINE_BYTES);

    Text mode = trim(read_text(u"\\boot\\display.conf"));
    settings.resolution.width = number_or(cut(mode, 'x'), 0);
    settings.resolution.height = number_or(mode, 0);
    return settings;
}

} // namespace loader
