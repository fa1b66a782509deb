#include "loader/processors.h"

#include <cpuid.h>

#include "loader/firmware.h"
#include "loader/paging.h"

namespace loader {
namespace {

constexpr size_t MOST_PROCESSORS = 256;

constexpr uint32_t MSR_APIC_BASE = 0x1B;
constexpr uint32_t MSR_X2APIC_ID = 0x802;
constexpr uint32_t MSR_X2APIC_COMMAND = 0x830;
constexpr uint32_t X2APIC_ENABLE = 1 << 10;
constexpr uint32_t XAPIC_BROADCAST = 0xFF;

constexpr size_t LAPIC_ID = 0x20;
constexpr size_t LAPIC_COMMAND_LOW = 0x300;
constexpr size_t LAPIC_COMMAND_HIGH = 0x310;
constexpr uint32_t DELIVERY_PENDING = 1 << 12;
constexpr uint32_t COMMAND_INIT = 0x4500;
constexpr uint32_t COMMAND_STARTUP = 0x4600;

enum class MadtEntry : uint8_t { LocalApic = 0, IoApic = 1, LocalX2Apic = 9 };
constexpr uint32_t PROCESSOR_ENABLED = 1 << 0;

uint64_t read_msr(uint32_t number) {
    uint32_t low, high;
    asm volatile("rdmsr" : "=a"(low), "=d"(high) : "c"(number));
    return uint64_t{high} << 32 | low;
}

void write_msr(uint32_t number, uint64_t value) {
    asm volatile("mfence; wrmsr" : : "c"(number), "a"(uint32_t(value)), "d"(uint32_t(value >> 32)) : "memory");
}

volatile uint32_t& lapic_register(size_t offset) {
    return *reinterpret_cast<volatile uint32_t*>(page_floor(read_msr(MSR_APIC_BASE)) + offset);
}

bool has_x2apic() {
    unsigned eax, ebx, ecx, edx;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & 1 << 21);
}

View<const uint8_t> acpi_table(uint64_t address) {
    const auto* table = reinterpret_cast<const uint8_t*>(address);
    return {table, table ? load<uint32_t>(table, 4) : 0};
}

View<const uint8_t> find_madt() {
    constexpr size_t HEADER_SIZE = 36;
    const void* rsdp = firmware::rsdp();
    if (!rsdp)
        return {};

    const bool extended = load<uint8_t>(rsdp, 15) >= 2 && load<uint64_t>(rsdp, 24) != 0;
    const auto root = acpi_table(extended ? load<uint64_t>(rsdp, 24) : load<uint32_t>(rsdp, 16));
    const size_t step = extended ? 8 : 4;
    for (size_t offset = HEADER_SIZE; offset + step <= root.size; offset += step) {
        const auto table =
            acpi_table(extended ? load<uint64_t>(root.items, offset) : load<uint32_t>(root.items, offset));
        if (table.size >= HEADER_SIZE && __builtin_memcmp(table.items, "APIC", 4) == 0)
            return table;
    }
    return {};
}

template <class Visit>
void for_each_entry(MadtEntry kind, size_t least_size, Visit visit) {
    constexpr size_t FIRST_ENTRY = 44;
    const View<const uint8_t> madt = find_madt();
    for (size_t offset = FIRST_ENTRY; offset + 2 <= madt.size && madt[offset + 1] != 0; offset += madt[offset + 1]) {
        if (MadtEntry{madt[offset]} == kind && madt[offset + 1] >= least_size && offset + least_size <= madt.size)
            visit(&madt[offset]);
    }
}

void mask_io_apic(uint64_t base) {
    constexpr uint32_t VERSION = 0x01;
    constexpr uint32_t FIRST_REDIRECTION = 0x10;
    constexpr uint32_t SPECIAL_DELIVERY = 0b110 << 8; // neither fixed nor lowest priority
    constexpr uint32_t MASKED = 1 << 16;
    auto& select = *reinterpret_cast<volatile uint32_t*>(base);
    auto& window = *reinterpret_cast<volatile uint32_t*>(base + 0x10);

    select = VERSION;
    const uint32_t last_input = window >> 16 & 0xFF;
    for (uint32_t input = 0; input <= last_input; ++input) {
        select = FIRST_REDIRECTION + 2 * input;
        if (const uint32_t redirection = window; !(redirection & SPECIAL_DELIVERY))
            window = redirection | MASKED;
    }
}

} // namespace

void mask_interrupts() {
    asm volatile("cli; outb %0, $0x21; outb %0, $0xA1" : : "a"(uint8_t{0xFF}));
    for_each_entry(MadtEntry::IoApic, 12, [](const uint8_t* entry) { mask_io_apic(load<uint32_t>(entry, 4)); });
}

Processors::Processors(uint64_t stack_size, bool want_x2apic)
    : found_{firmware::allocate<abi::boot::Processor>(MOST_PROCESSORS)},
      answered_(firmware::allocate<abi::boot::Processor*>(MOST_PROCESSORS)), stack_size_(stack_size),
      x2apic_((read_msr(MSR_APIC_BASE) & X2APIC_ENABLE) || (want_x2apic && has_x2apic())) {
    const auto add = [&](uint32_t uid, uint32_t lapic_id, uint32_t flags) {
        bool usable = (flags & PROCESSOR_ENABLED) && (x2apic_ || lapic_id < XAPIC_BROADCAST);
        for (const abi::boot::Processor& known : found_)
            usable &= known.lapic_id != lapic_id;
        if (usable && found_.size < MOST_PROCESSORS)
            found_[found_.size++] = {.acpi_uid = uid, .lapic_id = lapic_id};
    };
    for_each_entry(MadtEntry::LocalApic, 8, [&](const uint8_t* entry) { add(entry[2], entry[3], entry[4]); });
    for_each_entry(MadtEntry::LocalX2Apic, 16,
                   [&](const uint8_t* entry) { add(load<uint32_t>(entry, 12), load<uint32_t>(entry, 4), entry[8]); });

    stacks_ = found_.empty() ? 0 : reinterpret_cast<uint64_t>(firmware::allocate(found_.size * stack_size));

    // The firmware's clock is gone by the time the delays are needed.
    constexpr uint64_t MEASURED_US = 2000;
    const uint64_t start = __builtin_ia32_rdtsc();
    firmware::services().stall(MEASURED_US);
    ticks_per_us_ = (__builtin_ia32_rdtsc() - start) / MEASURED_US + 1;
}

abi::boot::Processors Processors::park_all(Trampoline& trampoline) {
    constexpr uint64_t RESET_US = 10'000;
    if (x2apic_) {
        write_msr(MSR_APIC_BASE, read_msr(MSR_APIC_BASE) | X2APIC_ENABLE);
        trampoline.apic_base_bits = X2APIC_ENABLE;
    }
    abi::boot::Processors response{.flags = x2apic_ ? abi::boot::Processors::X2APIC : 0,
                                   .boot_lapic_id = x2apic_ ? static_cast<uint32_t>(read_msr(MSR_X2APIC_ID))
                                                            : lapic_register(LAPIC_ID) >> 24,
                                   .list = direct_mapped(answered_)};

    for (const abi::boot::Processor& processor : found_) {
        if (processor.lapic_id != response.boot_lapic_id)
            send(processor.lapic_id, COMMAND_INIT);
    }
    delay_us(RESET_US);

    for (abi::boot::Processor& processor : found_) {
        trampoline.stack_top = DIRECT_MAP + stacks_ + (response.count + 1) * stack_size_;
        if (processor.lapic_id == response.boot_lapic_id || wake(processor, trampoline))
            answered_[response.count++] = direct_mapped(&processor);
    }
    return response;
}

bool Processors::wake(abi::boot::Processor& processor, Trampoline& trampoline) const {
    // A running processor ignores further start-up messages. The limit is generous for emulators on a busy host.
    constexpr uint64_t RETRY_US = 1000;
    constexpr int ATTEMPTS = 5000;

    trampoline.processor = direct_mapped(&processor);
    for (int attempt = 0; attempt < ATTEMPTS && trampoline.processor; ++attempt) {
        send(processor.lapic_id, COMMAND_STARTUP | reinterpret_cast<uint64_t>(&trampoline) / PAGE_SIZE);
        delay_us(RETRY_US);
    }
    if (!trampoline.processor)
        return true;

    // It must not turn up later on the next processor's stack.
    send(processor.lapic_id, COMMAND_INIT);
    trampoline.processor = nullptr;
    return false;
}

void Processors::send(uint32_t lapic_id, uint32_t command) const {
    if (x2apic_)
        return write_msr(MSR_X2APIC_COMMAND, uint64_t{lapic_id} << 32 | command);

    asm volatile("mfence" : : : "memory");
    lapic_register(LAPIC_COMMAND_HIGH) = lapic_id << 24;
    lapic_register(LAPIC_COMMAND_LOW) = command;
    for (int waited = 0; waited < 1000 && (lapic_register(LAPIC_COMMAND_LOW) & DELIVERY_PENDING); ++waited)
        delay_us(1);
}

void Processors::delay_us(uint64_t microseconds) const {
    const uint64_t start = __builtin_ia32_rdtsc();
    while (__builtin_ia32_rdtsc() - start < microseconds * ticks_per_us_)
        __builtin_ia32_pause();
}

} // namespace loader
