// From the top: the heading, a panel of details, a panel with the end of the log, and three lines on what comes next.
#include "kernel/crash/screen.h"

#include "base/text.h"
#include "gfx/text.h"

namespace kernel::crash {
namespace {

using gfx::canvas::Canvas;
using gfx::canvas::Rect;
using gfx::text::Font;

constexpr uint32_t BACKGROUND = 0xFF0F1219;
constexpr uint32_t PANEL = 0xFF181D28;
constexpr uint32_t ALARM = 0xFFE5484D;
constexpr uint32_t TEXT = 0xFFE8EAEF;
constexpr uint32_t MUTED = 0xFF9AA3B2;
constexpr uint32_t SEPARATOR = 0x1EFFFFFF;

constexpr int32_t LARGE_FROM_HEIGHT = 1300;

struct Style {
    const Font& heading;
    const Font& bold;
    const Font& body;
    int32_t scale; // of margins and gaps
    int32_t line_height;
    int32_t row_pitch;
    int32_t title_y;
    int32_t info_y;
    int32_t details_y;
};

constexpr Style NORMAL{gfx::text::HEAD_S, gfx::text::UI15_BOLD, gfx::text::UI13, 1, 22, 18, 82, 108, 144};
constexpr Style LARGE{gfx::text::HEAD_L, gfx::text::UI20_BOLD, gfx::text::UI17, 2, 28, 23, 139, 175, 234};

// At the normal scale.
constexpr int32_t MARGIN = 48;
constexpr int32_t ACCENT_HEIGHT = 6;
constexpr int32_t HEADING_Y = 40;
constexpr int32_t PANEL_RADIUS = 12;
constexpr int32_t PANEL_INSET = 18;
constexpr int32_t PANEL_GAP = 16;
constexpr int32_t PANEL_FRAME = 46; // the height of a panel without rows
constexpr int32_t CAPTION_TOP = 12;
constexpr int32_t CAPTION_ROOM = 14; // besides its line
constexpr int32_t DETAILS_BOTTOM = 8;
constexpr int32_t LOG_BOTTOM = 10;
constexpr int32_t FOOTER_BOTTOM = 30;
constexpr int32_t SEPARATOR_GAP = 8;
constexpr int32_t FOOTER_ROWS = 3;

// Without the final line end.
std::string_view last_lines(std::string_view text, int32_t count) {
    text = base::strip_suffix(text, "\n").value_or(text);

    std::string_view before = text;
    for (; count > 0; --count) {
        const auto cut = base::rsplit_once(before, "\n");
        if (!cut)
            return text;
        before = cut->first;
    }
    return text.substr(std::min(before.size() + 1, text.size()));
}

// Takes the screen's coordinates and draws what falls into the band.
class Painter {
public:
    Painter(const Screen& screen, Canvas band, int32_t top)
        : screen_(screen), style_(screen.height >= LARGE_FROM_HEIGHT ? LARGE : NORMAL), band_(band), top_(top) {}

    void paint() {
        const int32_t footer_y = screen_.height - FOOTER_ROWS * style_.row_pitch - scaled(FOOTER_BOTTOM);

        band_.fill(band_.bounds(), BACKGROUND);
        paint_header();
        const int32_t details_bottom = paint_details();
        paint_log(details_bottom + scaled(PANEL_GAP), footer_y - scaled(PANEL_GAP));
        paint_footer(footer_y);
    }

private:
    int32_t scaled(int32_t length) const { return length * style_.scale; }

    void write(const Font& font, int32_t y, std::string_view text, uint32_t colour) {
        font.draw(band_, scaled(MARGIN), y - top_, text, colour);
    }

    void write_row(int32_t y, std::string_view text, uint32_t colour) {
        if (y - top_ > band_.height || y - top_ < -2 * style_.line_height)
            return;

        const int32_t x = scaled(MARGIN + PANEL_INSET);
        style_.body.draw_clipped(band_, x, y - top_, text, band_.width - 2 * x, colour);
    }

    // Gives the place of the first row. On a very small screen the height may be negative.
    int32_t paint_panel(int32_t y, int32_t height, std::string_view caption) {
        const Rect panel{scaled(MARGIN), y - top_, band_.width - scaled(2 * MARGIN), height};
        if (!panel.empty())
            band_.fill_rounded(panel, scaled(PANEL_RADIUS), PANEL);

        style_.bold.draw(band_, panel.x + scaled(PANEL_INSET), panel.y + scaled(CAPTION_TOP), caption, TEXT);
        return y + style_.line_height + scaled(CAPTION_ROOM);
    }

    void paint_header() {
        band_.fill({0, -top_, band_.width, scaled(ACCENT_HEIGHT)}, ALARM);
        write(style_.heading, scaled(HEADING_Y), "KOVRA HATA RAPORLAMA SİSTEMİ", TEXT);
        write(style_.bold, style_.title_y, screen_.report.title, ALARM);

        Line info;
        info.append("Kovra OS {}  |  çalışma süresi {} sn  |  {}", SYSTEM_VERSION, screen_.uptime_seconds,
                    screen_.report.kind);
        write(style_.body, style_.info_y, info.view(), MUTED);
    }

    // Gives the panel's lower edge.
    int32_t paint_details() {
        const int32_t rows = screen_.report.details.size();
        const int32_t height = std::min(rows * style_.row_pitch + scaled(PANEL_FRAME), screen_.height / 3);
        const int32_t bottom = style_.details_y + height;

        int32_t y = paint_panel(style_.details_y, height, "Ayrıntılar");
        for (const Line& line : screen_.report.details) {
            if (y + style_.row_pitch > bottom - scaled(DETAILS_BOTTOM))
                break;
            write_row(y, line.view(), TEXT);
            y += style_.row_pitch;
        }
        return bottom;
    }

    void paint_log(int32_t top, int32_t bottom) {
        int32_t y = paint_panel(top, bottom - top, "Ayrıntılı günlük");

        std::string_view rest = last_lines(screen_.log, (bottom - scaled(LOG_BOTTOM) - y) / style_.row_pitch);
        for (; !rest.empty(); y += style_.row_pitch) {
            const auto [line, after] = base::split_once(rest, "\n").value_or(base::TextPair{rest, ""});
            write_row(y, line, MUTED);
            rest = after;
        }
    }

    void paint_footer(int32_t y) {
        band_.fill({0, y - scaled(SEPARATOR_GAP) - top_, band_.width, style_.scale}, SEPARATOR);

        Line status;
        if (screen_.saved_path.empty())
            status.append("Rapor diske kaydedilemedi (disk yanıt vermiyor); yalnızca bu ekranda.");
        else
            status.append("Rapor kaydedildi: {}", screen_.saved_path);

        write(style_.body, y, status.view(), TEXT);
        write(style_.body, y + style_.row_pitch,
              "Kovra hesabınızla giriş yaptıysanız rapor bir sonraki oturumda ana onay cihazınıza gönderilir.", MUTED);
        write(style_.body, y + 2 * style_.row_pitch, "Yeniden başlatmak için R tuşuna ya da güç düğmesine basın.",
              MUTED);
    }

    const Screen& screen_;
    const Style& style_;
    Canvas band_;
    int32_t top_;
};

} // namespace

void Screen::paint(Canvas band, int32_t top) const {
    Painter{*this, band, top}.paint();
}

} // namespace kernel::crash
