#include "drivers/gpu/bga.h"

#include "arch/x86_64/port.h"
#include "base/math.h"
#include "drivers/display_memory.h"
#include "gfx/display.h"
#include "memory/paging.h"
#include "sync/spin_lock.h"

namespace drivers::gpu::bga {
namespace {

namespace port = arch::x86_64::port;

constexpr uint16_t INDEX_PORT = 0x1CE;
constexpr uint16_t DATA_PORT = 0x1CF;

enum Index : uint16_t {
    IDENTIFICATION = 0,
    X_RESOLUTION = 1,
    Y_RESOLUTION = 2,
    BITS_PER_PIXEL = 3,
    ENABLE = 4,
    VIRTUAL_WIDTH = 6,
    VIRTUAL_HEIGHT = 7,
    X_OFFSET = 8,
    Y_OFFSET = 9,
    VIDEO_MEMORY_64K = 10, // the emulator's adapter only
};

constexpr uint16_t OLDEST_VERSION = 0xB0C0;
constexpr uint16_t NEWEST_VERSION = 0xB0C5;

// The bits of ENABLE.
constexpr uint16_t ENABLED = 0x01;
constexpr uint16_t LINEAR_FRAMEBUFFER = 0x40;

// What a mode may take of video memory; the adapter may have more, and shows whatever its BAR holds.
constexpr uint64_t VIDEO_MEMORY = 16 * base::MIB;

constinit sync::SpinLock<> PORTS;

uint16_t read(Index index) {
    const auto held = PORTS.lock();
    port::outw(INDEX_PORT, index);
    return port::inw(DATA_PORT);
}

void write(Index index, uint16_t value) {
    const auto held = PORTS.lock();
    port::outw(INDEX_PORT, index);
    port::outw(DATA_PORT, value);
}

Mode programmed_mode() {
    return {read(X_RESOLUTION), read(Y_RESOLUTION)};
}

// Enabling wipes video memory: kept, the old picture would show for a frame under the new pitch, squashed. A mode
// that has to be taken back gets its picture again from the display's back buffer.
void program(Mode mode) {
    write(ENABLE, 0);
    write(X_RESOLUTION, mode.width);
    write(Y_RESOLUTION, mode.height);
    write(BITS_PER_PIXEL, 32);
    write(VIRTUAL_WIDTH, mode.width);
    write(VIRTUAL_HEIGHT, mode.height);
    write(X_OFFSET, 0);
    write(Y_OFFSET, 0);
    write(ENABLE, ENABLED | LINEAR_FRAMEBUFFER);
}

base::Result<gfx::display::Output> enter(Mode mode, uint64_t video_memory) {
    program(mode);
    if (programmed_mode() != mode)
        return std::unexpected("adapter rejected the mode");

    auto address = gfx::display::map_write_combining(video_memory, mode.bytes());
    if (!address) {
        const auto uncached = memory::paging::map_physical(video_memory, mode.bytes(), memory::paging::CACHE_DISABLE);
        address = TRY_OR(uncached, "cannot map the framebuffer");
    }
    return gfx::display::Output{framebuffer::Framebuffer::packed(*address, mode.width, mode.height)};
}

constexpr uint16_t EMULATOR_VENDOR = 0x1234;

// How many bytes the BAR decodes. The emulator's adapter says how much video memory it has, which is what its BAR
// decodes: sizing the BAR instead stops the adapter decoding for a moment, which a picture on it would show, and
// changes the bus's memory map while the other processors run, which the emulator does not always survive.
uint64_t bar_length(const pci::Device& device) {
    if (device.vendor_id == EMULATOR_VENDOR) {
        if (const uint64_t reported = uint64_t{read(VIDEO_MEMORY_64K)} * 64 * base::KIB; reported != 0)
            return reported;
    }
    return device.bar_size(0).value_or(0);
}

// The BAR is claimed once, before the adapter's first mode.
void claim_bar(const pci::Device& device, uint64_t video_memory) {
    static constinit sync::SpinLock<bool> CLAIMED{false};
    auto claimed = CLAIMED.lock();
    if (!*claimed)
        display_memory::claim(video_memory, std::max(bar_length(device), VIDEO_MEMORY));
    *claimed = true;
}

} // namespace

std::optional<pci::Device> detect() {
    const auto device = TRY(pci::find(0x1234, 0x1111).or_else([] { return pci::find(0x80EE, 0xBEEF); }));
    const uint16_t version = read(IDENTIFICATION);
    if (version < OLDEST_VERSION || version > NEWEST_VERSION)
        return std::nullopt;
    return device;
}

base::Result<> set_mode(const pci::Device& device, Mode mode) {
    const uint64_t video_memory = device.bar(0).value_or(0);
    if (video_memory == 0)
        return std::unexpected("no linear framebuffer BAR");
    if (mode.bytes() > VIDEO_MEMORY)
        return std::unexpected("mode does not fit in video memory");
    // Any mode may show any of the BAR, however large the adapter says it is.
    claim_bar(device, video_memory);

    return gfx::display::switch_output({static_cast<int32_t>(mode.width), static_cast<int32_t>(mode.height)}, [&] {
        const Mode previous = programmed_mode();
        const auto output = enter(mode, video_memory);
        if (!output)
            program(previous);
        return output;
    });
}

} // namespace drivers::gpu::bga
