// Draws the catalogue and answers its events. Lengths are those of the normal form; a tall screen doubles them.
#include "apps/forj/catalogue.h"

#include "apps/forj/apps.h"
#include "apps/forj/cli.h"
#include "gui/graphics.h"
#include "user/src/desktop.h"
#include "user/src/gui.h"
#include "user/src/ui.h"

namespace forj {
namespace {

namespace ui = kovra::ui;
using gfx::canvas::Canvas;
using gfx::canvas::Rect;
using gfx::png::Image;
using gfx::text::Font;
using kovra::gui::Window;
using kovra::icons::rounded_rect;
using kovra::theme::Theme;

constexpr std::string_view LOGO_PATH = "/apps/forj/logo.png";
constexpr uint64_t EVENT_TIMEOUT_MS = 60'000;

constexpr int32_t WINDOW_WIDTH = 680;
constexpr int32_t WINDOW_HEIGHT = 560;
constexpr int32_t MARGIN = 24;
constexpr int32_t HEADER_HEIGHT = 112;
constexpr int32_t LOGO_HEIGHT = 88;
constexpr int32_t ROW_HEIGHT = 56;
constexpr int32_t SECTION_GAP = 14;
constexpr int32_t LABEL_LEFT = 28;

// The header keeps the logo's colours in both themes.
constexpr uint32_t TITLE_COLOUR = 0xFF1D3F66;
constexpr uint32_t SUBTITLE_COLOUR = 0xFF5A6678;
constexpr uint32_t SEPARATOR_ALPHA = 14;

constexpr std::pair<std::string_view, std::string_view> QUICK_START[] = {
    {"make forj-install", "forj'yi bilgisayarına kurar (macOS, Linux; kovra_os klasöründe)"},
    {"forj new merhaba", "yeni masaüstü uygulaması (--cli: komut satırı programı)"},
    {"forj merhaba --release", "Kovra OS için derler: merhaba/target/kovra/"},
    {"forj package merhaba", "paketler; ardından make repo ile depoya eklenir"},
    {"verid install merhaba", "Kovra OS'ta depodan kurar (Kovra Store'da 'forj' rozetiyle görünür)"},
    {"sudo forj install /media/usb0p1/merhaba", "ya da USB bellekten doğrudan kurar (terminalde: forj help)"},
};

// Four of the quick start's commands lead nowhere on this system: its source tree has no make targets of those names
// and no SDK to build with, and its package manager is a separate product. A click on one says what to do instead.
struct Instead {
    std::string_view command;
    std::string_view note;
};

constexpr Instead INSTEAD[] = {
    {"make forj-install",
     "make forj-install yok: kovra_os klasöründe make host yaz, forj build/host/forj olarak çıkar"},
    {"forj merhaba --release",
     "SDK projeleri bu sistemde derlenmez: Kovra OS'ta derlemek için forj new merhaba, ardından forj build"},
    {"forj package merhaba",
     "make repo ve depo yok: paketi USB belleğe kopyala, sudo forj install /media/usb0p1/merhaba ile kur"},
    {"verid install merhaba",
     "verid bu sistemde kurulu değil: sudo forj install /media/usb0p1/merhaba ile USB bellekten kur"},
};

// The note for a quick-start command that leads nowhere here.
std::string_view instead_of(std::string_view command) {
    const auto found = std::ranges::find(INSTEAD, command, &Instead::command);
    if (found == std::end(INSTEAD) || (command.starts_with("verid") && fs::stat("/bin/verid")))
        return {};
    return found->note;
}

// What a click does: it starts this program, or shows what to do instead of a command that leads nowhere.
struct Control {
    std::string exec;
    std::string_view note = {};
};

using Hit = ui::Hit<Control>;

// Everything that a frame shows.
struct Contents {
    Theme theme;
    std::vector<App> apps;
    std::optional<Image> logo; // already at its size
    std::optional<Rect> hovered;
    std::string status;
    int32_t scroll = 0; // how far the sections under the header have moved up
};

// What a frame leaves for the events that follow it.
struct Painted {
    std::vector<Hit> hits;
    int32_t scroll_max; // beyond which the last row would rise off the bottom
    int32_t visible;    // the height in which the sections show
};

// Paints one frame from top to bottom.
class Frame {
public:
    Frame(Canvas canvas, int32_t scale, const Contents& contents)
        : canvas_(canvas), scale_(scale), fonts_(ui::Fonts::for_scale(scale)), contents_(contents),
          theme_(contents.theme), window_(canvas.clip), inner_width_(std::max(window_.w - 2 * px(MARGIN), 0)) {}

    Painted paint() {
        canvas_.fill(window_, theme_.window);
        header();

        // The status line never leaves the window: the sections scroll above it, under the header.
        const int32_t lowest_status = window_.h - px(6) - fonts_.small.line_height();
        const int32_t bottom = contents_.status.empty() ? window_.h : lowest_status - px(6);
        const Canvas whole =
            std::exchange(canvas_, canvas_.clipped({px(MARGIN), px(144), inner_width_, bottom - px(144)}));
        const int32_t end = quick_start(app_list(px(144) - contents_.scroll));

        canvas_ = whole;
        label(std::min(end, lowest_status), contents_.status, inner_width_);
        const int32_t last_row = end - px(SECTION_GAP) + contents_.scroll;
        return {std::move(hits_), std::max(last_row + px(6) - bottom, 0), std::max(bottom - px(144), 0)};
    }

private:
    int32_t px(int32_t length) const { return length * scale_; }

    void label(int32_t top, std::string_view text, int32_t max_width = INT32_MAX) {
        fonts_.small.draw_clipped(canvas_, px(LABEL_LEFT), top, text, max_width, theme_.text_dim);
    }

    void header() {
        rounded_rect(canvas_, {px(MARGIN), px(MARGIN), inner_width_, px(HEADER_HEIGHT)}, px(18), gui::WHITE);

        int32_t left = px(48);
        if (contents_.logo) {
            canvas_.blend_image(*contents_.logo, left, px(MARGIN + (HEADER_HEIGHT - LOGO_HEIGHT) / 2));
            left = contents_.logo->width + px(76);
        }

        const int32_t width = window_.w - px(MARGIN) - left - px(16);
        fonts_.bold.draw(canvas_, left, px(50), "forj", TITLE_COLOUR);
        fonts_.small.draw_clipped(canvas_, left, px(76), "Bilgisayarında yazdığın Rust uygulamalarını", width,
                                  SUBTITLE_COLOUR);
        fonts_.small.draw_clipped(canvas_, left, px(96), "Kovra OS için derler ve paketler.", width, SUBTITLE_COLOUR);
    }

    // The sections take their top and return that of the next.

    int32_t heading(int32_t top, std::string_view text) {
        label(top + px(6), text);
        return top + px(12) + fonts_.small.line_height();
    }

    int32_t app_list(int32_t top) {
        top = heading(top, "forj ile yapılmış uygulamalar");
        if (contents_.apps.empty()) {
            label(top, "Henüz yok. forj ile paketleyip kurduğun uygulamalar burada görünür.", inner_width_);
            return top + fonts_.small.line_height() + px(SECTION_GAP);
        }

        return card(top, contents_.apps.size(), [&](size_t index, const Rect& row) {
            const App& app = contents_.apps[index];
            row_texts(row, app.name, app.description, row.w - px(140));
            open_button({row.right() - px(100), row.y + px(12), px(84), px(32)}, app);
        });
    }

    int32_t quick_start(int32_t top) {
        return card(heading(top, "Hızlı başlangıç"), std::size(QUICK_START), [&](size_t index, const Rect& row) {
            row_texts(row, QUICK_START[index].first, QUICK_START[index].second, row.w - px(16));
            const Rect visible = row.intersect(canvas_.clip);
            if (const std::string_view note = instead_of(QUICK_START[index].first); !note.empty() && !visible.empty())
                hits_.push_back({{"", note}, visible});
        });
    }

    int32_t card(int32_t top, int32_t rows, base::FunctionRef<void(size_t, const Rect&)> paint_row) {
        const Rect panel{px(MARGIN), top, inner_width_, rows * px(ROW_HEIGHT)};
        rounded_rect(canvas_, panel, px(12), theme_.surface);
        for (int32_t index = 0; index < rows; ++index) {
            const Rect row{panel.x, top + index * px(ROW_HEIGHT), panel.w, px(ROW_HEIGHT)};
            if (index > 0)
                canvas_.fill({row.x + px(16), row.y, row.w - px(32), 1}, theme_.veil(SEPARATOR_ALPHA));
            paint_row(index, row);
        }
        return panel.bottom() + px(SECTION_GAP);
    }

    void row_texts(const Rect& row, std::string_view title, std::string_view detail, int32_t width) {
        const Font& body = fonts_.body;
        const int32_t left = row.x + px(18);
        const int32_t top = detail.empty() ? gui::centred_top(body, row)
                                           : row.y + (row.h - body.line_height() - fonts_.small.line_height()) / 2;
        body.draw_clipped(canvas_, left, top, title, width, theme_.text);
        fonts_.small.draw_clipped(canvas_, left, top + body.line_height(), detail, width, theme_.text_dim);
    }

    void open_button(const Rect& button, const App& app) {
        const Rect visible = button.intersect(canvas_.clip);
        rounded_rect(canvas_, button, px(10), contents_.hovered == visible ? theme_.surface_alt : theme_.outline);
        gui::draw_centred(canvas_, fonts_.body, button, "Aç", theme_.text);
        if (!visible.empty())
            hits_.push_back({{app.exec}, visible});
    }

    Canvas canvas_;
    int32_t scale_;
    ui::Fonts fonts_;
    const Contents& contents_;
    const Theme& theme_;
    Rect window_;
    int32_t inner_width_;
    std::vector<Hit> hits_;
};

// The logo is drawn LOGO_HEIGHT high at each scale, and the largest scale is 2: a larger picture is reduced to that as
// it is read.
std::optional<Image> read_logo() {
    constexpr gfx::png::Bound LOGO_BOUND{abi::MAX_WINDOW_WIDTH, 2 * LOGO_HEIGHT};
    const auto file = fs::read(LOGO_PATH);
    auto logo = file ? gfx::png::decode(*file, LOGO_BOUND) : std::nullopt;
    if (!logo)
        cli::fail(base::format("{} okunamadı", LOGO_PATH));
    return logo;
}

Theme desktop_theme() {
    const auto report = kovra::desktop::query();
    return Theme::from(report ? report->prefs() : kovra::theme::Prefs());
}

class Catalogue {
public:
    explicit Catalogue(Window window) : window_(std::move(window)), logo_(read_logo()) {}

    void run() {
        io::print("forj: ready ({} app(s))\n", contents_.apps.size());
        redraw();
        while (true) {
            const auto event = window_.event(EVENT_TIMEOUT_MS);
            if (!event)
                continue;
            if (event->kind == abi::EVENT_CLOSE || (event->kind == abi::EVENT_KEY && event->value == abi::key::ESCAPE))
                return;
            if (handle(*event))
                redraw();
        }
    }

private:
    // True when the picture has changed.
    bool handle(const kovra::gui::Event& event) {
        const auto hit = ui::hit_at(hits_, event.x, event.y);
        switch (event.kind) {
        case abi::EVENT_MOVE: {
            const auto hovered = hit ? std::optional(hit->rect) : std::nullopt;
            return std::exchange(contents_.hovered, hovered) != hovered;
        }
        case abi::EVENT_BUTTON_DOWN:
            if (hit && !hit->id.note.empty())
                show(hit->id.note);
            else if (hit)
                launch(hit->id.exec);
            return hit.has_value();
        case abi::EVENT_RESIZED: window_.resize(event.x, event.y); return true;
        case abi::EVENT_WHEEL: return scroll_by(event.wheel_steps() * ROW_HEIGHT * ui::screen_scale());
        case abi::EVENT_KEY: return scroll_by(scroll_step(event.value));
        default: return false;
        }
    }

    int32_t scroll_step(uint32_t key) const {
        switch (key) {
        case abi::key::UP: return -ROW_HEIGHT * ui::screen_scale();
        case abi::key::DOWN: return ROW_HEIGHT * ui::screen_scale();
        case abi::key::PAGE_UP: return -visible_;
        case abi::key::PAGE_DOWN: return visible_;
        case abi::key::HOME: return -contents_.scroll;
        case abi::key::END: return scroll_max_ - contents_.scroll;
        default: return 0;
        }
    }

    // True when the sections have moved.
    bool scroll_by(int32_t distance) {
        const int32_t wanted = std::clamp(contents_.scroll + distance, 0, scroll_max_);
        return std::exchange(contents_.scroll, wanted) != wanted;
    }

    void show(std::string_view note) {
        io::print("forj: {}\n", note);
        contents_.status = note;
    }

    void launch(std::string_view path) {
        const std::string_view name = path.substr(path.rfind('/') + 1);
        const auto started = process::spawn(path, {&name, 1});
        contents_.status = started ? base::format("{} açıldı", name)
                                   : base::format("{} açılamadı ({})", name, std::to_underlying(started.error()));
    }

    void fit_logo(int32_t height) {
        if (!logo_ || (contents_.logo && contents_.logo->height == height))
            return;
        const int32_t width =
            std::clamp<int32_t>(logo_->width * height / std::max(logo_->height, 1), 1, abi::MAX_WINDOW_WIDTH);
        contents_.logo = {logo_->scaled(width, height), width, height};
    }

    void redraw() {
        const int32_t scale = ui::screen_scale();
        fit_logo(LOGO_HEIGHT * scale);
        Painted painted = Frame(window_.canvas(), scale, contents_).paint();
        // A window made taller, or a list made shorter, may leave less to scroll than before.
        if (contents_.scroll > painted.scroll_max) {
            contents_.scroll = painted.scroll_max;
            painted = Frame(window_.canvas(), scale, contents_).paint();
        }
        hits_ = std::move(painted.hits);
        scroll_max_ = painted.scroll_max;
        visible_ = painted.visible;
        window_.present();
    }

    Window window_;
    std::optional<Image> logo_;
    Contents contents_{desktop_theme(), forj_apps()};
    std::vector<Hit> hits_;
    int32_t scroll_max_ = 0;
    int32_t visible_ = 0;
};

} // namespace

int show_catalogue() {
    const int32_t scale = ui::screen_scale();
    auto window = Window::create(WINDOW_WIDTH * scale, WINDOW_HEIGHT * scale, "Forj");
    if (!window)
        return cli::fail(base::format("pencere açılamadı ({})", std::to_underlying(window.error())));

    Catalogue(std::move(*window)).run();
    return cli::SUCCESS;
}

} // namespace forj
