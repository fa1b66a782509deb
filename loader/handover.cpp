#include "loader/handover.h"

#include "loader/memory_map.h"
#include "loader/paging.h"
#include "loader/processors.h"

namespace loader {
namespace {

using namespace abi;

constexpr uint64_t LEAST_STACK_SIZE = 64 * 1024;
constexpr uint64_t LAST_REAL_MODE_ADDRESS = 0xFFFFF;

constexpr uint32_t EFER_LONG_MODE = 1 << 8;
constexpr uint32_t EFER_NO_EXECUTE = 1 << 11;

// Null, then code and data for 16, 32 and 64 bits.
constexpr uint64_t GDT[] = {0,
                            0x0000'9B00'0000'FFFF,
                            0x0000'9300'0000'FFFF,
                            0x00CF'9B00'0000'FFFF,
                            0x00CF'9300'0000'FFFF,
                            0x0020'9B00'0000'0000,
                            0x0000'9300'0000'0000};

// Responses live in the loader's own image, which the kernel sees as reclaimable memory.
template <class Response>
void answer(const KernelImage& kernel, const Response& response) {
    static Response kept;
    kept = response;
    if (auto* request = kernel.request<Response>())
        request->response = direct_mapped(&kept);
}

void answer_screen(const KernelImage& kernel, const boot::Framebuffer& screen) {
    static boot::Framebuffer kept;
    static boot::Framebuffer* list;
    kept = screen;
    kept.address += DIRECT_MAP;
    kept.edid = screen.edid ? direct_mapped(screen.edid) : nullptr;
    list = direct_mapped(&kept);
    answer(kernel, boot::Framebuffers{.count = 1, .list = direct_mapped(&list)});
}

uint64_t stack_size_for(const KernelImage& kernel) {
    const auto* request = kernel.request<boot::StackSize>();
    return request && request->argument > LEAST_STACK_SIZE ? page_ceil(request->argument) : LEAST_STACK_SIZE;
}

// Later allocations only move memory between the types that are mapped here, so the direct map stays right.
PageTables build_page_tables(const KernelImage& kernel, View<boot::MemoryEntry> memory) {
    PageTables tables;
    for (const boot::MemoryEntry& range : memory) {
        using enum boot::MemoryType;
        if (range.type == Usable || range.type == LoaderReclaimable || range.type == Executable ||
            range.type == Framebuffer)
            tables.map(DIRECT_MAP + range.base, range.base, range.length,
                       {.writable = true, .executable = true, .write_combining = range.type == Framebuffer});
    }
    for (const KernelImage::Segment& segment : kernel.segments()) {
        tables.map(segment.address, kernel.physical_base() + (segment.address - kernel.virtual_base()), segment.size,
                   {.writable = segment.writable, .executable = segment.executable});
    }
    return tables;
}

Trampoline& build_trampoline(const PageTables& tables) {
    void* page = firmware::try_allocate(PAGE_SIZE, LAST_REAL_MODE_ADDRESS, uefi::MemoryType::LoaderCode);
    if (!page)
        firmware::stop(u"Alt bellekte yer yok.");

    auto& trampoline = *static_cast<Trampoline*>(page);
    const auto address_of = [&](const uint8_t* label) {
        return static_cast<uint32_t>(reinterpret_cast<uint64_t>(page) + (label - trampoline_start));
    };
    __builtin_memcpy(trampoline.code, trampoline_start, trampoline_end - trampoline_start);
    __builtin_memcpy(trampoline.gdt, GDT, sizeof GDT);
    trampoline.gdt_low = {.limit = sizeof GDT - 1, .base = reinterpret_cast<uint64_t>(trampoline.gdt)};
    trampoline.gdt_high = {.limit = sizeof GDT - 1, .base = DIRECT_MAP + trampoline.gdt_low.base};
    trampoline.protected_mode = {address_of(trampoline_protected_mode), CODE_32};
    trampoline.long_mode = {address_of(trampoline_long_mode), CODE_64};
    trampoline.transition_root = tables.make_transition_root();
    trampoline.kernel_root = tables.root();
    trampoline.direct_map_offset = DIRECT_MAP;
    trampoline.efer = EFER_LONG_MODE | (has_no_execute() ? EFER_NO_EXECUTE : 0);
    return trampoline;
}

} // namespace

void hand_over(const KernelImage& kernel, const CommandLine& cmdline, boot::Framebuffer screen) {
    answer(kernel, boot::DirectMap{.offset = DIRECT_MAP});
    answer(kernel, boot::StackSize{});
    answer(kernel,
           boot::ExecutableAddress{.physical_base = kernel.physical_base(), .virtual_base = kernel.virtual_base()});
    answer(kernel, boot::CommandLine{.text = direct_mapped(cmdline.text())});
    answer(kernel, boot::EfiSystemTable{.physical = reinterpret_cast<uint64_t>(firmware::SYSTEM)});
    if (const void* rsdp = firmware::rsdp())
        answer(kernel, boot::Rsdp{.physical = reinterpret_cast<uint64_t>(rsdp)});
    if (screen.width != 0)
        answer_screen(kernel, screen);

    const uint64_t stack_size = stack_size_for(kernel);
    const auto* wants_processors = kernel.request<boot::Processors>();
    Processors processors{stack_size, wants_processors && (wants_processors->argument & boot::Processors::X2APIC)};
    const auto stack = reinterpret_cast<uint64_t>(firmware::allocate(stack_size));

    const uint64_t screen_start = page_floor(screen.address);
    const uint64_t screen_size = page_ceil(screen.address + screen.pitch * screen.height) - screen_start;
    const boot::MemoryEntry screen_memory{screen_start, screen_size, boot::MemoryType::Framebuffer};
    const boot::MemoryEntry kernel_memory{kernel.physical_base(), kernel.size(), boot::MemoryType::Executable};

    MemoryMap memory;
    auto** entry_list = firmware::allocate<boot::MemoryEntry*>(memory.most_entries());
    memory.refresh();
    Trampoline& trampoline = build_trampoline(build_page_tables(kernel, memory.entries(kernel_memory, screen_memory)));

    memory.exit_boot_services();
    mask_interrupts();

    const View<boot::MemoryEntry> entries = memory.entries(kernel_memory, screen_memory);
    for (size_t index = 0; index < entries.size; ++index)
        entry_list[index] = direct_mapped(&entries[index]);
    answer(kernel, boot::MemoryMap{.count = entries.size, .list = direct_mapped(entry_list)});
    answer(kernel, memory.as_the_firmware_gave_it());
    if (wants_processors)
        answer(kernel, processors.park_all(trampoline));

    trampoline.stack_top = DIRECT_MAP + stack + stack_size;
    trampoline.kernel_entry = kernel.entry();
    leave_through(&trampoline);
}

} // namespace loader
