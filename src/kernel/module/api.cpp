#include "kernel/module/api.h"

#include <algorithm>
#include <atomic>

#include "arch/x86_64/tsc.h"
#include "base/utf8.h"
#include "drivers/nic/probe.h"
#include "drivers/pci.h"
#include "log/log.h"
#include "memory/heap.h"
#include "memory/paging.h"
#include "memory/pmm.h"
#include "net/attach.h"
#include "sched/sched.h"

namespace kernel::module {
namespace {

using namespace abi::module;
namespace nic = drivers::nic;
namespace pci = drivers::pci;

using Handler = void (*)();

constexpr size_t INTERRUPT_SLOTS = 8;
constexpr uint32_t CONFIG_SPACE_SIZE = 256;

// A PCI function that a module has enabled.
struct Claim {
    uint32_t handle;
    bool provisional; // its module's entry function is still running
};

constinit sync::SpinLock<std::vector<Claim>> CLAIMS;
constinit std::atomic<size_t> CARDS_REGISTERED;

// Slots are taken in order and never again, since an interrupt vector cannot be given back.
constinit std::array<std::atomic<Handler>, INTERRUPT_SLOTS> HANDLERS{};
constinit std::atomic<size_t> SLOTS_TAKEN;

template <size_t SLOT>
void trampoline() {
    if (const Handler handler = HANDLERS[SLOT])
        handler();
}

constexpr auto TRAMPOLINES = []<size_t... SLOTS>(std::index_sequence<SLOTS...>) {
    return std::array{&trampoline<SLOTS>...};
}(std::make_index_sequence<INTERRUPT_SLOTS>{});

class ModuleNic final : public nic::Nic {
public:
    ModuleNic(const NicOps& ops, void* card) : ops_(ops), card_(card) {}

    net::wire::Mac mac() const override {
        net::wire::Mac mac;
        ops_.mac(card_, mac.bytes.data());
        return mac;
    }

    std::string_view model() const override {
        const std::string_view text{ops_.model, ops_.model_length};
        return base::utf8::is_valid(text) ? text : "module NIC";
    }

    bool send(base::Bytes frame) override { return ops_.send(card_, frame.data(), frame.size()) != 0; }

    std::optional<nic::Frame> receive() override {
        std::array<uint8_t, RECEIVE_CAPACITY> buffer{};
        const int64_t length = ops_.receive(card_, buffer.data(), buffer.size());
        if (length < 0)
            return std::nullopt;
        return nic::Frame(buffer.begin(), buffer.begin() + std::min<size_t>(length, buffer.size()));
    }

    nic::Link link() override {
        const uint32_t word = ops_.link(card_);
        return {.mbps = word >> LINK_MBPS_SHIFT,
                .up = (word & LINK_UP) != 0,
                .full_duplex = (word & LINK_FULL_DUPLEX) != 0};
    }

    nic::Cause take_cause() override {
        const uint32_t word = ops_.take_cause(card_);
        return {.link_changed = (word & CAUSE_LINK_CHANGED) != 0,
                .frames_waiting = (word & CAUSE_FRAMES_RECEIVED) != 0};
    }

private:
    static constexpr size_t RECEIVE_CAPACITY = 2048;

    const NicOps& ops_;
    void* card_;
};

uint32_t handle_of(const pci::Device& device) {
    return device.bus << 8 | device.device << 3 | device.function;
}

std::optional<pci::Device> device_of(uint32_t handle) {
    const auto devices = pci::DEVICES.lock();
    const auto found = std::ranges::find(*devices, handle, handle_of);
    return found == devices->end() ? std::nullopt : std::optional(*found);
}

bool belongs_to_loaded_module(const pci::Device& device) {
    return std::ranges::any_of(*CLAIMS.lock(),
                               [&](Claim claim) { return claim.handle == handle_of(device) && !claim.provisional; });
}

void api_log(const char* text, uint64_t length) {
    log::serial("{}\n", base::utf8::lossy({text, length}));
}

void* api_alloc(uint64_t size, uint64_t alignment) {
    return memory::heap::try_allocate(std::max<uint64_t>(size, 1), alignment);
}

void api_free(void* block, uint64_t, uint64_t) {
    if (block)
        memory::heap::deallocate(block);
}

void* api_map_mmio(uint64_t physical, uint64_t length) {
    using namespace memory::paging;
    return reinterpret_cast<void*>(map_physical(physical, length, CACHE_DISABLE).value_or(0));
}

void* api_dma_alloc(uint64_t pages, uint64_t* physical) {
    pages = std::max<uint64_t>(pages, 1);
    const auto start = memory::pmm::alloc_contiguous(pages);
    if (!start)
        return nullptr;

    *physical = *start;
    std::fill_n(memory::direct_map(*start), pages * memory::PAGE_SIZE, 0);
    return memory::direct_map(*start);
}

int64_t api_pci_find(uint16_t vendor, uint16_t device, uint32_t index) {
    const auto devices = *pci::DEVICES.lock();
    for (const pci::Device& candidate : devices) {
        const bool matches = candidate.vendor_id == vendor && candidate.device_id == device;
        if (matches && !belongs_to_loaded_module(candidate) && index-- == 0)
            return handle_of(candidate);
    }
    return -1;
}

uint32_t api_pci_read(uint32_t handle, uint32_t offset) {
    const auto device = device_of(handle);
    return device && offset < CONFIG_SPACE_SIZE ? device->read(offset) : UINT32_MAX;
}

void api_pci_write(uint32_t handle, uint32_t offset, uint32_t value) {
    if (const auto device = device_of(handle); device && offset < CONFIG_SPACE_SIZE)
        device->write(offset, value);
}

void api_pci_enable(uint32_t handle) {
    if (const auto device = device_of(handle)) {
        CLAIMS.lock()->push_back({handle, true});
        device->enable();
    }
}

uint64_t api_pci_bar(uint32_t handle, uint8_t index) {
    const auto device = device_of(handle);
    return device ? device->bar(index).value_or(0) : 0;
}

uint8_t api_pci_enable_interrupt(uint32_t handle, Handler handler) {
    const auto device = device_of(handle);
    const size_t slot = device ? SLOTS_TAKEN++ : INTERRUPT_SLOTS;
    if (slot >= INTERRUPT_SLOTS)
        return false;

    HANDLERS[slot] = handler;
    return device->enable_interrupt(TRAMPOLINES[slot]);
}

bool api_register_nic(const NicOps* ops, void* card) {
    const bool accepted = ops && nic::register_(std::make_unique<ModuleNic>(*ops, card));
    CARDS_REGISTERED += accepted;
    return accepted;
}

void settle_claims(bool keep) {
    const auto claims = CLAIMS.lock();
    if (!keep)
        std::erase_if(*claims, [](Claim claim) { return claim.provisional; });
    for (Claim& claim : *claims)
        claim.provisional = false;
}

} // namespace

constinit const Api API{.version = VERSION,
                        .log = api_log,
                        .alloc = api_alloc,
                        .free = api_free,
                        .map_mmio = api_map_mmio,
                        .dma_alloc = api_dma_alloc,
                        .pci_find = api_pci_find,
                        .pci_read = api_pci_read,
                        .pci_write = api_pci_write,
                        .pci_enable = api_pci_enable,
                        .pci_bar = api_pci_bar,
                        .pci_enable_interrupt = api_pci_enable_interrupt,
                        .now_ns = arch::x86_64::tsc::now_ns,
                        .sleep_ms = sched::sleep_ms,
                        .net_wake = net::wake,
                        .register_nic = api_register_nic};

EntryOutcome run_entry(Entry entry) {
    const size_t slots_before = SLOTS_TAKEN;
    const size_t cards_before = CARDS_REGISTERED;

    const int32_t result = entry(&API);
    settle_claims(result == LOADED);
    return {result, SLOTS_TAKEN != slots_before || CARDS_REGISTERED != cards_before};
}

} // namespace kernel::module
