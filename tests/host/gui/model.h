// A model of the machine under the desktop, and a user who sits at it.
#pragma once

#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "base/format.h"
#include "gui/desktop.h"

namespace gui::test {

using Texts = std::vector<std::string>;

struct ModelFiles : apps::Files {
    std::vector<std::string> folders(std::string_view) const override { return app_folders; }
    std::optional<base::Buffer<>> read(std::string_view path) const override;
    bool exists(std::string_view path) const override { return contents.contains(std::string{path}); }

    // Adds a folder with this app.conf and a program at the default path.
    void install(const std::string& id, const std::string& descriptor);

    Texts app_folders;
    std::map<std::string, std::string> contents;
};

// Background work is only noted in `requests`; a test delivers its result by hand.
struct ModelSystem : System {
    uint64_t uptime_ms() override { return now; }
    std::optional<base::CivilTime> local_time() override { return base::from_unix(1'800'000'000 + now / 1000); }
    MachineStatus machine_status() override { return status; }
    uint64_t frames_per_second() override { return fps; }
    void for_each(uint64_t count, base::FunctionRef<void(uint64_t)> job) override;

    PointerState poll_pointer() override { return {pointer, buttons, std::exchange(wheel, 0)}; }
    std::optional<KeyEvent> take_key() override;
    KeyboardState keyboard() override { return {.alt_held = alt_held}; }
    void claim_keyboard() override {}

    std::optional<Session> session() override { return user; }
    Texts account_names() override { return accounts; }
    bool is_valid_account_name(std::string_view name) override { return name != "root"; }
    bool start_login_check(Credentials typed) override;
    std::optional<LoginOutcome> take_login_outcome() override { return std::exchange(login_outcome, std::nullopt); }
    void begin_session() override { user = Session{credentials->name, "/home/" + credentials->name, 1001}; }
    void end_session() override { user.reset(); }

    std::shared_ptr<const apps::Catalog> catalog() override { return loaded; }
    void start_catalog_reload() override;
    bool take_catalog_change() override { return std::exchange(catalog_changed, false); }
    void start_app(std::string id, apps::Arguments arguments) override;
    std::optional<std::string> app_started_as(uint64_t pid) override;
    bool is_running(uint64_t pid) override { return !ended.contains(pid); }
    void forget_process(uint64_t pid) override { launched.erase(pid); }

    bool is_directory(std::string_view path) override { return !path.contains('.'); }
    void start_desk_scan() override {}
    std::optional<desk::Listing> take_desk_scan() override { return std::exchange(scan, std::nullopt); }
    void start_new_folder() override { requests.push_back("new folder"); }
    void start_trashing(std::string path) override { requests.push_back("trash " + path); }
    void start_wallpaper_load(std::string path, uint32_t uid, Size, uint8_t) override {
        requests.push_back(base::format("load {} as {}", path, uid));
    }
    std::optional<LoadedWallpaper> take_wallpaper() override { return std::exchange(picture, std::nullopt); }

    void save(const theme::Prefs& prefs) override { saved = prefs; }
    void apply(control::Pref pref, const theme::Prefs&) override { applied.insert(pref); }
    uint8_t volume() override { return 55; }
    int64_t time_offset_minutes() override { return time_offset; }
    void set_time_offset_minutes(int64_t minutes) override { time_offset = minutes; }
    void sound(uint32_t, uint32_t) override { requests.push_back("sound"); }
    void start_action(control::Action action) override { actions.push_back(action); }

    uint64_t now = 5000;
    MachineStatus status{"10.0.2.15", std::nullopt, 4};
    uint64_t fps = 0;
    Point pointer;
    uint8_t buttons = 0;
    int32_t wheel = 0;
    std::deque<KeyEvent> keys;
    bool alt_held = false;

    std::optional<Session> user = Session{"ayse", "/home/ayse", 1000};
    Texts accounts{"ayse"};
    std::optional<Credentials> credentials;
    std::optional<LoginOutcome> login_outcome;

    ModelFiles files;
    std::shared_ptr<const apps::Catalog> loaded = std::make_shared<apps::Catalog>();
    bool catalog_changed = false;
    std::map<uint64_t, std::string> launched;
    std::set<uint64_t> ended;

    std::optional<desk::Listing> scan;
    std::optional<LoadedWallpaper> picture;
    std::optional<theme::Prefs> saved;
    std::set<control::Pref> applied;
    int64_t time_offset = 180;
    Texts requests;
    std::vector<control::Action> actions;
};

// A window's program, which keeps what it is sent.
struct Program : app::EventSink {
    void push(const app::Event& event) override { events.push_back(event); }
    void close() override { closed = true; }
    bool is_closed() const override { return closed; }

    std::vector<app::Event> take() { return std::exchange(events, {}); }

    WindowId id = 0;
    std::vector<app::Event> events;
    bool closed = false;
};

KeyEvent key(KeyKind kind);
KeyEvent character(char32_t typed);
KeyEvent function_key(uint8_t number);
KeyEvent alt(KeyEvent key);

// Alt and the top-row key of a virtual desktop, counted from 1.
KeyEvent desktop_key(uint8_t number, bool shift = false);

Point centre(const Rect& rect);

// A desktop with "music" (pinned, single), "notes" (pinned, with an action) and "clock" installed. Whatever the user
// does is followed by one pass of the frame loop.
struct DesktopTest : testing::Test {
    explicit DesktopTest(Size screen = {1280, 800});

    void pass(uint64_t elapsed_ms = 16);

    // Runs the loop until nothing moves any more.
    void settle();

    void move_to(Point point);
    void button(uint8_t held);
    void click(Point point, uint8_t which = PointerState::PRIMARY);
    void drag(Point from, Point to);
    void press(const KeyEvent& pressed);
    void type(std::string_view text);
    void set(std::string_view key, std::string_view value);

    // Opens the menu at `point` and returns its labels.
    Texts menu_at(Point point);
    void choose(std::string_view label);

    // Each window gets a process of its own.
    std::shared_ptr<Program> open(std::string title, Size client = {400, 300});
    Window& window(const std::shared_ptr<Program>& program) { return *desktop.find_window(program->id); }

    ModelSystem system;
    Desktop desktop;
};

} // namespace gui::test

namespace gfx::canvas {
void PrintTo(const Rect& rect, std::ostream* out);
}

namespace abi {
void PrintTo(const WindowEvent& event, std::ostream* out);
}
