#include "drivers/mouse.h"

#include <algorithm>
#include <array>

#include "drivers/ps2.h"
#include "gui/wake.h"
#include "sync/spin_lock.h"

namespace drivers::mouse {

constinit std::atomic<int32_t> X{0}, Y{0};
constinit std::atomic<int32_t> MAX_X{0}, MAX_Y{0};
constinit std::atomic<uint8_t> BUTTONS{0};
constinit std::atomic<int32_t> WHEEL{0};
constinit std::atomic<bool> PRESENT{false};
constinit std::atomic<int32_t> SPEED{100};
constinit std::atomic<bool> LEFT_HANDED{false};

namespace {

// Slow motion is exact and fast motion doubled, with a ramp between.
constexpr int64_t FINE_STEP = 4;
constexpr int64_t COARSE_STEP = 16;

constexpr int64_t PARTS_PER_PIXEL = 100 * 100; // the product of two percentages

// Motion too small to have moved the pointer yet.
struct Remainder {
    int64_t x;
    int64_t y;
};

constinit sync::SpinLock<Remainder> MOTION;

int64_t acceleration_percent(int64_t dx, int64_t dy) {
    const int64_t step = std::clamp(std::max({dx, -dx, dy, -dy}), FINE_STEP, COARSE_STEP);
    return 100 + 100 * (step - FINE_STEP) / (COARSE_STEP - FINE_STEP);
}

void advance(std::atomic<int32_t>& position, int32_t limit, int64_t& parts) {
    position = std::clamp<int64_t>(position + parts / PARTS_PER_PIXEL, 0, limit);
    parts %= PARTS_PER_PIXEL;
}

void report(uint8_t buttons, int32_t wheel) {
    if (LEFT_HANDED)
        buttons = (buttons & MIDDLE) | (buttons & PRIMARY ? SECONDARY : 0) | (buttons & SECONDARY ? PRIMARY : 0);
    BUTTONS = buttons;
    WHEEL += wheel;
    PRESENT = true;
    gui::wake();
}

// The PS/2 mouse.

constexpr uint8_t IDENTIFY = 0xF2;
constexpr uint8_t SET_SAMPLE_RATE = 0xF3;
constexpr uint8_t ENABLE_REPORTING = 0xF4;
constexpr uint8_t SET_DEFAULTS = 0xF6;
constexpr uint8_t WHEEL_MOUSE = 3;

// Bits of a packet's first byte, beside the buttons.
constexpr uint8_t ALWAYS_SET = 1 << 3;
constexpr uint8_t X_NEGATIVE = 1 << 4;
constexpr uint8_t Y_NEGATIVE = 1 << 5;
constexpr uint8_t OVERFLOWED = 0b11 << 6;

// Guarded by the controller's lock, under which its bytes arrive.
class PacketReader {
public:
    void feed(uint8_t byte) {
        // After a lost byte, this finds the start of a packet again.
        if (filled_ == 0 && !(byte & ALWAYS_SET))
            return;
        bytes_[filled_++] = byte;
        if (filled_ < (has_wheel ? 4 : 3))
            return;
        filled_ = 0;

        const auto [flags, x, y, wheel] = bytes_;
        if (!(flags & OVERFLOWED))
            inject_relative(x - (flags & X_NEGATIVE ? 256 : 0), (flags & Y_NEGATIVE ? 256 : 0) - y,
                            flags & (PRIMARY | SECONDARY | MIDDLE), static_cast<int8_t>(wheel));
    }

    bool has_wheel = false;

private:
    std::array<uint8_t, 4> bytes_{};
    size_t filled_ = 0;
};

constinit PacketReader PACKETS;

bool send(std::initializer_list<uint8_t> bytes) {
    return std::ranges::all_of(bytes, [](uint8_t byte) { return ps2::send(ps2::Port::Mouse, byte); });
}

// A mouse with a wheel reveals it after this knock of sample rates.
bool unlock_wheel() {
    return send({SET_SAMPLE_RATE, 200, SET_SAMPLE_RATE, 100, SET_SAMPLE_RATE, 80, IDENTIFY}) &&
           ps2::receive(ps2::Port::Mouse) == WHEEL_MOUSE;
}

} // namespace

void inject_relative(int32_t dx, int32_t dy, uint8_t buttons, int32_t wheel) {
    const int64_t gain = acceleration_percent(dx, dy) * SPEED;
    auto remainder = MOTION.lock();
    advance(X, MAX_X, remainder->x += dx * gain);
    advance(Y, MAX_Y, remainder->y += dy * gain);
    remainder.unlock();
    report(buttons, wheel);
}

void inject_absolute(int32_t x, uint32_t y, uint32_t max, uint8_t buttons, int32_t wheel) {
    const int64_t range = std::max(max, 1u);
    auto motion = MOTION.lock();
    X = std::clamp<int64_t>(x, 0, range) * MAX_X / range;
    Y = std::min<int64_t>(y, range) * MAX_Y / range;
    motion.unlock();
    report(buttons, wheel);
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    if (!ps2::start_controller() || !send({SET_DEFAULTS})) {
        detail.write("no mouse");
        return {};
    }
    PACKETS.has_wheel = unlock_wheel();
    if (!send({SET_SAMPLE_RATE, 100, ENABLE_REPORTING}))
        return std::unexpected("the mouse stopped answering");

    TRY(ps2::listen(ps2::Port::Mouse, [](uint8_t byte) { PACKETS.feed(byte); }));
    PRESENT = true;
    detail.write("{}", PACKETS.has_wheel ? "with wheel" : "without wheel");
    return {};
}

} // namespace drivers::mouse
