// Widgets for programs that draw their own windows. They keep no state: a program draws all of them in every frame, and
// each leaves a Hit behind by which the program finds what the pointer is over.
#pragma once

#include <optional>
#include <ranges>
#include <string_view>
#include <vector>

#include "base/text_input.h"
#include "gfx/text.h"
#include "gui/theme.h"

namespace kovra::ui {

using base::TextInput;
using gfx::canvas::Canvas;
using gfx::canvas::Rect;
using gfx::text::Font;

template <class Control>
struct Hit {
    Control id;
    Rect rect;
};

// The control that was drawn last at a point, and so lies on top.
template <class Control>
std::optional<Hit<Control>> hit_at(const std::vector<Hit<Control>>& hits, int32_t x, int32_t y) {
    for (const Hit<Control>& hit : hits | std::views::reverse) {
        if (hit.rect.contains(x, y))
            return hit;
    }
    return std::nullopt;
}

// Of what reports a fault: an error line, and a field that has refused a key.
constexpr uint32_t ERROR_COLOUR = 0xFFE04A42;

struct Fonts {
    const Font& body;
    const Font& small;
    const Font& bold;
    const Font& heading;
    const Font& big;

    static Fonts for_scale(int32_t scale);
};

// 2 on a large screen, and otherwise 1.
int32_t screen_scale();

struct FieldState {
    bool masked = false;
    bool focused = false;
};

// How the widgets look.
struct Painter {
    Canvas canvas;
    Rect bounds; // only what lies inside can be hit
    Fonts fonts;
    int32_t scale;
    ::gui::theme::Theme theme;
    std::optional<Rect> hover; // of the Hit under the pointer

    void draw_primary_button(const Rect& rect, std::string_view label);
    void draw_secondary_button(const Rect& rect, std::string_view label);
    void draw_input_field(const Rect& rect, std::string_view placeholder, const TextInput& input, FieldState state);

private:
    bool is_hovered(const Rect& rect) const { return hover == rect.intersect(bounds); }
    void draw_field_text(const Rect& field, const TextInput& shown, bool focused, int32_t kept_free);
};

// Lasts for one frame.
template <class Control>
struct Ui : Painter {
    std::vector<Hit<Control>> hits; // in the order of drawing

    // For controls that the program draws itself.
    void add_hit(const Rect& rect, Control id) {
        if (const Rect visible = rect.intersect(bounds); !visible.empty())
            hits.push_back({id, visible});
    }

    void primary_button(const Rect& rect, std::string_view label, Control id) {
        draw_primary_button(rect, label);
        add_hit(rect, id);
    }

    void secondary_button(const Rect& rect, std::string_view label, Control id) {
        draw_secondary_button(rect, label);
        add_hit(rect, id);
    }

    void input_field(const Rect& rect, std::string_view placeholder, const TextInput& input, FieldState state,
                     Control id) {
        draw_input_field(rect, placeholder, input, state);
        add_hit(rect, id);
    }
};

} // namespace kovra::ui
