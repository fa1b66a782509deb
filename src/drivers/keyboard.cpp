#include "drivers/keyboard.h"

#include "drivers/ps2.h"
#include "gui/wake.h"

namespace drivers::keyboard {

constinit sync::SpinLock<State> STATE;
constinit sync::SpinLock<base::Ring<KeyEvent, 64>> GUI_KEYS;
constinit std::atomic<bool> ROUTE_TO_GUI{false};
constinit std::atomic<bool> B_PRESSED{false};

namespace {

constexpr uint8_t ENABLE_SCANNING = 0xF4;

constinit sched::wait::WaitQueue READERS;

void deliver(State& state, const KeyEvent& event) {
    if (event.character == 'b' || event.character == 'B')
        B_PRESSED = true;
    if (ROUTE_TO_GUI) {
        GUI_KEYS.lock()->push(event);
        gui::wake();
    } else {
        state.events.push(event);
    }
}

} // namespace

void inject(base::Bytes scan_codes) {
    auto state = STATE.lock();
    for (const uint8_t byte : scan_codes) {
        if (const auto event = state->decoder.feed(byte))
            deliver(*state, *event);
    }
    state.unlock();
    READERS.wake_all();
}

std::optional<KeyEvent> poll_event() {
    return STATE.lock()->events.pop();
}

KeyEvent wait_event() {
    std::optional<KeyEvent> event;
    READERS.wait_until([&] { return event || (event = poll_event()); });
    return *event;
}

std::optional<KeyEvent> wait_event_interruptible(base::FunctionRef<bool()> may_take) {
    std::optional<KeyEvent> event;
    READERS.wait_until([&] { return event || sched::pending_signal() || !may_take() || (event = poll_event()); });
    return event;
}

void set_layout(bool us) {
    STATE.lock()->decoder.us_layout = us;
}

bool is_us_layout() {
    return STATE.lock()->decoder.us_layout;
}

bool alt_held() {
    return STATE.lock()->decoder.alt_held();
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    if (!ps2::start_controller()) {
        detail.write("no controller");
        return {};
    }
    const bool answers = ps2::send(ps2::Port::Keyboard, ENABLE_SCANNING);
    TRY(ps2::listen(ps2::Port::Keyboard, [](uint8_t byte) { inject({&byte, 1}); }));
    detail.write("{}", answers ? "Turkish-Q layout" : "no keyboard");
    return {};
}

} // namespace drivers::keyboard
