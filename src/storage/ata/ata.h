// Disks on the two legacy IDE channels, in programmed I/O and without interrupts.
// Master and slave share their channel's registers, so one mutex for each channel is held through a whole transfer.
#pragma once

#include <optional>
#include <vector>

#include "drivers/registers.h"
#include "sched/mutex.h"
#include "storage/ata/protocol.h"
#include "storage/block_device.h"

namespace storage::ata {

enum class Drive : uint8_t { Master, Slave };

class Channel {
public:
    Channel(drivers::Window command_block, drivers::Window control_block)
        : command_block_(command_block), control_block_(control_block) {}

    // Nothing for a drive that is missing, silent, faulty or no ATA disk.
    std::optional<Identity> identify(Drive drive);

    Result<void> start(Drive drive, bool lba48, Command command, uint64_t lba, uint16_t count);
    Result<void> read_sector(base::MutableBytes sector);
    Result<void> write_sector(base::Bytes sector);

    // Waits for the end of the running command, and says how it went.
    Result<void> finish();

private:
    void select(Drive drive, uint8_t mode);
    void let_status_settle();
    Result<uint8_t> wait_not_busy();
    Result<void> wait_data();

    drivers::Window command_block_;
    drivers::Window control_block_;
};

using SharedChannel = std::shared_ptr<sched::mutex::Mutex<Channel>>;

class AtaDisk final : public BlockDevice {
public:
    AtaDisk(SharedChannel channel, Drive drive, Identity identity, uint64_t index)
        : channel_(std::move(channel)), drive_(drive), identity_(std::move(identity)), index_(index) {}

    std::string name() const override;
    uint64_t sectors() const override { return identity_.sectors; }
    Result<void> read(uint64_t lba, std::span<uint8_t> buffer) override;
    Result<void> write(uint64_t lba, std::span<const uint8_t> bytes) override;
    std::string model() const override { return identity_.model; }
    bool removable() const override { return false; }
    uint64_t block_size() const override { return SECTOR_SIZE; }

private:
    template <class MoveSector>
    Result<void> transfer(Channel& channel, Command command, uint64_t lba, uint64_t count, MoveSector move_sector);

    SharedChannel channel_;
    Drive drive_;
    Identity identity_;
    uint64_t index_;
};

// The disks of these channels, master before slave. A drive without sectors is left out but uses up its number.
std::vector<DeviceHandle> find_disks(std::span<const Channel> channels);

// Registers the disks at the fixed ports.
void probe();

} // namespace storage::ata
