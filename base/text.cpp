#include "base/text.h"

#include "base/ascii.h"
#include "base/shown.h"
#include "base/unicode.h"
#include "base/utf8.h"

namespace base {

std::string_view trim(std::string_view text) {
    return trim_end(trim_start(text));
}

std::string_view trim_start(std::string_view text) {
    while (!text.empty() && unicode::is_whitespace(utf8::decode(text).code))
        text.remove_prefix(utf8::decode(text).length);
    return text;
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty() && unicode::is_whitespace(utf8::decode_last(text).code))
        text.remove_suffix(utf8::decode_last(text).length);
    return text;
}

std::string_view trim(std::string_view text, std::string_view bytes) {
    return trim_end(trim_start(text, bytes), bytes);
}

std::string_view trim_start(std::string_view text, std::string_view bytes) {
    return text.substr(std::min(text.find_first_not_of(bytes), text.size()));
}

std::string_view trim_end(std::string_view text, std::string_view bytes) {
    const size_t last = text.find_last_not_of(bytes);
    return text.substr(0, last == text.npos ? 0 : last + 1);
}

std::optional<std::string_view> strip_prefix(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix))
        return std::nullopt;
    return text.substr(prefix.size());
}

std::optional<std::string_view> strip_suffix(std::string_view text, std::string_view suffix) {
    if (!text.ends_with(suffix))
        return std::nullopt;
    return text.substr(0, text.size() - suffix.size());
}

static std::optional<TextPair> around(std::string_view text, size_t position, size_t length) {
    if (position == text.npos)
        return std::nullopt;
    return TextPair{text.substr(0, position), text.substr(position + length)};
}

std::optional<TextPair> split_once(std::string_view text, std::string_view separator) {
    return around(text, text.find(separator), separator.size());
}

std::optional<TextPair> rsplit_once(std::string_view text, std::string_view separator) {
    return around(text, text.rfind(separator), separator.size());
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> fields;
    while (const auto cut = split_once(text, separator)) {
        fields.push_back(cut->first);
        text = cut->second;
    }
    fields.push_back(text);
    return fields;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    for (text = trim_start(text); !text.empty();) {
        size_t length = 0;
        while (length < text.size()) {
            const utf8::Decoded next = utf8::decode(text.substr(length));
            if (!ascii::is_graphic(next.code) && unicode::is_whitespace(next.code))
                break;
            length += next.length;
        }
        found.push_back(text.substr(0, length));
        text = trim_start(text.substr(length));
    }
    return found;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> found;
    while (const auto cut = split_once(text, "\n")) {
        found.push_back(strip_suffix(cut->first, "\r").value_or(cut->first));
        text = cut->second;
    }
    if (!text.empty())
        found.push_back(text);
    return found;
}

std::string printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    const auto keep = [&](std::string_view piece) { shown += piece; };
    Escaper escaper;
    escaper.write(keep, text);
    escaper.finish(keep);
    return shown;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    return join(split(text, from), to);
}

} // namespace base
