// Windows under the pointer and the keyboard, and what their programs are told.
#include "tests/host/gui/model.h"

namespace gui::test {
namespace {

using namespace abi;
using Events = std::vector<app::Event>;
using Windows = DesktopTest;

// At 1280 x 800, between the panel and the dock.
constexpr Rect WORK_AREA{0, 30, 1280, 680};

TEST_F(Windows, CascadeAndStayOnTheScreen) {
    for (int32_t index = 0; index < 9; ++index) {
        const int32_t step = index % 8 * 28;
        EXPECT_EQ(window(open("w")).frame(), (Rect{360 + step, 174 + step, 400, 332}));
    }
    EXPECT_EQ(window(open("ends above the dock", {400, 620})).frame().bottom(), 42 + 652);
    EXPECT_EQ(window(open("huge", {1920, 1200})).frame(), (Rect{0, 30, 1920, 1232}));

    const auto program = open("dragged");
    desktop.drag_window(program->id, {-5000, -5000});
    EXPECT_EQ(window(program).frame(), (Rect{-320, 30, 400, 332}));
    desktop.drag_window(program->id, {5000, 5000});
    EXPECT_EQ(window(program).frame(), (Rect{1200, 768, 400, 332}));
}

TEST_F(Windows, APressRaisesAndGrabsUntilTheRelease) {
    const auto below = open("below");
    const auto above = open("above");
    const Rect client = window(below).client();

    drag({client.x + 5, client.y + 7}, {client.x - 40, client.y + 500});
    EXPECT_EQ(desktop.active_window()->id, below->id);
    EXPECT_EQ(
        below->take(),
        (Events{
            {EVENT_MOVE, 5, 7}, {EVENT_BUTTON_DOWN, 5, 7, 1}, {EVENT_MOVE, -40, 500}, {EVENT_BUTTON_UP, -40, 500, 1}}));

    system.wheel = -2;
    click({client.x + 100, client.y + 100}, PointerState::SECONDARY);
    type("ş");
    EXPECT_EQ(below->take(), (Events{{EVENT_WHEEL, 100, 100, 0, 0xFFFFFFFE},
                                     {EVENT_MOVE, 100, 100},
                                     {EVENT_SECONDARY_DOWN, 100, 100, 2},
                                     {EVENT_KEY, 0, 0, 0, U'ş'}}));
    EXPECT_EQ(above->take(), Events{});
}

TEST_F(Windows, ResizingKeepsThePictureAndReportsOnceAtTheEnd) {
    const auto program = open("w");
    window(program).pixels.pixels[299 * 400 + 399] = 0x123456;

    const Point handle = centre(window(program).resize_handle());
    move_to(handle);
    program->take();
    drag(handle, {handle.x + 50, handle.y + 20});
    EXPECT_EQ(program->take(), (Events{{EVENT_RESIZED, 450, 320}}));
    EXPECT_EQ(window(program).pixels.pixels[299 * 450 + 399], 0x123456);
    EXPECT_EQ(window(program).pixels.pixels.back(), 0x1C1C1F);

    drag(centre(window(program).resize_handle()), {0, 100});
    EXPECT_EQ(program->events.back(), (app::Event{EVENT_RESIZED, 240, 120}));
}

TEST_F(Windows, SnapAtTheEdgesAndComeLooseUnderThePointer) {
    const auto program = open("w");
    const Rect original = window(program).frame();

    drag(centre(window(program).title_bar()), {1279, 300});
    EXPECT_EQ(window(program).frame(), (Rect{640, 30, 640, 680}));
    EXPECT_EQ(program->events.back(), (app::Event{EVENT_RESIZED, 640, 648}));

    press(function_key(11));
    EXPECT_EQ(window(program).frame(), WORK_AREA);
    drag({960, 40}, {964, 44});
    EXPECT_EQ(window(program).snap, Side::Maximized);

    // The pointer stays three quarters along the title bar.
    desktop.snap_window(program->id, Side::Maximized);
    drag({960, 40}, {960, 240});
    EXPECT_EQ(window(program).frame(), (Rect{660, 230, original.w, original.h}));

    click(centre(window(program).maximize_button().value()));
    click(centre(window(program).maximize_button().value()));
    EXPECT_EQ(window(program).frame(), (Rect{660, 230, original.w, original.h}));
}

TEST_F(Windows, AProgramThatDiesMidDragLeavesNothingBehind) {
    const auto program = open("w");
    move_to(centre(window(program).title_bar()));
    button(PointerState::PRIMARY);
    move_to({0, 300});
    ASSERT_EQ(desktop.snap_zone, Side::Left);

    system.ended.insert(window(program).owner);
    pass();
    EXPECT_TRUE(desktop.windows.empty() && program->closed && !desktop.snap_zone);
    move_to({100, 300});
    button(0);
}

TEST_F(Windows, ClosingAsksTheProgramAndHidesAtOnce) {
    const auto first = open("first");
    const auto second = open("second");

    click(centre(window(second).close_button()));
    press(alt(function_key(4)));
    for (const auto& program : {first, second}) {
        EXPECT_EQ(std::ranges::count(program->events, EVENT_CLOSE, &app::Event::kind), 1);
        EXPECT_FALSE(window(program).visible);
    }
}

// However narrow the window, its close button is whole and inside it; the others come only where they fit.
TEST_F(Windows, TheirButtonsFitInsideThem) {
    for (const int32_t width : {16, 20, 50, 65, 66, 400}) {
        const auto program = open("narrow", {width, 16});
        const Window& shown = window(program);
        const Rect frame = shown.frame();
        EXPECT_EQ(frame.intersect(shown.close_button()), shown.close_button()) << width;
        for (const auto& other : {shown.minimize_button(), shown.maximize_button()}) {
            if (other)
                EXPECT_EQ(frame.intersect(*other), *other) << width;
        }
        EXPECT_EQ(shown.maximize_button().has_value(), width >= 66) << width;
        click(centre(shown.close_button()));
        EXPECT_EQ(std::ranges::count(program->events, EVENT_CLOSE, &app::Event::kind), 1) << width;
    }
}

TEST_F(Windows, VirtualDesktopsBringBackOnlyWhatTheyHid) {
    const auto minimised = open("minimised");
    click(centre(window(minimised).minimize_button().value()));
    const auto staying = open("staying");
    const auto following = open("following");

    press(desktop_key(2, true));
    EXPECT_EQ(desktop.current_desktop, 1);
    EXPECT_TRUE(window(following).visible && !window(staying).visible);

    click(centre(desktop.desktop_buttons()[0]));
    EXPECT_TRUE(window(staying).visible && !window(following).visible && !window(minimised).visible);

    press(desktop_key(2));
    desktop.bring_forward(minimised->id);
    EXPECT_EQ(desktop.current_desktop, 0);
    EXPECT_EQ(desktop.active_window()->id, minimised->id);
}

TEST_F(Windows, TheSwitcherChoosesWhenAltIsLetGo) {
    const auto bottom = open("bottom");
    system.alt_held = true;
    press(alt(key(KeyKind::Tab)));
    EXPECT_FALSE(desktop.switcher);

    open("middle");
    const auto top = open("top");
    desktop.set_visible(bottom->id, false);
    press(alt(key(KeyKind::Tab)));
    press(alt(key(KeyKind::Escape)));
    EXPECT_FALSE(desktop.switcher);

    press(alt(key(KeyKind::Tab)));
    press(alt(key(KeyKind::Tab)));
    EXPECT_EQ(desktop.active_window()->id, top->id);
    system.alt_held = false;
    pass();
    EXPECT_EQ(desktop.active_window()->id, bottom->id);

    // All within one pass.
    system.keys = {alt(key(KeyKind::Tab)), character('x')};
    pass();
    EXPECT_EQ(top->take(), (Events{{EVENT_KEY, 0, 0, 0, 'x'}}));
}

TEST_F(Windows, AKioskWindowTakesAllInput) {
    const auto kiosk = open("kiosk");
    const Rect original = window(kiosk).frame();
    ASSERT_FALSE(menu_at({100, 400}).empty());
    ASSERT_TRUE(desktop.set_kiosk(kiosk->id, true));
    const auto later = open("later");

    system.buttons = PointerState::PRIMARY;
    move_to({10, 10});
    button(0);
    press(key(KeyKind::Super));
    press(alt(function_key(4)));
    EXPECT_EQ(kiosk->take(), (Events{{EVENT_RESIZED, 1280, 800},
                                     {EVENT_BUTTON_DOWN, 10, 10, 1},
                                     {EVENT_MOVE, 10, 10},
                                     {EVENT_BUTTON_UP, 10, 10, 1},
                                     {EVENT_KEY, 0, 0, 0, 0xF724}}));
    EXPECT_TRUE(menu_at({100, 400}).empty() && !desktop.launcher && later->events.empty());

    desktop.set_kiosk(kiosk->id, false);
    EXPECT_EQ(window(kiosk).frame(), original);
    EXPECT_EQ(kiosk->events.back(), (app::Event{EVENT_RESIZED, 400, 300}));
}

TEST_F(Windows, AModeChangeBringsEverythingOntoTheNewScreen) {
    system.scan = {"/home/ayse/Desktop", std::vector<desk::File>(4, {"a"})};
    const auto program = open("w");
    desktop.drag_window(program->id, {1100, 700});

    desktop.resize({640, 480});
    EXPECT_EQ(window(program).frame(), (Rect{240, 148, 400, 332}));
    EXPECT_EQ(desktop.desk[3].rect, (Rect{110, 44, 96, 100}));
    EXPECT_EQ(system.saved->resolution, (theme::Resolution{640, 480}));

    desktop.resize({1400, 1300});
    EXPECT_EQ(window(program).frame().h, 342);
    EXPECT_EQ(desktop.dock[0].rect.w, 69);
}

TEST_F(Windows, AModeChangeShrinksAWindowLargerThanTheNewScreen) {
    desktop.resize({2560, 1440});
    const auto program = open("wizard", {2000, 1100});
    desktop.resize({1280, 800});
    EXPECT_EQ(window(program).frame(), (Rect{0, 30, 1280, 770}));
    EXPECT_EQ(program->events.back(), (app::Event{EVENT_RESIZED, 1280, 738}));
}

TEST_F(Windows, AResizeThatAModeChangeCutsShortIsReported) {
    const auto program = open("w");
    const Point handle = centre(window(program).resize_handle());
    move_to(handle);
    button(PointerState::PRIMARY);
    move_to({handle.x + 50, handle.y + 20});

    desktop.resize({1024, 768});
    EXPECT_EQ(program->events.back(), (app::Event{EVENT_RESIZED, 450, 320}));
}

TEST_F(Windows, AKioskWindowComesBackOntoAScreenThatHasShrunk) {
    const auto program = open("w");
    desktop.drag_window(program->id, {1100, 700});
    desktop.set_kiosk(program->id, true);
    desktop.resize({640, 480});

    desktop.set_kiosk(program->id, false);
    EXPECT_EQ(window(program).frame(), (Rect{560, 448, 400, 332}));
}

TEST(KeyCode, EncodesModifiersOnlyWhereProgramsNeedThem) {
    struct Case {
        KeyEvent key;
        bool ctrl, shift;
        uint32_t code;
    };
    const Case cases[] = {
        {character(U'Ğ'), false, true, U'Ğ'},       {character('c'), true, false, 3},
        {character('Z'), true, true, 26},           {character('V'), true, true, 0xF710},
        {character('v'), true, false, 22},          {character('+'), true, true, 0x2002B},
        {character('\\'), true, false, 0x1C},       {character(U'ş'), true, false, U'ş'},
        {key(KeyKind::Tab), false, true, 9},        {key(KeyKind::Tab), true, true, 0x30009},
        {key(KeyKind::Home), true, true, 0x3F704},  {key(KeyKind::Left), false, true, 0x1F702},
        {key(KeyKind::Insert), true, true, 0xF709}, {function_key(5), true, false, 0xF725},
        {function_key(13), false, false, 0},        {key(KeyKind::Super), false, false, 0},
    };
    for (auto [pressed, ctrl, shift, code] : cases) {
        pressed.ctrl = ctrl;
        pressed.shift = shift;
        EXPECT_EQ(key_code(pressed), code);
    }
}

TEST(EventQueue, MergesMovesAndDropsWhatDoesNotFit) {
    app::EventQueue queue;
    for (int round = 0; round < 2; ++round) {
        queue.push({EVENT_MOVE, 1, 1});
        queue.push({EVENT_MOVE, 2, 2});
        EXPECT_EQ(queue.pop(), (app::Event{EVENT_MOVE, 2, 2}));

        for (uint32_t code = 0; code < 255; ++code)
            queue.push({.kind = EVENT_KEY, .value = code});
        queue.push({EVENT_MOVE, 3, 3});
        queue.push({EVENT_CLOSE});
        queue.push({EVENT_MOVE, 4, 4});

        for (uint32_t code = 0; code < 255; ++code)
            ASSERT_EQ(queue.pop()->value, code);
        EXPECT_EQ(queue.pop(), (app::Event{EVENT_MOVE, 4, 4}));
        EXPECT_EQ(queue.pop(), std::nullopt);
    }
}

} // namespace
} // namespace gui::test
