// Drawing the sign-in screen. It looks the same in both themes, since it belongs to nobody yet.
#include "base/format.h"
#include "base/full_field.h"
#include "base/graphemes.h"
#include "base/utf8.h"
#include "gui/icons.h"
#include "gui/login.h"
#include "gui/metrics.h"

namespace gui::login {
namespace {

constexpr uint32_t TEXT = 0xFFF2F4F8;
constexpr uint32_t TEXT_DIM = 0xFF9AA3B5;
constexpr uint32_t TEXT_ERROR = 0xFFFF7B72;
constexpr uint32_t ACCENT = 0xFF5FB4FF;

constexpr std::array MONTHS{"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                            "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
constexpr std::array WEEKDAYS{"Pazar", "Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi"};

struct Wording {
    std::string_view title;
    std::string_view hint;
    std::string_view button;
};

constexpr Wording SIGN_IN{"Tekrar hoş geldin", "Devam etmek için giriş yap", "Giriş yap"};
constexpr Wording FIRST_ACCOUNT{"KovraOS'a hoş geldin", "Başlamak için bir yönetici hesabı oluştur", "Hesabı oluştur"};

std::string shown_text(const Field& field) {
    return field.masked ? base::utf8::encode(std::u32string(field.len(), U'•')) : field.text();
}

void draw_field(Canvas& canvas, const Field& field, const Rect& rect, bool active) {
    if (active)
        canvas.fill_rounded(rect.inset(-scaled(2)), scaled(12), field.refused() ? TEXT_ERROR : ACCENT);
    canvas.fill_rounded(rect, scaled(10), 0xFF1E2535);

    const Font& font = fonts().regular;
    const int32_t left = rect.x + scaled(14);
    const int32_t top = centred_top(font, rect);
    int32_t room = rect.w - scaled(32);
    Rect caret{left, top, scaled(2), text_height(font)};

    // A field that has refused a key says how much it takes, at its right end, where the text does not run.
    if (field.refused()) {
        const Font& small = fonts().small;
        const std::string note = base::full_field_note(field.limit());
        const int32_t width = small.measure(note);
        small.draw(canvas, rect.right() - scaled(14) - width, centred_top(small, rect), note, TEXT_ERROR);
        room -= width + scaled(14);
    }

    if (field.text().empty()) {
        font.draw(canvas, left, top, field.label, TEXT_DIM);
    } else {
        // Scroll just far enough for the cursor to be in view.
        const std::string text = shown_text(field);
        std::string_view before_cursor = base::utf8::first(text, active ? field.at() : 0);
        size_t scrolled = 0;
        while (font.measure(before_cursor.substr(scrolled)) > room)
            scrolled += base::unicode::cluster_length(before_cursor.substr(scrolled));

        font.draw_clipped(canvas, left, top, std::string_view{text}.substr(scrolled), room, TEXT);
        caret.x += font.measure(before_cursor.substr(scrolled)) + scaled(1);
    }

    if (active)
        canvas.fill(caret, TEXT);
}

// The card has room below the button for two lines.
void draw_status(Canvas& canvas, const Status& status, const LoginLayout& layout) {
    constexpr size_t MAX_LINES = 2;
    const Font& font = fonts().small;
    const Rect room = layout.card.inset(scaled(12));
    int32_t top = layout.status_top;
    for (const std::string_view line : font.wrap(status.text, room.w, MAX_LINES)) {
        draw_centred_clipped(canvas, font, room.x + room.w / 2, top, line, status.error ? TEXT_ERROR : TEXT_DIM,
                             room.w);
        top += font.line_height();
    }
}

} // namespace

void Login::draw(Canvas& canvas, const Image& wallpaper, Size screen) const {
    const LoginLayout areas = layout(screen);
    const Font& font = fonts().small;

    canvas.blit(wallpaper, canvas.clip, canvas.clip.x, canvas.clip.y);
    canvas.fill(canvas.clip, 0x78050710);
    draw_clock(canvas, screen);
    draw_card(canvas, areas);

    for (const PowerButton& button : areas.power_buttons) {
        canvas.fill_rounded(button.rect, scaled(10), 0x16FFFFFF);
        draw_centred(canvas, font, button.rect, button.label, TEXT);
    }

    const std::string footer = base::format("Kovra OS   •   klavye: {}", us_layout_ ? "ABD" : "Türkçe Q");
    font.draw(canvas, scaled(24), screen.h - scaled(32) - text_height(font), footer, TEXT_DIM);
}

void Login::draw_clock(Canvas& canvas, Size screen) const {
    if (!time_)
        return;

    const Fonts font = fonts();
    const int32_t top = screen.h / 10;
    const std::string date = base::format("{} {} {}, {}", time_->day, MONTHS[std::clamp(time_->month, 1, 12) - 1],
                                          time_->year, WEEKDAYS[base::weekday(base::to_unix(*time_))]);

    draw_centred(canvas, font.clock, screen.w / 2, top, base::format("{:02}:{:02}", time_->hour, time_->minute), TEXT);
    draw_centred(canvas, font.regular, screen.w / 2, top + text_height(font.clock) + scaled(6), date, TEXT_DIM);
}

void Login::draw_card(Canvas& canvas, const LoginLayout& layout) const {
    const Fonts font = fonts();
    const Wording& wording = setup_ ? FIRST_ACCOUNT : SIGN_IN;
    const int32_t centre = layout.card.x + layout.card.w / 2;

    canvas.shadow(layout.card, scaled(24), scaled(24), 110);
    canvas.fill_rounded(layout.card, scaled(20), 0xE1141926);

    const std::string initial = fields_[NAME].text().empty() ? "K" : icons::initial(fields_[NAME].text());
    canvas.fill_rounded(layout.avatar, layout.avatar.w / 2, 0xFF2A5CB8);
    draw_centred(canvas, font.heading, layout.avatar, initial.substr(0, base::unicode::cluster_length(initial)), TEXT);

    const int32_t title_top = layout.avatar.bottom() + scaled(14);
    draw_centred(canvas, font.heading, centre, title_top, wording.title, TEXT);
    draw_centred(canvas, font.small, centre, title_top + text_height(font.heading) + scaled(4), wording.hint, TEXT_DIM);

    for (size_t index = 0; index < fields_.size(); ++index)
        draw_field(canvas, fields_[index], layout.fields[index], index == focus_ && !pending_);

    canvas.fill_rounded(layout.button, scaled(10), pending_ ? with_alpha(ACCENT, 0x78) : ACCENT);
    draw_centred(canvas, font.bold, layout.button, pending_ ? "Lütfen bekleyin…" : wording.button, 0xFF061224);

    if (status_)
        draw_status(canvas, *status_, layout);
}

} // namespace gui::login
