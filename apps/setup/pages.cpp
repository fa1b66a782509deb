// Lengths here are those of the normal window, 900 by 600. The large one doubles them.
#include "apps/setup/pages.h"

#include "base/format.h"
#include "user/src/process.h"

namespace setup {
namespace {

using gfx::canvas::Point;
using gfx::canvas::Rect;
using gfx::canvas::Surface;
using gfx::text::Font;
using kovra::theme::Prefs;
using kovra::theme::Theme;
using kovra::ui::ERROR_COLOUR;

namespace icons = kovra::icons;
namespace wallpaper_art = kovra::wallpaper_art;

constexpr int32_t MARGIN = 56;
constexpr int32_t FORM_WIDTH = 420;
constexpr int32_t THUMB_WIDTH = 170;
constexpr int32_t THUMB_HEIGHT = 88;
constexpr int32_t THUMB_ROW_PITCH = 128; // three rows and their names stay above the footer's line
constexpr int32_t THUMB_COLUMNS = 4;
constexpr int32_t SELECTION_RING = 4;

constexpr uint32_t FOOTER_LINE_ALPHA = 0x12;

std::vector<Surface> paint_thumbnails(int32_t scale) {
    std::vector<Surface> thumbs;
    for (uint8_t style = 0; style < wallpaper_art::PRESET_NAMES.size(); ++style) {
        Surface& thumb = thumbs.emplace_back(THUMB_WIDTH * scale, THUMB_HEIGHT * scale);
        for (int32_t y = 0; y < thumb.height; ++y) {
            for (int32_t x = 0; x < thumb.width; ++x)
                thumb.pixels[y * thumb.width + x] = wallpaper_art::pixel(style, x, y, thumb.width, thumb.height);
        }
    }
    return thumbs;
}

// The drawing of one frame.
class Frame {
public:
    explicit Frame(Ui& ui) : ui_(ui), canvas_(ui.canvas), fonts_(ui.fonts), theme_(ui.theme) {}

    void welcome() {
        icons::logo(canvas_, centred(70, 96, 96), fonts_.heading, theme_.accent, gui::WHITE);
        announce(190, "Kovra OS'e hoş geldin");
        explain(240, base::format("Merhaba {}! Birkaç adımda sistemini hazırlayalım:", kovra::process::username()));
        explain(268, "görünüm, duvar kağıdı, Kovra hesabın ve uygulamalar.");
    }

    void appearance(const Prefs& prefs) {
        title("Görünüm", "Koyu ya da açık temayı ve vurgu rengini seç.");

        constexpr int32_t GAP = 24;
        const Rect card{px(MARGIN), px(120), (canvas_.width - px(2 * MARGIN + GAP)) / 2, px(150)};
        theme_card(card, "Koyu", true, prefs);
        theme_card(card.offset(card.w + px(GAP), 0), "Açık", false, prefs);

        text(at(MARGIN, 300), fonts_.body, "Vurgu rengi", theme_.text);
        for (uint8_t index = 0; index < kovra::theme::ACCENTS.size(); ++index)
            swatch(at(76 + 52 * index, 350), index, index == prefs.accent);
    }

    void wallpaper(const Prefs& prefs, std::span<const Surface> thumbs) {
        title("Duvar kağıdı", "Daha fazlası ve kendi resimlerin için: Ayarlar → Duvar kağıdı");

        const int32_t spare = canvas_.width - px(2 * MARGIN + THUMB_COLUMNS * THUMB_WIDTH);
        const int32_t pitch = px(THUMB_WIDTH) + spare / (THUMB_COLUMNS - 1);
        for (uint8_t style = 0; style < thumbs.size(); ++style) {
            const Rect place = box(MARGIN, 124 + THUMB_ROW_PITCH * (style / THUMB_COLUMNS), THUMB_WIDTH, THUMB_HEIGHT)
                                   .offset(pitch * (style % THUMB_COLUMNS), 0);
            if (prefs.wallpaper == kovra::theme::Wallpaper{kovra::theme::Preset{style}})
                rounded(place.inset(-px(SELECTION_RING)), 14, theme_.accent);
            canvas_.blit_masked(thumbs[style], place.x, place.y, px(10), gfx::pixel::OPAQUE);
            note({place.x, place.bottom() + px(8)}, wallpaper_art::PRESET_NAMES[style]);
            ui_.add_hit(place, {Control::Wallpaper, style});
        }
    }

    void account(const Account& account) {
        title("Kovra hesabı", "Kovra Store ve Kovra Panel için E-Kovra adresinle giriş yap.");

        if (account.signed_in_as) {
            check_mark(box(MARGIN, 140, 40, 40), theme_.accent);
            text(at(108, 148), fonts_.bold, *account.signed_in_as + " olarak giriş yapıldı", theme_.text);
            return;
        }

        if (account.approval)
            waiting(*account.approval);
        else
            form(account);
        note(at(516, 150), "Hesabın yok mu? " KOVRA_SIGN_UP_SITE);
        note(at(516, 172), "Bu adımı atlayabilirsin.");
    }

    void done(std::string_view store_problem) {
        icons::draw(canvas_, centred(60, 88, 88), icons::Icon::Store);
        announce(170, "Her şey hazır");
        explain(220, "Kovra Store'dan Kovra ekosisteminin uygulamalarını kurabilirsin.");
        explain(248, "Hesabın, Kovra Mail ve bildirimler için Kovra Panel'i oradan kur.");
        ui_.primary_button(centred(300, 260, 46), "Kovra Panel'i kur", {Control::InstallPanel});
        if (!store_problem.empty())
            gui::draw_centred(canvas_, fonts_.small, middle(), px(362), store_problem, ERROR_COLOUR);
    }

    void footer(Page page, bool signed_in) {
        canvas_.fill({0, canvas_.height - px(76), canvas_.width, 1}, theme_.veil(FOOTER_LINE_ALPHA));
        for (int32_t dot = 0; dot <= std::to_underlying(Page::Done); ++dot) {
            const uint32_t colour = dot == std::to_underlying(page) ? theme_.accent : theme_.outline;
            icons::disc(canvas_, middle() + px(24 * dot - 48), canvas_.height - px(38), px(5), colour);
        }

        const Rect left = box(32, -58, 130, 40).offset(0, canvas_.height);
        if (page == Page::Welcome)
            ui_.secondary_button(left, "Atla", {Control::Skip});
        else
            ui_.secondary_button(left, "Geri", {Control::Back});

        const Rect right = box(-162, -58, 130, 40).offset(canvas_.width, canvas_.height);
        if (page == Page::Done)
            ui_.primary_button(right, "Bitir", {Control::Done});
        else
            ui_.primary_button(right, page == Page::Account && !signed_in ? "Şimdi değil" : "İleri", {Control::Next});
    }

private:
    // A small window in the colours of the theme that it stands for, whichever is the current one.
    void theme_card(const Rect& card, std::string_view name, bool dark, Prefs prefs) {
        if (std::exchange(prefs.dark, dark) == dark)
            rounded(card.inset(-px(SELECTION_RING)), 18, theme_.accent);

        const Theme preview = Theme::from(prefs);
        const int32_t left = card.x + px(16);
        rounded(card, 14, preview.window);
        rounded({card.x, card.y, card.w, px(30)}, 14, preview.title_active);
        rounded({left, card.y + px(48), card.w / 2, px(14)}, 7, preview.text);
        rounded({left, card.y + px(74), card.w / 3, px(10)}, 5, preview.text_dim);
        rounded({left, card.y + px(110), px(90), px(24)}, 12, preview.accent);
        text({card.right() - px(70), card.y + px(112)}, fonts_.bold, name, preview.text);
        ui_.add_hit(card, {Control::Dark, dark});
    }

    void swatch(Point centre, uint8_t index, bool selected) {
        const uint32_t colour = kovra::theme::ACCENTS[index].colour;
        const auto around = [&](int32_t reach) { return Rect{centre.x, centre.y, 0, 0}.inset(-px(reach)); };

        icons::disc(canvas_, centre.x, centre.y, px(16), colour);
        if (selected) {
            icons::circle_outline(canvas_, centre.x, centre.y, px(22), px(3), colour);
            check_mark(around(10), gui::WHITE);
        }
        ui_.add_hit(around(24), {Control::Accent, index});
    }

    void form(const Account& account) {
        field(account, Account::EMAIL, 130, "E-Kovra adresi", KOVRA_SAMPLE_ADDRESS);
        field(account, Account::PASSWORD, 202, "Şifre", "Şifre");
        ui_.primary_button(box(MARGIN, 278, FORM_WIDTH, 42), "Giriş yap", {Control::SignIn});

        if (const auto& status = account.status) {
            const uint32_t colour = status->is_error ? ERROR_COLOUR : theme_.text_dim;
            fonts_.small.draw_clipped(canvas_, px(MARGIN), px(330), status->text, px(FORM_WIDTH), colour);
        }
    }

    void field(const Account& account, uint8_t index, int32_t top, std::string_view label,
               std::string_view placeholder) {
        const Field& field = account.fields[index];
        note(at(MARGIN, top), label);
        ui_.input_field(box(MARGIN, top + 20, FORM_WIDTH, 40), placeholder, field.input,
                        {.masked = field.is_secret, .focused = account.focus == index}, {Control::Field, index});
    }

    void waiting(const Approval& approval) {
        text(at(MARGIN, 130), fonts_.bold, "Onay bekleniyor", theme_.text);

        Point line = at(MARGIN, 164);
        text(line, fonts_.body, "Bu cihaz hesabınızda yeni. Onay cihazınızda (Kovra uygulaması", theme_.text_dim);
        line.y += fonts_.body.line_height();
        text(line, fonts_.body, "ya da Kovra Panel) bu girişi onaylayın.", theme_.text_dim);

        rounded(box(MARGIN, 226, FORM_WIDTH, 64), 12, theme_.surface);
        note(at(72, 236), "Yedek kod");
        text(at(72, 252), fonts_.heading, approval.fallback_code, theme_.accent);
    }

    // Two strokes, given in hundredths of the square's side.
    void check_mark(const Rect& square, uint32_t colour) {
        const auto part = [&](int32_t hundredths) { return square.w * icons::SUBPIXELS * hundredths / 100; };
        const auto stroke = [&](Point from, Point to) {
            const int64_t x = square.x * icons::SUBPIXELS;
            const int64_t y = square.y * icons::SUBPIXELS;
            icons::paint(canvas_, square, icons::solid{colour},
                         icons::capsule{x + part(from.x), y + part(from.y), x + part(to.x), y + part(to.y), part(9)});
        };
        stroke({42, 72}, {22, 52});
        stroke({78, 30}, {42, 72});
    }

    void title(std::string_view heading, std::string_view purpose) {
        text(at(MARGIN, 40), fonts_.heading, heading, theme_.text);
        text(at(MARGIN, 82), fonts_.body, purpose, theme_.text_dim);
    }

    void announce(int32_t top, std::string_view words) {
        gui::draw_centred(canvas_, fonts_.heading, middle(), px(top), words, theme_.text);
    }

    void explain(int32_t top, std::string_view words) {
        gui::draw_centred(canvas_, fonts_.body, middle(), px(top), words, theme_.text_dim);
    }

    void note(Point place, std::string_view words) { text(place, fonts_.small, words, theme_.text_dim); }

    void text(Point place, const Font& font, std::string_view words, uint32_t colour) {
        font.draw(canvas_, place.x, place.y, words, colour);
    }

    void rounded(const Rect& rect, int32_t radius, uint32_t colour) {
        icons::rounded_rect(canvas_, rect, px(radius), colour);
    }

    // From the normal window's lengths to pixels.
    int32_t px(int32_t length) const { return length * ui_.scale; }
    Point at(int32_t x, int32_t y) const { return {px(x), px(y)}; }
    Rect box(int32_t x, int32_t y, int32_t width, int32_t height) const {
        return {px(x), px(y), px(width), px(height)};
    }
    Rect centred(int32_t top, int32_t width, int32_t height) const {
        return box(-width / 2, top, width, height).offset(middle(), 0);
    }
    int32_t middle() const { return canvas_.width / 2; }

    Ui& ui_;
    gfx::canvas::Canvas& canvas_;
    const kovra::ui::Fonts& fonts_;
    const Theme& theme_;
};

} // namespace

void Pages::draw(Ui& ui, Page page, const Prefs& prefs, const Account& account, std::string_view store_problem) {
    if (page == Page::Wallpaper && thumbs_.empty())
        thumbs_ = paint_thumbnails(ui.scale);

    ui.canvas.fill(ui.bounds, ui.theme.window);
    Frame frame{ui};
    switch (page) {
    case Page::Welcome: frame.welcome(); break;
    case Page::Appearance: frame.appearance(prefs); break;
    case Page::Wallpaper: frame.wallpaper(prefs, thumbs_); break;
    case Page::Account: frame.account(account); break;
    case Page::Done: frame.done(store_problem); break;
    }
    frame.footer(page, account.signed_in_as.has_value());
}

} // namespace setup
