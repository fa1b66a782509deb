// SATA disks behind AHCI controllers, through one buffer for each port: one command at a time on slot 0, and for
// writes that may land in any order, as many at once as the controller and the disk queue. A disk's mutex is held
// through a whole transfer. The waiting thread sleeps until the controller's interrupt says that a command has ended;
// where the controller has none, it polls.
#pragma once

#include <algorithm>
#include <vector>

#include "drivers/dma.h"
#include "drivers/registers.h"
#include "drivers/wait.h"
#include "sched/mutex.h"
#include "storage/ata/protocol.h"
#include "storage/block_device.h"

namespace storage::ahci {

class Port {
public:
    static Result<Port> create(drivers::Window registers);
    Port(Port&&) = default;
    ~Port();

    Result<ata::Identity> identify();
    // Lets writes that may land in any order go through the disk's queue, this many at a time; and durable ones
    // bypass its cache, where the disk honours the mark for that.
    void queue(unsigned depth, bool forced_unit_access) {
        queue_depth_ = std::clamp(depth, 1u, MAX_QUEUE);
        forced_unit_access_ = forced_unit_access;
    }

    Result<void> read(uint64_t lba, base::MutableBytes buffer);
    Result<void> write(uint64_t lba, base::Bytes bytes);
    // With `durable`, the pieces are on the media when it returns.
    Result<void> write_together(std::span<const Piece> pieces, bool durable = false);
    Result<void> flush();

    // What the interrupt handler raises for this port; it stays where it is while the port moves.
    drivers::Signal& signal() { return memory_->signal; }

private:
    static constexpr unsigned MAX_QUEUE = 32;

    struct Memory {
        drivers::Dma command_list;
        drivers::Dma command_tables;
        drivers::Dma buffer;
        drivers::Signal signal;
    };

    Port(drivers::Window registers, std::unique_ptr<Memory> memory)
        : registers_(registers), memory_(std::move(memory)) {}

    Result<void> wait_clear(drivers::Register<uint32_t> which, uint32_t mask);
    Result<void> stop();
    Result<void> start();
    Result<void> reset_link();
    Result<void> recover();
    Result<void> issue(ata::Command command, uint64_t lba, uint16_t count);
    // Fills in a slot's command, for `count` sectors at this offset in the buffer.
    Result<void> prepare(unsigned slot, ata::Command command, uint64_t lba, uint16_t count, size_t offset,
                         bool forced = false);
    Result<void> run(uint32_t slots, bool queued);
    Result<void> wait_for_completion(uint32_t slots, bool queued);
    // What the registers say of a command that has ended.
    Result<void> outcome();
    volatile uint8_t& answer_type(size_t offset) const;

    drivers::Window registers_;
    std::unique_ptr<Memory> memory_;

    unsigned queue_depth_ = 1;
    bool forced_unit_access_ = false;

    // A command has failed, and may still be using the buffer until the port has been stopped.
    bool needs_recovery_ = false;
    // The status that the interrupt handler took from the port (and cleared there) since the last command started.
    uint32_t status_taken_ = 0;
    // What failed was queued, and the disk takes nothing more until its link is reset.
    bool queue_stalled_ = false;
};

class AhciDisk final : public BlockDevice {
public:
    AhciDisk(Port port, ata::Identity identity, uint64_t index)
        : port_(std::move(port)), identity_(std::move(identity)), index_(index) {}

    std::string name() const override;
    uint64_t sectors() const override { return identity_.sectors; }
    Result<void> read(uint64_t lba, std::span<uint8_t> buffer) override { return port_.lock()->read(lba, buffer); }
    Result<void> write(uint64_t lba, std::span<const uint8_t> bytes) override;
    Result<void> write_unflushed(uint64_t lba, std::span<const uint8_t> bytes) override {
        return port_.lock()->write(lba, bytes);
    }
    Result<void> write_together(std::span<const Piece> pieces) override { return port_.lock()->write_together(pieces); }
    Result<void> write_durably(std::span<const Piece> pieces) override;
    drivers::Signal& signal() { return port_.lock()->signal(); }
    std::string model() const override { return identity_.model; }
    bool removable() const override { return false; }
    uint64_t block_size() const override { return SECTOR_SIZE; }

private:
    sched::mutex::Mutex<Port> port_;
    ata::Identity identity_;
    uint64_t index_;
};

// A controller's registers and the signals of its ports that hold a disk, for its interrupt handler.
struct Controller {
    drivers::Window registers;
    std::array<drivers::Signal*, 32> signals{};
};

// Starts the ports of one controller that have a disk, and numbers the disks without gaps from `first_index` on.
// `found`, when given, gets the controller's registers and each disk's signal.
std::vector<DeviceHandle> find_disks(drivers::Window controller, uint64_t first_index, Controller* found = nullptr);

// Lets the ports of `found` end their waits by interrupt; called once the handler is hooked.
void use_interrupts(const Controller& found);

// The interrupt handler's work for one controller: takes and acknowledges what each port reports, and wakes the
// port's waiter.
void take_interrupts(const Controller& controller);

// Registers the disks of every controller on the PCI bus.
void probe();

} // namespace storage::ahci
