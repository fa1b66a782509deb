// The drawings of the built-in icons. All numbers are design units: an icon is 1000 wide and 1000 high.
#include <array>

#include "gui/icons.h"

namespace gui::icons {
namespace {

constexpr uint32_t CORAL = 0xFFFF5F57;
constexpr uint32_t SKY = 0xFF5FB4FF;
constexpr uint32_t MINT = 0xFF4FD18B;
constexpr uint32_t LEMON = 0xFFF2C84B;
constexpr uint32_t PINK = 0xFFFF6FB1;
constexpr uint32_t AMBER = 0xFFFFC85A;
constexpr uint32_t AQUA = 0xFF5FE0FF;
constexpr uint32_t WALNUT = 0xFF3A2A22;

constexpr bool points_up(int64_t direction) {
    return direction >= 2560 && direction <= 3584;
}

constexpr bool points_right(int64_t direction) {
    return direction >= 3500 || direction <= 600;
}

// Paints the layers of one icon, each over no more pixels than it can cover.
struct Pen : Ctx {
    Pen(Canvas& canvas, const Rect& rect) : Ctx(rect), canvas(canvas) {}

    void tile(uint32_t top, uint32_t bottom) const { base(canvas, *this, top, bottom); }

    void disc(int x, int y, int radius, uint32_t colour) const {
        paint(canvas, around(x, y, x, y, radius), solid{colour}, circle{px(x), py(y), len(radius)});
    }

    void line(int x1, int y1, int x2, int y2, int half_width, uint32_t colour) const {
        paint(canvas, around(x1, y1, x2, y2, half_width), solid{colour},
              capsule{px(x1), py(y1), px(x2), py(y2), len(half_width)});
    }

    void box(int x, int y, int w, int h, int radius, uint32_t colour) const {
        paint(canvas, around(x, y, x + w, y + h, 0), solid{colour}, box_shape(x, y, w, h, radius));
    }

    void hoop(int x, int y, int radius, int half_width, uint32_t colour) const {
        paint(canvas, around(x, y, x, y, radius + half_width), solid{colour},
              ring{px(x), py(y), len(radius), len(half_width)});
    }

    // The part of a white ring for which `keep(dx, dy)` holds. The rest is pushed at least `gap` away.
    void arc(int x, int y, int radius, int half_width, int gap, auto keep) const {
        const ring whole{px(x), py(y), len(radius), len(half_width)};
        paint(canvas, around(x, y, x, y, radius + half_width), solid{WHITE}, [&](int64_t at_x, int64_t at_y) {
            const int64_t distance = whole(at_x, at_y);
            const bool untouched = distance >= HALF_PIXEL || keep(at_x - whole.cx, at_y - whole.cy);
            return untouched ? distance : std::max(distance, len(gap));
        });
    }

    void shape(uint32_t colour, const auto& distance) const { paint(canvas, rect, solid{colour}, distance); }

    rounded box_shape(int x, int y, int w, int h, int radius) const {
        return {px(x), len(w), py(y), len(h), len(radius)};
    }

    triangle::Corner corner(int x, int y) const { return {px(x), py(y)}; }

    // The icon's pixels within `reach` of the box that two points span, and a margin for the soft edge.
    Rect around(int x1, int y1, int x2, int y2, int reach) const {
        const auto pixels = [&](int design) { return static_cast<int32_t>(len(design) / SUBPIXELS); };
        const Rect spanned{rect.x + pixels(std::min(x1, x2)), rect.y + pixels(std::min(y1, y2)),
                           pixels(std::max(x1, x2) - std::min(x1, x2)), pixels(std::max(y1, y2) - std::min(y1, y2))};
        return spanned.inset(-pixels(reach) - 4).intersect(rect);
    }

    Canvas& canvas;
};

void terminal(const Pen& pen) {
    pen.tile(0xFF343B4B, 0xFF141821);
    pen.line(270, 330, 450, 480, 45, 0xFF6CE89A);
    pen.line(450, 480, 270, 630, 45, 0xFF6CE89A);
    pen.line(520, 650, 740, 650, 42, WHITE);
}

void settings(const Pen& pen) {
    constexpr int64_t TEETH = 8;

    pen.tile(0xFF9AA3B5, 0xFF4B5468);
    pen.shape(0xFFF2F4F8, [&](int64_t x, int64_t y) {
        const int64_t dx = x - pen.px(500);
        const int64_t dy = y - pen.py(500);
        const int64_t from_gap = magnitude(FULL_TURN / 2 - TEETH * angle(dx, dy) % FULL_TURN);
        const int64_t up_the_flank = std::clamp<int64_t>(from_gap - 700, 0, 400);
        const int64_t root = pen.len(255);
        return length(dx, dy) - (root + (pen.len(330) - root) * up_the_flank / 400);
    });
    pen.disc(500, 500, 110, 0xFF6A7387);
}

void monitor(const Pen& pen) {
    pen.tile(0xFF34D38F, 0xFF0F7A4C);
    pen.line(220, 640, 380, 470, 40, WHITE);
    pen.line(380, 470, 500, 560, 40, WHITE);
    pen.line(500, 560, 640, 330, 40, WHITE);
    pen.line(640, 330, 780, 420, 40, WHITE);
    pen.line(220, 770, 780, 770, 28, 0x8CFFFFFF);
}

void palette(const Pen& pen) {
    pen.tile(0xFFFF9A5B, 0xFFE03E7C);
    pen.disc(470, 500, 270, WHITE);
    pen.disc(370, 400, 55, CORAL);
    pen.disc(520, 360, 55, SKY);
    pen.disc(620, 480, 55, MINT);
    pen.disc(380, 560, 55, LEMON);
    pen.disc(560, 620, 60, 0xFFE03E7C);
    pen.line(640, 700, 800, 840, 38, WALNUT);
}

void plasma(const Pen& pen) {
    pen.tile(0xFF9B6CFF, 0xFF30228C);
    pen.hoop(500, 500, 300, 38, PINK);
    pen.hoop(500, 500, 210, 38, AMBER);
    pen.hoop(500, 500, 120, 38, AQUA);
}

// Three full lines of text and a short last one.
void text_lines(const Pen& pen, int left, int right, int top, uint32_t colour) {
    for (int row = 0; row < 4; ++row)
        pen.line(left, top + 100 * row, row < 3 ? right : 530, top + 100 * row, 22, colour);
}

void editor(const Pen& pen) {
    pen.tile(0xFF5AA8FF, 0xFF235FD6);
    pen.box(270, 200, 460, 600, 60, WHITE);
    text_lines(pen, 350, 650, 340, 0xFF8AA8D8);
}

void about(const Pen& pen) {
    pen.tile(0xFF6CBCFF, 0xFF2A62D0);
    pen.disc(500, 290, 70, WHITE);
    pen.line(500, 450, 500, 740, 62, WHITE);
}

void calculator(const Pen& pen) {
    pen.tile(0xFFFFAE52, 0xFFE0631B);
    for (const int y : {260, 530})
        for (const int x : {260, 530})
            pen.box(x, y, 210, 210, 50, 0xEBFFFFFF);
}

void store(const Pen& pen) {
    pen.tile(0xFF7A6CFF, 0xFF2F5BE0);
    for (const int x : {390, 610})
        pen.arc(x, 380, 90, 26, 60, [](int64_t, int64_t dy) { return dy < 0; });
    pen.box(200, 370, 600, 440, 60, WHITE);
    pen.box(200, 370, 600, 70, 30, 0xFFC9C4FF);
}

void panel(const Pen& pen) {
    pen.tile(0xFF2B3A67, 0xFF10162E);
    pen.box(200, 200, 360, 280, 50, SKY);
    pen.box(600, 200, 200, 280, 50, PINK);
    pen.box(200, 520, 200, 280, 50, MINT);
    pen.box(440, 520, 360, 280, 50, AMBER);
}

void files(const Pen& pen) {
    pen.tile(0xFF4FB8FF, 0xFF1D6FD8);
    pen.box(200, 270, 260, 160, 40, 0xFFFFD86A);
    pen.box(200, 340, 600, 420, 50, 0xFFFFC43D);
    pen.box(200, 420, 600, 340, 50, 0xFFFFE28A);
}

void viewer(const Pen& pen) {
    pen.tile(0xFF46D6C3, 0xFF167F9A);
    pen.box(190, 240, 620, 520, 60, WHITE);
    pen.disc(640, 390, 60, AMBER);
    pen.shape(0xFF2F9E6B, triangle{pen.corner(400, 400), pen.corner(600, 700), pen.corner(230, 700)});
    pen.shape(0xFF4FC18B, triangle{pen.corner(610, 500), pen.corner(770, 700), pen.corner(430, 700)});
}

void notes(const Pen& pen) {
    pen.tile(0xFFFFD25C, 0xFFF0922A);
    pen.box(240, 190, 520, 620, 60, WHITE);
    text_lines(pen, 330, 670, 360, 0xFFE0A850);
    pen.line(600, 700, 790, 510, 34, WALNUT);
}

void music(const Pen& pen) {
    pen.tile(0xFFFF6AA8, 0xFF6C3CE8);

    const auto glow = [&](int32_t row) { return with_alpha(WHITE, 60 - (row - pen.rect.y) * 60 / pen.rect.h); };
    paint(pen.canvas, pen.rect, glow, circle{pen.px(500), pen.py(250), pen.len(420)});

    pen.disc(360, 700, 105, WHITE);
    pen.disc(680, 630, 105, WHITE);
    pen.line(445, 700, 445, 300, 30, WHITE);
    pen.line(765, 630, 765, 230, 30, WHITE);
    pen.line(445, 330, 765, 260, 58, WHITE);
}

void appearance(const Pen& pen) {
    pen.tile(0xFFFF8A5B, 0xFFD9468A);
    pen.disc(500, 500, 290, WHITE);
    pen.disc(400, 400, 70, CORAL);
    pen.disc(600, 400, 70, SKY);
    pen.disc(400, 600, 70, MINT);
    pen.disc(600, 600, 70, LEMON);
}

void mountain(const Pen& pen, int peak_x, int peak_y, uint32_t colour) {
    pen.shape(colour, [&](int64_t x, int64_t y) {
        const int64_t beyond_slope = (3 * magnitude(x - pen.px(peak_x)) - 2 * (y - pen.py(peak_y))) * 10 / 36;
        return std::max(beyond_slope, y - pen.py(760));
    });
}

void wallpaper(const Pen& pen) {
    pen.tile(0xFF5FC8FF, 0xFF2A7AD8);
    pen.disc(650, 330, 90, 0xFFFFE27A);
    mountain(pen, 400, 380, WHITE);
    mountain(pen, 650, 520, 0xC8FFFFFF);
}

void display(const Pen& pen) {
    const rounded outer = pen.box_shape(200, 240, 600, 400, 50);
    const rounded inner = pen.box_shape(260, 300, 480, 280, 20);

    pen.tile(0xFF5A9CFF, 0xFF2F4FC9);
    pen.shape(WHITE, [&](int64_t x, int64_t y) { return std::max(outer(x, y), -inner(x, y)); });
    pen.line(380, 760, 620, 760, 40, WHITE);
}

void sound(const Pen& pen) {
    pen.tile(0xFFFF6F8A, 0xFFD02A5A);
    pen.box(220, 400, 150, 200, 30, WHITE);

    const int64_t neck = pen.px(330);
    const int64_t mouth = pen.px(540);
    pen.shape(WHITE, [&](int64_t x, int64_t y) {
        const int64_t along = std::clamp<int64_t>((x - neck) * 1024 / std::max<int64_t>(mouth - neck, 1), 0, 1024);
        const int64_t half_height = pen.len(100) + pen.len(160) * along / 1024;
        return std::max({magnitude(y - pen.py(500)) - half_height, neck - x, x - mouth});
    });

    for (const int radius : {300, 420})
        pen.arc(450, 500, radius, 34, 80, [](int64_t dx, int64_t dy) { return points_right(angle(dx, dy)); });
}

void power(const Pen& pen) {
    pen.tile(0xFF5FD78F, 0xFF1F9A5A);
    pen.arc(500, 530, 250, 45, 60, [](int64_t dx, int64_t dy) { return !points_up(angle(dx, dy)); });
    pen.line(500, 200, 500, 500, 48, WHITE);
}

void input(const Pen& pen) {
    constexpr uint32_t KEY = 0xFF5A6378;

    pen.tile(0xFF8A94A6, 0xFF4B5468);
    pen.box(150, 300, 700, 400, 60, WHITE);
    for (const int y : {360, 470})
        for (const int x : {220, 340, 460, 580, 700})
            pen.box(x, y, 80, 80, 14, KEY);
    pen.box(320, 580, 360, 70, 14, KEY);
}

void clock(const Pen& pen) {
    pen.tile(0xFFFFAE52, 0xFFE0631B);
    pen.disc(500, 500, 320, WHITE);
    pen.line(500, 500, 500, 290, 36, WALNUT);
    pen.line(500, 500, 650, 580, 36, WALNUT);
}

void dock(const Pen& pen) {
    pen.tile(0xFF9B6CFF, 0xFF4A32B8);
    pen.box(150, 600, 700, 220, 60, 0x5AFFFFFF);
    pen.box(220, 630, 160, 160, 40, PINK);
    pen.box(420, 630, 160, 160, 40, AQUA);
    pen.box(620, 630, 160, 160, 40, AMBER);
}

void network(const Pen& pen) {
    pen.tile(0xFF4AA8FF, 0xFF1F6AD8);
    pen.disc(500, 720, 65, WHITE);
    for (const int radius : {200, 340, 480})
        pen.arc(500, 720, radius, 40, 70, [](int64_t dx, int64_t dy) { return points_up(angle(dx, dy)); });
}

void users(const Pen& pen) {
    const rounded shoulders = pen.box_shape(240, 560, 520, 420, 200);

    pen.tile(0xFF3CC9D6, 0xFF168A9A);
    pen.disc(500, 370, 150, WHITE);
    pen.shape(WHITE, [&](int64_t x, int64_t y) { return std::max(shoulders(x, y), y - pen.py(800)); });
}

struct Drawing {
    std::string_view name;
    void (*draw)(const Pen&);
};

// In the order of `Icon`.
constexpr std::array<Drawing, ICON_COUNT> DRAWINGS{{
    {"terminal", terminal}, {"settings", settings}, {"monitor", monitor},       {"paint", palette},
    {"plasma", plasma},     {"editor", editor},     {"about", about},           {"calculator", calculator},
    {"store", store},       {"panel", panel},       {"files", files},           {"viewer", viewer},
    {"notes", notes},       {"music", music},       {"appearance", appearance}, {"wallpaper", wallpaper},
    {"display", display},   {"sound", sound},       {"power", power},           {"input", input},
    {"clock", clock},       {"dock", dock},         {"network", network},       {"users", users},
    {"info", about},
}};

} // namespace

std::optional<Icon> from_name(std::string_view name) {
    const auto found = std::ranges::find(DRAWINGS, name, &Drawing::name);
    if (found == DRAWINGS.end())
        return std::nullopt;
    return static_cast<Icon>(found - DRAWINGS.begin());
}

void draw(Canvas& canvas, const Rect& rect, Icon icon) {
    if (overlaps(rect, canvas.clip))
        DRAWINGS[static_cast<size_t>(icon)].draw(Pen{canvas, rect});
}

} // namespace gui::icons
