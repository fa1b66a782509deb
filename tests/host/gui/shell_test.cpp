// The dock, the launcher, the context menus, the desktop icons and the panel's texts.
#include "base/format.h"
#include "gui/draw/panel_texts.h"
#include "gui/icons.h"
#include "tests/host/gui/model.h"

namespace gui::test {
namespace {

struct Shell : DesktopTest {
    Texts dock_labels() const {
        Texts labels;
        for (const DockItem& item : desktop.dock)
            labels.push_back((item.gap_before ? "| " : "") + item.label +
                             (item.active    ? "!"
                              : item.running ? "."
                                             : ""));
        return labels;
    }

    // Icons move as the pointer comes near, so aim twice.
    Point dock_item(size_t index) {
        move_to(centre(desktop.dock[index].rect));
        settle();
        return centre(desktop.dock[index].rect);
    }

    Texts take_requests() { return std::exchange(system.requests, {}); }
};

TEST_F(Shell, TheDockHasOneItemForEachAppAndEachStrayWindow) {
    EXPECT_EQ(desktop.dock_background(), (Rect{572, 716, 137, 72}));

    open("Notlar");
    open("stray");
    open("stray");
    system.launched[desktop.next_window_id] = "clock";
    open("Müzik");
    open("Çalar saat");
    EXPECT_EQ(dock_labels(), (Texts{"Müzik", "Notlar.", "| stray.", "stray.", "Çalar saat!"}));

    set("dock_running", "0");
    EXPECT_EQ(dock_labels(), (Texts{"Müzik", "Notlar."}));
}

TEST_F(Shell, TheDockZoomsUnderThePointerAndSettlesBack) {
    move_to(centre(desktop.dock[0].rect));
    EXPECT_EQ(desktop.dock[0].zoom, 256 * 16 / 61);

    dock_item(0);
    move_to(dock_item(0));
    settle();
    EXPECT_GE(desktop.dock[0].rect.w, 74);
    EXPECT_LT(desktop.dock[1].rect.w, 62);
    EXPECT_EQ(desktop.dock[0].rect.bottom(), 778);

    move_to({600, 300});
    settle();
    EXPECT_EQ(desktop.dock[0].rect, (Rect{582, 726, 52, 52}));
    desktop.damage.take();
    pass(1);
    EXPECT_TRUE(desktop.damage.empty());
}

TEST_F(Shell, TheDockComesToRestWhereverThePointerStops) {
    for (const char* animations : {"0", "1", "0", "1"}) {
        set("animations", animations);
        for (const char* size : {"0", "1", "2"}) {
            set("dock_size", size);
            const Rect slab = desktop.dock_background();
            for (int32_t x = slab.x - 20; x < slab.right() + 20; ++x) {
                move_to({x, 770});
                ASSERT_NO_FATAL_FAILURE(settle()) << x;
            }
        }
        open("stray");
        open("stray");
    }
}

TEST_F(Shell, ADockClickStartsMinimisesOrShows) {
    click(dock_item(1));
    EXPECT_EQ(take_requests(), Texts{"start notes"});

    const auto first = open("Notlar");
    const auto second = open("Notlar");
    click(dock_item(1));
    EXPECT_TRUE(window(first).visible && !window(second).visible);

    press(desktop_key(2));
    click(dock_item(1));
    EXPECT_EQ(desktop.current_desktop, 0);
    EXPECT_TRUE(window(first).visible && desktop.active_window()->id == second->id);
    EXPECT_EQ(take_requests(), Texts{});
}

TEST_F(Shell, TheDockMenuPinsUnpinsAndCloses) {
    EXPECT_EQ(menu_at(dock_item(1)), (Texts{"Yeni not", "", "Aç", "Dock'tan kaldır", "", "Dock ayarları…"}));
    EXPECT_LT(desktop.menu->rect.bottom(), desktop.dock[1].rect.y);
    choose("Yeni not");
    EXPECT_EQ(take_requests(), Texts{"start notes|--new"});

    EXPECT_EQ(menu_at(dock_item(0)), (Texts{"Aç", "Dock'tan kaldır", "", "Dock ayarları…"}));
    choose("Dock'tan kaldır");

    const auto clock = open("Çalar saat");
    EXPECT_EQ(menu_at(dock_item(1)),
              (Texts{"Yeni pencere", "", "Göster", "Kapat", "Dock'ta tut", "", "Dock ayarları…"}));
    choose("Dock'ta tut");
    EXPECT_EQ(system.saved->seen_by(1000).dock_remove + " " + system.saved->seen_by(1000).dock_add, "music clock");

    menu_at(dock_item(1));
    choose("Kapat");
    EXPECT_EQ(clock->events.back().kind, abi::EVENT_CLOSE);

    desktop.set_dock_pin("music", true);
    EXPECT_EQ(system.saved->seen_by(1000).dock_remove + " " + system.saved->seen_by(1000).dock_add, " clock");
    EXPECT_EQ(dock_labels(), (Texts{"Müzik", "Notlar", "Çalar saat."}));
}

TEST_F(Shell, TheLauncherFindsAppsByFoldedNameOrDescription) {
    for (const auto& [query, app] : {std::pair{"calar", "clock"}, {" KIŞ ", "notes"}, {"MÜZİK", "music"},
                                     {"Mu\u0308zI\u0307k", "music"}, {"c\u0327alar", "clock"}}) {
        press(key(KeyKind::Super));
        type(query);
        type("\n");
        EXPECT_EQ(take_requests(), Texts{std::string{"start "} + app});
    }

    // A query as long as it may be says so when a key is refused, and stops saying so when it is shorter again.
    press(key(KeyKind::Super));
    type(std::string(40, 'm'));
    EXPECT_EQ(desktop.launcher->matches().size(), 0u);
    EXPECT_EQ(desktop.launcher->query_note(), "(en çok 32 karakter)");
    press(key(KeyKind::Backspace));
    EXPECT_EQ(desktop.launcher->query_note(), "");
    press(key(KeyKind::Escape));
    settle();

    press(key(KeyKind::Super));
    type("yok\n");
    EXPECT_TRUE(desktop.is_launcher_open() && system.requests.empty());
    click({900, 500});
    settle();
    EXPECT_FALSE(desktop.launcher);
}

TEST_F(Shell, TheLauncherListsNewAppsAndRaisesASingleInstance) {
    for (const char* id : {"a", "b", "c"})
        system.files.install(id, "order=200");
    const auto music = open("Müzik");
    desktop.set_visible(music->id, false);

    click(centre(desktop.launcher_button()));
    for (const KeyKind kind :
         {KeyKind::Up, KeyKind::Right, KeyKind::Right, KeyKind::Down, KeyKind::Left, KeyKind::Enter})
        press(key(kind));
    EXPECT_EQ(take_requests(), Texts{"start b"});

    press(key(KeyKind::Super));
    click({90, 160});
    EXPECT_TRUE(window(music).visible && system.requests.empty());

    press(key(KeyKind::Super));
    click({500, 38 + 384 - 32});
    EXPECT_EQ(system.actions, std::vector{control::Action::Shutdown});
}

TEST_F(Shell, TheLauncherKeepsItsPowerButtonsOnTheScreenWithManyApps) {
    for (int number = 10; number < 32; ++number)
        system.files.install(base::format("app{}", number), base::format("order={}", 100 + number));
    system.start_catalog_reload();
    click(centre(desktop.launcher_button()));
    settle();
    ASSERT_EQ(desktop.launcher->matches().size(), 25);
    EXPECT_LE(desktop.launcher->footprint().bottom(), 800);

    // Five rows fit: the last app is reached by the wheel and by the arrows, which keep the selection in view.
    EXPECT_FALSE(desktop.launcher->hit({90, 38 + 80 + 4 * 112 + 50}) == launcher::Target{std::string{"app31"}});
    system.wheel = 3;
    pass();
    EXPECT_EQ(desktop.launcher->hit({90, 38 + 80 + 4 * 112 + 50}), launcher::Target{std::string{"app31"}});
    system.wheel = -5;
    pass();
    EXPECT_EQ(desktop.launcher->hit({90, 38 + 80 + 50}), launcher::Target{desktop.launcher->matches().front()->id});
    for (int step = 0; step < 6; ++step)
        press(key(KeyKind::Down));
    press(key(KeyKind::Enter));
    EXPECT_EQ(take_requests(), Texts{"start app31"});

    press(key(KeyKind::Super));
    click({500, 38 + 160 + 5 * 112 - 32});
    EXPECT_EQ(system.actions, std::vector{control::Action::Shutdown});
}

TEST(Launcher, EasesInAndOut) {
    launcher::Launcher launcher{1000, true, {}, 800};
    for (const auto [now, progress] : {std::pair{900, 0}, {1050, 148}, {1100, 224}, {1199, 256}, {9000, 256}})
        EXPECT_EQ(launcher.progress(now), progress);

    launcher.close(2000);
    launcher.close(2100);
    for (const auto [now, progress] : {std::pair{2000, 256}, {2035, 108}, {2070, 32}, {2139, 0}})
        EXPECT_EQ(launcher.progress(now), progress);
    EXPECT_EQ(launcher.progress(2140), std::nullopt);
}

TEST_F(Shell, MenusStayOnTheScreenAndSwallowOnlyEscape) {
    const auto program = open("w");
    menu_at({1275, 790});
    EXPECT_EQ(desktop.menu->rect.right(), 1276);
    EXPECT_EQ(desktop.menu->rect.bottom(), 790);
    press(key(KeyKind::Escape));
    EXPECT_TRUE(!desktop.menu && program->events.empty());

    menu_at(centre(window(program).title_bar()));
    choose("Sol yarıya yasla");
    EXPECT_EQ(menu_at(centre(window(program).title_bar())),
              (Texts{"Eski boyutuna döndür", "Büyüt", "Sağ yarıya yasla", "", "Masaüstü 2'ye taşı", "", "Kapat"}));
    type("x");
    EXPECT_TRUE(!desktop.menu && program->events.back().value == 'x');
    EXPECT_EQ(menu_at({900, 10}), Texts{});
}

// As bytes, a decomposed "Ölü" would come before "zeta"; composed, it comes after "öb", as the same name written
// composed does.
TEST(Desk, SortsADecomposedNameWhereTheComposedOneGoes) {
    std::vector<std::string> names;
    for (const desk::File& file : desk::arrange({{"zeta.c"}, {"O\u0308lu\u0308.JPG"}, {"öb.txt"}, {"Docs", true}}))
        names.push_back(file.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Docs", "zeta.c", "öb.txt", "O\u0308lu\u0308.JPG"}));
}

// An icon without a picture shows the name's first letter: composed where Unicode has the letter, else whole.
TEST(Icons, TakeTheFirstLetterWithItsMarks) {
    const std::pair<std::string_view, std::string_view> CASES[] = {
        {"O\u0308lu\u0308", "Ö"}, {"q\u0301x", "Q\u0301"}, {"\u1112\u1161\u11ABx", "\uD55C"}, {"ıx", "I"}, {"", ""}};
    for (const auto& [name, letter] : CASES)
        EXPECT_EQ(gui::icons::initial(name), letter) << name;
}

TEST_F(Shell, DesktopIconsOpenOnADoubleClick) {
    system.files.install("files", "name=Dosyalar");
    system.files.install("viewer", "name=Görüntüleyici");
    system.start_catalog_reload();
    system.scan = {"/home/ayse/Desktop",
                   desk::arrange({{"zeta.c"}, {"Ölü.JPG"}, {".gizli"}, {"öb.txt"}, {"docs", true}})};
    pass();
    ASSERT_EQ(desktop.desk.size(), 4);

    for (const desk::Entry& entry : desktop.desk) {
        click(centre(entry.rect));
        pass(450);
        click(centre(entry.rect));
        click(centre(entry.rect));
    }
    menu_at(centre(desktop.desk[1].rect));
    choose("Çöp kutusuna taşı");
    EXPECT_EQ(take_requests(), (Texts{"start files|/home/ayse/Desktop/docs", "start notes|/home/ayse/Desktop/zeta.c",
                                      "start notes|/home/ayse/Desktop/öb.txt",
                                      "start viewer|/home/ayse/Desktop/Ölü.JPG", "trash /home/ayse/Desktop/zeta.c"}));

    menu_at({700, 400});
    choose("Masaüstü simgelerini gizle");
    EXPECT_TRUE(desktop.desk.empty() && !system.saved->seen_by(1000).desktop_icons);
}

TEST_F(Shell, AnEntryWhoseAppIsMissingSaysSoAndStays) {
    const auto notice_after = [&](std::string_view label) {
        menu_at({700, 400});
        choose(label);
        pass();
        return desktop.notice ? desktop.notice->text : "";
    };
    EXPECT_EQ(notice_after("Burada terminal aç"), "“terminal” uygulaması yüklü değil");
    EXPECT_EQ(notice_after("Ekran ayarları…"), "“settings” uygulaması yüklü değil");
    EXPECT_TRUE(take_requests().empty());

    const Rect shown = desktop.notice_area();
    EXPECT_TRUE(shown.y >= 30 && shown.x > 0 && shown.right() < 1280);
    pass(4900);
    EXPECT_TRUE(desktop.notice);
    desktop.damage.take();
    pass(100);
    EXPECT_FALSE(desktop.notice);
    EXPECT_TRUE(std::ranges::any_of(desktop.damage.take(), [&](const Rect& rect) { return rect.intersect(shown) == shown; }));

    system.files.install("terminal", "name=Terminal");
    system.start_catalog_reload();
    EXPECT_EQ(notice_after("Burada terminal aç"), "");
    EXPECT_EQ(take_requests(), Texts{"start terminal|-d|/home/ayse/Desktop"});
}

TEST_F(Shell, TheScreenBlanksWhenIdleAndWakesOnInput) {
    set("screen_off", "5");
    type("x");
    pass(299'999);
    EXPECT_FALSE(desktop.blanked);
    pass(1);
    EXPECT_TRUE(desktop.blanked);
    move_to({1, 100});
    EXPECT_FALSE(desktop.blanked);
}

TEST(PanelTexts, FollowThePreferences) {
    const auto clock = [](const char* prefs, int hour) {
        return draw::clock_text(theme::Prefs::parse(prefs), base::CivilTime{2026, 8, 5, hour, 5, 9});
    };
    EXPECT_EQ(clock("", 7), "Çar 5 Ağu   07:05:09");
    EXPECT_EQ(clock("clock_24h=0\nshow_date=0\nclock_seconds=0", 0), "12:05 ÖÖ");
    EXPECT_EQ(clock("clock_24h=0\nshow_date=0", 12), "12:05:09 ÖS");
    EXPECT_EQ(draw::clock_text({}, std::nullopt), "--:--");

    ModelSystem system;
    EXPECT_EQ(draw::status_text({}, system), "10.0.2.15   •   AC   •   4 çekirdek");
    system.status.battery = {42, true};
    system.fps = 60;
    EXPECT_EQ(draw::status_text({}, system), "10.0.2.15   •   Pil %42 (şarj)   •   4 çekirdek   •   60 fps");
    EXPECT_EQ(draw::status_text(theme::Prefs::parse("status_items=0\nshow_fps=0\nmuted=1"), system), "Sessiz");
}

// On a narrow screen with a long status, the clock moves aside for the virtual desktops' buttons rather than lie
// under them, and the app's name gives way to it.
struct NarrowPanel : DesktopTest {
    NarrowPanel() : DesktopTest({800, 600}) {}

    // Where the clock's ink lies: what changes when only the clock's text does.
    Rect clock_ink() {
        pass();
        open("Kimsenin tanımadığı, upuzun başlıklı bir pencere");
        desktop.status_text = "eth: 10.0.2.15   •   Pil %100 (şarj)   •   4 çekirdek   •   60 fps";
        const auto panel = [&](std::string_view clock) {
            desktop.clock_text = clock;
            draw::prepare(desktop);
            Surface surface{desktop.screen.w, panel_height()};
            Canvas canvas = surface.canvas();
            draw::scene(desktop, canvas);
            return surface.pixels;
        };
        const auto with = panel("Çar 30 Ara   16:53:35"), without = panel("");
        Rect ink;
        for (size_t index = 0; index < with.size(); ++index) {
            if (with[index] != without[index])
                ink = ink.union_(Rect{static_cast<int32_t>(index % desktop.screen.w),
                                     static_cast<int32_t>(index / desktop.screen.w), 1, 1});
        }
        return ink;
    }
};

TEST_F(NarrowPanel, KeepsTheClockClearOfTheDesktopButtons) {
    const Rect ink = clock_ink();
    ASSERT_FALSE(ink.empty());
    EXPECT_LT(ink.right(), desktop.desktop_buttons()[0].x);
}

} // namespace
} // namespace gui::test

namespace gui::test {
namespace {

// A name that needs a third line must not look like the shorter name that fills two.
TEST(DeskLabels, ANameThatDoesNotFitEndsInAnEllipsis) {
    const auto drawn = [](size_t letters) {
        const std::vector<desk::Entry> entries = desk::layout({"/home/ayse/Desktop", {{std::string(letters, 'a')}}}, 800);
        Surface surface{300, 300};
        Canvas canvas = surface.canvas();
        desk::draw(canvas, entries, std::nullopt, 0xFF5FB4FF);
        return surface.pixels;
    };

    size_t per_line = 1; // the label is as wide as the cell less 8
    while (gfx::text::UI13.measure(std::string(per_line + 1, 'a')) <= desk::layout({"", {{"a"}}}, 800)[0].rect.w - 8)
        ++per_line;
    EXPECT_NE(drawn(2 * per_line), drawn(2 * per_line - 1));
    EXPECT_NE(drawn(2 * per_line + 1), drawn(2 * per_line));
    EXPECT_EQ(drawn(2 * per_line + 1), drawn(2 * per_line + 9)); // cut at the same place
}

} // namespace
} // namespace gui::test
