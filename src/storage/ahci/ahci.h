// SATA disks behind AHCI controllers: one polled command at a time on slot 0, through one buffer for each port.
// A disk's mutex is held through a whole transfer.
#pragma once

#include <vector>

#include "drivers/dma.h"
#include "drivers/registers.h"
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
    Result<void> read(uint64_t lba, base::MutableBytes buffer);
    Result<void> write(uint64_t lba, base::Bytes bytes);
    Result<void> flush();

private:
    struct Memory {
        drivers::Dma command_list;
        drivers::Dma command_table;
        drivers::Dma buffer;
    };

    Port(drivers::Window registers, std::unique_ptr<Memory> memory)
        : registers_(registers), memory_(std::move(memory)) {}

    Result<void> wait_clear(drivers::Register<uint32_t> which, uint32_t mask);
    Result<void> stop();
    Result<void> start();
    Result<void> reset_link();
    Result<void> recover();
    Result<void> issue(ata::Command command, uint64_t lba, uint16_t count);
    Result<void> wait_for_completion();
    volatile uint8_t& answer_type() const;

    drivers::Window registers_;
    std::unique_ptr<Memory> memory_;

    // A command has failed, and may still be using the buffer until the port has been stopped.
    bool needs_recovery_ = false;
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
    std::string model() const override { return identity_.model; }
    bool removable() const override { return false; }
    uint64_t block_size() const override { return SECTOR_SIZE; }

private:
    sched::mutex::Mutex<Port> port_;
    ata::Identity identity_;
    uint64_t index_;
};

// Starts the ports of one controller that have a disk, and numbers the disks without gaps from `first_index` on.
std::vector<DeviceHandle> find_disks(drivers::Window controller, uint64_t first_index);

// Registers the disks of every controller on the PCI bus.
void probe();

} // namespace storage::ahci
