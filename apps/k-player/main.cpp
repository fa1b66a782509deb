// k-player [file]: the music player. One thread feeds the sound device, draws the window and takes its events in turn.
#include "apps/k-player/player.h"
#include "user/src/io.h"
#include "user/src/process.h"

namespace k_player {
namespace {

using kovra::sys::uptime_ms;

constexpr uint32_t WINDOW_WIDTH = 980;
constexpr uint32_t WINDOW_HEIGHT = 640;

constexpr uint64_t PLAYING_WAKE_MS = 40;
constexpr uint64_t IDLE_WAKE_MS = 1000;

std::string home_folder(const kovra::desktop::Info& desktop) {
    const std::string_view home = desktop.get("user.home").value_or("");
    return home.empty() ? "/home/" + kovra::process::username() : std::string{home};
}

void start(Player& player, kovra::Arguments arguments) {
    const kovra::desktop::Info desktop = kovra::desktop::query().value_or(kovra::desktop::Info{});
    player.theme = kovra::theme::Theme::from(desktop.prefs());
    player.home = home_folder(desktop);
    player.library = scan_library(player.home);

    std::optional<size_t> chosen;
    if (arguments.size() > 1)
        chosen = player.find_or_add(kovra::fs::join(kovra::process::cwd(), arguments[1]));

    if (kovra::Result<kovra::fs::File> device = kovra::fs::File::open("/dev/dsp", abi::OPEN_WRITE))
        player.audio = std::move(*device);

    player.seed = kovra::sys::now_ns() | 1;
    player.reshuffle();
    if (chosen)
        player.load(*chosen);
}

// Returns when the user closes the window.
void run(Player& player) {
    for (;;) {
        player.refill(uptime_ms());
        if (player.needs_redraw(uptime_ms()))
            player.render(uptime_ms());

        player.window.poll(player.is_running() ? PLAYING_WAKE_MS : IDLE_WAKE_MS);
        while (const std::optional<kovra::gui::Event> event = player.window.event(0)) {
            if (event->kind == abi::EVENT_CLOSE)
                return;
            player.handle(*event, uptime_ms());
        }
    }
}

} // namespace
} // namespace k_player

int kovra::main(Arguments arguments) {
    using namespace k_player;

    const int32_t scale = ui::screen_scale();
    Result<kovra::gui::Window> window =
        kovra::gui::Window::create(std::min(WINDOW_WIDTH * scale, abi::MAX_WINDOW_WIDTH),
                                   std::min(WINDOW_HEIGHT * scale, abi::MAX_WINDOW_HEIGHT), "K-Player");
    if (!window) {
        io::print_err("k-player: pencere açılamadı ({})\n", std::to_underlying(window.error()));
        return 1;
    }

    Player player{.window = std::move(*window), .scale = scale};
    start(player, arguments);
    io::print("k-player: ready ({} parça)\n", player.library.size());
    run(player);
    return 0;
}
