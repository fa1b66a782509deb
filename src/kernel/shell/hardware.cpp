// The commands that describe the processor, the buses and the firmware's tables.
#include "aml/aml.h"
#include "arch/x86_64/apic.h"
#include "arch/x86_64/cpuinfo.h"
#include "arch/x86_64/smp.h"
#include "arch/x86_64/tsc.h"
#include "base/text.h"
#include "base/utf8.h"
#include "drivers/acpi.h"
#include "drivers/cpupower/cpupower.h"
#include "drivers/pci.h"
#include "drivers/usb/device.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/shell.h"
#include "log/log.h"
#include "sched/sched.h"

namespace kernel::shell {
namespace {

using namespace arch::x86_64;

constexpr std::array<std::string_view, 9> PLATFORM_NAMES{
    "unspecified",        "desktop", "mobile", "workstation", "enterprise server", "SOHO server", "appliance",
    "performance server", "tablet",
};

// Bridges, the embedded controller, batteries, the adapter, buttons, the lid, PS/2, the clock and serial ports.
constexpr std::string_view LISTED_HARDWARE_IDS[] = {
    "PNP0A03", "PNP0A08", "PNP0C09", "PNP0C0A", "ACPI0003", "PNP0C0C",
    "PNP0C0D", "PNP0303", "PNP0F13", "PNP0B00", "PNP0501",
};

void print_identity(const cpuinfo::CpuInfo& info) {
    log::print("model:    {} ({})\n", info.brand, info.vendor);
    log::print("family {:#x} model {:#x} stepping {}, TSC {} MHz{}\n", info.family, info.model, info.stepping,
               tsc::TSC_PER_US.load(), info.base_mhz ? base::format(", base {} MHz", *info.base_mhz) : "");
    if (info.hypervisor)
        log::print("hypervisor: {}\n", *info.hypervisor);

    for (const cpuinfo::Cache& cache : info.caches)
        log::print("cache:    L{} {} {} KiB\n", cache.level, cache.type, cache.size_kib);
}

void print_processor_loads() {
    const std::vector<uint8_t> loads = sched::cpu_loads();
    for (const sched::CpuStat& row : sched::cpu_stats())
        log::print("  cpu{:<2} lapic {:>2}  busy {:>3}%  {:>7} switches  running {}\n", row.cpu, row.lapic_id,
                   row.cpu < loads.size() ? loads[row.cpu] : 0, row.switches, row.running);

    log::print("  {} of {} CPU(s) scheduling work\n", sched::online_cpus().value_or(1), smp::online_count());
}

void print_platform(const drivers::acpi::Fadt& fadt) {
    constexpr uint16_t HAS_8042 = 1 << 1;

    const size_t profile = fadt.preferred_profile < PLATFORM_NAMES.size() ? fadt.preferred_profile : 0;
    log::print("platform: {}, SCI IRQ {}, 8042 {}\n", PLATFORM_NAMES[profile], fadt.sci_interrupt,
               fadt.boot_architecture & HAS_8042 ? "declared" : "not declared");
}

void print_aml_devices() {
    for (const std::string_view id : LISTED_HARDWARE_IDS) {
        for (const aml::NodeIndex device : aml::find_devices(id))
            log::print("  {:<8} {}\n", id, aml::path_of(device).value_or(""));
    }
}

// What went wrong, for the person who asked: the interpreter's own detail stays in parentheses for the firmware's
// author, since it names the operation that failed.
std::string aml_failure(std::string_view path, const aml::AmlError& error) {
    using enum aml::AmlError::Kind;
    switch (error.kind) {
    case NameNotFound: return base::format("{} bulunamadı", base::printable(error.text));
    case Type:
        if (error.text == "invalid path" || error.text == "bad path")
            return base::format("{}: geçersiz yol", path);
        if (error.text == "AML not initialised")
            return "AML yüklenmedi";
        return base::format("{} değerlendirilemedi ({})", path, error.text);
    case UnexpectedEnd: return base::format("{} değerlendirilemedi (ürün yazılımının kodu yarıda bitiyor)", path);
    case UnknownOpcode:
        return base::format("{} değerlendirilemedi (bilinmeyen işlem kodu {:#x}, konum {})", path, error.opcode,
                            error.position);
    case Timeout: return base::format("{} değerlendirilemedi (zaman aşımı)", path);
    case TooDeep: return base::format("{} değerlendirilemedi (çağrılar çok derin)", path);
    case Fatal: return base::format("{} değerlendirilemedi (ürün yazılımı durdurdu)", path);
    }
    std::unreachable();
}

void print_aml_value(std::string_view path) {
    const auto administrator = aml::Administrator::of_caller();
    if (!administrator)
        return log::print("aml: ürün yazılımının yöntemlerini yalnızca yönetici çalıştırır (sudo)\n");
    if (const auto value = aml::evaluate(*administrator, path))
        log::print("{}\n", *value);
    else
        log::print("aml: {}\n", aml_failure(base::printable(path), value.error()));
}

} // namespace

void cmd_cpu(std::string_view) {
    const cpuinfo::CpuInfo info = cpuinfo::read();
    print_identity(info);

    if (const auto degrees = drivers::cpupower::temperature())
        log::print("temperature: {} C\n", *degrees);
    else
        log::print("temperature: no digital thermal sensor\n");
    log::print("logical processors per package: {}\n", std::max(info.logical_per_package, 1u));
    log::print("features: {}\n", base::join(info.features, " "));
    log::print("interrupts: {}, LAPIC timer {} kHz\n", apic::ACTIVE ? "LAPIC + I/O APIC" : "8259 PIC",
               apic::TICKS_PER_MS.load());

    print_processor_loads();
}

void cmd_lspci(std::string_view) {
    const auto devices = *drivers::pci::DEVICES.lock();
    for (const drivers::pci::Device& device : devices)
        log::print("{}\n", device.describe());
}

void cmd_lsusb(std::string_view) {
    const auto attached = drivers::usb::devices();
    if (attached.empty())
        return log::print("no USB devices\n");

    // Like devices on the same port of two controllers would otherwise give the same row.
    for (const auto& [device, bound] : attached)
        log::print("  {} {:<7}  port {:<2} {:04x}:{:04x}  {:<11} {:<28} {}\n", to_string(device.controller->kind),
                   device.controller->function, device.slot->route.root_port, device.vendor, device.product,
                   device.slot->speed, device.name, bound.empty() ? "-" : base::join(bound, ", "));
}

void cmd_acpi(std::string_view) {
    const auto acpi = *drivers::acpi::ACPI.lock();
    if (!acpi)
        return log::print("ACPI is not available\n");

    log::print("ACPI revision {}, OEM '{}'\n", acpi->revision, drivers::acpi::oem_text(acpi->oem_id));
    for (const drivers::acpi::Table& table : acpi->tables)
        log::print("  {} rev {:<2} {:>6} bytes  OEM '{}'\n",
                   base::utf8::is_valid(table.name()) ? base::printable(table.name()) : "????",
                   table.revision, table.length, table.oem_str());

    if (acpi->fadt)
        print_platform(*acpi->fadt);
    if (const auto& madt = acpi->madt)
        log::print("MADT: {} CPU(s), {} I/O APIC(s), LAPIC at {:#x}, 8259 PICs {}\n", madt->local_apic_count,
                   madt->io_apics.size(), madt->local_apic_address, madt->pc_at_compatible ? "present" : "absent");
    log::print("S5 sleep type: {}\n", acpi->s5 ? "found (ACPI power-off available)" : "not found");
}

void cmd_aml(std::string_view arguments) {
    const auto [word, path] = split_command(arguments);
    if (word == "devices")
        return print_aml_devices();
    if (word == "eval" && !path.empty())
        return print_aml_value(path);

    log::print("{} AML objects loaded\n", aml::object_count().value_or(0));
    print_usage("aml");
}

} // namespace kernel::shell
