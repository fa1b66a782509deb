// desktop.conf, the theme, and setting commands.
#include "base/format.h"
#include "tests/host/gui/model.h"
#include "tests/support/log.h"

namespace gui::test {
namespace {

using control::Pref;
using theme::Prefs;
using Settings = DesktopTest;

// The line that a key has in the file; empty when it has none.
std::string line_of(const Prefs& prefs, std::string_view key) {
    const std::string text = prefs.serialize().value();
    const size_t start = text.find(base::format("\n{}=", key));
    return start == text.npos ? "" : text.substr(start + 1, text.find('\n', start + 1) - start - 1);
}

TEST(Prefs, DefaultsAreWrittenInTheOrderOfTheFile) {
    EXPECT_EQ(Prefs::parse("volume=60").serialize().value(),
              "# Kovra OS masaüstü ayarları (Ayarlar uygulaması yazar)\ndark=1\naccent=0\nwallpaper=preset:8\n"
              "wallpaper_dim=0\npanel_opacity=80\nanimations=1\nshadows=1\nnight_light=0\nnight_strength=35\n"
              "show_fps=1\nvsync=1\nparallel=1\nscreen_off=0\nclock_24h=1\nclock_seconds=1\nshow_date=1\ndock_size=1\n"
              "dock_magnify=1\ndock_running=1\ndock_add=\ndock_remove=\ndesktop_icons=1\nstatus_items=1\nui_sounds=1\n"
              "lid_action=0\npower_button=0\nmuted=0\nvolume=60\n");
}

TEST(Prefs, EveryValueIsBroughtIntoRangeAndSurvivesARoundTrip) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"dark", "dark=true", "dark=0"},
        {"dark", "dark=0\r\n\u00A0dark = 1 ", "dark=1"},
        {"dark", " # dark=0\ndark", "dark=1"},
        {"accent", "accent=9", "accent=1"},
        {"accent", "accent=300", "accent=7"},
        {"accent", "accent=2\naccent=-3", "accent=0"},
        {"panel_opacity", "panel_opacity=+10", "panel_opacity=30"},
        {"panel_opacity", "panel_opacity=50\npanel_opacity=99999999999999999999", "panel_opacity=80"},
        {"power_button", "power_button=9", "power_button=1"},
        {"mouse_speed", "mouse_speed=1000", "mouse_speed=400"},
        {"timezone", "timezone=-800", "timezone=-720"},
        {"timezone", "timezone=60\ntimezone=x", ""},
        {"layout", "layout=de", "layout=tr"},
        {"left_handed", "left_handed=no", "left_handed=0"},
        {"resolution", "resolution=1920x+1080", "resolution=1920x1080"},
        {"resolution", "resolution=800x600\nresolution=800x", ""},
        {"dock_add", "dock_add= a, b=c ", "dock_add=a, b=c"},
        {"wallpaper", "wallpaper=preset:300", "wallpaper=preset:0"},
        {"wallpaper", "wallpaper=solid:", "wallpaper=solid:0"},
        {"wallpaper", "wallpaper=image:a.png", "wallpaper=preset:0"},
        {"wallpaper", "wallpaper=image:/a:b #1.png", "wallpaper=image:/a:b #1.png"},
    };
    for (const auto& [key, text, line] : cases) {
        const Prefs prefs = Prefs::parse(text);
        EXPECT_EQ(line_of(prefs, key), line) << text;
        EXPECT_EQ(Prefs::parse(prefs.serialize().value()), prefs) << text;
    }
}

// The worst that a program, an app's folder name or a hand edit can put into a text field or an account's look: each is
// written so that it reads back as itself, or the whole file is refused and the old one stays.
TEST(Prefs, WorstValuesReadBackOrAreRefused) {
    const struct {
        std::string_view value;
        bool written;
    } cases[] = {
        {"a\nuser.0.dark=0", false},
        {"a\rb", false},
        {"a\x1b[30m", false},
        {"a\tb", false},
        {" a", false},
        {"a ", false},
        {"a\u00A0", false},
        {"\xff", false},
        {"a=b", true},
        {"#a", true},
        {"a # b", true},
        {"ş,ç,ğ", true},
        {"", true},
    };
    for (const auto& [value, written] : cases) {
        Prefs dock;
        dock.dock_add = value;
        Prefs look;
        look.looks[1000].values.insert_or_assign("dock_remove", std::string{value});
        for (const Prefs& prefs : {dock, look}) {
            const auto text = prefs.serialize();
            ASSERT_EQ(text.has_value(), written) << value;
            if (written)
                EXPECT_EQ(Prefs::parse(*text), prefs) << value;
        }
    }

    // Nor does such a line, put into the file by hand, reach the settings, where it would stop every later save.
    const Prefs read = Prefs::parse("dock_add=a\x01b\nuser.1000.dock_remove=\x7f\nvolume=5\n");
    EXPECT_EQ(read.dock_add, "");
    EXPECT_TRUE(read.looks.empty());
    EXPECT_TRUE(read.serialize());
}

TEST(Theme, FollowsThePreferences) {
    const theme::Theme dark = theme::Theme::from({});
    EXPECT_EQ(dark.accent, 0xFF5FB4FF);
    EXPECT_EQ(dark.panel_glass, 0x66121215);

    const theme::Theme light = theme::Theme::from({.dark = false, .accent = 14, .panel_opacity = 100});
    EXPECT_EQ(light.accent, 0xFF4FD18B);
    EXPECT_EQ(light.dock_glass, 0x7FFFFFFF);
    EXPECT_EQ(light.text, 0xFF1D1D1F);
}

TEST(Commands, MalformedOnesAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"dark", ""},
        {"dark", " 1"},
        {"Dark", "1"},
        {"dark", "2147483648"},
        {"timezone", "60"},
        {"action", "halt"},
        {"release", "timezone"},
        {"resolution", "800x"},
        {"wallpaper", "preset:256"},
        {"wallpaper", "solid:"},
        {"wallpaper", "image:a"},
        {"wallpaper", "image:/a\nuser.admin=1"},
        {"wallpaper", "image:/tmp/private.png "},
        {"wallpaper", "image:/tmp/private.png\u00A0"},
    };
    for (const auto& [key, value] : cases)
        EXPECT_FALSE(control::parse(key, value)) << key << "=" << value;
}

TEST_F(Settings, AreClampedSavedAndLoggedAsAskedFor) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"panel_opacity", "500", "100"}, {"wallpaper_dim", "-1", "0"}, {"screen_off", "255", "240"},
        {"brightness", "0", "5"},        {"profile", "7", "2"},        {"power_button", "-1", "0"},
        {"layout", "1", "us"},           {"mouse_speed", "1", "20"},   {"left_handed", "7", "1"},
    };
    for (const auto& [key, value, stored] : cases) {
        set(key, value);
        EXPECT_EQ(line_of(system.saved->seen_by(1000), key), base::format("{}={}", key, stored));
    }
    EXPECT_TRUE(support::take_log().contains("prefs: PanelOpacity = 500\n"));
    // Counted against the user who asked, in his share of the log.
    desktop.apply(control::parse("wallpaper_dim", "3").value(), 1001);
    EXPECT_TRUE(support::take_log().contains("[for 1001] prefs: WallpaperDim = 3\n"));

    EXPECT_FALSE(system.applied.contains(Pref::Brightness));
    set("release", "brightness");
    EXPECT_TRUE(system.applied.contains(Pref::Brightness));

    set("muted", "1");
    EXPECT_EQ(system.saved->volume, 55);
    set("volume", "30");
    EXPECT_FALSE(system.saved->muted);

    set("resolution", "1280x800");
    EXPECT_FALSE(desktop.pending_mode);
    set("resolution", "40000x1440");
    EXPECT_EQ(desktop.pending_mode, (theme::Resolution{40000, 1440}));

    system.time_offset = 830;
    set("action", "tz_plus");
    EXPECT_TRUE(system.time_offset == 840 && system.saved->timezone == 840);
}

TEST_F(Settings, AResetKeepsTheMachinesAndReachesTheDrivers) {
    for (const char* key : {"dark", "vsync", "volume"})
        set(key, "0");
    system.applied.clear();

    // The one who is signed in forgets his own choices; the machine's settings stay.
    set("action", "reset");
    EXPECT_EQ(system.saved->serialize().value(),
              Prefs::parse("wallpaper=solid:2\nvsync=0\nvolume=0").serialize().value());
    EXPECT_TRUE(desktop.theme.dark);
    EXPECT_EQ(system.applied, (std::set{Pref::Vsync, Pref::LidAction, Pref::PowerButton}));

    // With nobody signed in, the machine's look and behaviour go back to their defaults, but not its sound.
    system.end_session();
    pass();
    set("action", "reset");
    EXPECT_EQ(system.saved->serialize().value(), Prefs::parse("volume=0").serialize().value());
}

TEST_F(Settings, APictureIsShownOnlyIfItIsStillWantedWhenItArrives) {
    const auto deliver = [&](const char* path, Size size) {
        system.picture = {theme::Image{path}, Surface{size.w, size.h}};
        pass();
        return desktop.wallpaper.pixels[0] == 0;
    };

    const auto choose = [&](std::string_view wallpaper, uint32_t uid) {
        desktop.apply(control::parse("wallpaper", wallpaper).value(), uid);
        pass();
    };

    choose("image:/a.png", 1000);
    choose("image:/b.png", 1001);
    choose("image:/b.png", 1000);
    EXPECT_EQ(system.requests, (Texts{"load /a.png as 1000", "load /b.png as 1001"}));
    EXPECT_FALSE(deliver("/a.png", desktop.screen));
    EXPECT_FALSE(deliver("/b.png", {800, 600}));
    EXPECT_TRUE(deliver("/b.png", desktop.screen));

    // Who chose the picture is kept with it, for the loads at later starts; another choice forgets it.
    EXPECT_EQ(Prefs::parse(system.saved->serialize().value()).seen_by(1000).wallpaper_uid, 1001u);
    choose("preset:3", 1000);
    EXPECT_EQ(system.saved->seen_by(1000).wallpaper_uid, std::nullopt);
}

TEST(Prefs, AnAccountSeesItsOwnLookOverTheMachines) {
    const Prefs prefs = Prefs::parse("dark=0\naccent=2\nwallpaper=solid:4\nuser.1000.accent=11\nuser.1000.dark=1\n"
                                     "user.1001.wallpaper=image:/home/veli/a b.png\nuser.1001.wallpaper_uid=1001\n"
                                     "user.x.dark=1\nuser.1002.colour=1\nuser.1003.accent=mavi\n");
    EXPECT_EQ(prefs.looks.size(), 3u); // neither a line without a uid nor one of an unknown field
    EXPECT_EQ(Prefs::parse(prefs.serialize().value()), prefs);
    EXPECT_FALSE(prefs.seen_by(1000).serialize().value().contains("user."));

    const auto look = [&](std::optional<uint32_t> uid) {
        const Prefs seen = prefs.seen_by(uid);
        return base::format("{} {} {} {}", seen.dark, seen.accent, theme::to_text(seen.wallpaper),
                            seen.wallpaper_uid.value_or(0));
    };
    EXPECT_EQ(look(1000), "true 3 solid:4 0");
    EXPECT_EQ(look(1001), "false 2 image:/home/veli/a b.png 1001");
    EXPECT_EQ(look(1002), "false 2 solid:4 0");
    EXPECT_EQ(look(std::nullopt), "false 2 solid:4 0");
}

TEST_F(Settings, EachAccountKeepsItsOwnLookAndTheLoginScreenTheMachines) {
    set("dark", "0");
    set("accent", "3");
    set("wallpaper", "solid:5");
    set("panel_opacity", "50");
    set("volume", "40");
    desktop.set_dock_pin("music", false);
    // An id with the lists' separator or a space at an end would read back as other apps; it changes nothing.
    for (const std::string id : {"notes,clock", " notes", "notes "})
        desktop.set_dock_pin(id, true);
    EXPECT_EQ(desktop.prefs().dock_add, "");
    desktop.menu_action(menu::ToggleDesktopIcons{});
    EXPECT_FALSE(desktop.theme.dark);
    EXPECT_EQ(desktop.theme.accent, theme::ACCENTS[3].colour);
    EXPECT_FALSE(desktop.prefs().desktop_icons);
    EXPECT_EQ(desktop.prefs().dock_remove, "music");
    // The machine's look stays as it was; its sound is the machine's own.
    EXPECT_EQ(system.saved->dark, true);
    EXPECT_EQ(system.saved->panel_opacity, 80);
    EXPECT_TRUE(system.saved->desktop_icons);
    EXPECT_EQ(system.saved->dock_remove, "");
    EXPECT_EQ(system.saved->volume, 40);

    system.end_session();
    pass();
    EXPECT_TRUE(desktop.theme.dark);
    EXPECT_EQ(desktop.theme.accent, theme::ACCENTS[0].colour);
    EXPECT_EQ(desktop.seen().wallpaper, theme::Wallpaper{theme::Solid{2}});

    type("can\nsecret\n"); // another account, which has chosen nothing
    system.login_outcome = LoginOutcome{};
    pass();
    pass();
    ASSERT_EQ(system.user->uid, 1001u);
    EXPECT_TRUE(desktop.theme.dark);
    EXPECT_TRUE(desktop.prefs().desktop_icons);
    EXPECT_EQ(desktop.prefs().panel_opacity, 80);
    EXPECT_EQ(desktop.prefs().dock_remove, "");
    set("accent", "5");
    using Values = std::map<std::string, std::string, std::less<>>;
    EXPECT_EQ(system.saved->looks.at(1000).values, (Values{{"accent", "3"},
                                                           {"dark", "0"},
                                                           {"desktop_icons", "0"},
                                                           {"dock_remove", "music"},
                                                           {"panel_opacity", "50"},
                                                           {"wallpaper", "solid:5"},
                                                           {"wallpaper_uid", ""}}));
    EXPECT_EQ(system.saved->looks.at(1001).values, (Values{{"accent", "5"}}));
    EXPECT_EQ(Prefs::parse(system.saved->serialize().value()), *system.saved);

    set("action", "reset"); // forgets his own look, and nobody else's
    EXPECT_EQ(desktop.theme.accent, theme::ACCENTS[0].colour);
    EXPECT_FALSE(system.saved->looks.contains(1001));
    EXPECT_TRUE(system.saved->looks.contains(1000));
}

} // namespace
} // namespace gui::test
