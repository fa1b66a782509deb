// The thread "compositor": it builds the desktop, runs the frame loop, and takes the desktop down again.
#include "gui/compositor.h"

#include "arch/x86_64/pit.h"
#include "arch/x86_64/tsc.h"
#include "base/format.h"
#include "drivers/console.h"
#include "drivers/gpu/gpu.h"
#include "drivers/gpu/vsync.h"
#include "drivers/keyboard.h"
#include "drivers/mouse.h"
#include "gui/runtime/app_starter.h"
#include "gui/runtime/kernel_system.h"
#include "gui/runtime/machine.h"
#include "gui/runtime/prefs.h"
#include "gui/runtime/shared.h"
#include "kernel/education.h"
#include "kernel/watchdog.h"
#include "log/log.h"
#include "memory/heap.h"
#include "memory/paging.h"

namespace gui {

constinit sched::mutex::Mutex<std::unique_ptr<Desktop>> DESKTOP;

constinit std::atomic<uint64_t> FRAMES, FPS, FRAME_TIME_US, SCENE_PIXELS, CURSOR_ONLY, PASSES;

namespace {

using arch::x86_64::pit::uptime_ms;
using arch::x86_64::tsc::now_ns;

constexpr uint32_t CONSOLE_COLUMNS = 96;
constexpr uint32_t CONSOLE_ROWS = 28;
constexpr uint64_t NS_PER_SECOND = 1'000'000'000;

// How soon to look again when something is under way but the last pass had nothing to draw.
constexpr uint64_t ANIMATION_POLL_MS = 4;

constinit std::atomic<bool> STOP{false};
constinit sync::SpinLock<std::shared_ptr<sched::wait::Completion>> COMPLETION;

// Sums up presented frames and publishes the figures once a second.
class Statistics {
public:
    void count_frame(uint64_t busy_ns) {
        busy_ns_ += busy_ns;
        ++frames_;
        ++FRAMES;
    }

    void publish_if_due() {
        const uint64_t elapsed = now_ns() - period_start_;
        if (elapsed < NS_PER_SECOND)
            return;

        FPS = (frames_ * NS_PER_SECOND + elapsed / 2) / elapsed;
        FRAME_TIME_US = busy_ns_ / std::max<uint64_t>(frames_, 1) / 1000;
        *this = {};
    }

private:
    uint64_t period_start_ = now_ns();
    uint64_t frames_ = 0;
    uint64_t busy_ns_ = 0;
};

// Keeps the console off a screen that is new, and the pointer on it.
Size take_screen() {
    drivers::console::enter_window_mode(CONSOLE_COLUMNS, CONSOLE_ROWS);

    const auto [width, height] = gfx::display::size().value();
    drivers::mouse::MAX_X = width - 1;
    drivers::mouse::MAX_Y = height - 1;
    drivers::mouse::X = width / 2;
    drivers::mouse::Y = height / 2;
    return {width, height};
}

bool changes_mode_live() {
    return *drivers::gpu::ADAPTER.lock() != drivers::gpu::Adapter::Firmware;
}

void restore_resolution(theme::Resolution saved) {
    const gfx::display::Size current = gfx::display::size().value();
    const bool is_current = Size{current.width, current.height} == Size(saved.width, saved.height);
    if (is_current || !changes_mode_live())
        return;

    if (const auto set = drivers::gpu::set_mode_live(saved.width, saved.height); !set)
        log::serial("gui: saved resolution {}x{} not applied: {}\n", saved.width, saved.height, set.error());
}

// Once the adapter has switched there is no way back, so see first that there is room for the back buffer, the
// wallpaper and the backdrop. The firmware's mode is only noted for the next boot, which takes no memory.
base::Result<> set_mode_if_affordable(theme::Resolution wanted) {
    const drivers::gpu::Mode mode{wanted.width, wanted.height};
    if (changes_mode_live() && drivers::gpu::is_supported(mode)) {
        void* trial = memory::heap::try_allocate(3 * mode.bytes());
        if (!trial)
            return std::unexpected("out of memory");
        memory::heap::deallocate(trial);
    }
    return drivers::gpu::set_mode_live(mode.width, mode.height);
}

void change_mode(theme::Resolution wanted) {
    const auto [width, height] = wanted;
    if (const auto set = set_mode_if_affordable(wanted); !set) {
        if (set.error() == drivers::gpu::APPLIES_AFTER_RESTART)
            return control::set_notice(base::format("Çözünürlük {}×{} yeniden başlatınca uygulanacak", width, height));

        log::serial("gui: resolution {}x{} failed: {}\n", width, height, set.error());
        return control::set_notice(base::format("Çözünürlük değiştirilemedi: {}", set.error()));
    }

    const Size screen = take_screen();
    (*DESKTOP.lock())->resize(screen);
    log::serial("gui: resolution changed to {}x{}\n", screen.w, screen.h);
}

void build_desktop(System& system) {
    theme::Prefs prefs = prefs::load();
    apply_system_prefs(prefs);
    if (prefs.resolution)
        restore_resolution(*prefs.resolution);

    const Size screen = take_screen();
    apps::reload();
    auto desktop = std::make_unique<Desktop>(system, screen, std::move(prefs));
    system.claim_keyboard();
    *DESKTOP.lock() = std::move(desktop);

    // For a session that began at the console.
    kernel::education::start_watching();

    apps::spawn("terminal"); // If somebody is signed in already.
    log::serial("gui: desktop started ({}x{})\n", screen.w, screen.h);
}

void take_desktop_down() {
    kernel::watchdog::GUI_BEAT = 0;

    const std::unique_ptr<Desktop> desktop = std::move(*DESKTOP.lock());
    for (const Window& window : desktop->windows)
        window.channel->close();

    drivers::keyboard::ROUTE_TO_GUI = false;
    drivers::keyboard::GUI_KEYS.lock()->clear();
    gfx::display::with([](gfx::display::Display& display) { display.set_cursor(std::nullopt); });
    drivers::console::leave_window_mode();
}

// What is left to do after the part of a pass that needs the desktop.
struct Pass {
    bool has_frame;
    bool animating;
    std::optional<theme::Resolution> new_mode;
};

Pass advance(Desktop& desktop) {
    desktop.handle_input();
    desktop.update(uptime_ms());

    const auto compose = [&](gfx::display::Display& display) { return compose_frame(desktop, display); };
    const Pass pass{gfx::display::with(compose).value_or(false), desktop.is_animating(),
                    std::exchange(desktop.pending_mode, std::nullopt)};

    if (!pass.has_frame && !pass.animating && desktop.prewarm())
        PENDING = true;
    return pass;
}

void rest(const Pass& pass) {
    if (pass.has_frame && (pass.animating || PENDING))
        return sched::schedule();

    // An idle desktop wakes on the whole second, for the clock.
    const uint64_t longest = pass.animating ? ANIMATION_POLL_MS : 1000 - uptime_ms() % 1000;
    WAKE.wait_timeout(longest, [] { return PENDING || STOP; });
}

void frame_loop() {
    Statistics statistics;
    while (!STOP) {
        const uint64_t start = heartbeat();
        PENDING = false;
        ++PASSES;

        const Pass pass = advance(**DESKTOP.lock());

        // The desktop is unlocked again, so programs get on with their next frames while this one is shown.
        if (pass.has_frame) {
            const uint64_t composed = now_ns();
            drivers::gpu::vsync::wait();
            const uint64_t waited = now_ns() - composed;
            gfx::display::with([](gfx::display::Display& display) { display.present(); });
            statistics.count_frame(now_ns() - start - waited);
        }

        if (pass.new_mode) {
            change_mode(*pass.new_mode);
            PENDING = true;
        }

        statistics.publish_if_due();
        rest(pass);
    }
}

void compositor() {
    runtime::KernelSystem system;
    build_desktop(system);
    frame_loop();
    take_desktop_down();

    log::serial("gui: desktop stopped after {} frames\n", FRAMES.load());
    RUNNING = false;
}

} // namespace

uint64_t heartbeat() {
    return kernel::watchdog::GUI_BEAT = now_ns();
}

bool compose_frame(Desktop& desktop, gfx::display::Display& display) {
    display.set_cursor(desktop.blanked ? std::nullopt : std::optional{desktop.last_pointer});

    uint64_t pixels = 0;
    for (const Rect& piece : desktop.compose_frame(display.canvas())) {
        display.damage.add(piece);
        pixels += piece.area();
    }
    if (display.damage.empty() && !display.cursor_moved)
        return false;

    SCENE_PIXELS += pixels;
    if (pixels == 0)
        ++CURSOR_ONLY;
    return true;
}

base::Result<> start() {
    if (gfx::display::FULL_FRAME_NS == 0)
        return std::unexpected("display is not initialised");
    if (RUNNING.exchange(true))
        return std::unexpected("desktop is already running");

    if (!drivers::mouse::PRESENT)
        log::serial("gui: no mouse, the desktop is keyboard-only\n");
    STOP = false;
    FRAMES = 0;
    drivers::console::enter_window_mode(CONSOLE_COLUMNS, CONSOLE_ROWS);

    const auto thread = sched::create_thread("compositor", memory::paging::KERNEL_ROOT, compositor);
    if (!thread) {
        RUNNING = false;
        drivers::console::leave_window_mode();
        return std::unexpected("could not start the compositor thread");
    }

    *COMPLETION.lock() = thread->completion;
    return {};
}

void stop() {
    STOP = true;
    WAKE.wake_all();
    wait_stopped();
}

void wait_stopped() {
    if (const auto completion = *COMPLETION.lock())
        completion->wait();

    // Another caller of `start` may not have stored its completion yet.
    while (RUNNING)
        sched::sleep_ms(20);
}

} // namespace gui
