// The emulator's firmware does not start without ACPI, so the flag "hide-acpi" makes the test kernel overlook the
// tables.
#include "boot/boot.h"

// Constructors run after the loader's hand-over and before the first initcall.
[[gnu::constructor]] static void hide_acpi_when_asked() {
    if (boot::has_flag("hide-acpi"))
        boot::RSDP.reset();
}
