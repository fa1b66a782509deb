#include "storage/ata/ata.h"

#include "base/format.h"
#include "base/math.h"
#include "drivers/wait.h"

namespace storage::ata {
namespace {

using drivers::Register;

// The command block.
constexpr Register<uint16_t> DATA{0};
constexpr Register<uint8_t> SECTOR_COUNT{2};
constexpr Register<uint8_t> LBA_LOW{3};
constexpr Register<uint8_t> LBA_MID{4};
constexpr Register<uint8_t> LBA_HIGH{5};
constexpr Register<uint8_t> DEVICE{6};
constexpr Register<uint8_t> STATUS{7};
constexpr Register<uint8_t> COMMAND{7};

// The control block.
constexpr Register<uint8_t> ALTERNATE_STATUS{0};
constexpr Register<uint8_t> DEVICE_CONTROL{0};

constexpr uint8_t NO_INTERRUPTS = 0x02;
constexpr uint8_t SELECT_SLAVE = 0x10;
constexpr uint8_t OBSOLETE_DEVICE_BITS = 0xA0;
constexpr uint8_t FLOATING_BUS = 0xFF;

constexpr uint64_t TIMEOUT_MS = 2000;
constexpr uint64_t MAX_SECTORS_28 = 255;
constexpr uint64_t MAX_SECTORS_48 = 65'535;

// The other bits mean nothing while the drive is busy.
bool has_failed(uint8_t status) {
    return !(status & BSY) && (status & (ERR | DF));
}

void write_address(const drivers::Window& command_block, uint8_t count, uint64_t lba) {
    command_block.write(SECTOR_COUNT, count);
    command_block.write(LBA_LOW, lba);
    command_block.write(LBA_MID, lba >> 8);
    command_block.write(LBA_HIGH, lba >> 16);
}

} // namespace

// Four reads make the 400 ns that a drive may take to show its new status.
void Channel::let_status_settle() {
    for (int reads = 0; reads < 4; ++reads)
        control_block_.read(ALTERNATE_STATUS);
}

void Channel::select(Drive drive, uint8_t mode) {
    command_block_.write(DEVICE, drive == Drive::Slave ? mode | SELECT_SLAVE : mode);
    let_status_settle();
}

Result<uint8_t> Channel::wait_not_busy() {
    uint8_t status;
    if (!drivers::wait_until(TIMEOUT_MS, [&] { return !((status = command_block_.read(STATUS)) & BSY); }))
        return std::unexpected("ATA timeout (BSY)");
    return status;
}

Result<void> Channel::wait_data() {
    uint8_t status;
    const auto answered = [&] {
        status = command_block_.read(STATUS);
        return has_failed(status) || (status & (BSY | DRQ)) == DRQ;
    };
    if (!drivers::wait_until(TIMEOUT_MS, answered))
        return std::unexpected("ATA timeout (DRQ)");
    if (has_failed(status))
        return std::unexpected("ATA device error");
    return {};
}

Result<void> Channel::finish() {
    if (has_failed(TRY(wait_not_busy())))
        return std::unexpected("ATA device error");
    return {};
}

std::optional<Identity> Channel::identify(Drive drive) {
    control_block_.write(DEVICE_CONTROL, NO_INTERRUPTS);
    if (command_block_.read(STATUS) == FLOATING_BUS)
        return std::nullopt;

    select(drive, OBSOLETE_DEVICE_BITS);
    write_address(command_block_, 0, 0);
    command_block_.write(COMMAND, std::to_underlying(Command::IdentifyDevice));
    let_status_settle();
    if (command_block_.read(STATUS) == 0 || !wait_not_busy())
        return std::nullopt;

    // Packet devices and SATA bridges leave their signature here.
    if (command_block_.read(LBA_MID) != 0 || command_block_.read(LBA_HIGH) != 0)
        return std::nullopt;

    std::array<uint8_t, SECTOR_SIZE> data;
    return read_sector(data) ? std::optional{Identity::parse(data)} : std::nullopt;
}

Result<void> Channel::start(Drive drive, bool lba48, Command command, uint64_t lba, uint16_t count) {
    TRY(wait_not_busy());
    if (lba48) {
        // Each register holds two bytes: the high-order one goes in first.
        select(drive, LBA_MODE);
        write_address(command_block_, count >> 8, lba >> 24);
    } else {
        select(drive, OBSOLETE_DEVICE_BITS | LBA_MODE | base::bits(lba, 24, 4));
    }

    write_address(command_block_, count, lba);
    command_block_.write(COMMAND, std::to_underlying(command));
    let_status_settle();
    return {};
}

Result<void> Channel::read_sector(base::MutableBytes sector) {
    TRY(wait_data());
    for (size_t offset = 0; offset < SECTOR_SIZE; offset += sizeof(uint16_t))
        base::store_le<uint16_t>(sector, offset, command_block_.read(DATA));
    let_status_settle();
    return {};
}

Result<void> Channel::write_sector(base::Bytes sector) {
    TRY(wait_data());
    for (size_t offset = 0; offset < SECTOR_SIZE; offset += sizeof(uint16_t))
        command_block_.write(DATA, base::load_le<uint16_t>(sector, offset));
    let_status_settle();
    return {};
}

std::string AtaDisk::name() const {
    return base::format("ata{}", index_);
}

// `move_sector` gets the offset of each sector in the caller's buffer.
template <class MoveSector>
Result<void> AtaDisk::transfer(Channel& channel, Command command, uint64_t lba, uint64_t count,
                               MoveSector move_sector) {
    for (uint64_t done = 0; done < count;) {
        const uint64_t end = std::min(count, done + (identity_.lba48 ? MAX_SECTORS_48 : MAX_SECTORS_28));
        TRY(channel.start(drive_, identity_.lba48, command, lba + done, end - done));
        for (; done < end; ++done)
            TRY(move_sector(done * SECTOR_SIZE));
        TRY(channel.finish());
    }
    return {};
}

Result<void> AtaDisk::read(uint64_t lba, std::span<uint8_t> buffer) {
    const uint64_t count = buffer.size() / SECTOR_SIZE;
    if (!fits(lba, count, sectors()))
        return std::unexpected("read beyond end of disk");

    const auto channel = channel_->lock();
    return transfer(*channel, identity_.lba48 ? Command::ReadSectorsExt : Command::ReadSectors, lba, count,
                    [&](size_t offset) { return channel->read_sector(buffer.subspan(offset)); });
}

Result<void> AtaDisk::write(uint64_t lba, std::span<const uint8_t> bytes) {
    const uint64_t count = bytes.size() / SECTOR_SIZE;
    if (!fits(lba, count, sectors()))
        return std::unexpected("write beyond end of disk");

    const auto channel = channel_->lock();
    TRY(transfer(*channel, identity_.lba48 ? Command::WriteSectorsExt : Command::WriteSectors, lba, count,
                 [&](size_t offset) { return channel->write_sector(bytes.subspan(offset)); }));
    TRY(channel->start(drive_, identity_.lba48, identity_.lba48 ? Command::FlushCacheExt : Command::FlushCache, 0, 0));
    return channel->finish();
}

std::vector<DeviceHandle> find_disks(std::span<const Channel> channels) {
    std::vector<DeviceHandle> disks;
    uint64_t next_index = 0;
    for (const Channel& channel : channels) {
        const auto shared = std::make_shared<sched::mutex::Mutex<Channel>>(channel);
        for (const Drive drive : {Drive::Master, Drive::Slave}) {
            const std::optional<Identity> identity = shared->lock()->identify(drive);
            if (!identity)
                continue;

            const uint64_t index = next_index++;
            if (identity->sectors != 0)
                disks.push_back(std::make_shared<AtaDisk>(shared, drive, *identity, index));
        }
    }
    return disks;
}

} // namespace storage::ata
