// The virtio 1.0 PCI transport and its split virtqueues. Neither has a lock: the driver that owns them does.
//
//     auto transport = TRY(Transport::create(device));
//     const uint64_t features = TRY(transport.negotiate(wanted));
//     auto queue = TRY(transport.setup_queue(0));
//     transport.start();
#pragma once

#include <cstdint>
#include <optional>

#include "base/try.h"
#include "drivers/dma.h"
#include "drivers/pci.h"
#include "drivers/registers.h"

namespace drivers::virtio {

constexpr uint16_t VENDOR = 0x1AF4;

// Tells the cause of an interrupt; reading it acknowledges that.
constexpr Register<uint8_t> ISR_STATUS{0};
constexpr uint8_t QUEUE_INTERRUPT = 1 << 0;
constexpr uint8_t CONFIGURATION_CHANGED = 1 << 1;

struct Buffer {
    uint64_t physical;
    uint32_t length;
};

struct Used {
    uint16_t id;     // of the descriptor; always below the queue's size
    uint32_t length; // what the device says it wrote
};

// Use either `submit`, or `post` and `pop_used`. The device must have been reset before a started queue is dropped.
class Queue {
public:
    static constexpr uint16_t MAX_SIZE = 64;

    uint16_t size() const { return size_; }

    // Offers one buffer under a descriptor id of the caller's choice. The device may not look before `notify`.
    void post(uint16_t id, uint64_t physical, uint32_t length, bool device_writable);
    void notify();
    std::optional<Used> pop_used();

    // After turning them on, look once more: a buffer may have been used just before.
    void want_interrupts(bool wanted);

    // Sends one request and spins until the device is done with it, for at most a second.
    base::Result<> submit(Buffer request, std::optional<Buffer> response = std::nullopt);

private:
    friend class Transport;
    struct Rings;

    Queue(Dma memory, uint16_t index, uint16_t size, Window doorbell);

    volatile Rings& rings();
    void describe(uint16_t id, Buffer buffer, uint16_t flags);
    void publish(uint16_t id);

    Dma memory_;
    Window doorbell_;
    uint16_t index_;
    uint16_t size_;
    uint16_t published_ = 0; // both count on past the size and wrap, as the rings' indexes do
    uint16_t consumed_ = 0;
};

class Transport {
public:
    // Enables the device and maps its registers. Nothing when it lacks the common or the notification ones.
    static std::optional<Transport> create(const pci::Device& device);

    // Resets the device and gives those of the wanted features that it has.
    base::Result<uint64_t> negotiate(uint64_t wanted);

    base::Result<Queue> setup_queue(uint16_t index);

    // Tells the device that its driver is ready.
    void start();

    // Afterwards the device touches no memory.
    base::Result<> reset();

    // Holds ISR_STATUS.
    std::optional<Window> isr;

    // The fields that depend on the kind of device.
    std::optional<Window> device_config;

private:
    Transport() = default;

    Window common_;
    Window doorbells_;
    uint32_t doorbells_length_ = 0;
    uint32_t doorbell_stride_ = 0;
};

} // namespace drivers::virtio
