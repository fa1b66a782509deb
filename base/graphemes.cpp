// The rules of extended grapheme clusters, in the order that Unicode numbers them.
#include "base/graphemes.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "base/utf8.h"

namespace base::unicode {
namespace {

enum class Break : uint8_t {
    Other,
    CR,
    LF,
    Control,
    Extend,
    ZWJ,
    RegionalIndicator,
    Prepend,
    SpacingMark,
    L,
    V,
    T,
    LV,
    LVT,
    Pictographic, // Extended_Pictographic, which is Other here
};

struct BreakRun {
    char32_t first;
    char32_t last;
    Break value;
};

#include "base/grapheme_tables.inc"

Break class_of(char32_t code) {
    if (code >= 0x20 && code < 0x7F)
        return Break::Other;
    const auto run = std::ranges::lower_bound(BREAK_CLASSES, code, {}, &BreakRun::last);
    return run != std::end(BREAK_CLASSES) && run->first <= code ? run->value : Break::Other;
}

bool is_any(Break value, std::initializer_list<Break> classes) {
    return std::ranges::contains(classes, value);
}

// Whether a cluster goes on from `before` to `after`. `emoji_joined` says that `before` is a zero-width joiner
// after a pictograph and its extensions; `odd_indicators` that an odd number of regional indicators ends the cluster.
bool continues(Break before, Break after, bool emoji_joined, bool odd_indicators) {
    using enum Break;
    if (before == CR && after == LF)
        return true; // GB3
    if (is_any(before, {CR, LF, Control}) || is_any(after, {CR, LF, Control}))
        return false; // GB4, GB5
    if (before == L && is_any(after, {L, V, LV, LVT}))
        return true; // GB6
    if (is_any(before, {LV, V}) && is_any(after, {V, T}))
        return true; // GB7
    if (is_any(before, {LVT, T}) && after == T)
        return true; // GB8
    if (is_any(after, {Extend, ZWJ, SpacingMark}) || before == Prepend)
        return true; // GB9, GB9a, GB9b
    if (emoji_joined && after == Pictographic)
        return true;                                                                    // GB11
    return before == RegionalIndicator && after == RegionalIndicator && odd_indicators; // GB12, GB13
}

} // namespace

size_t cluster_length(std::string_view text) {
    if (text.empty())
        return 0;

    utf8::Decoded first = utf8::decode(text);
    Break before = class_of(first.code);
    bool in_emoji = before == Break::Pictographic; // a pictograph, and the extensions after it
    bool emoji_joined = false;
    bool odd_indicators = before == Break::RegionalIndicator;
    size_t length = first.length;
    while (length < text.size()) {
        const utf8::Decoded next = utf8::decode(text.substr(length));
        const Break after = class_of(next.code);
        if (!continues(before, after, emoji_joined, odd_indicators))
            break;
        emoji_joined = in_emoji && after == Break::ZWJ;
        in_emoji = (in_emoji && after == Break::Extend) || after == Break::Pictographic;
        odd_indicators = after == Break::RegionalIndicator && !odd_indicators;
        before = after;
        length += next.length;
    }
    return length;
}

size_t cluster_count(std::string_view text) {
    size_t count = 0;
    for (; !text.empty(); ++count)
        text.remove_prefix(cluster_length(text));
    return count;
}

} // namespace base::unicode
