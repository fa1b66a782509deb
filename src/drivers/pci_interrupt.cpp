// The three ways in which a PCI function can interrupt, from the best to the oldest.
#include "arch/x86_64/apic.h"
#include "arch/x86_64/idt.h"
#include "boot/boot.h"
#include "drivers/pci.h"
#include "drivers/pci_routing.h"
#include "log/log.h"

namespace drivers::pci {
namespace {

using namespace arch::x86_64;

// Bits of a capability's first word, whose upper half is its control register.
constexpr uint32_t MSI_ENABLE = 1 << 16;
constexpr uint32_t MSI_SEVERAL_VECTORS = 0b111 << 20;
constexpr uint32_t MSI_64_BIT = 1 << 23;
constexpr uint32_t MSI_MASKABLE = 1 << 24;
constexpr uint32_t MSI_X_MASK_ALL = 1u << 30;
constexpr uint32_t MSI_X_ENABLE = 1u << 31;

// An entry of the MSI-X table.
constexpr Register<uint64_t> MESSAGE_ADDRESS{0x0};
constexpr Register<uint32_t> MESSAGE_DATA{0x8};
constexpr Register<uint32_t> VECTOR_CONTROL{0xC};
constexpr uint64_t ENTRY_SIZE = 16;
constexpr uint32_t VECTOR_MASKED = 1 << 0;

std::optional<uint8_t> first_capability(const Device& device, uint8_t id) {
    const auto offsets = device.capabilities(id);
    return offsets.empty() ? std::nullopt : std::optional(offsets.front());
}

// Programs entry 0 of the table, which is the one that devices use unless told otherwise.
std::optional<uint8_t> enable_msi_x(const Device& device, idt::Handler handler) {
    const uint8_t capability = TRY(first_capability(device, MSI_X));
    const uint32_t table = device.read(capability + 4);
    const auto entry = device.map_bar(table & 0b111, ENTRY_SIZE, table & ~0b111u);
    if (!entry)
        return std::nullopt;
    const idt::MsiMessage message = TRY(idt::allocate_msi(handler));

    device.command(MEMORY_SPACE | BUS_MASTER | INTX_DISABLE);
    const uint32_t control = device.read(capability) | MSI_X_ENABLE;
    device.write(capability, control | MSI_X_MASK_ALL);
    entry->write(MESSAGE_ADDRESS, message.address);
    entry->write(MESSAGE_DATA, message.data);
    entry->clear(VECTOR_CONTROL, VECTOR_MASKED);
    device.write(capability, control & ~MSI_X_MASK_ALL);
    return message.vector;
}

std::optional<uint8_t> enable_msi(const Device& device, idt::Handler handler) {
    const uint8_t capability = TRY(first_capability(device, MSI));
    const idt::MsiMessage message = TRY(idt::allocate_msi(handler));
    const uint32_t control = device.read(capability);

    uint8_t field = capability;
    device.write(field += 4, static_cast<uint32_t>(message.address));
    if (control & MSI_64_BIT)
        device.write(field += 4, static_cast<uint32_t>(message.address >> 32));
    device.write(field += 4, message.data);
    if (control & MSI_MASKABLE)
        device.write(field += 4, 0);

    device.command(BUS_MASTER | INTX_DISABLE);
    device.write(capability, (control & ~MSI_SEVERAL_VECTORS) | MSI_ENABLE);
    return message.vector;
}

bool hook_pin(const Device& device, aml::Interrupt line, idt::Handler handler) {
    const bool hooked = apic::ACTIVE
                            ? idt::register_gsi(line.number, line.level_triggered, line.active_low, handler).has_value()
                            : line.number < idt::LEGACY_LINES && idt::register_irq(line.number, handler);
    if (hooked)
        device.command(0, INTX_DISABLE);
    return hooked;
}

// Asks the firmware's routing tables, and falls back on the line that it wrote into the function's header.
bool enable_pin(const Device& device, idt::Handler handler) {
    if (const auto routed = routed_interrupt(device); routed && hook_pin(device, *routed, handler)) {
        log::serial("pci: {} INTx through _PRT, interrupt {}\n", device, routed->number);
        return true;
    }

    const uint8_t line = device.irq_line;
    if (line == 0 || line == 0xFF ||
        !hook_pin(device, {.number = line, .level_triggered = true, .active_low = line >= idt::LEGACY_LINES}, handler))
        return false;
    log::serial("pci: {} INTx line {}\n", device, line);
    return true;
}

} // namespace

bool Device::enable_interrupt(void (*handler)()) const {
    if (!boot::has_flag("nomsi")) {
        if (const auto vector = enable_msi_x(*this, handler)) {
            log::serial("pci: {} MSI-X vector {}\n", *this, *vector);
            return true;
        }
        if (const auto vector = enable_msi(*this, handler)) {
            log::serial("pci: {} MSI vector {}\n", *this, *vector);
            return true;
        }
    }
    return enable_pin_interrupt(handler);
}

bool Device::enable_pin_interrupt(void (*handler)()) const {
    if (enable_pin(*this, handler))
        return true;
    log::serial("pci: {} has no usable interrupt\n", *this);
    return false;
}

} // namespace drivers::pci
