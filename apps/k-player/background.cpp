// The parts of the window that are slow to paint and change only with the track or the size: the blurred background
// with its two glass cards, and the cover.
#include "apps/k-player/palette.h"
#include "apps/k-player/player.h"
#include "apps/k-player/shapes.h"
#include "gfx/glass.h"

namespace k_player {
namespace {

namespace icons = kovra::icons;
namespace pixel = gfx::pixel;
using gui::Surface;

struct Colours {
    uint32_t sky;
    uint32_t first_disc;
    uint32_t second_disc;
};

constexpr std::array<Colours, 4> GENERATED_COLOURS{{
    {0xFF3B1D8F, 0xFFFF4F9A, 0xFF2BC4FF},
    {0xFF0F3D5C, 0xFF2BE0B0, 0xFF8A5CFF},
    {0xFF4A132B, 0xFFFF8A3D, 0xFFFF3D6E},
    {0xFF121A4F, 0xFF5F7CFF, 0xFFFF6AD5},
}};
constexpr uint32_t GENERATED_GROUND = 0xFF0C0B14;
constexpr uint32_t IDLE_VARIANT = 7;

uint32_t fnv1a(std::string_view text) {
    constexpr uint32_t BASIS = 0x811C9DC5;
    constexpr uint32_t PRIME = 16777619;

    uint32_t hash = BASIS;
    for (const uint8_t byte : text)
        hash = (hash ^ byte) * PRIME;
    return hash;
}

// The middle `part` of a picture at another size, by averaging areas. Black when a huge cover has left no memory.
Image scaled_centre(const Image& picture, gui::Size part, gui::Size size) {
    Image centre = gui::try_image(part.w, part.h).value_or(Image{});
    const Rect area{(picture.width - part.w) / 2, (picture.height - part.h) / 2, part.w, part.h};
    Canvas::over(centre).blit(picture, area, 0, 0);
    return {centre.scaled(size.w, size.h), size.w, size.h};
}

Image picture_from_cover(const Image& cover, int32_t width, int32_t height) {
    constexpr int64_t UNIT = 1024;
    constexpr int32_t COARSENESS = 8;

    const int64_t zoom = std::max({width * UNIT / cover.width, height * UNIT / cover.height, int64_t{1}});
    const gui::Size visible{gui::keep_within(int32_t(width * UNIT / zoom), 1, cover.width),
                            gui::keep_within(int32_t(height * UNIT / zoom), 1, cover.height)};
    const Image coarse =
        scaled_centre(cover, visible, {std::max(width / COARSENESS, 1), std::max(height / COARSENESS, 1)});
    return {kovra::wallpaper_art::scale_argb(coarse.pixels, coarse.width, coarse.height, width, height), width, height};
}

// A gradient with three discs, which the blur turns into clouds of colour.
Image generated_picture(uint32_t variant, int32_t width, int32_t height) {
    const Colours& colours = GENERATED_COLOURS[variant % GENERATED_COLOURS.size()];
    Surface picture{width, height};
    Canvas canvas = picture.canvas();
    canvas.gradient_v(canvas.bounds(), colours.sky, GENERATED_GROUND);

    const auto disc = [&](int32_t x, int32_t y, int32_t radius, uint32_t colour) {
        icons::disc(canvas, x, y, std::max(radius, 8), pixel::with_alpha(colour, 0xC8));
    };
    disc(width / 5 + (variant >> 4) % std::max(width / 4, 1), height / 3, width / 3, colours.first_disc);
    disc(width * 3 / 4, height / 4 + (variant >> 8) % std::max(height / 4, 1), width / 4, colours.second_disc);
    disc(width / 2, height * 5 / 6, width / 3, colours.first_disc);
    return picture;
}

Image picture_for(const Player& player) {
    const int32_t width = player.window.width();
    const int32_t height = player.window.height();
    if (!player.playing)
        return generated_picture(IDLE_VARIANT, width, height);
    if (!player.playing->cover)
        return generated_picture(fnv1a(player.library[player.playing->track].title), width, height);
    return picture_from_cover(*player.playing->cover, width, height);
}

void draw_cover_art(Canvas& canvas, const Rect& square, int32_t radius, const Image& cover) {
    const int32_t side = std::min(cover.width, cover.height);
    Image art = scaled_centre(cover, {side, side}, {square.w, square.h});
    for (uint32_t& colour : art.pixels)
        colour &= pixel::RGB_MASK;
    canvas.blit_masked(art, square.x, square.y, radius, pixel::OPAQUE);
}

void draw_cover_stand_in(Canvas& canvas, const Rect& square, int32_t scale, const Palette& palette) {
    const int32_t radius = Layout::COVER_RADIUS * scale;
    icons::rounded_rect(canvas, square, radius, palette.veil(0x1C));
    rounded_outline(canvas, square, 0x46FFFFFF, radius, 1.5f * scale);

    const int32_t side = 2 * square.w / 5;
    const int32_t margin = (square.w - side) / 2;
    icons::draw(canvas, {square.x + margin, square.y + margin, side, side}, icons::Icon::Music);
}

} // namespace

Layout Layout::of(int32_t width, int32_t height, int32_t scale) {
    const int32_t gap = 16 * scale;
    const int32_t side = std::min(300 * scale, 2 * width / 5);
    const Rect card{side + 2 * gap, gap, width - side - 3 * gap, height - 2 * gap};
    const int32_t cover = std::clamp(std::min(card.w - 80 * scale, card.h - 330 * scale), 80 * scale, 380 * scale);

    return {.library_card = {gap, gap, side, card.h},
            .list = {24 * scale, 86 * scale, side - gap, height - 110 * scale},
            .player_card = card,
            .cover = {card.x + (card.w - cover) / 2, 46 * scale, cover, cover}};
}

void Player::build_background() {
    background = gfx::glass::backdrop(picture_for(*this), 64 * scale);
    const uint32_t tint = theme.pick(0x5A0A0912u, 0x6EF4F2F8u);
    for (uint32_t& colour : background.pixels)
        colour = pixel::blend(colour, tint, pixel::alpha(tint));

    const Image behind_glass = gfx::glass::backdrop(background, 28 * scale);
    const gfx::glass::GlassStyle style = theme.pick<gfx::glass::GlassStyle>(
        {0x78161422, 10 * scale, 10 * scale, 140, 26}, {0x78FFFFFF, 10 * scale, 10 * scale, 220, 50});
    Canvas canvas = Canvas::over(background);
    for (const Rect& card : {layout().library_card, layout().player_card}) {
        canvas.shadow(card, 22 * scale, 14 * scale, 60);
        canvas.glass(card, 22 * scale, behind_glass, style);
    }
    build_cover();
}

void Player::build_cover() {
    const int32_t shadow = 18 * scale;
    const int32_t radius = Layout::COVER_RADIUS * scale;
    const Rect area = gui::shadow_reach(layout().cover, shadow);
    const Rect square = layout().cover.offset(-area.x, -area.y);

    Surface patch{area.w, area.h};
    Canvas canvas = patch.canvas();
    canvas.blit(background, {0, 0, background.width, background.height}, -area.x, -area.y);
    canvas.shadow(square, radius, shadow, 90);
    if (playing && playing->cover)
        draw_cover_art(canvas, square, radius, *playing->cover);
    else
        draw_cover_stand_in(canvas, square, scale, Palette{theme});

    cover_cache = {std::move(patch), area};
}

} // namespace k_player
