// The kernel's requests to the boot loader, and its copies of the answers.
#include "boot/boot.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "abi/boot_protocol.h"
#include "base/bounded.h"
#include "base/text.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "memory/layout.h"

namespace boot {

constinit std::optional<Framebuffer> FRAMEBUFFER;
constinit std::optional<uint64_t> RSDP;
constinit std::optional<uint64_t> EFI_SYSTEM_TABLE;
constinit std::optional<EfiMemoryMap> EFI_MEMMAP;

namespace {

namespace protocol = abi::boot;

constexpr size_t MAX_REGIONS = 1024;

// Processors leave the loader's stacks within a few calls.
constexpr uint64_t LOADER_STACK_SIZE = 64 * 1024;

struct Requests {
    protocol::BaseRevision revision;
    protocol::Request<protocol::DirectMap> direct_map;
    protocol::Request<protocol::Framebuffers> framebuffers;
    protocol::Request<protocol::MemoryMap> memory_map;
    protocol::Request<protocol::StackSize> stack_size{.argument = LOADER_STACK_SIZE};
    protocol::Request<protocol::ExecutableAddress> executable;
    protocol::Request<protocol::CommandLine> command_line;
    protocol::Request<protocol::Processors> processors;
    protocol::Request<protocol::Rsdp> rsdp;
    protocol::Request<protocol::EfiSystemTable> efi_system_table;
    protocol::Request<protocol::EfiMemoryMap> efi_memory_map;
};

[[gnu::used, gnu::section(".boot_requests")]] constinit volatile Requests REQUESTS;

constinit std::array<char, MAX_CMDLINE_BYTES> CMDLINE_BYTES{};
constinit std::string_view CMDLINE;
constinit size_t REFUSED_CMDLINE_BYTES = 0;
constinit std::array<MemoryRegion, MAX_REGIONS> REGIONS{};
constinit size_t REGION_COUNT = 0;

// Every range that the map gives to the kernel, joined where they touch. Should there be more than fit, everything
// below the end of the ones left out counts as the kernel's.
struct Range {
    uint64_t base;
    uint64_t end;
};
constinit std::array<Range, MAX_REGIONS> KERNELS{};
constinit size_t KERNELS_COUNT = 0;
constinit uint64_t KERNELS_UNLISTED_END = 0;
constinit uint64_t KERNEL_PHYSICAL_BASE = 0;
constinit void (*PROCESSOR_ENTRY)() = nullptr;

// Taken whole or not at all: a word cut short could name another partition or another screen mode.
void copy_command_line(std::string_view text) {
    const auto whole = base::within(text, MAX_CMDLINE_BYTES);
    if (whole && base::utf8::is_valid(*whole))
        CMDLINE = {CMDLINE_BYTES.begin(), std::ranges::copy(*whole, CMDLINE_BYTES.begin()).out};
    else
        REFUSED_CMDLINE_BYTES = text.size();
}

std::optional<Framebuffer> choose_framebuffer(const protocol::Framebuffers& offered) {
    for (const protocol::Framebuffer* screen : std::span{offered.list, offered.count}) {
        if (screen->model == protocol::Framebuffer::RGB && screen->bits_per_pixel == 32) {
            Framebuffer chosen = *screen;
            chosen.edid = nullptr; // it lies in the loader's memory
            chosen.edid_size = 0;
            return chosen;
        }
    }
    return std::nullopt;
}

std::optional<MemoryKind> kind_of(protocol::MemoryType type) {
    switch (type) {
    case protocol::MemoryType::Usable: return MemoryKind::Usable;
    case protocol::MemoryType::LoaderReclaimable: return MemoryKind::LoaderReclaimable;
    case protocol::MemoryType::Framebuffer: return MemoryKind::Framebuffer;
    default: return std::nullopt;
    }
}

// RAM, the kernel's image, the loader's memory, the framebuffer, and memory that is bad: none of it is the firmware's
// or a device's, whatever the firmware's own tables say.
bool is_kernels(protocol::MemoryType type) {
    switch (type) {
    case protocol::MemoryType::Reserved:
    case protocol::MemoryType::AcpiReclaimable:
    case protocol::MemoryType::AcpiNvs: return false;
    default: return true;
    }
}

void note_kernels(const protocol::MemoryEntry& entry) {
    const Range range{memory::page_floor(entry.base), memory::page_ceil(entry.base + entry.length)};
    Range* last = KERNELS_COUNT > 0 ? &KERNELS[KERNELS_COUNT - 1] : nullptr;
    if (last && last->end == range.base)
        last->end = range.end;
    else if (KERNELS_COUNT < MAX_REGIONS)
        KERNELS[KERNELS_COUNT++] = range;
    else
        KERNELS_UNLISTED_END = std::max(KERNELS_UNLISTED_END, range.end);
}

void copy_memory_map(const protocol::MemoryMap& map) {
    for (const protocol::MemoryEntry* entry : std::span{map.list, map.count}) {
        if (is_kernels(entry->type))
            note_kernels(*entry);
        const auto kind = kind_of(entry->type);
        if (!kind)
            continue;

        const MemoryRegion region{memory::page_floor(entry->base), memory::page_ceil(entry->base + entry->length),
                                  *kind};
        MemoryRegion* last = REGION_COUNT > 0 ? &REGIONS[REGION_COUNT - 1] : nullptr;
        if (last && last->kind == region.kind && last->end == region.base)
            last->end = region.end;
        else if (REGION_COUNT < MAX_REGIONS)
            REGIONS[REGION_COUNT++] = region;
    }
}

// The splash asks before there is a heap, so this walks the words without listing them.
template <typename Predicate>
std::optional<std::string_view> find_word(Predicate matches) {
    for (std::string_view rest = base::trim_start(CMDLINE); !rest.empty();) {
        size_t length = 0;
        while (length < rest.size()) {
            const base::utf8::Decoded next = base::utf8::decode(rest.substr(length));
            if (base::unicode::is_whitespace(next.code))
                break;
            length += next.length;
        }

        if (matches(rest.substr(0, length)))
            return rest.substr(0, length);
        rest = base::trim_start(rest.substr(length));
    }
    return std::nullopt;
}

template <typename Action>
void for_each_parked_cpu(Action action) {
    const protocol::Processors* processors = REQUESTS.processors.response;
    if (!processors)
        return;

    for (protocol::Processor* processor : std::span{processors->list, processors->count}) {
        if (processor->lapic_id != processors->boot_lapic_id)
            action(*processor);
    }
}

} // namespace

std::string_view cmdline() {
    return CMDLINE;
}

size_t refused_cmdline_bytes() {
    return REFUSED_CMDLINE_BYTES;
}

bool has_flag(std::string_view flag) {
    return find_word([&](std::string_view word) { return word == flag; }).has_value();
}

std::optional<std::string_view> value_of(std::string_view prefix) {
    const auto found = find_word([&](std::string_view word) { return word.starts_with(prefix); });
    return found ? base::strip_prefix(*found, prefix) : std::nullopt;
}

std::span<const MemoryRegion> memory_map() {
    return std::span{REGIONS}.first(REGION_COUNT);
}

bool is_firmware_or_device(uint64_t physical, uint64_t length) {
    if (length == 0 || physical > UINT64_MAX - length || physical < KERNELS_UNLISTED_END)
        return false;
    const uint64_t end = physical + length;
    return std::ranges::none_of(std::span{KERNELS}.first(KERNELS_COUNT),
                                [&](const Range& kernels) { return physical < kernels.end && kernels.base < end; });
}

uint64_t kernel_physical_base() {
    return KERNEL_PHYSICAL_BASE;
}

size_t parked_cpu_count() {
    size_t count = 0;
    for_each_parked_cpu([&](protocol::Processor&) { ++count; });
    return count;
}

void release_cpus(size_t count, void (*entry)()) {
    PROCESSOR_ENTRY = entry;
    for_each_parked_cpu([&](protocol::Processor& processor) {
        if (count == 0)
            return;
        --count;
        std::atomic_ref{processor.jump_address}.store([](protocol::Processor*) { PROCESSOR_ENTRY(); });
    });
}

bool accept_handover() {
    const protocol::DirectMap* direct_map = REQUESTS.direct_map.response;
    const protocol::MemoryMap* memory_map = REQUESTS.memory_map.response;
    const protocol::ExecutableAddress* executable = REQUESTS.executable.response;
    if (REQUESTS.revision.wanted != 0 || !direct_map || !memory_map || !executable)
        return false;

    memory::HHDM_OFFSET = direct_map->offset;
    KERNEL_PHYSICAL_BASE = executable->physical_base;
    copy_memory_map(*memory_map);

    if (const auto* line = REQUESTS.command_line.response; line && line->text)
        copy_command_line(line->text);
    if (const auto* framebuffers = REQUESTS.framebuffers.response)
        FRAMEBUFFER = choose_framebuffer(*framebuffers);
    if (const auto* rsdp = REQUESTS.rsdp.response)
        RSDP = rsdp->physical;
    if (const auto* table = REQUESTS.efi_system_table.response)
        EFI_SYSTEM_TABLE = table->physical;
    if (const auto* map = REQUESTS.efi_memory_map.response)
        EFI_MEMMAP = *map;
    return true;
}

} // namespace boot
