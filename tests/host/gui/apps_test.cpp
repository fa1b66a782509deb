// The app catalogue and the icons of apps.
#include <random>

#include "tests/host/gui/model.h"

namespace gui::test {
namespace {

using apps::App;
using apps::Catalog;

struct Apps : testing::Test {
    App parsed(const std::string& descriptor) {
        files.install("paint", descriptor);
        files.contents["/bin/tool"] = files.contents["/apps/paint/tool"] = "";
        return *Catalog::load(files, {}).get("paint");
    }

    static Texts ids(const auto& apps) {
        Texts found;
        for (const auto& app : apps)
            found.push_back(std::invoke(&App::id, app));
        return found;
    }

    ModelFiles files;
};

TEST_F(Apps, DescriptorsAreReadLineByLine) {
    const App app = parsed(" name = A=C \r\ntitle=C# IDE\norder=+7\ndock=0\nhidden=true\nsingle=1\nicon=dock\n"
                           "action=Aç | --new  file.txt\nbuilder=forj\naction=Düz");
    EXPECT_EQ(std::tie(app.name, app.title, app.exec), std::tuple("A=C", "C", "/apps/paint/paint"));
    EXPECT_EQ(std::tie(app.order, app.dock, app.hidden, app.single), std::tuple(7u, 0u, false, true));
    EXPECT_EQ(app.icon, icons::Icon::Dock);
    EXPECT_EQ(app.actions, (std::vector<apps::AppAction>{{"Aç", {"--new", "file.txt"}}, {"Düz", {}}}));

    EXPECT_EQ(parsed("order=4294967296").order, 100);
    EXPECT_EQ(parsed("dock=1\ndock=-1").dock, std::nullopt);
    EXPECT_EQ(parsed("name=Boya").title, "Boya");
    EXPECT_EQ(parsed("exec=tool").exec, "/apps/paint/tool");
    EXPECT_EQ(parsed("exec=/bin/tool").exec, "/bin/tool");
    EXPECT_EQ(parsed("icon=dock\nicon=image:../x.png").icon, std::nullopt);
    EXPECT_EQ(parsed("icon=dock\nicon=image:tool").icon, icons::Icon::Dock);
}

TEST_F(Apps, AreSortedFilteredAndPinned) {
    files.install("notes", "dock=2");
    files.install("twin2", "name=Notes");
    files.install("twin1", "name=Notes");
    files.install("late", "order=101\ndock=1");
    files.install("secret", "hidden=1\norder=1\ndock=2");
    files.install("waiting", "requires=/dev/dsp");
    files.install("broken", "exec=missing");
    files.install(".dot", "");

    const Catalog catalog = Catalog::load(files, {});
    EXPECT_EQ(ids(catalog.all()), (Texts{"secret", "twin2", "twin1", "notes", "waiting", "late"}));
    EXPECT_EQ(ids(catalog.installed()), (Texts{"twin2", "twin1", "notes", "late"}));
    EXPECT_EQ(ids(catalog.pinned("", "")), (Texts{"late", "secret", "notes"}));
    EXPECT_EQ(ids(catalog.pinned("notes, waiting,,gone,late", " late ,secret")), (Texts{"notes", "waiting", "late"}));

    files.install("notes", "dock=2\nicon=notes");
    EXPECT_FALSE(Catalog::load(files, catalog).looks_different_from(catalog));
    files.contents["/dev/dsp"] = "";
    EXPECT_TRUE(Catalog::load(files, catalog).looks_different_from(catalog));
}

TEST_F(Apps, TerminalAppsAreWrapped) {
    using apps::CommandLine;
    EXPECT_EQ(Catalog{}.command_line(parsed("exec=/bin/tool"), {"x"}), (CommandLine{"/bin/tool", {"tool", "x"}}));
    EXPECT_EQ(Catalog{}.command_line(parsed("exec=top -d 5\ntitle=Top\nterminal=1"), {"x"}),
              (CommandLine{"/apps/terminal/terminal", {"terminal", "-t", "Top", "top -d 5", "x"}}));
}

TEST_F(Apps, ACachedIconLooksLikeOneDrawnDirectly) {
    App app = parsed("icon=viewer");
    for (const bool with_picture : {false, true}) {
        if (with_picture)
            app.image =
                std::make_shared<apps::ImageIcon>(Image{base::Vector<uint32_t>(200 * 100, 0xFF204080), 200, 100});

        Surface direct{100, 100};
        Canvas canvas = direct.canvas();
        canvas.fill(canvas.bounds(), 0xFF806040);
        Surface cached = direct;
        apps::draw_icon(canvas, canvas.bounds(), &app, app.name, fonts().bold);
        cached.canvas().blend_image(*apps::IconCache{}.icon_layer(app, 100, fonts().bold), 0, 0);

        for (size_t index = 0; index < direct.pixels.size(); ++index)
            ASSERT_NEAR(gfx::pixel::green(cached.pixels[index]), gfx::pixel::green(direct.pixels[index]), 3) << index;
        EXPECT_EQ(std::ranges::count(direct.pixels, 0x204080), with_picture ? 84 * 42 : 0);
    }
}

// A letter tile painted from its coverage worked out once is the very tile its shape paints: at any place, cut by the
// clip, over any background, and falling back to the shape at a size it was not worked out for.
TEST(LetterTiles, FromTheirCoverageLookAsPaintedFromTheShape) {
    std::mt19937 dice{3};
    for (const int32_t side : {33, 56, 64, 96}) {
        const icons::TileCoverage known = icons::TileCoverage::of({side, side});
        for (int round = 0; round < 8; ++round) {
            // The last two lie wholly beside the clip, far to the left and to the right.
            const int32_t x = round == 6 ? -500 : round == 7 ? 161 : static_cast<int32_t>(dice() % 160) - 40;
            const Rect rect{x, static_cast<int32_t>(dice() % 160) - 40, side + (round == 5), side};
            Surface shape{160, 160};
            std::ranges::generate(shape.pixels, [&] { return dice() & 0xFFFFFF; });
            Surface table = shape;
            const Rect clip{static_cast<int32_t>(dice() % 40), 0, 120, 160};
            Canvas by_shape = shape.canvas().clipped(clip);
            Canvas by_table = table.canvas().clipped(clip);
            icons::letter(by_shape, rect, "Öykü", fonts().bold);
            icons::letter(by_table, rect, "Öykü", fonts().bold, &known);
            ASSERT_EQ(shape.pixels, table.pixels) << side << " at " << rect.x << ", " << rect.y;
        }
    }
}

TEST_F(Apps, TheIconCacheDropsItsOldestEntry) {
    App app = parsed("");
    apps::IconCache cache;
    const auto bitmap_of = [&](size_t number) {
        app.id = std::to_string(number);
        return cache.icon_layer(app, 2, fonts().bold);
    };

    const apps::IconBitmap first = bitmap_of(0);
    for (size_t number = 1; number < apps::IconCache::CAPACITY; ++number)
        bitmap_of(number);
    EXPECT_EQ(bitmap_of(0), first);
    bitmap_of(apps::IconCache::CAPACITY);
    EXPECT_NE(bitmap_of(0), first);
}

} // namespace
} // namespace gui::test
