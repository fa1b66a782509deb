#include "drivers/gpu/virtio_gpu.h"

#include <initializer_list>

#include "base/bytes.h"
#include "base/scope.h"
#include "drivers/dma.h"
#include "drivers/virtio.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/video_window.h"
#include "memory/layout.h"
#include "sched/mutex.h"

namespace drivers::gpu::virtio_gpu {
namespace {

using gfx::canvas::Rect;
using gfx::display::Cursor;
using gfx::display::Output;
using Words = std::initializer_list<uint32_t>;

constexpr uint16_t DEVICE_ID = 0x1050;
constexpr uint16_t CONTROL_QUEUE = 0;
constexpr uint16_t CURSOR_QUEUE = 1;

// Each with the words that follow the header; an area is x, y, width, height, and 64 bits take two words.
enum class Command : uint32_t {
    GetDisplayInfo = 0x100,
    ResourceCreate2d = 0x101,      // resource, format, width, height
    ResourceUnref = 0x102,         // resource, padding
    SetScanout = 0x103,            // area, scanout, resource
    ResourceFlush = 0x104,         // area, resource, padding
    TransferToHost2d = 0x105,      // area, 64-bit offset, resource, padding
    ResourceAttachBacking = 0x106, // resource, count of entries; each: 64-bit address, length, padding
    ResourceDetachBacking = 0x107, // resource, padding
    UpdateCursor = 0x300,          // scanout, x, y, padding, resource, hot spot x, y, padding
    MoveCursor = 0x301,            // the same
};

constexpr uint32_t OK_NODATA = 0x1100;
constexpr uint32_t OK_DISPLAY_INFO = 0x1101;

constexpr uint32_t HEADER_SIZE = 24;
constexpr uint32_t DISPLAY_INFO_SIZE = 408;
constexpr size_t FIRST_DISPLAY_WIDTH = 32;
constexpr size_t FIRST_DISPLAY_HEIGHT = 36;

constexpr uint32_t B8G8R8A8 = 1;
constexpr uint32_t B8G8R8X8 = 2;

constexpr uint32_t SCANOUT = 0;
constexpr uint32_t NO_RESOURCE = 0;
constexpr uint32_t CURSOR_RESOURCE = 100;
constexpr Mode FALLBACK_MODE{1280, 800};

constexpr uint32_t low(uint64_t value) {
    return static_cast<uint32_t>(value);
}
constexpr uint32_t high(uint64_t value) {
    return value >> 32;
}

// A picture that the device holds a copy of.
struct Resource {
    uint32_t id;
    Mode size;
    Dma backing;

    Rect bounds() const { return {0, 0, static_cast<int32_t>(size.width), static_cast<int32_t>(size.height)}; }
};

constinit gfx::display::VideoWindow SCANOUT_WINDOW{memory::SCANOUT_BASE, 0};

struct Gpu {
    virtio::Transport transport;
    virtio::Queue control_queue;
    virtio::Queue cursor_queue;
    Dma request;
    Dma response;
    std::optional<Resource> scanout;
    std::optional<Resource> cursor;
    bool cursor_shown = false;

    virtio::Buffer write_words(Command type, Words words) {
        base::store_le<uint32_t>(request.bytes(), 0, std::to_underlying(type)); // the rest of the header stays zero
        uint32_t length = HEADER_SIZE;
        for (const uint32_t word : words) {
            base::store_le<uint32_t>(request.bytes(), length, word);
            length += sizeof word;
        }
        return {request.phys(), length};
    }

    // Gives the type of the response.
    base::Result<uint32_t> command(Command type, Words words, uint32_t response_length) {
        base::store_le<uint32_t>(response.bytes(), 0, 0);
        TRY(control_queue.submit(write_words(type, words), virtio::Buffer{response.phys(), response_length}));
        return base::load_le<uint32_t>(response.bytes());
    }

    base::Result<> run(Command type, Words words) {
        if (TRY(command(type, words, HEADER_SIZE)) != OK_NODATA)
            return std::unexpected("virtio-gpu command failed");
        return {};
    }

    base::Result<Mode> display_size() {
        if (command(Command::GetDisplayInfo, {}, DISPLAY_INFO_SIZE) != OK_DISPLAY_INFO)
            return std::unexpected("GET_DISPLAY_INFO failed");
        return Mode{base::load_le<uint32_t>(response.bytes(), FIRST_DISPLAY_WIDTH),
                    base::load_le<uint32_t>(response.bytes(), FIRST_DISPLAY_HEIGHT)};
    }

    base::Result<> create(const Resource& resource, uint32_t format) {
        const uint64_t address = resource.backing.phys();
        TRY(run(Command::ResourceCreate2d, {resource.id, format, resource.size.width, resource.size.height}));
        return run(Command::ResourceAttachBacking,
                   {resource.id, 1, low(address), high(address), low(resource.size.bytes()), 0});
    }

    // The device only ever reads the backing, so that is safe to free even if these fail.
    void release(const Resource& resource) {
        std::ignore = run(Command::ResourceDetachBacking, {resource.id, 0});
        std::ignore = run(Command::ResourceUnref, {resource.id, 0});
    }

    base::Result<> transfer(const Resource& resource, const Rect& area) {
        const uint64_t offset = (uint64_t{resource.size.width} * area.y + area.x) * sizeof(uint32_t);
        return run(Command::TransferToHost2d,
                   {low(area.x), low(area.y), low(area.w), low(area.h), low(offset), high(offset), resource.id, 0});
    }

    // The new scanout is complete and on the screen before the old one, or its mapping, is touched.
    base::Result<> create_scanout(Mode mode) {
        const uint64_t pages = memory::pages_for(mode.bytes());
        const uint32_t id = scanout && scanout->id == 1 ? 2 : 1;
        Resource fresh{id, mode, TRY_OR(Dma::alloc_bytes(mode.bytes()), "no contiguous memory for the scanout")};
        if (!SCANOUT_WINDOW.reserve(pages))
            return std::unexpected("cannot map the scanout");

        base::OnExit undo{[&] { release(fresh); }};
        TRY(create(fresh, B8G8R8X8));
        TRY(run(Command::SetScanout, {0, 0, mode.width, mode.height, SCANOUT, id}));
        undo.cancel();

        SCANOUT_WINDOW.point_at(fresh.backing.phys(), pages);
        if (scanout)
            release(*scanout);
        scanout = std::move(fresh);
        return {};
    }

    base::Result<> setup_cursor() {
        constexpr Mode SIZE{gfx::cursor::HARDWARE_SIZE, gfx::cursor::HARDWARE_SIZE};
        Resource image{CURSOR_RESOURCE, SIZE, TRY_OR(Dma::alloc_bytes(SIZE.bytes()), "no memory for the cursor")};
        const std::vector<uint32_t> pixels = gfx::cursor::argb_image();
        std::ranges::copy(pixels, image.backing.array<uint32_t>(pixels.size()).begin());

        TRY(create(image, B8G8R8A8));
        TRY(transfer(image, image.bounds()));
        cursor = std::move(image);
        return {};
    }

    // A frame that is lost here is painted again by later damage.
    void show(const Rect& area) {
        if (transfer(*scanout, area))
            std::ignore =
                run(Command::ResourceFlush, {low(area.x), low(area.y), low(area.w), low(area.h), scanout->id, 0});
    }

    void place_cursor(Cursor position) {
        const Command type = position && cursor_shown ? Command::MoveCursor : Command::UpdateCursor;
        const auto [x, y] = position.value_or(gfx::canvas::Point{});
        const uint32_t resource = position ? CURSOR_RESOURCE : NO_RESOURCE;
        std::ignore = cursor_queue.submit(write_words(type, {SCANOUT, low(x), low(y), 0, resource, 0, 0, 0}));
        cursor_shown = position.has_value();
    }
};

constinit sched::mutex::Mutex<std::optional<Gpu>> GPU; // empty until `init` has succeeded

void flush_hook(Rect changed) {
    if (const auto gpu = GPU.lock(); *gpu)
        (*gpu)->show(changed);
}

void move_hook(Cursor position) {
    if (const auto gpu = GPU.lock(); *gpu)
        (*gpu)->place_cursor(position);
}

void emergency_hook() {
    if (const auto locked = GPU.try_lock(); locked && **locked) {
        Gpu& gpu = ***locked;
        gpu.show(gpu.scanout->bounds());
    }
}

Output output_of(const Gpu& gpu) {
    const Mode mode = gpu.scanout->size;
    return {framebuffer::Framebuffer::packed(SCANOUT_WINDOW.base(), mode.width, mode.height), flush_hook,
            gpu.cursor ? move_hook : nullptr, emergency_hook};
}

gfx::display::Size size_of(Mode mode) {
    return {static_cast<int32_t>(mode.width), static_cast<int32_t>(mode.height)};
}

base::Result<Gpu> start_device() {
    const auto device = TRY_OR(detect(), "no virtio-gpu");
    auto transport = TRY_OR(virtio::Transport::create(device), "virtio-gpu capabilities missing");
    device.command(pci::INTX_DISABLE); // nobody would acknowledge it, and the line may be shared

    TRY(transport.negotiate(0));
    Gpu gpu{transport, TRY(transport.setup_queue(CONTROL_QUEUE)), TRY(transport.setup_queue(CURSOR_QUEUE)),
            TRY_OR(Dma::alloc(1), "out of memory"), TRY_OR(Dma::alloc(1), "out of memory")};
    gpu.transport.start();
    return gpu;
}

Mode preferred_mode(Gpu& gpu) {
    const Mode mode = gpu.display_size().value_or(Mode{});
    return mode.bytes() != 0 ? mode : FALLBACK_MODE;
}

} // namespace

std::optional<pci::Device> detect() {
    return pci::find(virtio::VENDOR, DEVICE_ID);
}

base::Result<Mode> init(std::optional<Mode> wanted) {
    Gpu gpu = TRY(start_device());
    base::OnExit stop{[&] { std::ignore = gpu.transport.reset(); }};

    const Mode mode = wanted ? *wanted : preferred_mode(gpu);
    TRY(gfx::display::switch_output(size_of(mode), [&]() -> base::Result<Output> {
        TRY(gpu.create_scanout(mode));
        if (gpu.setup_cursor())
            gpu.place_cursor(std::nullopt);
        return output_of(GPU.lock()->emplace(std::move(gpu)));
    }));

    stop.cancel();
    return mode;
}

base::Result<> set_mode(Mode mode) {
    return gfx::display::switch_output(size_of(mode), [&]() -> base::Result<Output> {
        const auto gpu = GPU.lock();
        if (!*gpu)
            return std::unexpected("virtio-gpu is not active");

        TRY((*gpu)->create_scanout(mode));
        return output_of(**gpu);
    });
}

} // namespace drivers::gpu::virtio_gpu
