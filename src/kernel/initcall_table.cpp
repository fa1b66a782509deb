// Everything that happens between the kernel's entry and "booted in", in order.
#include "aml/aml.h"
#include "arch/x86_64/apic.h"
#include "arch/x86_64/cpu.h"
#include "arch/x86_64/gdt.h"
#include "arch/x86_64/idt.h"
#include "arch/x86_64/pit.h"
#include "arch/x86_64/smp.h"
#include "arch/x86_64/syscall.h"
#include "drivers/acpi.h"
#include "drivers/audio/audio.h"
#include "drivers/battery/battery.h"
#include "drivers/cpupower/cpupower.h"
#include "drivers/dgpu.h"
#include "drivers/gpu/gpu.h"
#include "drivers/keyboard.h"
#include "drivers/mouse.h"
#include "drivers/pci.h"
#include "drivers/power/power.h"
#include "drivers/rtc.h"
#include "drivers/usb/usb.h"
#include "fs/root.h"
#include "gfx/display.h"
#include "kernel/initcall.h"
#include "kernel/module/module.h"
#include "kernel/usermode.h"
#include "kernel/users.h"
#include "memory/heap.h"
#include "memory/paging.h"
#include "memory/pmm.h"
#include "net/net.h"
#include "sched/sched.h"
#include "storage/init.h"

namespace kernel::initcall {
namespace {

using enum Level;

[[gnu::used, gnu::section(".initcalls")]] constexpr Record TABLE[] = {
    {Arch, "GDT + TSS", arch::x86_64::gdt::init},
    {Arch, "IDT + exceptions", arch::x86_64::idt::init},
    {Arch, "FPU / SSE", arch::x86_64::cpu::init},
    {Arch, "System-call MSRs", arch::x86_64::syscall::init},

    {Core, "Physical memory", memory::pmm::init},
    {Core, "Paging", memory::paging::init},
    {Core, "Kernel heap", memory::heap::init},
    {Core, "ACPI tables", drivers::acpi::init},
    {Core, "PIC + PIT", arch::x86_64::pit::init},
    {Core, "APIC", arch::x86_64::apic::init},
    {Core, "SMP", arch::x86_64::smp::init},
    {Core, "Scheduler", sched::init},

    // Buses, the clock and input.
    {Driver, "PCI bus", drivers::pci::init},
    {Driver, "ACPI AML interpreter", aml::init},
    {Driver, "RTC (CMOS clock)", drivers::rtc::init},
    {Driver, "PS/2 keyboard", drivers::keyboard::init},
    {Driver, "PS/2 mouse", drivers::mouse::init},
    {Driver, "USB (xHCI/EHCI)", drivers::usb::init},

    // Disks, and what is loaded from them.
    {Driver, "Storage (ATA/AHCI/NVMe)", storage::init},
    {Driver, "File system (VFS: ext2 + FAT32)", fs::init},
    {Driver, "Kernel modules", module::init},

    // Power.
    {Driver, "Power management", drivers::power::init},
    {Driver, "CPU power (HWP, thermal)", drivers::cpupower::init},
    {Driver, "Discrete GPU power", drivers::dgpu::init},
    {Driver, "Battery / AC adapter", drivers::battery::init},

    // Sound, display and network.
    {Driver, "Audio (HD Audio)", drivers::audio::init},
    {Driver, "Display (double-buffered)", gfx::display::init},
    {Driver, "GPU", drivers::gpu::init},
    {Driver, "Network (Ethernet + IPv4)", net::init},

    // Programs and their users.
    {Late, "User mode", usermode::init},
    {Late, "Users", users::init},
};

} // namespace
} // namespace kernel::initcall
