#include "user/src/ui.h"

#include "base/full_field.h"
#include "base/utf8.h"
#include "gui/icons.h"
#include "user/src/sys.h"

namespace kovra::ui {
namespace {

using ::gui::icons::rounded_rect;

constexpr uint32_t LARGE_SCREEN_HEIGHT = 1300;

// Lengths at scale 1.
constexpr int32_t RADIUS = 10;
constexpr int32_t INTERIOR_RADIUS = 9;
constexpr int32_t TEXT_MARGIN = 14;
constexpr int32_t CARET_WIDTH = 2;

constexpr uint32_t HOVER_WHITENESS = 40; // of 255
constexpr uint32_t SELECTION_ALPHA = 0x5A;
constexpr char32_t MASK = U'•';

uint32_t lightened(uint32_t colour) {
    return gfx::pixel::blend(colour, ::gui::WHITE, HOVER_WHITENESS) | gfx::pixel::ALPHA_MASK;
}

TextInput masked(const TextInput& input) {
    return {base::utf8::encode(std::u32string(input.length(), MASK)), input.cursor, input.anchor};
}

// Letters leave the field on the left until the caret is inside it.
size_t first_visible(const TextInput& input, const Font& font, int32_t room) {
    const size_t caret = input.caret();
    size_t first = 0;
    while (first < caret && font.measure(input.slice({first, caret})) > room)
        first = input.letter_after(first);
    return first;
}

} // namespace

Fonts Fonts::for_scale(int32_t scale) {
    using namespace gfx::text;
    return scale > 1 ? Fonts{UI20, UI17, UI20_BOLD, HEAD_L, CLOCK_L} : Fonts{UI15, UI13, UI15_BOLD, HEAD_S, CLOCK_S};
}

int32_t screen_scale() {
    return sys::sysinfo().screen_height >= LARGE_SCREEN_HEIGHT ? 2 : 1;
}

void Painter::draw_primary_button(const Rect& rect, std::string_view label) {
    rounded_rect(canvas, rect, RADIUS * scale, is_hovered(rect) ? lightened(theme.accent) : theme.accent);
    ::gui::draw_centred(canvas, fonts.bold, rect, label, ::gui::WHITE);
}

void Painter::draw_secondary_button(const Rect& rect, std::string_view label) {
    rounded_rect(canvas, rect, RADIUS * scale, is_hovered(rect) ? theme.surface_alt : theme.outline);
    ::gui::draw_centred(canvas, fonts.body, rect, label, theme.text);
}

void Painter::draw_input_field(const Rect& rect, std::string_view placeholder, const TextInput& input,
                               FieldState state) {
    const int32_t ring_width = state.focused ? 2 : 1;
    const uint32_t ring = input.refused_past ? ERROR_COLOUR : state.focused ? theme.accent : theme.outline;
    rounded_rect(canvas, rect, RADIUS * scale, ring);
    rounded_rect(canvas, rect.inset(ring_width * scale), INTERIOR_RADIUS * scale, theme.surface);

    // A field that has refused a key says how much it takes, at its right end, where the text does not run.
    int32_t note_room = 0;
    if (input.refused_past) {
        const std::string note = base::full_field_note(*input.refused_past);
        const int32_t width = fonts.small.measure(note);
        fonts.small.draw(canvas, rect.right() - TEXT_MARGIN * scale - width, ::gui::centred_top(fonts.small, rect),
                         note, ERROR_COLOUR);
        note_room = width + TEXT_MARGIN * scale;
    }

    if (input.text.empty() && !state.focused)
        fonts.body.draw(canvas, rect.x + TEXT_MARGIN * scale, ::gui::centred_top(fonts.body, rect), placeholder,
                        theme.text_dim);
    else
        draw_field_text(rect, state.masked ? masked(input) : input, state.focused, note_room);
}

void Painter::draw_field_text(const Rect& field, const TextInput& shown, bool focused, int32_t kept_free) {
    const Font& font = fonts.body;
    const int32_t left = field.x + TEXT_MARGIN * scale;
    const int32_t room = field.w - 2 * TEXT_MARGIN * scale - kept_free;
    const int32_t top = ::gui::centred_top(font, field);
    const int32_t height = ::gui::text_height(font);
    Canvas inside = canvas.clipped({left, field.y, room + CARET_WIDTH * scale, field.h});

    const size_t first = focused ? first_visible(shown, font, room) : 0;
    const auto x_of = [&](size_t index) { return left + font.measure(shown.slice({first, std::max(index, first)})); };

    if (const auto selected = shown.selection(); selected && focused) {
        const Rect band{x_of(selected->start), top, x_of(selected->end) - x_of(selected->start), height};
        inside.fill(band, gfx::pixel::with_alpha(theme.accent, SELECTION_ALPHA));
    }
    font.draw(inside, left, top, shown.slice({first, shown.length()}), theme.text);
    if (focused)
        inside.fill({x_of(shown.caret()), top, CARET_WIDTH * scale, height}, theme.accent);
}

} // namespace kovra::ui
