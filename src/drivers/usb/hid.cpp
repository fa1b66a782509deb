#include "drivers/usb/hid.h"

#include "drivers/keyboard.h"
#include "drivers/mouse.h"
#include "drivers/usb/hid_keys.h"
#include "drivers/usb/waiting.h"

namespace drivers::usb::hid {
namespace {

constexpr uint8_t SUBCLASS_BOOT = 1;
constexpr uint8_t PROTOCOL_KEYBOARD = 1;

constexpr uint8_t SET_IDLE = 0x0A;
constexpr uint8_t SET_PROTOCOL = 0x0B;
constexpr uint16_t ONLY_ON_CHANGE = 0;
constexpr uint16_t BOOT_PROTOCOL = 0;

constexpr size_t GUESSED_DESCRIPTOR_LENGTH = 256;
constexpr uint64_t REPEAT_DELAY_MS = 500;
constexpr uint64_t REPEAT_INTERVAL_MS = 33;

struct Keyboard {
    const host::Slot* slot;
    KeyboardState state;
};

struct Repeat {
    const Keyboard* keyboard;
    Set1Code code;
    uint64_t deadline_ms;
};

struct Keyboards {
    std::vector<std::shared_ptr<Keyboard>> bound;
    std::optional<Repeat> repeat; // the last key pressed on any of them, while it is held

    // Returns the scan codes, for the keyboard driver once the lock is free again.
    std::vector<uint8_t> report(Keyboard& source, base::Bytes report) {
        std::vector<uint8_t> scan_codes;
        if (const auto pressed = translate(source.state, report, scan_codes))
            repeat = {&source, *pressed, now_ms() + REPEAT_DELAY_MS};
        else if (repeat && repeat->keyboard == &source && !source.state.holds(repeat->code))
            repeat.reset();
        return scan_codes;
    }
};

// The keyboard driver wakes its readers, so it is called with no lock held.
void feed(base::Bytes scan_codes) {
    if (!scan_codes.empty())
        keyboard::inject(scan_codes);
}

constinit sync::SpinLock<Keyboards> KEYBOARDS;

struct Pointer {
    const host::Slot* slot;
    uint8_t buttons = 0; // held at its last report
};

// The bound mice and tablets, so that one that is pulled out can let go of its buttons. The mouse driver wakes the
// desktop, so it is called with the lock free.
constinit sync::SpinLock<std::vector<std::shared_ptr<Pointer>>> POINTERS;

bool start(const Offer& offer, host::Callback callback) {
    host::Slot& slot = *offer.device.slot;
    const auto endpoint = offer.interface.endpoint(TransferType::Interrupt, Direction::In);
    return endpoint && slot.configure_endpoint(*endpoint) &&
           slot.start_interrupt_pipe(endpoint->address, endpoint->packet_size(), std::move(callback));
}

Binding attach_keyboard(const Offer& offer) {
    host::Slot& slot = *offer.device.slot;
    slot.control_out({CLASS_REQUEST | TO_INTERFACE, SET_PROTOCOL, BOOT_PROTOCOL, offer.interface.number});

    const auto keyboard = std::make_shared<Keyboard>(&slot);
    KEYBOARDS.lock()->bound.push_back(keyboard);

    const auto on_report = [keyboard](base::Bytes report) {
        // A report can still be on its way when the keyboard has been detached.
        auto keyboards = KEYBOARDS.lock();
        if (!std::ranges::contains(keyboards->bound, keyboard))
            return;
        const std::vector<uint8_t> scan_codes = keyboards->report(*keyboard, report);
        keyboards.unlock();
        feed(scan_codes);
    };
    return start(offer, on_report) ? Binding{"keyboard"} : std::nullopt;
}

Binding attach_pointer(const Offer& offer) {
    const InterfaceInfo& interface = offer.interface;
    const size_t length = interface.report_length == 0 ? GUESSED_DESCRIPTOR_LENGTH : interface.report_length;
    std::vector<uint8_t> descriptor(std::min(length, host::MAX_CONTROL_LENGTH));

    const Request request = get_descriptor(TO_INTERFACE, REPORT_DESCRIPTOR, 0, interface.number);
    descriptor.resize(offer.device.slot->control(request, descriptor).value_or(0));

    const hid_report::Pointer layout = TRY(hid_report::pointer(descriptor));
    const auto bound = std::make_shared<Pointer>(offer.device.slot.get());
    POINTERS.lock()->push_back(bound);

    const auto on_report = [layout, bound](base::Bytes report) {
        // As with keyboards, a report can still be on its way when the pointer has been detached. The mouse driver
        // is called with no lock held, so a pointer that went meanwhile lets go of its buttons here.
        if (!std::ranges::contains(*POINTERS.lock(), bound))
            return;
        const auto buttons = pointer_report(layout, report);
        if (!buttons)
            return;
        auto pointers = POINTERS.lock();
        bound->buttons = *buttons;
        const bool let_go = *buttons != 0 && !std::ranges::contains(*pointers, bound);
        pointers.unlock();
        if (let_go)
            mouse::inject_relative(0, 0, 0, 0);
    };
    if (!start(offer, on_report)) {
        std::erase(*POINTERS.lock(), bound);
        return std::nullopt;
    }
    return layout.x.relative ? "mouse" : "tablet";
}

uint64_t range_of(const hid_report::Field& axis) {
    return std::max<int64_t>(int64_t{axis.logical_max} - axis.logical_min, 1);
}

// Where a value lies on its axis, from 0 to `scale`.
uint32_t position(const hid_report::Field& axis, int64_t value, uint32_t scale) {
    const uint64_t offset = std::clamp<int64_t>(value - axis.logical_min, 0, range_of(axis));
    return offset * scale / range_of(axis);
}

} // namespace

Binding attach(const Offer& offer) {
    // Many devices refuse this request and the choice of protocol, and work all the same.
    const InterfaceInfo& interface = offer.interface;
    offer.device.slot->control_out({CLASS_REQUEST | TO_INTERFACE, SET_IDLE, ONLY_ON_CHANGE, interface.number});

    const bool is_keyboard = interface.subclass == SUBCLASS_BOOT && interface.protocol == PROTOCOL_KEYBOARD;
    return is_keyboard ? attach_keyboard(offer) : attach_pointer(offer);
}

void detach(const UsbDevice& device) {
    const auto is_affected = [&](const auto& bound) { return bound->slot == device.slot.get(); };

    std::vector<uint8_t> released;
    auto keyboards = KEYBOARDS.lock();
    for (const auto& keyboard : keyboards->bound) {
        if (is_affected(keyboard))
            released.append_range(keyboards->report(*keyboard, BootReport{}));
    }
    std::erase_if(keyboards->bound, is_affected);
    keyboards.unlock();
    feed(released);

    auto pointers = POINTERS.lock();
    const bool let_go = std::ranges::any_of(
        *pointers, [&](const auto& pointer) { return is_affected(pointer) && pointer->buttons != 0; });
    std::erase_if(*pointers, is_affected);
    pointers.unlock();
    if (let_go)
        mouse::inject_relative(0, 0, 0, 0);
}

void tick() {
    const uint64_t now = now_ms();
    auto keyboards = KEYBOARDS.lock();
    std::optional<Repeat>& repeat = keyboards->repeat;
    if (!repeat || now < repeat->deadline_ms)
        return;

    repeat->deadline_ms = now + REPEAT_INTERVAL_MS;
    std::vector<uint8_t> scan_codes;
    scancode_bytes(repeat->code, false, scan_codes);
    keyboards.unlock();
    feed(scan_codes);
}

std::optional<uint8_t> pointer_report(const hid_report::Pointer& pointer, base::Bytes report) {
    if (pointer.report_id) {
        if (report.empty() || report.front() != pointer.report_id)
            return std::nullopt;
        report = report.subspan(1);
    }

    const auto x = pointer.x.read(report);
    const auto y = pointer.y.read(report);
    if (!x || !y)
        return std::nullopt;

    uint8_t buttons = 0;
    for (const hid_report::Field& button : pointer.buttons) {
        if (button.read(report).value_or(0) != 0)
            buttons |= 1 << (button.usage - 1);
    }

    // The wheel counts upwards here, and downwards in the mouse driver.
    const int32_t turned = pointer.wheel ? pointer.wheel->read(report).value_or(0) : 0;
    const int32_t wheel = -std::max(turned, -INT32_MAX);

    if (pointer.x.relative) {
        mouse::inject_relative(*x, *y, buttons, wheel);
        return buttons;
    }
    const uint32_t scale = std::min<uint64_t>(range_of(pointer.x), INT32_MAX);
    mouse::inject_absolute(position(pointer.x, *x, scale), position(pointer.y, *y, scale), scale, buttons, wheel);
    return buttons;
}

} // namespace drivers::usb::hid
