// Text on its way to a screen, a serial line or the log. What the system's own format patterns say stands as written;
// everything else (a name from a disk, a device's string, a packet, what a user typed) arrives escaped. The log's
// sinks take their arguments through `shown`, so a call site cannot forget it; `Styled` is text already built this way.
#pragma once

#include <array>
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/format.h"
#include "base/function_ref.h"

namespace base {

// Escapes a text handed over in pieces, as `printable` does a whole one: a character split between two pieces is
// shown as one character. `finish` shows what an unfinished last character left behind.
class Escaper {
public:
    using Sink = FunctionRef<void(std::string_view)>;

    void write(Sink sink, std::string_view piece);
    void finish(Sink sink);

private:
    std::array<char, 4> pending_{};
    size_t pending_length_ = 0;
};

// What a terminal may be given of a text that is meant for it (a program's output, a file that `cat` shows, what the
// line editor draws): line feeds, tabs, backspaces and carriage returns act; with `Styles::Kept` so do the cursor and
// colour sequences (ESC '[' digits and ';' then a letter) that the console itself knows. Every other control
// character, sequence or stray byte is escaped as `printable` does. Pieces may split characters and sequences.
class TerminalText {
public:
    enum class Styles : uint8_t { Escaped, Kept };

    // It keeps no sink, so that one may live as long as the terminal it writes to.
    using Sink = FunctionRef<void(std::string_view)>;

    constexpr explicit TerminalText(Styles styles) : styles_(styles) {}

    void write(Sink sink, std::string_view piece);
    void finish(Sink sink);

private:
    static constexpr size_t LONGEST_SEQUENCE = 16;

    void take(Sink sink, std::string_view text);

    Styles styles_;
    std::array<char, LONGEST_SEQUENCE> pending_{};
    size_t pending_length_ = 0;
};

// Text whose every control character a pattern of this system's own source put there: the arguments went in
// escaped. The log's sinks show it as it stands, so a report of many lines can be built first and printed at once.
class Styled {
public:
    Styled() = default;

    // A text whose line ends, tabs and backspaces stand and whose other controls are escaped (`TerminalText`).
    static Styled layout(std::string_view text);

    template <class... Args>
    void append(FormatString<Args...> pattern, const Args&... args);

    Styled& operator+=(const Styled& more) {
        text_ += more.text_;
        return *this;
    }

    const std::string& to_string() const { return text_; }
    bool empty() const { return text_.empty(); }

private:
    std::string text_;
};

namespace detail {

// An argument that is shown escaped, whatever it formats to.
template <class T>
struct Escaped {
    const T& value;
};

// Formats with the field's format (what follows the colon) and escapes the result.
void vformat_escaped(FunctionRef<void(std::string_view)> sink, std::string_view field_format,
                     std::format_args args);

// Formats plainly, escapes the result and then formats that with the field's format, so that a width counts what is
// shown. For texts only.
void vformat_escaped_then(FunctionRef<void(std::string_view)> sink, std::string_view field_format,
                          std::format_args args);

} // namespace detail

// How a log sink takes an argument: numbers as they are, `Styled` text as it stands, anything else escaped.
template <class T>
decltype(auto) shown(const T& value [[clang::lifetimebound]]) {
    if constexpr (std::same_as<T, Styled> || (std::is_arithmetic_v<T> && !std::same_as<T, char>))
        return (value);
    else
        return detail::Escaped<T>{value};
}

// Formats as the log's sinks do.
void vformat_shown_to(FunctionRef<void(std::string_view)> sink, std::string_view pattern, std::format_args args);

template <class... Args>
[[nodiscard]] Styled styled(FormatString<Args...> pattern, const Args&... args) {
    Styled text;
    text.append(pattern, args...);
    return text;
}

template <class... Args>
void Styled::append(FormatString<Args...> pattern, const Args&... args) {
    vformat_shown_to([&](std::string_view piece) { text_ += piece; }, pattern.get(),
                     base::format_args(base::shown(args)...));
}

} // namespace base

// Formats the value with its own formatter and the field's format, then escapes the result.
template <class T>
struct std::formatter<base::detail::Escaped<T>> {
    std::string_view field_format;

    constexpr auto parse(std::format_parse_context& context) {
        std::formatter<std::remove_cvref_t<std::decay_t<T>>> own;
        const auto end = own.parse(context);
        field_format = {context.begin(), end};
        return end;
    }

    std::format_context::iterator format(const base::detail::Escaped<T>& shown, std::format_context& context) const {
        auto out = context.out();
        const auto write = [&](std::string_view piece) { out = std::ranges::copy(piece, out).out; };
        // A width counts what is shown.
        constexpr bool TEXT = std::is_convertible_v<const T&, std::string_view> || base::detail::MemberText<T> ||
                              base::detail::FreeText<T>;
        if (field_format.empty() || !TEXT)
            base::detail::vformat_escaped(write, field_format, base::format_args(shown.value));
        else
            base::detail::vformat_escaped_then(write, field_format, base::format_args(shown.value));
        return out;
    }
};
