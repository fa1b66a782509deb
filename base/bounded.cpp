#include "base/bounded.h"

#include <algorithm>

#include "base/utf8.h"

namespace base {

std::optional<std::string_view> within(std::string_view text, size_t bound) {
    return text.size() <= bound ? std::optional(text) : std::nullopt;
}

size_t kept_before_mark(std::string_view text, size_t bound) {
    size_t end = std::min(bound >= CUT_MARK.size() ? bound - CUT_MARK.size() : bound, text.size());
    while (end > 0 && !utf8::is_boundary(text, end))
        --end;
    return end;
}

std::string cut_visibly(std::string_view text, size_t bound) {
    if (text.size() <= bound)
        return std::string(text);

    std::string cut(text.substr(0, kept_before_mark(text, bound)));
    if (cut.size() + CUT_MARK.size() <= bound)
        cut += CUT_MARK;
    return cut;
}

} // namespace base
