#include "storage/nvme/nvme.h"

#include "boot/boot.h"
#include "drivers/pci.h"
#include "log/log.h"
#include "storage/nvme/controller.h"
#include "storage/registry.h"

namespace storage::nvme {
namespace {

constexpr uint8_t MASS_STORAGE = 0x01;
constexpr uint8_t NON_VOLATILE_MEMORY = 0x08;
constexpr uint8_t NVME_INTERFACE = 0x02;

constinit sync::SpinLock<std::vector<SharedController>> CONTROLLERS;

// Those that did not come up are kept too, because they may still write to their memory.
constinit sync::SpinLock<std::vector<SharedController>> FAILED_CONTROLLERS;

// The registers of `CONTROLLERS`, for after a crash, when their mutexes may never be free again.
constinit sync::SpinLock<std::vector<drivers::Window>> WINDOWS;
constexpr uint64_t CRASH_LOCK_WAIT_NS = 100'000'000;

// How far the doorbells reach is known only from the registers before them.
Result<drivers::Window> map_registers(const drivers::pci::Device& function) {
    if (function.bar(0).value_or(0) == 0)
        return std::unexpected("no BAR0");

    const drivers::Window first_page = TRY_OR(function.map_bar(0, DOORBELLS.offset), "cannot map registers");
    return TRY_OR(function.map_bar(0, Capabilities::read(first_page).register_bytes()), "cannot map registers");
}

Result<void> attach(const drivers::pci::Device& function, uint64_t number) {
    function.enable();
    const drivers::Window registers = TRY(map_registers(function));
    const auto controller = std::make_shared<SharedController::element_type>(std::in_place, registers, number);
    const Result<void> started = controller->lock()->start(boot::has_flag("nvme_hmb"));
    (started ? CONTROLLERS : FAILED_CONTROLLERS).lock()->push_back(controller);
    TRY(started);
    WINDOWS.lock()->push_back(registers);

    const std::vector<Namespace> namespaces = controller->lock()->namespaces();
    for (const Namespace& space : namespaces)
        register_disk(std::make_shared<NvmeDisk>(controller, space));
    return {};
}

} // namespace

void probe() {
    uint64_t number = 0;
    for (const drivers::pci::Device& function : drivers::pci::find_all(MASS_STORAGE, NON_VOLATILE_MEMORY)) {
        if (function.prog_if != NVME_INTERFACE)
            continue;
        if (const Result<void> attached = attach(function, number++); !attached)
            log::serial("nvme: {}: {}\n", function, attached.error());
    }
}

void shutdown() {
    const std::vector<SharedController> controllers = *CONTROLLERS.lock();
    for (const SharedController& controller : controllers)
        controller->lock()->shutdown();
}

void shutdown_after_crash() {
    if (const auto windows = WINDOWS.try_lock_for(CRASH_LOCK_WAIT_NS)) {
        for (const drivers::Window registers : **windows)
            announce_shutdown(registers);
    }
}

} // namespace storage::nvme
