#include "tests/host/usb/kernel_model.h"

#include <gtest/gtest.h>

#include "drivers/audio/audio.h"
#include "drivers/keyboard.h"
#include "drivers/mouse.h"
#include "drivers/usb/waiting.h"
#include "net/attach.h"
#include "storage/registry.h"
#include "tests/support/locks.h"
#include "tests/support/log.h"

using model::KERNEL;

model::Kernel model::KERNEL;

void model::reset() {
    KERNEL = {.now_ms = KERNEL.now_ms};
    support::take_log();
}

namespace drivers {

uint64_t usb::now_ms() {
    return KERNEL.now_ms;
}

bool usb::await(Patience, uint64_t timeout_ms, base::FunctionRef<bool()> done) {
    for (const uint64_t deadline = KERNEL.now_ms + timeout_ms; !done(); ++KERNEL.now_ms) {
        if (KERNEL.now_ms >= deadline)
            return false;
        if (KERNEL.each_millisecond)
            KERNEL.each_millisecond();
    }
    return true;
}

void usb::announce_completions() {}

void keyboard::inject(base::Bytes scan_codes) {
    EXPECT_EQ(support::spin_locks_held(), 0) << "fed under a spin lock";
    KERNEL.scan_codes.append_range(scan_codes);
}

void mouse::inject_relative(int32_t dx, int32_t dy, uint8_t buttons, int32_t wheel) {
    EXPECT_EQ(support::spin_locks_held(), 0) << "moved under a spin lock";
    KERNEL.motions.push_back({dx, dy, 0, buttons, wheel});
}

void mouse::inject_absolute(int32_t x, uint32_t y, uint32_t max, uint8_t buttons, int32_t wheel) {
    EXPECT_EQ(support::spin_locks_held(), 0) << "moved under a spin lock";
    KERNEL.motions.push_back({x, y, max, buttons, wheel});
}

void audio::fill_usb(base::MutableBytes) {}

void audio::set_usb_output(bool on) {
    KERNEL.usb_output = on;
}

} // namespace drivers

void storage::add_disk(DeviceHandle device) {
    KERNEL.disks.push_back(std::move(device));
}

void storage::remove_disk(std::string_view name) {
    std::erase_if(KERNEL.disks, [&](const DeviceHandle& disk) { return disk->name() == name; });
}

bool net::attach(std::unique_ptr<drivers::nic::Nic> nic) {
    KERNEL.cards.push_back(std::move(nic));
    return true;
}

void net::wake() {}
