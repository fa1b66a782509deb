// The whole state of the desktop. It includes no kernel header: the machine is reached through `System`, so all of it
// runs on the host too. In the kernel one instance lives in `gui::DESKTOP`, whose lock guards it.
//
// Nothing here draws at once. An operation changes the state and records in `damage` which part of the screen no longer
// shows it; `compose_frame` then redraws just that. Each group of operations below has a source file of its own.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "gui/app_icons.h"
#include "gui/draw/scene.h"
#include "gui/launcher.h"
#include "gui/login.h"
#include "gui/menu.h"
#include "gui/system.h"
#include "gui/window.h"

namespace gui {

// Whether the pieces of a frame are drawn on all processors.
inline constinit std::atomic<bool> PARALLEL{true};

struct DockItem {
    static constexpr int32_t FULL_ZOOM = 256;

    // Set for a window that belongs to no known app; the item then stands for that one window.
    std::optional<WindowId> window;
    std::string label;
    std::optional<std::string> app;
    Rect rect;
    int32_t zoom = 0;
    bool running = false;
    bool active = false;

    // The first item that is not pinned.
    bool gap_before = false;
};

// The zoom that an item moves towards: full under the pointer, and none from two icon sizes away.
int32_t dock_zoom_target(const DockItem& item, int32_t pointer_x, int32_t icon_size, bool magnify);

struct Desktop {
    static constexpr WindowId FIRST_WINDOW_ID = 100;

    // A title bar being dragged.
    struct Drag {
        WindowId window;
        Point grab; // The pointer relative to the frame.
        Point start;
    };

    // A resize handle being dragged.
    struct Resizing {
        WindowId window;
        Point start;
        Size client;
    };

    struct Switcher {
        std::vector<WindowId> windows; // From the top down.
        size_t selected;
    };

    struct DeskClick {
        size_t index;
        uint64_t time_ms;
    };

    // The pointer's position is read from `system`.
    Desktop(System& system, Size screen, theme::Prefs prefs);

    // The frame loop (desktop.cpp).

    // Collects the results of background work and advances everything that depends on the time.
    void update(uint64_t now);

    // Redraws the damage into `canvas`, which covers the screen, and returns the pieces that were drawn.
    std::vector<Rect> compose_frame(Canvas canvas);
    bool is_animating() const;

    // Fills caches ahead of their use, a little at a time. Returns whether more remains.
    bool prewarm();

    // Adapts everything to a new display mode, with the pointer in the middle.
    void resize(Size new_screen);

    Rect screen_rect() const { return {0, 0, screen.w, screen.h}; }

    // The top panel, and what its buttons overhang in the large size class.
    Rect panel_area() const { return {0, 0, screen.w, panel_height() + sized(0, 10)}; }
    Rect launcher_button() const { return {scaled(6), scaled(1), sized(28, 36), sized(28, 36)}; }
    std::array<Rect, DESKTOP_COUNT> desktop_buttons() const;

    // Windows (windows.cpp). An id that names no window is ignored.

    Window* find_window(WindowId id);
    const Window* find_window(WindowId id) const;
    const Window* kiosk_window() const;

    // The window that gets the keys: one in kiosk mode, else the topmost that is visible.
    const Window* active_window() const;
    const Window* window_at(Point point) const;

    // The id of the app that a window belongs to.
    std::optional<std::string> app_of(const Window& window) const;

    // The name of that app, else the window's title.
    std::string name_of(const Window& window) const;

    WindowId add_window(Window window);
    void remove_window(WindowId id);
    void raise(WindowId id);
    void set_visible(WindowId id, bool visible);
    void bring_forward(WindowId id);

    // Asks the program to close the window, and hides it whatever the program does.
    void request_close(WindowId id);

    // Copies `block` into the client at (x, y), where it must fit.
    void present(Window& window, Image block, int32_t x, int32_t y);

    void drag_window(WindowId id, Point corner);
    void resize_window(WindowId id, Size client);
    Rect snap_frame(Side side) const;
    void snap_window(WindowId id, Side side);
    void unsnap_window(WindowId id, std::optional<Point> corner = {});
    void toggle_maximize(WindowId id);
    void switch_desktop(uint8_t target);
    void move_to_desktop(WindowId id, uint8_t target);

    // Returns false when there is no such window, or no memory for its new size.
    bool set_kiosk(WindowId id, bool on);

    // The lowest window worth drawing within `clip`: one that covers it all. Without one the background is needed.
    std::optional<size_t> visible_from(const Rect& clip) const;
    void send_to_app(WindowId id, const app::Event& event) const;

    // Input (pointer.cpp, keys.cpp).

    // One pass over the pointer and the waiting keys.
    void handle_input();

    // The dock (dock.cpp).

    int32_t dock_icon_size() const;
    Rect dock_background() const;

    // The box of the hovered item's name; empty when none is hovered.
    Rect dock_label() const;

    // Everything that the dock paints.
    Rect dock_area() const;
    void relayout_dock();
    void animate_dock();
    void set_dock_pin(const std::string& app, bool pin);

    // Commands (settings.cpp, actions.cpp, context_menus.cpp).

    // `uid` asked for it; a picture that it chooses is read with that user's rights.
    void apply(const control::Command& command, uint32_t uid = 0);
    void action(control::Action action);
    void menu_action(const MenuAction& action);

    // Brings the app's window forward, or starts the app if it has none or a new instance is wanted and allowed.
    void launch(const std::string& app, bool new_instance);

    // A short message under the top panel that goes away by itself (notice.cpp).
    struct Notice {
        std::string text;
        uint64_t shown_ms;
    };
    void show_notice(std::string text);
    Rect notice_card() const; // empty while there is none
    Rect notice_area() const; // the card with its shadow
    void open_menu(Point corner, std::vector<menu::Item> items);
    void open_launcher();
    void close_launcher();
    bool is_launcher_open() const { return launcher && !launcher->is_closing(); }

    System& system;
    Size screen;
    gfx::canvas::Damage damage;

    // In stacking order: the last is on top.
    std::vector<Window> windows;
    uint8_t current_desktop = 0;
    WindowId next_window_id = FIRST_WINDOW_ID;

    // What the pointer and the keyboard are in the middle of.
    std::optional<Drag> drag;
    std::optional<Resizing> resizing;
    std::optional<WindowId> press_target; // Gets the moves and the release, wherever they happen.
    std::optional<Side> snap_zone;
    Rect snap_preview;
    std::optional<Switcher> switcher;
    Point last_pointer;
    uint8_t last_buttons = 0;
    bool launcher_button_hover = false;

    // The shell's surfaces.
    std::vector<DockItem> dock;
    std::optional<size_t> dock_hover;
    bool pointer_in_dock = false;
    std::optional<launcher::Launcher> launcher;
    std::optional<menu::Menu> menu;
    std::optional<login::Login> login;
    std::optional<Notice> notice;
    std::vector<desk::Entry> desk;
    std::optional<size_t> desk_selection;
    std::string clock_text;
    std::string status_text;

    // Appearance. `kept` holds the machine's settings and each account's own, as desktop.conf does; the one who is
    // signed in sees his own, and a change is made through `change_prefs`, which keeps it for him.
    theme::Prefs kept;
    std::optional<uint32_t> viewer;
    theme::Theme theme;
    const theme::Prefs& prefs() const { return seen_; }
    const theme::Prefs& seen() const { return seen_; }
    void change_prefs(const std::function<void(theme::Prefs&)>& change);
    Image wallpaper;
    Image backdrop; // The blurred wallpaper that shows through glass.
    uint64_t backdrop_generation = 0;
    apps::IconCache icon_cache;
    draw::Prepared prepared;

    uint64_t frame_ms;
    bool blanked = false;

    // A display mode that a command asked for. The frame loop changes the mode, without the lock.
    std::optional<theme::Resolution> pending_mode;

private:
    theme::Prefs seen_; // what `kept` is to `viewer`
    // desktop.cpp
    void damage_screen() { damage.add(screen_rect()); }
    void damage_panel() { damage.add(panel_area()); }
    void update_desk();
    void show_desk(desk::Listing listing);
    void update_catalog();
    void update_sign_in();
    void end_interactions();
    void update_launcher();
    bool render_launcher(launcher::Launcher& rendered);
    void update_blanking();
    void update_every_second();
    void rebuild_panel_texts();
    void remove_ended_windows();

    // wallpaper.cpp
    void reload_wallpaper();
    void install_loaded_wallpaper();
    void wallpaper_changed();

    // windows.cpp
    std::optional<WindowId> active_id() const;
    void windows_changed(std::optional<WindowId> previously_active);
    void end_gestures();
    void move_window(Window& window, Point corner);
    bool replace_client(Window& window, Size size, uint32_t colour);
    void fit_to_screen(Window& window);

    // pointer.cpp
    void handle_login_input(bool pressed);
    void note_activity();
    void hover(Point point);
    void primary_press(Point point);
    bool press_on_shell(Point point);
    void press_on_window(WindowId id, Point point);
    void secondary_press(Point point);
    void primary_release(Point point);
    void wheel(Point point, int32_t steps);
    void pointer_moved(Point point);
    void continue_drag(Point point);
    void set_snap_zone(std::optional<Side> zone);
    const Window* client_at(Point point) const;
    void desk_press(Point point);
    void select_desk(std::optional<size_t> selection);

    // keys.cpp
    void handle_key(const KeyEvent& key);
    bool handle_shortcut(const KeyEvent& key);
    void switch_next();
    void commit_switcher(bool alt_held);

    // dock.cpp
    void layout_dock_rects();
    int32_t zoomed_size(int32_t zoom) const;
    int32_t zoom_target(const DockItem& item) const;
    std::optional<size_t> dock_item_at(Point point) const;
    DockItem* dock_item_for(const Window& window);
    void update_dock_hover();
    void dock_click(size_t index);
    bool prewarm_dock();

    // settings.cpp
    // `uid` asked for it; the log line counts against him.
    void set_pref(control::Pref pref, int32_t value, uint32_t uid);
    void set_wallpaper(const theme::Wallpaper& choice, uint32_t uid);
    void slider_released(control::Pref pref);
    void step_timezone(int32_t minutes);
    void reset_prefs();
    void appearance_changed();
    // Shows the look of this account, or the machine's while nobody is signed in.
    void see_as(std::optional<uint32_t> uid);

    // notice.cpp
    void expire_notice(uint64_t now);
    // Starts the app, or says that it is not installed.
    void start_app(const std::string& id, apps::Arguments arguments);

    // actions.cpp
    void close_app_windows(const std::string& app);
    void close_menu();
    void remove_all_windows();
    void handle_launcher_outcome(const launcher::Outcome& outcome);
    void run_launcher_target(const launcher::Target& target);

    // context_menus.cpp
    void open_desktop_menu(Point point);
    void open_icon_menu(Point point, const desk::Entry& entry);
    void open_window_menu(Point point, const Window& window);
    void open_dock_menu(Point point, const DockItem& item);

    desk::Listing desk_listing;
    std::optional<DeskClick> desk_last_click;
    std::optional<uint64_t> desk_scan_ms; // Nothing when a scan is due.
    uint64_t dock_anim_ms = 0;
    size_t prewarm_next = 0;
    GlassCache launcher_background;
    std::optional<uint64_t> prewarmed_generation;
    std::optional<int32_t> launcher_progress; // As last drawn.
    std::optional<uint64_t> clock_second;
    uint64_t last_input_ms;
};

} // namespace gui
