// The I/O APICs. Callers hold the routing lock of idt.cpp, or run before there is a second processor.
#include "arch/x86_64/ioapic.h"

#include <array>
#include <vector>

#include "arch/x86_64/idt.h"
#include "arch/x86_64/percpu.h"
#include "drivers/acpi.h"
#include "memory/paging.h"

namespace arch::x86_64::ioapic {
namespace {

constexpr uint32_t VERSION = 0x01;
constexpr uint32_t FIRST_REDIRECTION = 0x10; // two registers for each input

constexpr uint32_t ACTIVE_LOW = 1 << 13;
constexpr uint32_t LEVEL_TRIGGERED = 1 << 15;
constexpr uint32_t MASKED = 1 << 16;

struct Window {
    uint32_t select;
    uint32_t reserved[3];
    uint32_t data;
};

struct Controller {
    volatile Window* window;
    uint32_t first_gsi;
    uint32_t input_count;

    uint32_t read(uint32_t index) const {
        window->select = index;
        return window->data;
    }

    void write(uint32_t index, uint32_t value) const {
        window->select = index;
        window->data = value;
    }

    void redirect(uint32_t input, uint32_t setting) const {
        write(FIRST_REDIRECTION + 2 * input + 1, percpu::of(0).lapic_id << 24);
        write(FIRST_REDIRECTION + 2 * input, setting);
    }
};

constinit std::vector<Controller> CONTROLLERS;
constinit std::array<Input, idt::LEGACY_LINES> LEGACY_INPUTS{};

// ISA lines signal with a rising edge; the ACPI system interrupt, wherever it lies, with a low level.
void learn_legacy_wiring(const drivers::acpi::Madt& madt) {
    const auto fadt = drivers::acpi::fadt();
    for (uint8_t line = 0; line < idt::LEGACY_LINES; ++line) {
        const bool is_sci = fadt && line != 0 && fadt->sci_interrupt == line;
        LEGACY_INPUTS[line] = {line, is_sci, is_sci};
    }

    for (const auto& wiring : madt.overrides) {
        if (wiring.line >= idt::LEGACY_LINES)
            continue;
        Input& input = LEGACY_INPUTS[wiring.line];
        input = {wiring.gsi, wiring.level_triggered.value_or(input.level_triggered),
                 wiring.active_low.value_or(input.active_low)};
    }
}

} // namespace

Input legacy_input(uint8_t line) {
    return LEGACY_INPUTS[line];
}

bool route(Input input, uint8_t vector) {
    for (const Controller& controller : CONTROLLERS) {
        const uint32_t index = input.gsi - controller.first_gsi;
        if (index < controller.input_count) {
            const uint32_t signal = (input.level_triggered ? LEVEL_TRIGGERED : 0) | (input.active_low ? ACTIVE_LOW : 0);
            controller.redirect(index, vector | signal);
            return true;
        }
    }
    return false;
}

size_t set_up(const drivers::acpi::Madt& madt) {
    learn_legacy_wiring(madt);

    size_t total_inputs = 0;
    for (const auto& described : madt.io_apics) {
        const auto mapped =
            memory::paging::map_physical(described.address, sizeof(Window), memory::paging::CACHE_DISABLE);
        if (!mapped)
            continue;

        Controller controller{reinterpret_cast<volatile Window*>(*mapped), described.first_gsi, 0};
        const uint32_t version = controller.read(VERSION);
        if (version == UINT32_MAX)
            continue;

        controller.input_count = (version >> 16 & 0xFF) + 1;
        for (uint32_t input = 0; input < controller.input_count; ++input)
            controller.redirect(input, MASKED);

        CONTROLLERS.push_back(controller);
        total_inputs += controller.input_count;
    }
    return total_inputs;
}

} // namespace arch::x86_64::ioapic
