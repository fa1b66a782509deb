// The desktop's own short messages: a card under the top panel that says what a click could not do, and goes away by
// itself after a few seconds.
#include "gui/desktop.h"
#include "gui/draw/surfaces.h"
#include "base/format.h"
#include "log/log.h"

namespace gui {
namespace {

constexpr uint64_t SHOWN_MS = 5000;

} // namespace

void Desktop::show_notice(std::string text) {
    if (notice)
        damage.add(notice_area());
    notice = Notice{std::move(text), frame_ms};
    damage.add(notice_area());
}

void Desktop::expire_notice(uint64_t now) {
    if (notice && now - notice->shown_ms >= SHOWN_MS) {
        damage.add(notice_area());
        notice.reset();
    }
}

Rect Desktop::notice_card() const {
    if (!notice)
        return {};
    const Font& font = fonts().regular;
    const int32_t width = std::min(font.measure(notice->text) + scaled(40), screen.w - 2 * shadow_size());
    const int32_t height = font.line_height() + scaled(20);
    return {(screen.w - width) / 2, panel_height() + shadow_size() + scaled(6), width, height};
}

Rect Desktop::notice_area() const {
    // The shadow falls a third of its size below the card.
    const Rect area = notice_card().inset(-shadow_size());
    return notice ? Rect{area.x, area.y, area.w, area.h + shadow_size() / 3} : Rect{};
}

void Desktop::start_app(const std::string& id, apps::Arguments arguments) {
    if (!system.catalog()->get(id)) {
        log::serial("gui: no app '{}' in {}\n", id, apps::APPS_FOLDER);
        return show_notice(base::format("“{}” uygulaması yüklü değil", id));
    }
    system.start_app(id, std::move(arguments));
}

namespace draw {

void draw_notice(Canvas& canvas, const Desktop& desktop) {
    const Font& font = fonts().regular;
    const Rect card = desktop.notice_card();
    canvas.shadow(card, scaled(12), shadow_size(), desktop.theme.pick(120, 70));
    canvas.glass(card, scaled(12), desktop.backdrop, popup_glass(desktop.theme));
    font.draw_clipped(canvas, card.x + scaled(20), centred_top(font, card), desktop.notice->text,
                      card.w - scaled(40), desktop.theme.text);
}

} // namespace draw
} // namespace gui
