// Cutting and joining text. White space is Unicode's. Views point into the text they were cut from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

using TextPair = std::pair<std::string_view, std::string_view>;

std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// These remove any of the given bytes instead of white space.
std::string_view trim(std::string_view text, std::string_view bytes);
std::string_view trim_start(std::string_view text, std::string_view bytes);
std::string_view trim_end(std::string_view text, std::string_view bytes);

std::optional<std::string_view> strip_prefix(std::string_view text, std::string_view prefix);
std::optional<std::string_view> strip_suffix(std::string_view text, std::string_view suffix);

// What stands before and after the first, or the last, separator.
std::optional<TextPair> split_once(std::string_view text, std::string_view separator);
std::optional<TextPair> rsplit_once(std::string_view text, std::string_view separator);

// Every field, the empty ones too; an empty text is one empty field. The separator must not be empty.
std::vector<std::string_view> split(std::string_view text, std::string_view separator);

// The words between runs of white space.
std::vector<std::string_view> words(std::string_view text);

// The lines without their "\n" or "\r\n". The last line need not be ended.
std::vector<std::string_view> lines(std::string_view text);

std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// A text from outside (a file name, a program's log line, a firmware or device string) made safe to show on a
// terminal: each control character becomes "\xNN" (C0 and DEL) or "\u{NN}" (C1 and the layout controls of
// `unicode::is_layout_control`), and each byte that is not UTF-8 becomes "\xNN", so what is shown cannot move the
// cursor, clear the screen, start a line of its own or turn the text after it around. Everything else stays as it
// is. The log's sinks do this to every argument themselves (base/shown.h).
std::string printable(std::string_view text);

template <class Texts>
std::string join(const Texts& texts, std::string_view separator) {
    std::string joined;
    for (std::string_view before; const auto& text : texts) {
        joined += std::exchange(before, separator);
        joined += text;
    }
    return joined;
}

} // namespace base
