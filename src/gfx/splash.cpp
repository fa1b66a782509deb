#include "gfx/splash.h"

#include <array>

#include "arch/x86_64/pit.h"
#include "base/math.h"
#include "drivers/console.h"
#include "gfx/display.h"
#include "gfx/splash_picture.h"
#include "sched/sched.h"

namespace gfx::splash {

constinit std::atomic<bool> ACTIVE{false};

namespace {

using canvas::Rect;

constexpr uint64_t LEAST_SHOWN_MS = 1500;
constexpr uint64_t LEAST_ENDING_MS = 400;
constexpr uint64_t FRAME_MS = 16;
constexpr int32_t MAX_WIDTH = 4096;

constinit std::atomic<uint32_t> PERMILLE{0};
constinit uint64_t STARTED_MS = 0;
constinit std::string_view STEP;

Rect region_of(Area area, const Layout& layout) {
    const Rect screen{0, 0, layout.width, layout.height};
    switch (area) {
    case Area::Bar: return layout.bar.intersect(screen);
    case Area::Text: return layout.text.intersect(screen);
    default: return screen;
    }
}

void paint_display(display::Display& display, Area area) {
    const Layout geometry = layout(display.width, display.height);
    const Rect region = region_of(area, geometry);
    if (region.empty())
        return;

    for (int32_t y = region.y; y < region.bottom(); ++y)
        shade_row(geometry, y, region.x, display.canvas().span(y, region.x, region.right()), PERMILLE, STEP);
    display.damage.add(region);
    display.present();
}

void paint_framebuffer(const drivers::framebuffer::Framebuffer& framebuffer, Area area) {
    const Layout geometry = layout(framebuffer.width, framebuffer.height);
    const Rect region = region_of(area, geometry);

    std::array<uint32_t, MAX_WIDTH> storage;
    const auto row = std::span(storage).first(std::min(region.w, MAX_WIDTH));
    for (int32_t y = region.y; y < region.bottom(); ++y) {
        shade_row(geometry, y, region.x, row, PERMILLE, STEP);
        framebuffer.write_row(region.x, y, row);
    }
}

} // namespace

void paint(Area area) {
    if (!ACTIVE)
        return;

    // Asked first, because the display's lock cannot be taken as early as the splash begins.
    if (display::FULL_FRAME_NS != 0) {
        display::with([&](display::Display& display) { paint_display(display, area); });
        return;
    }

    const auto framebuffer = drivers::console::CONSOLE.lock()->framebuffer;
    if (framebuffer)
        paint_framebuffer(*framebuffer, area);
}

void begin() {
    drivers::console::set_hidden(true);
    ACTIVE = true;
    PERMILLE = 0;
    STARTED_MS = arch::x86_64::pit::uptime_ms();
    paint(Area::Whole);
}

void progress(uint64_t done, uint64_t total) {
    if (total == 0 || !ACTIVE)
        return;

    const uint32_t permille = std::min(done, total) * COMPLETE / total;
    if (PERMILLE.exchange(permille) != permille)
        paint(Area::Bar);
}

void set_step(std::string_view text) {
    STEP = text;
    paint(Area::Text);
}

void finish() {
    if (!ACTIVE)
        return;
    set_step({});

    const uint64_t remaining_ms = base::saturating_sub(STARTED_MS + LEAST_SHOWN_MS, arch::x86_64::pit::uptime_ms());
    const uint64_t duration_ms = std::max(remaining_ms, LEAST_ENDING_MS);
    const uint64_t frames = duration_ms / FRAME_MS;
    const uint32_t start = PERMILLE;
    for (uint64_t frame = 1; frame <= frames; ++frame) {
        PERMILLE = start + (COMPLETE - start) * frame / frames;
        paint(Area::Bar);
        sched::sleep_ms(duration_ms / frames);
    }
    ACTIVE = false;
}

} // namespace gfx::splash
