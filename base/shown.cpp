#include "base/shown.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"

namespace base {
namespace {

constexpr char DIGITS[] = "0123456789abcdef";
constexpr char ESCAPE = 0x1b;

void show_byte(FunctionRef<void(std::string_view)> sink, uint8_t byte) {
    const char shown[] = {'\\', 'x', DIGITS[byte >> 4], DIGITS[byte & 15]};
    sink({shown, sizeof shown});
}

void show_code(FunctionRef<void(std::string_view)> sink, char32_t code) {
    std::array<char, 12> shown;
    size_t length = 0;
    for (const char byte : std::string_view{"\\u{"})
        shown[length++] = byte;
    int shift = 28;
    while (shift > 4 && (code >> shift) == 0)
        shift -= 4;
    for (; shift >= 0; shift -= 4)
        shown[length++] = DIGITS[(code >> shift) & 15];
    shown[length++] = '}';
    sink({shown.data(), length});
}

// Whether a character would steer the terminal or the reader rather than be shown.
bool steers(char32_t code) {
    return unicode::is_control(code) || unicode::is_layout_control(code);
}

// The bytes at the end of a piece that begin a character the next piece may finish.
size_t unfinished_tail(std::string_view text) {
    for (size_t length = 1; length <= std::min<size_t>(3, text.size()); ++length) {
        const std::string_view tail = text.substr(text.size() - length);
        const uint8_t lead = tail.front();
        if (utf8::is_continuation(lead))
            continue;
        if (lead < 0xC2 || lead > 0xF4)
            return 0;
        const size_t needed = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const auto decoded = utf8::decode(tail);
        // Ran out of bytes rather than met a wrong one.
        if (length < needed && !decoded.valid && decoded.length == length)
            return length;
        return 0;
    }
    return 0;
}

// Shows a text with nothing unfinished in it; `acts` says which controls are left to act.
void show(FunctionRef<void(std::string_view)> sink, std::string_view text, auto acts) {
    while (!text.empty()) {
        size_t plain = 0;
        while (plain < text.size() && static_cast<uint8_t>(text[plain]) >= 0x20 &&
               static_cast<uint8_t>(text[plain]) < 0x7f)
            ++plain;
        if (plain > 0) {
            sink(text.substr(0, plain));
            text.remove_prefix(plain);
            continue;
        }
        const auto character = utf8::decode(text);
        if (!character.valid) {
            for (size_t index = 0; index < character.length; ++index)
                show_byte(sink, text[index]);
        } else if (steers(character.code) && !acts(character.code)) {
            if (character.code < 0x80)
                show_byte(sink, character.code);
            else
                show_code(sink, character.code);
        } else {
            sink(text.substr(0, character.length));
        }
        text.remove_prefix(character.length);
    }
}

void show_escaped(FunctionRef<void(std::string_view)> sink, std::string_view text) {
    show(sink, text, [](char32_t) { return false; });
}

void show_layout(FunctionRef<void(std::string_view)> sink, std::string_view text) {
    show(sink, text, [](char32_t code) { return code == '\n' || code == '\t' || code == '\b' || code == '\r'; });
}

// How long the console's own kind of sequence at the start of the text is: 0 when it is none, and the text's whole
// length while it may still become one.
size_t style_sequence(std::string_view text, bool& unfinished) {
    unfinished = false;
    if (text.size() < 2)
        return (unfinished = text.size() == 1 && text[0] == ESCAPE), 0;
    if (text[0] != ESCAPE || text[1] != '[')
        return 0;
    for (size_t index = 2; index < text.size(); ++index) {
        const char byte = text[index];
        if (ascii::is_alpha(byte))
            return index + 1;
        if (!ascii::is_digit(byte) && byte != ';')
            return 0;
    }
    unfinished = true;
    return 0;
}

} // namespace

void Escaper::write(Sink sink, std::string_view piece) {
    if (pending_length_ > 0) {
        // The piece finishes the character that the last one began, or shows that it never will.
        while (pending_length_ < pending_.size() && !piece.empty() && utf8::is_continuation(piece.front())) {
            pending_[pending_length_++] = piece.front();
            piece.remove_prefix(1);
            if (unfinished_tail({pending_.data(), pending_length_}) == 0)
                break;
        }
        if (unfinished_tail({pending_.data(), pending_length_}) != 0 && piece.empty())
            return;
        show_escaped(sink, {pending_.data(), std::exchange(pending_length_, 0)});
    }
    const size_t tail = unfinished_tail(piece);
    show_escaped(sink, piece.substr(0, piece.size() - tail));
    pending_length_ = piece.substr(piece.size() - tail).copy(pending_.data(), tail);
}

void Escaper::finish(Sink sink) {
    show_escaped(sink, {pending_.data(), std::exchange(pending_length_, 0)});
}

void TerminalText::take(Sink sink, std::string_view text) {
    while (!text.empty()) {
        const size_t escape = std::min(text.find(ESCAPE), text.size());
        const std::string_view before = text.substr(0, escape);
        const size_t tail = escape == text.size() ? unfinished_tail(before) : 0;
        show_layout(sink, before.substr(0, before.size() - tail));
        text.remove_prefix(before.size() - tail);
        if (tail > 0 || text.empty())
            break;

        bool unfinished = false;
        const size_t length = styles_ == Styles::Kept ? style_sequence(text, unfinished) : 0;
        if (unfinished && text.size() < LONGEST_SEQUENCE)
            break;
        if (length > 0)
            sink(text.substr(0, length));
        else
            show_byte(sink, ESCAPE);
        text.remove_prefix(std::max<size_t>(length, 1));
    }
    // What is left may be finished by the next piece.
    pending_length_ = text.copy(pending_.data(), pending_.size());
}

void TerminalText::write(Sink sink, std::string_view piece) {
    if (pending_length_ == 0)
        return take(sink, piece);
    // A sequence or character that the last piece began is finished from the start of this one.
    std::string joined{pending_.data(), std::exchange(pending_length_, 0)};
    joined += piece;
    take(sink, joined);
}

void TerminalText::finish(Sink sink) {
    show_escaped(sink, {pending_.data(), std::exchange(pending_length_, 0)});
}

Styled Styled::layout(std::string_view text) {
    Styled styled;
    const auto keep = [&](std::string_view piece) { styled.text_ += piece; };
    TerminalText terminal{TerminalText::Styles::Escaped};
    terminal.write(keep, text);
    terminal.finish(keep);
    return styled;
}

void detail::vformat_escaped(FunctionRef<void(std::string_view)> sink, std::string_view field_format,
                             std::format_args args) {
    // A field's format is a few characters of a pattern in the source; one longer than this is dropped, not cut.
    std::array<char, 48> pattern;
    const size_t length = field_format.size() <= pattern.size() - 3 ? field_format.size() : 0;
    pattern[0] = '{';
    pattern[1] = ':';
    std::ranges::copy(field_format.substr(0, length), pattern.begin() + 2);
    pattern[length + 2] = '}';

    Escaper escaper;
    const auto escape = [&](std::string_view piece) { escaper.write(sink, piece); };
    base::vformat_to(escape, {pattern.data(), length + 3}, args);
    escaper.finish(sink);
}

void detail::vformat_escaped_then(FunctionRef<void(std::string_view)> sink, std::string_view field_format,
                                  std::format_args args) {
    // No heap: a kernel that logs from an interrupt, or while it goes down, may hold the heap's lock. A text too long
    // to be padded needs no padding.
    std::array<char, 512> shown;
    size_t used = 0;
    bool fits = true;
    const auto keep = [&](std::string_view piece) {
        fits = fits && used + piece.size() <= shown.size();
        if (fits)
            used += piece.copy(shown.data() + used, piece.size());
    };
    Escaper escaper;
    base::vformat_to([&](std::string_view piece) { escaper.write(keep, piece); }, "{}", args);
    escaper.finish(keep);
    if (!fits)
        return vformat_escaped(sink, {}, args);

    const std::string_view text{shown.data(), used};
    vformat_escaped(sink, field_format, std::make_format_args(text));
}

void vformat_shown_to(FunctionRef<void(std::string_view)> sink, std::string_view pattern, std::format_args args) {
    base::vformat_to(sink, pattern, args);
}

} // namespace base
