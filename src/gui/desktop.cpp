// The desktop's life from frame to frame: housekeeping, composition, and the change to another display mode.
#include "gui/desktop.h"

#include "gui/draw/panel_texts.h"
#include "log/log.h"

namespace gui {
namespace {

constexpr uint64_t DESK_SCAN_INTERVAL_MS = 3000;

} // namespace

Desktop::Desktop(System& system, Size screen, theme::Prefs prefs)
    : system(system), screen(screen), last_pointer(system.poll_pointer().position), kept(std::move(prefs)),
      viewer(system.session().transform([](const Session& session) { return session.uid; })),
      frame_ms(system.uptime_ms()), last_input_ms(frame_ms) {
    seen_ = kept.seen_by(viewer);
    theme = theme::Theme::from(seen_);
    LARGE_UI = screen.h >= LARGE_SCREEN_HEIGHT;
    reload_wallpaper();
    relayout_dock();
}

void Desktop::update(uint64_t now) {
    frame_ms = now;

    update_desk();
    update_catalog();
    commit_switcher(system.keyboard().alt_held);
    update_sign_in();
    update_launcher();
    animate_dock();
    install_loaded_wallpaper();
    expire_notice(now);
    update_blanking();
    update_every_second();
    remove_ended_windows();
}

void Desktop::update_desk() {
    const std::optional<Session> session = prefs().desktop_icons && !login ? system.session() : std::nullopt;
    if (!session) {
        desk_scan_ms.reset();
        return show_desk({});
    }

    if (!desk_scan_ms || frame_ms - *desk_scan_ms >= DESK_SCAN_INTERVAL_MS) {
        desk_scan_ms = frame_ms;
        system.start_desk_scan();
    }

    std::optional<desk::Listing> listing = system.take_desk_scan();
    if (listing && listing->folder == desk::folder(session->home))
        show_desk(std::move(*listing));
}

void Desktop::show_desk(desk::Listing listing) {
    if (listing == desk_listing)
        return;

    damage.add(desk::bounds(desk));
    desk_listing = std::move(listing);
    desk = desk::layout(desk_listing, screen.h);
    damage.add(desk::bounds(desk));

    desk_selection.reset();
    desk_last_click.reset();
}

void Desktop::update_catalog() {
    if (!system.take_catalog_change())
        return;

    icon_cache.clear();
    relayout_dock();
    if (is_launcher_open())
        launcher.emplace(frame_ms, prefs().animations, system.catalog()->installed(), screen.h);
    damage_screen();
}

void Desktop::update_sign_in() {
    if (!login && !system.session()) {
        // However the session ended, the next user must find nothing of it.
        remove_all_windows();
        end_interactions();
        show_desk({});
        login.emplace(system);
        system.claim_keyboard();
        see_as(std::nullopt);
    }
    if (!login)
        return;

    switch (login->poll()) {
    case login::Poll::Unchanged: break;
    case login::Poll::Refused: damage.add(login->card_area(screen)); break;
    case login::Poll::SignedIn:
        login.reset();
        system.begin_session();
        system.claim_keyboard();
        see_as(system.session().transform([](const Session& session) { return session.uid; }));
        damage_screen();
        break;
    }
}

// Ends the gestures, and drops everything that has popped up.
void Desktop::end_interactions() {
    end_gestures();
    launcher.reset();
    menu.reset();
    damage_screen();
}

void Desktop::update_launcher() {
    if (!launcher) {
        launcher_progress.reset();
        return;
    }

    const bool rendered = render_launcher(*launcher);
    const std::optional<int32_t> progress = launcher->progress(frame_ms);
    if (rendered || !progress || progress != launcher_progress)
        damage.add(launcher->footprint());

    launcher_progress = progress;
    if (!progress)
        launcher.reset();
}

bool Desktop::render_launcher(launcher::Launcher& rendered) {
    const std::string user_name = system.session().value_or(Session{}).name;
    return rendered.render_if_needed(
        {theme, backdrop, backdrop_generation, launcher_background, icon_cache, user_name});
}

void Desktop::update_blanking() {
    if (prefs().screen_off == 0 || blanked || frame_ms < last_input_ms + prefs().screen_off * uint64_t{60'000})
        return;

    blanked = true;
    damage_screen();
    log::serial("gui: screen blanked after {} min idle\n", prefs().screen_off);
}

void Desktop::update_every_second() {
    const uint64_t second = frame_ms / 1000;
    if (std::exchange(clock_second, second) == second)
        return;

    rebuild_panel_texts();
    if (login && login->refresh_surroundings())
        damage_screen();
}

void Desktop::rebuild_panel_texts() {
    std::string clock = draw::clock_text(prefs(), system.local_time());
    std::string status = draw::status_text(prefs(), system);
    if (clock == clock_text && status == status_text)
        return;

    clock_text = std::move(clock);
    status_text = std::move(status);
    if (!login && !blanked)
        damage_panel();
}

void Desktop::remove_ended_windows() {
    // An exiting process closes its channels a moment before it stops counting as running.
    const auto has_ended = [&](const Window& window) {
        return (window.channel && window.channel->is_closed()) || !system.is_running(window.owner);
    };

    for (auto ended = std::ranges::find_if(windows, has_ended); ended != windows.end();
         ended = std::ranges::find_if(windows, has_ended)) {
        const uint64_t owner = ended->owner;
        remove_window(ended->id);
        system.forget_process(owner);
    }
}

std::vector<Rect> Desktop::compose_frame(Canvas canvas) {
    if (damage.empty())
        return {};

    draw::prepare(*this);

    std::vector<Rect> areas = damage.take();
    for (Rect& area : areas)
        area = area.intersect(screen_rect()).intersect(canvas.bounds());
    std::erase_if(areas, [](const Rect& area) { return area.empty(); });

    std::vector<Rect> pieces = gfx::canvas::split_bands(areas);
    draw::compose(*this, canvas, pieces);
    return pieces;
}

bool Desktop::is_animating() const {
    const bool launcher_moves = launcher && (launcher->is_closing() || launcher_progress != launcher::Launcher::OPEN);
    const auto is_zooming = [&](const DockItem& item) { return item.zoom != zoom_target(item); };
    return switcher || launcher_moves || (prefs().dock_magnify && std::ranges::any_of(dock, is_zooming));
}

bool Desktop::prewarm() {
    const bool more = prewarm_dock();

    if (!launcher && std::exchange(prewarmed_generation, backdrop_generation) != backdrop_generation) {
        launcher::Launcher unseen{0, false, system.catalog()->installed(), screen.h};
        render_launcher(unseen);
    }
    return more;
}

void Desktop::resize(Size new_screen) {
    screen = new_screen;
    LARGE_UI = screen.h >= LARGE_SCREEN_HEIGHT;
    last_pointer = {screen.w / 2, screen.h / 2};

    end_interactions();
    reload_wallpaper();
    for (Window& window : windows)
        fit_to_screen(window);

    desk = desk::layout(desk_listing, screen.h);
    icon_cache.clear(); // Letter tiles hold a font of the old size class.
    relayout_dock();
    rebuild_panel_texts();

    const theme::Resolution resolution{static_cast<uint32_t>(screen.w), static_cast<uint32_t>(screen.h)};
    change_prefs([&](auto& prefs) { prefs.resolution = resolution; });
}

std::array<Rect, DESKTOP_COUNT> Desktop::desktop_buttons() const {
    const int32_t side = scaled(22);
    const int32_t right = screen.w - scaled(16) - fonts().regular.measure(status_text) - scaled(18);
    const Rect last{right - side, (panel_height() - side) / 2, side, side};
    return {last.offset(-side - scaled(6), 0), last};
}

} // namespace gui
