// Draws one frame of the window over the background, and notes where its controls are.
#include "apps/k-player/palette.h"
#include "apps/k-player/player.h"
#include "apps/k-player/shapes.h"
#include "base/format.h"

namespace k_player {
namespace {

namespace icons = kovra::icons;
using gui::Font;
using gui::WHITE;

constexpr uint32_t ON_PLAY_BUTTON = 0xFF1A1626;
constexpr uint32_t WARNING = 0xFFFF8A80;
constexpr uint8_t BAR_ALPHA = 0x32;

std::string_view artist_of(const Track& track) {
    return track.artist.empty() ? "Bilinmeyen sanatçı" : std::string_view{track.artist};
}

std::string clock_text(uint64_t milliseconds) {
    return base::format("{}:{:02}", milliseconds / 60'000, milliseconds / 1000 % 60);
}

// Draws around an origin, with lengths as they are at scale 1.
struct Pen {
    Canvas canvas;
    int32_t scale;
    gui::Point origin;

    Pen at(int32_t x, int32_t y) const { return {canvas, scale, {origin.x + x * scale, origin.y + y * scale}}; }
    Spot spot(Spot offset) const { return {origin.x + offset.x * scale, origin.y + offset.y * scale}; }
    Rect rect(Rect area) const {
        return {origin.x + area.x * scale, origin.y + area.y * scale, area.w * scale, area.h * scale};
    }
    Rect square(int32_t reach) const { return rect({-reach, -reach, 2 * reach, 2 * reach}); }

    void box(Rect area, int32_t radius, uint32_t colour) {
        icons::rounded_rect(canvas, rect(area), radius * scale, colour);
    }
    void disc(int32_t radius, uint32_t colour) { icons::disc(canvas, origin.x, origin.y, radius * scale, colour); }
    void stroke(Spot from, Spot to, float width, uint32_t colour) {
        line(canvas, colour, spot(from), spot(to), width * scale);
    }
    void wedge(Spot first, Spot second, Spot third, uint32_t colour) {
        triangle(canvas, spot(first), spot(second), spot(third), colour);
    }

    void text(const Font& font, std::string_view words, uint32_t colour, int32_t max_width = INT32_MAX) {
        font.draw_clipped(canvas, origin.x, origin.y, words, max_width, colour);
    }

    void centred_text(const Font& font, std::string_view words, uint32_t colour, int32_t max_width = INT32_MAX) {
        gui::draw_centred_clipped(canvas, font, origin.x, origin.y, words, colour, max_width);
    }
};

void draw_note(Pen pen, uint32_t colour) {
    pen.at(13, 19).disc(4, colour);
    pen.stroke({16.5f, 19}, {16.5f, 7}, 2, colour);
    pen.stroke({16.5f, 7}, {22, 10}, 2, colour);
}

void draw_level_bars(Pen pen, uint32_t colour) {
    for (const auto& [x, height] : {std::pair{8, 10}, {13, 16}, {18, 7}})
        pen.box({x, 23 - height, 3, height}, 1, colour);
}

// Two arrows and a stop. The glyph is symmetric, so turning it by half a circle makes it point back.
void draw_skip(Pen pen, float direction, uint32_t colour) {
    const auto turned = [&](float x, float y) { return Spot{direction * x, direction * y}; };
    pen.wedge(turned(-12, -9), turned(1, 0), turned(-12, 9), colour);
    pen.wedge(turned(-1, -9), turned(12, 0), turned(-1, 9), colour);
    pen.stroke(turned(13, -9), turned(13, 9), 3, colour);
}

void draw_crossing_arrows(Pen pen, uint32_t colour) {
    pen.stroke({-10, -7}, {7, 7}, 2.2f, colour);
    pen.stroke({-10, 7}, {7, -7}, 2.2f, colour);
    pen.wedge({5, -11}, {12, -7}, {5, -3}, colour);
    pen.wedge({5, 3}, {12, 7}, {5, 11}, colour);
}

void draw_loop_arrow(Pen pen, uint32_t colour) {
    rounded_outline(pen.canvas, pen.rect({-11, -8, 22, 16}), colour, 6 * pen.scale, 2.2f * pen.scale);
    pen.wedge({1, -13}, {7, -8}, {1, -3}, colour);
}

void draw_speaker(Pen pen, uint32_t colour) {
    pen.box({0, -4, 5, 8}, 1, colour);
    pen.wedge({3, -4}, {11, -9}, {11, 9}, colour);
    pen.wedge({3, -4}, {11, 9}, {3, 4}, colour);
}

class Frame {
public:
    Frame(Player& player, uint64_t position_ms) : player_(player), position_ms_(position_ms) {}

    void draw_library();
    void draw_now_playing();

private:
    Pen pen_at(int32_t x, int32_t y) const { return {canvas_, scale_, {x, y}}; }
    bool is_hovered(Control control) const { return player_.hover == control; }
    void add_hit(Control control, const Rect& area) { player_.hits.push_back({control, area}); }

    void draw_rescan_button();
    void draw_empty_list();
    void draw_row(size_t index, int32_t top);

    int32_t draw_titles();
    void draw_bar(const Rect& bar, int32_t filled);
    void draw_seek_bar(int32_t top);
    void draw_play_button(Pen pen);
    void draw_skip_button(Pen pen, Control::Kind kind);
    uint32_t draw_switch(Pen pen, Control::Kind kind, bool on);
    void draw_transport(Pen pen);
    void draw_volume(Pen pen);
    void draw_status();

    Player& player_;
    const uint64_t position_ms_;
    const int32_t scale_ = player_.scale;
    const Layout layout_ = player_.layout();
    const int32_t centre_ = layout_.player_card.x + layout_.player_card.w / 2;
    const kovra::ui::Fonts fonts_ = kovra::ui::Fonts::for_scale(scale_);
    const Palette palette_{player_.theme};
    Canvas canvas_ = player_.window.canvas();
};

void Frame::draw_library() {
    const Pen pen = pen_at(0, 0);
    icons::draw(canvas_, pen.rect({34, 34, 36, 36}), icons::Icon::Music);
    pen.at(82, 34).text(fonts_.bold, "K-Player", palette_.primary);
    pen.at(82, 56).text(fonts_.small, base::format("{} parça", player_.library.size()), palette_.secondary);
    draw_rescan_button();

    // A rescan or a larger window may have left the list scrolled too far.
    const Rect& list = layout_.list;
    const int32_t pitch = ROW_PITCH * scale_;
    player_.scroll_max = std::max(pitch * int32_t(player_.library.size()) - list.h, 0);
    player_.scroll = std::min(player_.scroll, player_.scroll_max);

    if (player_.library.empty())
        draw_empty_list();
    for (size_t index = 0; index < player_.library.size(); ++index)
        draw_row(index, list.y + pitch * int32_t(index) - player_.scroll);
}

void Frame::draw_rescan_button() {
    constexpr Rect BUTTON{-74, 38, 72, 28};
    Pen pen = pen_at(layout_.library_card.w, 0);
    pen.box(BUTTON, 14, palette_.veil(is_hovered({Control::Rescan}) ? 0x2E : 0x1A));
    gui::draw_centred(canvas_, fonts_.small, pen.rect(BUTTON), "Yenile", palette_.primary);
    add_hit({Control::Rescan}, pen.rect(BUTTON));
}

void Frame::draw_empty_list() {
    constexpr std::string_view ADVICE[] = {"Kitaplıkta MP3 yok.", "MP3 dosyalarını ev dizinindeki",
                                           "Müzik klasörüne koyup", "Yenile'ye basın."};
    const Rect& list = layout_.list;
    Pen pen{canvas_.clipped(list), scale_, {list.x + list.w / 2, 116 * scale_}};
    for (const std::string_view text : ADVICE) {
        pen.centred_text(fonts_.small, text, palette_.secondary);
        pen = pen.at(0, 20);
    }
}

void Frame::draw_row(size_t index, int32_t top) {
    const Rect& list = layout_.list;
    const Rect row{list.x, top, list.w, 50 * scale_};
    if (!gui::overlaps(row, list))
        return;

    const Control control{Control::Row, index};
    const bool loaded = player_.playing && player_.playing->track == index;
    Pen pen{canvas_.clipped(list), scale_, {row.x, row.y}};
    if (loaded || is_hovered(control))
        icons::rounded_rect(pen.canvas, row, 14 * scale_,
                            loaded ? gui::with_alpha(palette_.accent, 0x96) : palette_.veil(0x18));

    Pen badge = pen.at(10, 10);
    badge.box({0, 0, 30, 30}, 9, palette_.veil(loaded ? 0x3C : 0x16));
    if (loaded && !player_.paused)
        draw_note(badge, palette_.primary);
    else
        draw_level_bars(badge, palette_.primary);

    const Track& track = player_.library[index];
    const int32_t text_width = list.w - 62 * scale_;
    pen.at(52, 8).text(fonts_.body, track.title, palette_.primary, text_width);
    pen.at(52, 29).text(fonts_.small, artist_of(track), palette_.secondary, text_width);
    add_hit(control, row.intersect(list));
}

void Frame::draw_now_playing() {
    const int32_t seek_top = draw_titles() + 18 * scale_;
    draw_seek_bar(seek_top);

    const Pen transport = pen_at(centre_, seek_top).at(0, 72);
    draw_transport(transport);
    draw_volume(transport.at(-61, 56));
    draw_status();
}

// Returns where they end.
int32_t Frame::draw_titles() {
    std::string title = "Bir parça seçin";
    std::string subtitle = "Kitaplıktan bir parçaya tıklayın ya da boşluğa basın";
    if (player_.playing) {
        const Track& track = player_.library[player_.playing->track];
        title = track.title;
        subtitle = base::format("{}{}{}", artist_of(track), track.album.empty() ? "" : " — ", track.album);
    } else if (player_.library.empty()) {
        title = "Müzik yok";
        subtitle = "~/Müzik klasörüne MP3 ekleyin";
    }

    const int32_t width = layout_.player_card.w - 60 * scale_;
    const int32_t title_top = layout_.cover.bottom() + 22 * scale_;
    const int32_t subtitle_top = title_top + fonts_.heading.line_height() + 4 * scale_;
    pen_at(centre_, title_top).centred_text(fonts_.heading, title, palette_.primary, width);
    pen_at(centre_, subtitle_top).centred_text(fonts_.body, subtitle, palette_.secondary, width);
    return subtitle_top + fonts_.body.line_height();
}

void Frame::draw_bar(const Rect& bar, int32_t filled) {
    icons::rounded_rect(canvas_, bar, bar.h / 2, palette_.veil(BAR_ALPHA));
    if (filled > 0)
        icons::rounded_rect(canvas_, {bar.x, bar.y, std::max(filled, bar.h), bar.h}, bar.h / 2, palette_.primary);
}

void Frame::draw_seek_bar(int32_t top) {
    const Rect& card = layout_.player_card;
    const int32_t width = std::min(card.w - 120 * scale_, 520 * scale_);
    const Rect bar = player_.seek_bar = {card.x + (card.w - width) / 2, top, width, 6 * scale_};

    const uint64_t duration = player_.duration_ms();
    const int32_t heard = duration > 0 ? int32_t(std::min(position_ms_, duration) * PER_MILLE / duration) : 0;
    const int32_t filled = player_.seek_preview.value_or(heard) * width / PER_MILLE;
    draw_bar(bar, filled);

    const bool grasped = is_hovered({Control::Seek}) || player_.drag == Control::Seek;
    if (player_.playing)
        pen_at(bar.x + filled, top).at(0, 3).disc(grasped ? 8 : 6, WHITE);
    add_hit({Control::Seek}, bar.inset(-10 * scale_));

    const uint64_t shown = player_.seek_preview ? duration * *player_.seek_preview / PER_MILLE : position_ms_;
    const std::string total = clock_text(duration);
    pen_at(bar.x, top).at(0, 14).text(fonts_.small, clock_text(shown), palette_.secondary);
    pen_at(bar.right() - fonts_.small.measure(total), top).at(0, 14).text(fonts_.small, total, palette_.secondary);
}

void Frame::draw_play_button(Pen pen) {
    pen.disc(32, is_hovered({Control::PlayPause}) ? WHITE : gui::with_alpha(WHITE, 0xEB));
    if (player_.is_running()) {
        pen.box({-9, -12, 6, 24}, 2, ON_PLAY_BUTTON);
        pen.box({4, -12, 6, 24}, 2, ON_PLAY_BUTTON);
    } else {
        pen.wedge({-9, -13}, {14, 0}, {-9, 13}, ON_PLAY_BUTTON);
    }
    add_hit({Control::PlayPause}, pen.square(32));
}

void Frame::draw_skip_button(Pen pen, Control::Kind kind) {
    draw_skip(pen, kind == Control::Next ? 1 : -1, is_hovered({kind}) ? WHITE : palette_.primary);
    add_hit({kind}, pen.square(24));
}

// Draws the dot under a switch that is on, and returns the colour for its glyph.
uint32_t Frame::draw_switch(Pen pen, Control::Kind kind, bool on) {
    add_hit({kind}, pen.square(20));
    if (!on)
        return is_hovered({kind}) ? palette_.primary : palette_.secondary;

    pen.at(0, 18).disc(2, palette_.accent);
    return palette_.accent;
}

void Frame::draw_transport(Pen pen) {
    draw_play_button(pen);
    draw_skip_button(pen.at(-82, 0), Control::Previous);
    draw_skip_button(pen.at(82, 0), Control::Next);

    const Pen shuffle = pen.at(-150, 0);
    draw_crossing_arrows(shuffle, draw_switch(shuffle, Control::Shuffle, player_.shuffle));

    const Pen repeat = pen.at(150, 0);
    const uint32_t colour = draw_switch(repeat, Control::Repeat, player_.repeat != RepeatMode::Off);
    draw_loop_arrow(repeat, colour);
    if (player_.repeat == RepeatMode::One)
        gui::draw_centred(canvas_, fonts_.small, repeat.square(20), "1", colour);
}

void Frame::draw_volume(Pen pen) {
    const Rect bar = player_.volume_bar = pen.rect({0, 0, 150, 4});
    const int32_t filled = bar.w * player_.volume / FULL_VOLUME;

    draw_speaker(pen.at(-28, 2), palette_.secondary);
    draw_bar(bar, filled);
    pen_at(bar.x + filled, bar.y).at(0, 2).disc(6, WHITE);
    add_hit({Control::Volume}, bar.inset(-10 * scale_));
}

void Frame::draw_status() {
    Pen pen = pen_at(centre_, canvas_.height).at(0, -44);
    const int32_t width = layout_.player_card.w - 40 * scale_;
    if (player_.message)
        pen.centred_text(fonts_.small, *player_.message, WARNING, width);
    else if (!player_.audio)
        pen.centred_text(fonts_.small, "Ses aygıtı bulunamadı; çalma sessiz sürer.", palette_.secondary, width);
}

} // namespace

void Player::render(uint64_t now) {
    if (background.width != window.width() || background.height != window.height())
        build_background();
    if (!cover_cache)
        build_cover();

    Canvas canvas = window.canvas();
    const auto& [cover, area] = *cover_cache;
    canvas.blit(background, canvas.bounds(), 0, 0);
    canvas.blit(cover, {0, 0, area.w, area.h}, area.x, area.y);

    hits.clear();
    Frame frame{*this, position_ms(now)};
    frame.draw_library();
    frame.draw_now_playing();
    window.present();

    dirty = false;
    drawn_second = position_ms(now) / 1000;
}

} // namespace k_player
