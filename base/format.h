// std::format's syntax and compile-time checks over a single out-of-line formatter, so that a call costs next to no
// code. A type with `to_string()` as a member, or `to_string(value)` in its own namespace, can be an argument.
#pragma once

#include <array>
#include <format>
#include <span>
#include <string>
#include <string_view>

#include "base/bounded.h"
#include "base/function_ref.h"

namespace base {

template <class... Args>
using FormatString = std::format_string<const Args&...>;

// Hands the formatted text to `sink` in pieces, without touching the heap.
void vformat_to(FunctionRef<void(std::string_view)> sink, std::string_view pattern, std::format_args args);
std::string vformat(std::string_view pattern, std::format_args args);

struct FormattedInto {
    size_t length;
    bool cut;
};

// Formats into `space` and returns the length used. What does not fit is cut off between two characters.
FormattedInto vformat_into(std::span<char> space, std::string_view pattern, std::format_args args);

template <class... Args>
auto format_args(const Args&... args [[clang::lifetimebound]]) {
    static_assert(!(std::is_floating_point_v<Args> || ...), "print floating point through base/float.h");
    return std::make_format_args(args...);
}

template <class... Args>
[[nodiscard]] std::string format(FormatString<Args...> pattern, const Args&... args) {
    return base::vformat(pattern.get(), base::format_args(args...));
}

template <class... Args>
void append(std::string& text, FormatString<Args...> pattern, const Args&... args) {
    base::vformat_to([&](std::string_view piece) { text += piece; }, pattern.get(), base::format_args(args...));
}

// Text of at most `CAPACITY` bytes, for code that may not allocate. What does not fit is cut between two characters
// and the cut is shown with `base::CUT_MARK`.
template <size_t CAPACITY>
class FixedText {
public:
    template <class... Args>
    void append(FormatString<Args...> pattern, const Args&... args) {
        vappend(pattern.get(), base::format_args(args...));
    }

    // Once something was cut, nothing more is appended: it would follow the mark as if nothing were missing.
    void vappend(std::string_view pattern, std::format_args args) {
        if (cut_)
            return;
        const FormattedInto added = vformat_into(std::span(bytes_).subspan(length_), pattern, args);
        length_ += added.length;
        if (added.cut)
            mark_cut();
    }

    void clear() { *this = {}; }
    bool empty() const { return length_ == 0; }
    bool cut() const { return cut_; }
    std::string_view view() const { return {bytes_.data(), length_}; }

private:
    void mark_cut() {
        cut_ = true;
        if (CAPACITY < CUT_MARK.size())
            return;
        length_ = kept_before_mark(view(), CAPACITY);
        length_ += CUT_MARK.copy(bytes_.data() + length_, CUT_MARK.size());
    }

    std::array<char, CAPACITY> bytes_{};
    size_t length_ = 0;
    bool cut_ = false;
};

namespace detail {

template <class T>
concept MemberText = requires(const T& value) { std::string_view(value.to_string()); };

template <class T>
concept FreeText = (std::is_enum_v<T> || std::is_class_v<T>) && !std::is_convertible_v<T, int> &&
                   requires(const T& value) { std::string_view(to_string(value)); };

struct TextFormatter : std::formatter<std::string_view> {
    std::format_context::iterator write(std::string_view text, std::format_context& context) const;
};

} // namespace detail
} // namespace base

template <class T>
    requires base::detail::MemberText<T> || base::detail::FreeText<T>
struct std::formatter<T> : base::detail::TextFormatter {
    template <class Context>
    typename Context::iterator format(const T& value, Context& context) const {
        if constexpr (base::detail::MemberText<T>)
            return write(value.to_string(), context);
        else
            return write(to_string(value), context);
    }
};
