#include "drivers/usb/usb.h"

#include <ranges>

#include "base/text.h"
#include "drivers/usb/enumeration.h"
#include "drivers/usb/hid.h"
#include "drivers/usb/hid_keys.h"
#include "drivers/usb/hub.h"
#include "drivers/usb/probe.h"
#include "drivers/usb/waiting.h"
#include "sched/wait.h"

namespace drivers::usb {
namespace {

constexpr uint64_t SETTLE_MS = 50;
// What the start-up gives the devices behind hubs before it goes on; usbd sets up the rest.
constexpr uint64_t HUBS_AT_START_MS = 10'000;
constexpr uint64_t CYCLE_MS = 8;

constinit sched::wait::WaitQueue EVENTS;
constinit std::atomic<bool> EVENT_PENDING{false};

// Only acknowledges and wakes: the events are read by whichever thread gets to them first.
void on_irq() {
    auto& xhci = host::CONTROLLERS[std::to_underlying(host::Kind::Xhci)];
    for (const auto controllers = xhci.lock(); host::Controller * controller : *controllers)
        controller->acknowledge_interrupt();

    EVENT_PENDING = true;
    EVENTS.wake_all();
    announce_completions();
}

bool take_event_pending() {
    return EVENT_PENDING.exchange(false);
}

[[noreturn]] void usbd() {
    for (;;) {
        EVENTS.wait_timeout(CYCLE_MS, take_event_pending);

        host::poll_all();
        for (const host::PortChange change : host::take_port_changes())
            handle_port_change(*host::controller(change.controller), change.port);
        for (host::Controller* controller : host::controllers())
            retry_failed_ports(*controller);
        hid::tick();
        hub::poll();
    }
}

bool configuration_self_test() {
    static constexpr uint8_t KEYBOARD_WITH_POINTER[] = {
        0x09, 0x02, 0x3B, 0x00, 0x02, 0x01, 0x00, 0xA0, 0x32, // configuration 1
        0x09, 0x04, 0x00, 0x00, 0x01, 0x03, 0x01, 0x01, 0x00, // interface 0, a boot keyboard
        0x09, 0x21, 0x11, 0x01, 0x00, 0x01, 0x22, 0x3F, 0x00, // its HID descriptor
        0x07, 0x05, 0x81, 0x03, 0x08, 0x00, 0x0A,             // its endpoint
        0x09, 0x04, 0x01, 0x00, 0x01, 0x03, 0x00, 0x00, 0x00, // interface 1, a pointer
        0x09, 0x21, 0x11, 0x01, 0x00, 0x01, 0x22, 0x4A, 0x00, // its HID descriptor
        0x07, 0x05, 0x82, 0x03, 0x08, 0x00, 0x04,             // its endpoint
    };
    const auto [value, interfaces] = parse_configuration(KEYBOARD_WITH_POINTER);
    if (value != 1 || interfaces.size() != 2 || interfaces[1].endpoints.empty())
        return false;

    const EndpointInfo& endpoint = interfaces[1].endpoints.front();
    return interfaces[0].protocol == 1 && interfaces[0].report_length == 0x3F && endpoint.address == 0x82 &&
           endpoint.interval == 4;
}

void summarize(kernel::initcall::Detail& detail, std::span<host::Controller* const> controllers) {
    const auto kinds = std::views::transform(controllers, [](auto* controller) { return to_string(controller->kind); });
    const std::vector<Attached> found = devices();

    detail.write("{}, {} device(s)", base::join(kinds, "+"), found.size());
    for (const Attached& attached : found)
        detail.write(", {}", base::join(attached.drivers, "+"));
}

} // namespace

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    TRY(kernel::initcall::self_test("usb", configuration_self_test() && hid_report::self_test() && hid::self_test()));

    probe(on_irq);
    const std::vector<host::Controller*> controllers = host::controllers();
    if (controllers.empty()) {
        detail.write("no USB controller");
        return {};
    }

    sched::sleep_ms(SETTLE_MS);
    hub::defer_scans_after(now_ms() + HUBS_AT_START_MS);
    for (host::Controller* controller : controllers)
        scan_root_ports(*controller);
    hub::defer_scans_after(0);

    if (!sched::spawn_detached("usbd", usbd))
        return std::unexpected("could not start usbd");
    summarize(detail, controllers);
    return {};
}

} // namespace drivers::usb
