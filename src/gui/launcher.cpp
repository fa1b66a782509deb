// The launcher renders its panel off screen whenever the content changes; a frame then costs one shadow and one blit.
#include "gui/launcher.h"

#include <array>

#include "base/format.h"
#include "base/full_field.h"
#include "base/math.h"
#include "base/normalization.h"
#include "base/text.h"
#include "base/unicode.h"
#include "base/utf8.h"

namespace gui::launcher {
namespace {

constexpr uint64_t OPENING_MS = 200;
constexpr uint64_t CLOSING_MS = 140;
constexpr size_t MAX_QUERY_CHARACTERS = 32;
constexpr size_t COLUMNS = 4;

// Sizes of the normal size class.
constexpr int32_t WIDTH = 536;
constexpr int32_t MARGIN = 20;
constexpr int32_t RADIUS = 16;
constexpr int32_t SLIDE = 14;
constexpr int32_t ROW_PITCH = 112;
constexpr int32_t FOOTER_HEIGHT = 64;
constexpr Rect SEARCH_BOX{MARGIN, MARGIN, WIDTH - 2 * MARGIN, 40};
constexpr Rect FIRST_TILE{MARGIN, 80, 124, 104};

struct Button {
    std::string_view label;
    control::Action action;
};

// From right to left.
constexpr std::array<Button, 3> BUTTONS{{
    {"Kapat", control::Action::Shutdown},
    {"Yeniden başlat", control::Action::Reboot},
    {"Oturumu kapat", control::Action::Logout},
}};

size_t rows_for(size_t app_count) {
    return std::max<size_t>((app_count + COLUMNS - 1) / COLUMNS, 1);
}

// As many rows as there are apps, unless that would push the footer with the power buttons off the screen: then as
// many as fit, and the grid scrolls.
Rect rest_rect(size_t app_count, int32_t screen_h) {
    const int32_t top = panel_height() + scaled(8);
    const int32_t room = screen_h - top - scaled(8) - scaled(160);
    const auto rows =
        static_cast<int32_t>(std::min<size_t>(rows_for(app_count), std::max(room / scaled(ROW_PITCH), 1)));
    return {scaled(8), top, scaled(WIDTH), scaled(160 + rows * ROW_PITCH)};
}

// What is left of an animation, eased: from 256 at its start to 0 at its end.
int32_t remaining(uint64_t elapsed, uint64_t duration) {
    const auto left = static_cast<int32_t>(256 - std::min(elapsed, duration) * 256 / duration);
    return left * left * left / 65536;
}

} // namespace

std::string lower(std::string_view text) {
    static constexpr std::u32string_view TURKISH = U"çöüğış";
    static constexpr std::u32string_view PLAIN = U"cougis";
    constexpr char32_t COMBINING_DOT = 0x307; // Left over from lower-casing "İ".

    std::string folded;
    const std::string lowered = base::unicode::to_lower(base::unicode::to_nfc(text));
    for (const char32_t character : base::utf8::chars(lowered)) {
        const size_t turkish = TURKISH.find(character);
        if (character != COMBINING_DOT)
            base::utf8::append(folded, turkish == TURKISH.npos ? character : PLAIN[turkish]);
    }
    return folded;
}

Launcher::Launcher(uint64_t now, bool animate, std::vector<apps::App> apps, int32_t screen_h)
    : apps_(std::move(apps)), rect_(rest_rect(apps_.size(), screen_h)), panel_(rect_.w, rect_.h),
      rows_shown_((rect_.h - scaled(160)) / scaled(ROW_PITCH)), opened_ms_(now), animate_(animate) {}

std::optional<int32_t> Launcher::progress(uint64_t now) const {
    const auto since = [&](uint64_t start) { return now - std::min(start, now); };

    if (!closing_since_)
        return animate_ ? OPEN - remaining(since(opened_ms_), OPENING_MS) : OPEN;
    if (!animate_ || since(*closing_since_) >= CLOSING_MS)
        return std::nullopt;
    return remaining(since(*closing_since_), CLOSING_MS);
}

Rect Launcher::footprint() const {
    return shadow_reach(rect_.union_(rect_.offset(0, -scaled(SLIDE))), shadow_size());
}

std::optional<Target> Launcher::hit(Point point) const {
    for (const Hit& hit : hits_) {
        if (hit.area.contains(point.x - rect_.x, point.y - rect_.y))
            return hit.target;
    }
    return std::nullopt;
}

bool Launcher::hover(Point point) {
    std::optional<Target> target = hit(point);
    if (target == hovered_)
        return false;

    hovered_ = std::move(target);
    dirty_ = true;
    return true;
}

Outcome Launcher::click(Point point) const {
    if (!rect_.contains(point.x, point.y))
        return Reply::Close;
    if (const auto target = hit(point))
        return *target;
    return Reply::Ignored;
}

Reply Launcher::select(size_t index) {
    selected_ = std::min(index, std::max<size_t>(matches().size(), 1) - 1);
    keyboard_nav_ = true;
    dirty_ = true;

    // Keep the selected tile in view.
    const size_t row = selected_ / COLUMNS;
    first_row_ = std::clamp(first_row_, row + 1 - std::min(row + 1, rows_shown_), row);
    return Reply::Changed;
}

size_t Launcher::last_first_row() const {
    return rows_for(matches().size()) - std::min(rows_for(matches().size()), rows_shown_);
}

bool Launcher::scroll(int32_t rows) {
    const auto wanted = static_cast<int64_t>(first_row_) + rows;
    const size_t row = static_cast<size_t>(std::clamp<int64_t>(wanted, 0, static_cast<int64_t>(last_first_row())));
    if (row == first_row_)
        return false;
    first_row_ = row;
    dirty_ = true;
    return true;
}

Outcome Launcher::key(const KeyEvent& key) {
    switch (key.kind) {
    case KeyKind::Char:
        if (base::unicode::is_control(key.character))
            return Reply::Ignored;
        // A full box says so, rather than dropping keys without a sign.
        if (!query_.insert(base::utf8::encode(key.character), MAX_QUERY_CHARACTERS))
            return select(selected_);
        return select(0);
    case KeyKind::Backspace: query_.erase({query_.letter_before(query_.length()), query_.length()}); return select(0);
    case KeyKind::Enter:
        if (const auto found = matches(); selected_ < found.size())
            return Target{found[selected_]->id};
        return Reply::Ignored;
    case KeyKind::Up: return select(selected_ - std::min(selected_, COLUMNS));
    case KeyKind::Down: return select(selected_ + COLUMNS);
    case KeyKind::Left: return select(selected_ - std::min<size_t>(selected_, 1));
    case KeyKind::Right: return select(selected_ + 1);
    case KeyKind::Escape:
    case KeyKind::Super: return Reply::Close;
    default: return Reply::Ignored;
    }
}

std::string Launcher::query_note() const {
    return query_.refused_past ? "(" + base::full_field_note(*query_.refused_past) + ")" : "";
}

std::vector<const apps::App*> Launcher::matches() const {
    const std::string wanted = lower(base::trim(query_.text));

    std::vector<const apps::App*> found;
    for (const apps::App& app : apps_) {
        if (lower(app.name).contains(wanted) || lower(app.description).contains(wanted))
            found.push_back(&app);
    }
    return found;
}

bool Launcher::render_if_needed(const Surroundings& surroundings) {
    if (!std::exchange(dirty_, false))
        return false;

    hits_.clear();
    render_background(surroundings);

    Canvas canvas = panel_.canvas();
    render_search_box(canvas, surroundings.theme);
    render_tiles(canvas, surroundings);
    render_footer(canvas, surroundings);
    return true;
}

void Launcher::render_background(const Surroundings& surroundings) {
    GlassCache& cache = surroundings.background;
    const GlassKey key{rect_, scaled(RADIUS), popup_glass(surroundings.theme), surroundings.backdrop_generation};

    if (cache.key != key) {
        cache = {key, Surface{panel_.width, panel_.height}};
        Canvas::over(cache.layer)
            .glass_impl({0, 0, rect_.w, rect_.h}, key.radius, surroundings.backdrop, rect_.x, rect_.y, key.style);
    }
    panel_.pixels = cache.layer.pixels;
}

void Launcher::render_search_box(Canvas& canvas, const theme::Theme& theme) const {
    const Rect box = scaled(SEARCH_BOX);
    icons::rounded_rect(canvas, box, box.h / 2, theme.veil(theme.pick(0x16, 0x0E)));
    icons::circle_outline(canvas, scaled(42), scaled(38), scaled(7), scaled(2), theme.text_dim);
    icons::rounded_rect(canvas, scaled({46, 44, 7, 3}), scaled(1), theme.text_dim);

    const Font& font = fonts().regular;
    const int32_t top = centred_top(font, box);
    if (query_.text.empty()) {
        font.draw(canvas, scaled(60), top, "Uygulama ara...", theme.text_dim);
        return;
    }

    const int32_t end = font.draw(canvas, scaled(60), top, query_.text, theme.text);
    canvas.fill({end + scaled(2), top, scaled(2), text_height(font)}, theme.accent);
    font.draw_clipped(canvas, end + scaled(12), top, query_note(), box.x + box.w - scaled(12) - (end + scaled(12)),
                      theme.text_dim);
}

void Launcher::render_tiles(Canvas& canvas, const Surroundings& surroundings) {
    const theme::Theme& theme = surroundings.theme;
    const auto found = matches();
    if (found.empty())
        draw_centred(canvas, fonts().regular, rect_.w / 2, scaled(120), "Eşleşen uygulama yok", theme.text_dim);

    first_row_ = std::min(first_row_, last_first_row());
    const size_t first = first_row_ * COLUMNS;
    for (size_t index = first; index < std::min(found.size(), first + rows_shown_ * COLUMNS); ++index) {
        const apps::App& app = *found[index];
        const auto column = static_cast<int32_t>(index % COLUMNS);
        const auto row = static_cast<int32_t>((index - first) / COLUMNS);
        const Rect tile = scaled(FIRST_TILE.offset(column * FIRST_TILE.w, row * ROW_PITCH));

        if (hovered_ == Target{app.id} || (keyboard_nav_ && index == selected_))
            icons::rounded_rect(canvas, tile.inset(scaled(2)), scaled(14), theme.surface_alt);

        const apps::IconBitmap icon = surroundings.icons.icon_layer(app, scaled(56), fonts().bold);
        canvas.blend_image(*icon, tile.x + scaled(34), tile.y + scaled(10));
        draw_centred_clipped(canvas, fonts().small, tile.x + tile.w / 2, tile.y + scaled(74), app.name, theme.text,
                             scaled(116));
        hits_.push_back({tile, app.id});
    }
    render_scroll_bar(canvas, theme, rows_for(found.size()));
}

// A thin bar at the right edge of the grid, for a grid that scrolls.
void Launcher::render_scroll_bar(Canvas& canvas, const theme::Theme& theme, size_t rows) const {
    if (rows <= rows_shown_)
        return;
    const Rect track{rect_.w - scaled(10), scaled(FIRST_TILE.y), scaled(4),
                     static_cast<int32_t>(rows_shown_) * scaled(ROW_PITCH) - scaled(8)};
    const auto share = [&](size_t row) { return static_cast<int32_t>(int64_t{track.h} * row / rows); };
    const Rect thumb{track.x, track.y + share(first_row_), track.w, share(rows_shown_)};
    icons::rounded_rect(canvas, track, track.w / 2, theme.veil(0x14));
    icons::rounded_rect(canvas, thumb, thumb.w / 2, theme.text_dim);
}

void Launcher::render_footer(Canvas& canvas, const Surroundings& surroundings) {
    const theme::Theme& theme = surroundings.theme;
    const Fonts font = fonts();
    const Rect footer{0, rect_.h - scaled(FOOTER_HEIGHT), rect_.w, scaled(FOOTER_HEIGHT)};
    const int32_t middle = footer.y + footer.h / 2;

    canvas.fill(footer, theme.pick(0x46000000, 0x5AFFFFFF));
    canvas.fill({0, footer.y, footer.w, 1}, theme.pick(0x10FFFFFF, 0x5AFFFFFF));

    icons::disc(canvas, scaled(36), middle, scaled(16), theme.accent);
    draw_centred(canvas, font.bold, scaled(36), middle - text_height(font.bold) / 2,
                 icons::initial(surroundings.user_name), WHITE);
    font.regular.draw(canvas, scaled(64), middle - text_height(font.regular) / 2, surroundings.user_name, theme.text);

    int32_t right = rect_.w - scaled(MARGIN);
    for (const auto& [label, action] : BUTTONS) {
        const int32_t width = font.small.measure(label) + scaled(24);
        const Rect button{right - width, middle - scaled(15), width, scaled(30)};
        const bool is_hovered = hovered_ == Target{action};
        const bool warns = is_hovered && action == control::Action::Shutdown;
        const uint32_t fill = is_hovered ? theme.outline : theme.veil(theme.pick(0x14, 0x0C));

        icons::rounded_rect(canvas, button, button.h / 2, warns ? 0xFFE04A42 : fill);
        font.small.draw(canvas, button.x + scaled(12), centred_top(font.small, button), label,
                        warns ? WHITE : theme.text);
        hits_.push_back({button, action});
        right = button.x - scaled(8);
    }
}

void Launcher::draw(Canvas& canvas, int32_t progress) const {
    const Rect slid = rect_.offset(0, -(OPEN - progress) * scaled(SLIDE) / OPEN);
    canvas.shadow(slid, scaled(RADIUS), shadow_size(), progress * 110 / OPEN);
    canvas.blit_masked(panel_, slid.x, slid.y, scaled(RADIUS), std::min(progress, 255));
}

} // namespace gui::launcher
