// The desktop redraws only what it has marked as damaged. After every step of a long run of random actions, that must
// give the very picture that drawing everything from scratch gives.
#include <functional>
#include <random>

#include "base/format.h"
#include "tests/host/gui/model.h"

namespace gui::test {
namespace {

struct Walk {
    uint32_t seed;
    int steps;
    Size screen;
    Size other_screen;
};

class Damage : public DesktopTest, public testing::WithParamInterface<Walk> {
protected:
    Damage() : DesktopTest(GetParam().screen) {}

    int32_t roll(int32_t sides) { return static_cast<int32_t>(dice_() % sides); }

    template <typename T>
    T any_of(std::initializer_list<T> choices) {
        return choices.begin()[roll(choices.size())];
    }

    Point somewhere_in(const Rect& area) {
        const Rect visible = area.intersect(desktop.screen_rect());
        if (visible.empty())
            return somewhere_in(desktop.screen_rect());
        return {visible.x + roll(visible.w), visible.y + roll(visible.h)};
    }

    Window* any_window() { return desktop.windows.empty() ? nullptr : &desktop.windows[roll(desktop.windows.size())]; }

    // Mostly a place where something happens.
    Point interesting_point() {
        const Size screen = desktop.screen;
        if (desktop.menu && roll(4) > 0)
            return somewhere_in(desktop.menu->rect);
        if (desktop.launcher && roll(4) > 0)
            return somewhere_in(desktop.launcher->footprint());
        if (desktop.drag && roll(2) > 0)
            return any_of<Point>({{0, screen.h / 2}, {screen.w - 1, screen.h / 3}, {screen.w / 2, 0}});
        if (const Window* window = any_window(); window && roll(2) > 0)
            return somewhere_in(
                any_of({window->title_bar(), window->title_bar(), window->title_bar(), window->client(),
                        window->resize_handle(), window->minimize_button().value_or(window->close_button()),
                        window->maximize_button().value_or(window->close_button())}));
        return somewhere_in(any_of({desktop.dock_background(), desktop.dock_background(), desktop.launcher_button(),
                                    desktop.desktop_buttons()[roll(2)], desk::bounds(desktop.desk), Rect{}}));
    }

    void open_window() {
        if (desktop.windows.size() >= 6)
            return;
        open(any_of(
                 {"Müzik", "Notlar", "Çalar saat", "x", "Kimsenin tanımadığı, upuzun başlıklı ve geveze bir pencere"}),
             any_of<Size>({{16, 16}, {90, 30}, {300, 200}, {420, 260}}));
    }

    void present() {
        Window* window = any_window();
        if (!window)
            return;

        Surface block{1 + roll(window->client_w()), 1 + roll(window->client_h())};
        block.canvas().gradient_v({0, 0, block.width, block.height}, dice_(), dice_());
        const Point corner{roll(window->client_w() - block.width + 1), roll(window->client_h() - block.height + 1)};
        desktop.present(*window, std::move(block), corner.x, corner.y);
    }

    void press_key() {
        const KeyEvent pressed = any_of({alt(key(KeyKind::Tab)), alt(function_key(4)), function_key(11), desktop_key(1),
                                         desktop_key(2, roll(2)), key(KeyKind::Super), key(KeyKind::Escape),
                                         key(KeyKind::Right), key(KeyKind::Backspace), character('n')});
        system.alt_held = pressed.alt;
        system.keys.push_back(pressed);
    }

    void change_setting() {
        const auto* name = any_of({"dark", "accent", "shadows", "animations", "night_light", "dock_size",
                                   "dock_magnify", "dock_running", "status_items", "clock_24h", "muted", "screen_off"});
        desktop.apply(*control::parse(name, base::format("{}", roll(3))));
    }

    void list_desk() {
        std::vector<desk::File> files(roll(7));
        for (desk::File& file : files)
            file = {any_of({"a.txt", "Fotoğraflar", "jjjjjjjj çok uzun ğğğğğğ bir dosyanın adı gggggg"}), roll(2) == 0};
        system.scan = {"/home/ayse/Desktop", files};
    }

    void rare_event() {
        Window* window = any_window();
        switch (roll(6)) {
        case 0: desktop.resize(any_of({GetParam().screen, GetParam().other_screen})); break;
        case 1: desktop.set_kiosk(window ? window->id : 0, true); break;
        case 2: system.files.install(base::format("app{}", roll(3)), any_of({"dock=0", "icon=sound"})); break;
        case 3: desktop.apply(control::Action::Reset); break;
        case 4: system.now += 130'000; break;
        default: system.ended.insert(window ? window->owner : 0); break;
        }
    }

    // Neither a kiosk nor the sign-in screen is left by chance, and little else happens while they show.
    bool escape_dead_end() {
        if (desktop.login) {
            system.keys = {character('p'), key(roll(3) ? KeyKind::Left : KeyKind::Enter)};
            system.login_outcome = roll(2) ? LoginOutcome{} : std::unexpected("hayır");
            return true;
        }
        const Window* kiosk = desktop.kiosk_window();
        return kiosk && roll(4) == 0 && desktop.set_kiosk(kiosk->id, false);
    }

    std::string_view act() {
        struct Move {
            int weight;
            std::string_view name;
            std::function<void()> make;
        };
        const Move moves[] = {
            {32, "move", [&] { system.pointer = interesting_point(); }},
            {24, "primary", [&] { system.buttons = system.buttons ? 0 : PointerState::PRIMARY; }},
            {7, "secondary", [&] { system.buttons = PointerState::SECONDARY; }},
            {10, "key", [&] { press_key(); }},
            {5, "wait", [&] { system.alt_held = false; }},
            {6, "open", [&] { open_window(); }},
            {6, "present", [&] { present(); }},
            {5, "setting", [&] { change_setting(); }},
            {2, "desk", [&] { list_desk(); }},
            {3, "rare", [&] { rare_event(); }},
        };

        if (escape_dead_end())
            return "escape";
        int left = roll(100);
        const Move& move = *std::ranges::find_if(moves, [&](const Move& each) { return (left -= each.weight) < 0; });
        move.make();
        return move.name;
    }

private:
    std::mt19937 dice_{GetParam().seed};
};

Rect differing_area(const Image& first, const Image& second) {
    Rect area;
    if (first.pixels == second.pixels)
        return area;
    for (int32_t index = 0; index < std::ssize(first.pixels); ++index) {
        if (first.pixels[index] != second.pixels[index])
            area = area.union_({index % first.width, index / first.width, 1, 1});
    }
    return area;
}

TEST_P(Damage, DrawingOnlyTheDamageGivesTheWholePicture) {
    desktop.apply(theme::Wallpaper{theme::Preset{8}});
    Surface shown;
    Surface repainted;

    for (int step = 0; step < GetParam().steps; ++step) {
        const std::string_view move = act();
        pass(any_of({1, 16, 16, 60, 300}));

        if (Size{shown.width, shown.height} != desktop.screen)
            shown = repainted = Surface{desktop.screen.w, desktop.screen.h};
        PARALLEL = step % 2 == 0;
        desktop.compose_frame(shown.canvas());

        // In one piece, so that the picture is also shown not to depend on how the screen is cut up; and with the
        // title bars and shadows drawn in place, so that what was made ahead is shown never to go stale.
        Canvas whole = repainted.canvas();
        draw::prepare(desktop);
        auto bars = std::exchange(desktop.prepared.title_bars, {});
        auto shadows = std::exchange(desktop.prepared.window_shadows, {});
        draw::scene(desktop, whole);
        desktop.prepared.title_bars = std::move(bars);
        desktop.prepared.window_shadows = std::move(shadows);
        ASSERT_EQ(differing_area(shown, repainted), Rect{}) << "after step " << step << ": " << move;
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, Damage,
                         testing::Values(Walk{1, 1500, {800, 600}, {640, 480}}, Walk{2, 1500, {640, 480}, {1024, 600}},
                                         Walk{3, 700, {1100, 1300}, {700, 1300}}));

} // namespace
} // namespace gui::test

namespace gui::test {
namespace {

// Whatever a window is said to hide is painted over whole: the scene comes out the same over any picture that was on
// the screen before, however the windows overlap.
TEST_F(DesktopTest, WhatAWindowHidesItPaintsOverWhole) {
    std::mt19937 dice{11};
    const auto roll = [&](int32_t sides) { return static_cast<int32_t>(dice() % sides); };
    for (int count = 0; count < 14; ++count) {
        const auto program = open("w", {16 + roll(500), 16 + roll(400)});
        if (roll(2))
            desktop.drag_window(program->id, {roll(1200) - 100, roll(700)});
    }
    pass();
    draw::prepare(desktop);

    const auto over = [&](uint32_t before) {
        Surface surface{desktop.screen.w, desktop.screen.h};
        std::ranges::fill(surface.pixels, before);
        Canvas canvas = surface.canvas();
        draw::scene(desktop, canvas);
        return surface.pixels;
    };
    EXPECT_TRUE(over(0xFF000000) == over(0xFFFFFFFF));
}

// The cascade has eight places: a window with another in its place above it is not drawn at all, nor its shadow.
TEST_F(DesktopTest, WindowsThatOthersHideWhollyAreNotDrawn) {
    std::vector<uint64_t> opened;
    for (int count = 0; count < 20; ++count)
        opened.push_back(open("w")->id);
    pass();
    draw::prepare(desktop);
    EXPECT_EQ(desktop.prepared.hidden_windows, std::vector(opened.begin(), opened.begin() + 12));

    desktop.drag_window(opened.back(), {0, 40});
    pass();
    draw::prepare(desktop);
    EXPECT_EQ(desktop.prepared.hidden_windows, std::vector(opened.begin(), opened.begin() + 11));
}

// What is left of an area is exactly what no cover hides, in pieces that do not overlap, and a cascade of windows
// leaves few of them however many are stacked.
TEST(Region, KeepsExactlyWhatNoCoverHides) {
    std::mt19937 dice{7};
    const auto roll = [&](int32_t sides) { return static_cast<int32_t>(dice() % sides); };
    constexpr Rect AREA{3, 5, 90, 70};
    for (int round = 0; round < 300; ++round) {
        std::vector<Rect> covers;
        for (int count = roll(30); count > 0; --count)
            covers.push_back({roll(110) - 10, roll(100) - 10, roll(60), roll(60)});

        std::vector<int> painted(100 * 100);
        for (const Rect& piece : draw::uncovered(AREA, covers)) {
            ASSERT_FALSE(piece.empty());
            for (int32_t y = piece.y; y < piece.bottom(); ++y) {
                for (int32_t x = piece.x; x < piece.right(); ++x)
                    ++painted.at(y * 100 + x);
            }
        }
        for (int32_t y = 0; y < 100; ++y) {
            for (int32_t x = 0; x < 100; ++x) {
                const bool hidden =
                    std::ranges::any_of(covers, [&](const Rect& cover) { return cover.contains(x, y); });
                ASSERT_EQ(painted[y * 100 + x], AREA.contains(x, y) && !hidden) << round << " at " << x << "," << y;
            }
        }
    }

    std::vector<Rect> cascade;
    for (int32_t index = 0; index < 50; ++index)
        cascade.push_back(Rect{360, 174, 400, 332}.offset(index % 8 * 28, index % 8 * 28).inset(12));
    // Eight places, each a step of the staircase: at most two rows for each edge, and a span on either side.
    EXPECT_LE(draw::uncovered({0, 0, 1280, 800}, cascade).size(), 2u * (2 * 8 + 1));
}

} // namespace
} // namespace gui::test

namespace gui::test {
namespace {

// Title bars and shadows are made once and then only laid on: the picture must be the very one that drawing them in
// place gives, for active and inactive windows, in both themes, over the glass's anti-aliased corners.
TEST_F(DesktopTest, BarsAndShadowsMadeAheadLookAsDrawnInPlace) {
    std::mt19937 dice{5};
    const auto roll = [&](int32_t sides) { return static_cast<int32_t>(dice() % sides); };
    for (int count = 0; count < 12; ++count) {
        const auto program = open(base::format("Pencere {}", count), {40 + roll(500), 30 + roll(400)});
        desktop.drag_window(program->id, {roll(1100) - 60, roll(650)});
    }

    for (const std::string_view dark : {"1", "0"}) {
        set("dark", dark);
        pass();
        draw::prepare(desktop);
        ASSERT_FALSE(desktop.prepared.title_bars.empty());

        const auto picture = [&] {
            Surface surface{desktop.screen.w, desktop.screen.h};
            Canvas canvas = surface.canvas();
            draw::scene(desktop, canvas);
            return surface;
        };
        const Surface made_ahead = picture();
        desktop.prepared.title_bars.clear();
        desktop.prepared.window_shadows = {};
        const Surface in_place = picture();
        EXPECT_EQ(differing_area(made_ahead, in_place), Rect{}) << "dark " << dark;
    }
}

} // namespace
} // namespace gui::test
