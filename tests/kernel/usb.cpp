// The guest's side of the USB tests. The host plugs devices in and uses them when a scenario asks it to.
#include "arch/x86_64/tsc.h"
#include "base/number.h"
#include "drivers/keyboard.h"
#include "drivers/mouse.h"
#include "drivers/usb/device.h"
#include "drivers/wait.h"
#include "log/log.h"
#include "storage/registry.h"
#include "tests/kernel/scenario.h"

namespace {

using namespace drivers;

constexpr uint64_t PATIENCE_MS = 120'000;

bool await_devices(size_t count) {
    return wait_until(PATIENCE_MS, [&] { return usb::DEVICES.lock()->size() == count; });
}

storage::DeviceHandle newest_usb_disk() {
    storage::DeviceHandle newest;
    CHECK(wait_until(PATIENCE_MS, [&] {
        for (const storage::DeviceHandle& disk : storage::disks()) {
            if (disk->name().starts_with("usb"))
                newest = disk;
        }
        return newest != nullptr;
    }));
    return newest;
}

} // namespace

// Logs the keys, with their modifiers, up to Escape.
SCENARIO(echo_keys) {
    log::serial("keys:\n");
    for (;;) {
        const keyboard::KeyEvent event = keyboard::wait_event();
        if (event.kind == keyboard::KeyKind::Escape)
            break;
        log::serial("key {:#x} kind {} character {} modifiers {:d}{:d}{:d}\n", event.code,
                    std::to_underlying(event.kind), uint32_t{event.character}, event.shift, event.ctrl, event.alt);
    }
}

// Puts the pointer at 500, 500 of 1000, 1000, and logs where it is when its left button goes down.
SCENARIO(await_click) {
    mouse::MAX_X = mouse::MAX_Y = 1000;
    mouse::X = mouse::Y = 500;
    log::serial("click now\n");
    CHECK(wait_until(PATIENCE_MS, [] { return mouse::BUTTONS & mouse::PRIMARY; }));
    log::serial("click at {} {} wheel {}\n", mouse::X.load(), mouse::Y.load(), mouse::WHEEL.exchange(0));
    CHECK(wait_until(PATIENCE_MS, [] { return mouse::BUTTONS == 0; }));
}

// Writes the disk's first half, inverted, over its second, in pieces of many lengths, and reads that back.
SCENARIO(usb_mirror) {
    constexpr uint64_t PIECE_SECTORS[] = {1, 8, 3, 129, 2, 40, 300};
    const storage::DeviceHandle disk = newest_usb_disk();
    const uint64_t half = disk->sectors() / 2;

    for (uint64_t lba = 0, turn = 0; lba < half; ++turn) {
        const uint64_t count = std::min(PIECE_SECTORS[turn % std::size(PIECE_SECTORS)], half - lba);
        std::vector<uint8_t> piece(count * storage::SECTOR_SIZE);
        std::vector<uint8_t> read_back(piece.size());

        CHECK(disk->read(lba, piece));
        std::ranges::transform(piece, piece.begin(), std::bit_not{});
        CHECK(disk->write(half + lba, piece));
        CHECK(disk->read(half + lba, read_back) && read_back == piece);
        lba += count;
    }
}

// Times a pass of writing and one of reading over that many KiB, in calls of 64 KiB.
SCENARIO(usb_speed) {
    const storage::DeviceHandle disk = newest_usb_disk();
    const uint64_t sectors = base::parse<uint64_t>(arguments[0]).value() * base::KIB / storage::SECTOR_SIZE;
    std::vector<uint8_t> chunk(64 * base::KIB);

    for (const bool writing : {true, false}) {
        const uint64_t start = arch::x86_64::tsc::now_ns();
        for (uint64_t lba = 0; lba < sectors; lba += chunk.size() / storage::SECTOR_SIZE)
            CHECK(writing ? disk->write(lba, chunk) : disk->read(lba, chunk));
        log::serial("{}: {} ns\n", writing ? "write" : "read", arch::x86_64::tsc::now_ns() - start);
    }
}

// Reads the sectors given, and logs what each begins with.
SCENARIO(usb_read) {
    const storage::DeviceHandle disk = newest_usb_disk();
    for (const std::string_view lba : arguments) {
        std::vector<uint8_t> sectors(64 * base::KIB);
        const auto result = disk->read(base::parse<uint64_t>(lba).value(), sectors);
        log::serial("sector {}: {}\n", lba, result ? base::as_text(sectors).substr(0, 8) : result.error());
    }
}

// Has that many devices come and go, a disk among them, which is written to until it fails.
SCENARIO(usb_churn) {
    const size_t count = base::parse<size_t>(arguments[0]).value();
    const size_t resident = usb::devices().size();

    scenario::check_no_leak([&] {
        log::serial("plug in\n");
        CHECK(await_devices(resident + count));
        const storage::DeviceHandle disk = newest_usb_disk();
        const std::vector<uint8_t> zeros(128 * base::KIB);
        CHECK(disk->write(0, zeros));

        log::serial("pull out\n");
        CHECK(wait_until(PATIENCE_MS, [&] { return !disk->write(0, zeros); }));
        CHECK(await_devices(resident));
        CHECK(wait_until(PATIENCE_MS, [&] { return !std::ranges::contains(storage::disks(), disk); }));
    });
}
