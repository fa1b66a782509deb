#include "drivers/virtio.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>

#include "arch/x86_64/tsc.h"
#include "base/panic.h"

namespace drivers::virtio {
namespace {

namespace tsc = arch::x86_64::tsc;

constexpr uint64_t TIMEOUT_NS = 1000 * tsc::NS_PER_MS;

// A vendor capability in PCI configuration space says where one group of registers lies.
constexpr uint8_t CAPABILITY_BAR = 4;
constexpr uint8_t CAPABILITY_OFFSET = 8;
constexpr uint8_t CAPABILITY_LENGTH = 12;
constexpr uint8_t CAPABILITY_MULTIPLIER = 16;
constexpr uint8_t BAR_COUNT = 6;

enum class Group : uint8_t { Common = 1, Notify = 2, Isr = 3, Device = 4 };

// The common registers.
constexpr Register<uint32_t> DEVICE_FEATURE_SELECT{0};
constexpr Register<uint32_t> DEVICE_FEATURE{4};
constexpr Register<uint32_t> DRIVER_FEATURE_SELECT{8};
constexpr Register<uint32_t> DRIVER_FEATURE{12};
constexpr Register<uint8_t> DEVICE_STATUS{20};
constexpr Register<uint16_t> QUEUE_SELECT{22};
constexpr Register<uint16_t> QUEUE_SIZE{24};
constexpr Register<uint16_t> QUEUE_ENABLE{28};
constexpr Register<uint16_t> QUEUE_NOTIFY_OFFSET{30};
constexpr Register<uint32_t> QUEUE_DESCRIPTORS{32}; // these three have their upper halves after them
constexpr Register<uint32_t> QUEUE_AVAILABLE{40};
constexpr Register<uint32_t> QUEUE_USED{48};
constexpr uint32_t COMMON_SIZE = 56;

constexpr Register<uint16_t> DOORBELL{0};

// The bits of DEVICE_STATUS.
constexpr uint8_t ACKNOWLEDGE = 1;
constexpr uint8_t DRIVER = 2;
constexpr uint8_t DRIVER_OK = 4;
constexpr uint8_t FEATURES_OK = 8;

constexpr uint64_t VERSION_1 = uint64_t{1} << 32;

// The flags of a descriptor, and those of the available and the used ring.
constexpr uint16_t HAS_NEXT = 1;
constexpr uint16_t DEVICE_WRITES = 2;
constexpr uint16_t NO_INTERRUPT = 1;
constexpr uint16_t NO_NOTIFY = 1; // the device is going to look anyway

struct Region {
    uint8_t capability;
    Window registers;
    uint32_t length;
};

// Maps the first such group that has at least that size.
std::optional<Region> map_group(const pci::Device& device, Group group, uint32_t least_length) {
    for (const uint8_t capability : device.capabilities(pci::VENDOR_SPECIFIC)) {
        if (capability > UINT8_MAX - CAPABILITY_MULTIPLIER || Group(device.read(capability) >> 24) != group)
            continue;

        const uint8_t bar = device.read(capability + CAPABILITY_BAR);
        const uint32_t length = device.read(capability + CAPABILITY_LENGTH);
        if (bar >= BAR_COUNT || length < least_length)
            continue;
        if (const auto registers = device.map_bar(bar, length, device.read(capability + CAPABILITY_OFFSET)))
            return Region{capability, *registers, length};
    }
    return std::nullopt;
}

void write_address(const Window& common, Register<uint32_t> halves, uint64_t address) {
    common.write(halves.at(0), static_cast<uint32_t>(address));
    common.write(halves.at(1), static_cast<uint32_t>(address >> 32));
}

} // namespace

// What driver and device share. A smaller queue uses the start of each array.
struct Queue::Rings {
    struct {
        uint64_t address;
        uint32_t length;
        uint16_t flags;
        uint16_t next;
    } descriptors[MAX_SIZE];

    struct {
        uint16_t flags;
        uint16_t index;
        uint16_t ids[MAX_SIZE];
        uint16_t event;
    } available;

    struct {
        uint16_t flags;
        uint16_t index;
        struct {
            uint32_t id;
            uint32_t length;
        } entries[MAX_SIZE];
        uint16_t event;
    } used;
};

Queue::Queue(Dma memory, uint16_t index, uint16_t size, Window doorbell)
    : memory_(std::move(memory)), doorbell_(doorbell), index_(index), size_(size) {}

volatile Queue::Rings& Queue::rings() {
    return memory_.at<Rings>();
}

void Queue::describe(uint16_t id, Buffer buffer, uint16_t flags) {
    base::ensure(id < size_, "no such virtqueue descriptor");
    auto& descriptor = rings().descriptors[id];
    descriptor.address = buffer.physical;
    descriptor.length = buffer.length;
    descriptor.flags = flags;
    descriptor.next = flags & HAS_NEXT ? id + 1 : 0;
}

void Queue::publish(uint16_t id) {
    rings().available.ids[published_ % size_] = id;
    std::atomic_thread_fence(std::memory_order_release);
    rings().available.index = ++published_;
}

void Queue::post(uint16_t id, uint64_t physical, uint32_t length, bool device_writable) {
    describe(id, {physical, length}, device_writable ? DEVICE_WRITES : 0);
    publish(id);
}

void Queue::notify() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!(rings().used.flags & NO_NOTIFY))
        doorbell_.write(DOORBELL, index_);
}

void Queue::want_interrupts(bool wanted) {
    rings().available.flags = wanted ? 0 : NO_INTERRUPT;
    if (wanted)
        std::atomic_thread_fence(std::memory_order_seq_cst);
}

std::optional<Used> Queue::pop_used() {
    while (consumed_ != rings().used.index) {
        std::atomic_thread_fence(std::memory_order_acquire);
        const auto& entry = rings().used.entries[consumed_++ % size_];
        if (const uint32_t id = entry.id; id < size_)
            return Used{static_cast<uint16_t>(id), entry.length};
    }
    return std::nullopt;
}

base::Result<> Queue::submit(Buffer request, std::optional<Buffer> response) {
    const auto wait_until_idle = [&]() -> base::Result<> {
        if (!tsc::spin_until(TIMEOUT_NS, [&] { return rings().used.index == published_; }))
            return std::unexpected("virtqueue timeout");
        std::atomic_thread_fence(std::memory_order_acquire);
        return {};
    };

    // After a time-out the descriptors are still the device's, and its late answer must not pass for this one's.
    TRY(wait_until_idle());

    want_interrupts(false);
    describe(0, request, response ? HAS_NEXT : 0);
    if (response)
        describe(1, *response, DEVICE_WRITES);
    publish(0);
    notify();
    return wait_until_idle();
}

std::optional<Transport> Transport::create(const pci::Device& device) {
    const Region common = TRY(map_group(device, Group::Common, COMMON_SIZE));
    const Region notify = TRY(map_group(device, Group::Notify, sizeof(uint16_t)));
    device.enable();

    const auto registers_of = [](const Region& region) { return region.registers; };
    Transport transport;
    transport.common_ = common.registers;
    transport.doorbells_ = notify.registers;
    transport.doorbells_length_ = notify.length;
    transport.doorbell_stride_ = device.read(notify.capability + CAPABILITY_MULTIPLIER);
    transport.isr = map_group(device, Group::Isr, 1).transform(registers_of);
    transport.device_config = map_group(device, Group::Device, 1).transform(registers_of);
    return transport;
}

base::Result<> Transport::reset() {
    common_.write(DEVICE_STATUS, 0);
    if (!tsc::spin_until(TIMEOUT_NS, [&] { return common_.read(DEVICE_STATUS) == 0; }))
        return std::unexpected("virtio reset timeout");
    return {};
}

base::Result<uint64_t> Transport::negotiate(uint64_t wanted) {
    TRY(reset());
    common_.set(DEVICE_STATUS, ACKNOWLEDGE);
    common_.set(DEVICE_STATUS, DRIVER);

    uint64_t offered = 0;
    for (const uint32_t half : {0, 1}) {
        common_.write(DEVICE_FEATURE_SELECT, half);
        offered |= uint64_t{common_.read(DEVICE_FEATURE)} << 32 * half;
    }
    if (!(offered & VERSION_1))
        return std::unexpected("device is not virtio 1.0");

    const uint64_t accepted = offered & (wanted | VERSION_1);
    for (const uint32_t half : {0, 1}) {
        common_.write(DRIVER_FEATURE_SELECT, half);
        common_.write(DRIVER_FEATURE, static_cast<uint32_t>(accepted >> 32 * half));
    }

    common_.set(DEVICE_STATUS, FEATURES_OK);
    if (!(common_.read(DEVICE_STATUS) & FEATURES_OK))
        return std::unexpected("device rejected the features");
    return accepted;
}

base::Result<Queue> Transport::setup_queue(uint16_t index) {
    common_.write(QUEUE_SELECT, index);
    const uint16_t size = std::bit_floor(std::min(common_.read(QUEUE_SIZE), Queue::MAX_SIZE));
    const uint64_t doorbell = uint64_t{common_.read(QUEUE_NOTIFY_OFFSET)} * doorbell_stride_;
    if (size < 2 || doorbell + sizeof(uint16_t) > doorbells_length_)
        return std::unexpected("virtqueue not available");

    Dma memory = TRY_OR(Dma::alloc_bytes(sizeof(Queue::Rings)), "out of memory");
    common_.write(QUEUE_SIZE, size);
    write_address(common_, QUEUE_DESCRIPTORS, memory.phys() + offsetof(Queue::Rings, descriptors));
    write_address(common_, QUEUE_AVAILABLE, memory.phys() + offsetof(Queue::Rings, available));
    write_address(common_, QUEUE_USED, memory.phys() + offsetof(Queue::Rings, used));
    common_.write(QUEUE_ENABLE, 1);
    return Queue{std::move(memory), index, size, doorbells_.from(doorbell)};
}

void Transport::start() {
    common_.set(DEVICE_STATUS, DRIVER_OK);
}

} // namespace drivers::virtio
