#include "apps/setup/setup.h"

#include "apps/setup/pages.h"
#include "user/src/fs.h"
#include "user/src/gui.h"
#include "user/src/io.h"
#include "user/src/process.h"

namespace setup {
namespace {

using namespace kovra;
using kovra::gui::Event;
using kovra::gui::Window;

constexpr uint32_t WIDTH = 900;
constexpr uint32_t HEIGHT = 600;

constexpr uint64_t IDLE_WAIT_MS = 30'000;
constexpr uint64_t APPROVAL_WAIT_MS = 500;

constexpr std::string_view STORE = "/apps/store/store";
constexpr std::array<std::string_view, 3> INSTALL_PANEL{"store", "--install", "kovra-panel"};

// Leaves the marker that keeps the desktop from starting the wizard again.
void finish() {
    ecosystem::make_config_folder();
    static_cast<void>(kovra::fs::write(ecosystem::config_folder() + "/welcome", "1\n"));
    io::print("setup: finished\n");
}

class Setup {
public:
    Setup(Window window, int32_t scale) : window_(std::move(window)), scale_(scale) { refresh_theme(); }

    int run() {
        io::print("setup: ready\n");
        while (!ended_) {
            // An approval is awaited on whichever page is showing.
            dirty_ |= account_.poll_approval();
            if (dirty_)
                render();

            // Nobody chose to end here, so no marker is left and the wizard comes back.
            const auto event = window_.next_event(account_.approval ? APPROVAL_WAIT_MS : IDLE_WAIT_MS);
            if (!event)
                return 1;
            if (*event)
                handle(**event);
        }
        finish();
        return 0;
    }

private:
    void handle(const Event& event) {
        const auto hit = ui::hit_at(hits_, event.x, event.y);
        switch (event.kind) {
        case abi::EVENT_MOVE: return set_hover(hit ? std::optional(hit->rect) : std::nullopt);
        case abi::EVENT_BUTTON_DOWN:
            if (hit)
                activate(hit->id);
            return;
        case abi::EVENT_KEY: return press(event.value);
        case abi::EVENT_CLOSE: ended_ = true; return;
        case abi::EVENT_RESIZED:
            window_.resize(event.x, event.y);
            dirty_ = true;
            return;
        default: return;
        }
    }

    void set_hover(std::optional<ui::Rect> rect) {
        dirty_ |= rect != hover_;
        hover_ = rect;
    }

    void press(uint32_t key) {
        if (key == abi::key::ESCAPE)
            ended_ = true;
        else if (page_ == Page::Account && account_.shows_form())
            press_in_form(key);
        else if (key == abi::key::ENTER)
            activate({Control::Next});
    }

    void press_in_form(uint32_t key) {
        const bool in_password = account_.focus == Account::PASSWORD;
        if (key == abi::key::ENTER && in_password)
            activate({Control::SignIn});
        else if (key == abi::key::ENTER || key == abi::key::TAB)
            activate({Control::Field, in_password ? Account::EMAIL : Account::PASSWORD});
        else
            account_.fields[account_.focus].edit(key);
        dirty_ = true;
    }

    void activate(Control control) {
        switch (control.kind) {
        case Control::Next: turn_page(+1); break;
        case Control::Back: turn_page(-1); break;
        case Control::InstallPanel: install_panel(); break;
        case Control::Skip:
        case Control::Done: ended_ = true; break;
        case Control::Dark: apply("dark", control.choice ? "1" : "0"); break;
        case Control::Accent: apply("accent", base::format("{}", control.choice)); break;
        case Control::Wallpaper: apply("wallpaper", theme::to_text(theme::Preset{control.choice})); break;
        case Control::Field: account_.focus = control.choice; break;
        case Control::SignIn: account_.login([&] { render(); }); break;
        }
        dirty_ = true;
    }

    // The store is a program of its own, which not every system has: the wizard then stays open and says so.
    void install_panel() {
        const auto started = process::spawn(STORE, INSTALL_PANEL);
        if (started)
            ended_ = true;
        else if (started.error() == Errno::NotFound)
            store_problem_ = "Kovra Store bu sistemde kurulu değil; Kovra Panel kurulamadı.";
        else
            store_problem_ = base::format("Kovra Store açılamadı ({}); Kovra Panel kurulamadı.",
                                          kovra::fs::error_text(started.error()));
    }

    void turn_page(int step) {
        page_ = static_cast<Page>(std::clamp<int>(std::to_underlying(page_) + step, 0, std::to_underlying(Page::Done)));
    }

    // The page then shows what the desktop made of it, so a refusal needs no message.
    void apply(std::string_view key, std::string_view value) {
        static_cast<void>(desktop::set(key, value));
        refresh_theme();
    }

    void refresh_theme() {
        if (const auto info = desktop::query())
            prefs_ = info->prefs();
    }

    void render() {
        const ui::Canvas canvas = window_.canvas();
        Ui ui{{canvas, canvas.bounds(), ui::Fonts::for_scale(scale_), scale_, theme::Theme::from(prefs_), hover_}};
        pages_.draw(ui, page_, prefs_, account_, store_problem_);
        window_.present();
        hits_ = std::move(ui.hits);
        dirty_ = false;
    }

    Window window_;
    int32_t scale_;
    theme::Prefs prefs_;
    Account account_;
    Pages pages_;
    Page page_ = Page::Welcome;
    std::vector<ui::Hit<Control>> hits_; // of the last frame
    std::optional<ui::Rect> hover_;
    bool dirty_ = true;
    std::string store_problem_; // why the store could not be started, once it was asked for
    bool ended_ = false;
};

} // namespace

int run() {
    const int32_t scale = ui::screen_scale();
    auto window = Window::create(WIDTH * scale, HEIGHT * scale, "Kovra OS Kurulumu");
    if (!window) {
        io::print_err("setup: pencere açılamadı ({})\n", std::to_underlying(window.error()));
        return 1;
    }
    return Setup{std::move(*window), scale}.run();
}

} // namespace setup
