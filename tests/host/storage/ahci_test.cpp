// The AHCI driver against a port that hangs or fails, which the emulator's never does.
#include <gtest/gtest.h>
#include <map>

#include "base/format.h"
#include "storage/ahci/ahci.h"
#include "storage/ahci/registers.h"
#include "tests/support/dma.h"
#include "tests/support/log.h"

namespace storage::ahci {
namespace {

using Texts = std::vector<std::string>;

struct PortModel {
    enum class Next { Works, Hangs, Fails };

    uint32_t read(uint64_t offset) { return registers[offset]; }

    void write(uint64_t offset, uint32_t value) {
        uint32_t& stored = registers[offset];
        if (offset == PxIS.offset) {
            stored &= ~value;
        } else if (offset == PxCMD.offset) {
            const bool running = (value & START) || wedged;
            stored = (value & ~COMMAND_LIST_RUNNING) | (running ? COMMAND_LIST_RUNNING : 0);
            if (!running)
                registers[PxCI.offset] = 0;
        } else if (offset == PxSCTL.offset && value == DET_RESET_LINK) {
            events.push_back("link reset");
            registers[PxTFD.offset] = 0;
        } else if (offset == PxCI.offset) {
            run();
        } else {
            stored = value;
        }
    }

    void run() {
        ASSERT_EQ(registers[PxCI.offset], 0) << "slot 0 is still busy";
        const auto& table =
            support::dma_at<CommandTable>(support::dma_at<CommandHeader>(registers[PxCLB.offset]).table);
        buffer = support::dma_bytes(table.data, table.last_byte + 1);

        const Next behaviour = std::exchange(next, Next::Works);
        registers[PxCI.offset] = behaviour != Next::Works;
        registers[PxTFD.offset] = behaviour == Next::Hangs ? ata::BSY : behaviour == Next::Fails ? ata::ERR : 0;
        registers[PxIS.offset] = behaviour == Next::Fails ? TASK_FILE_ERROR : 0;

        if (table.fis.command == ata::Command::IdentifyDevice)
            base::store_le<uint32_t>(buffer, 2 * 60, 1000);
        else
            events.push_back(base::format("{:x} {}+{}", int(table.fis.command),
                                          table.fis.lba_low[0] | table.fis.lba_low[1] << 8, table.fis.count));
    }

    std::map<uint64_t, uint32_t> registers{{PxSSTS.offset, DET_ESTABLISHED}, {PxSIG.offset, SATA_DISK}};
    Next next = Next::Works;
    bool wedged = false; // The command list does not stop.
    base::MutableBytes buffer;
    Texts events;
};

class Ahci : public testing::Test, public drivers::Bus {
protected:
    uint64_t read(uint64_t address, size_t) override {
        return address < port_offset(0) ? 0b1111 : port_at(address).read(address % 0x80);
    }

    void write(uint64_t address, size_t, uint64_t value) override {
        if (address >= port_offset(0))
            port_at(address).write(address % 0x80, value);
    }

    PortModel& port_at(uint64_t address) { return ports.at((address - port_offset(0)) / 0x80); }

    std::array<PortModel, 4> ports;
    PortModel& port = ports[0];
};

TEST_F(Ahci, NumbersTheWorkingDisksWithoutGaps) {
    ports[1].next = PortModel::Next::Fails;
    ports[2].registers[PxSIG.offset] = 0xEB140101;
    support::take_log();

    const auto disks = find_disks(drivers::Window{*this}, 2);
    ASSERT_EQ(disks.size(), 2);
    EXPECT_EQ(disks[1]->name(), "sata3");
    EXPECT_EQ(support::take_log(), "ahci: port 1 failed: AHCI task file error\n");

    EXPECT_TRUE(disks[1]->write(7, std::vector<uint8_t>(300 * SECTOR_SIZE)));
    EXPECT_EQ(ports[3].events, (Texts{"35 7+128", "35 135+128", "35 263+44", "ea 0+0"}));
}

TEST_F(Ahci, CarriesOnAfterAnError) {
    const DeviceHandle disk = find_disks(drivers::Window{*this}, 0).at(0);
    std::array<uint8_t, SECTOR_SIZE> sector;
    port.next = PortModel::Next::Fails;
    EXPECT_EQ(disk->read(1, sector), std::unexpected("AHCI task file error"));
    EXPECT_TRUE(disk->read(2, sector));
    EXPECT_EQ(port.events, (Texts{"25 1+1", "25 2+1"}));
}

TEST_F(Ahci, AHangingCommandKeepsTheBufferUntilThePortHasStopped) {
    const DeviceHandle disk = find_disks(drivers::Window{*this}, 0).at(0);
    port.next = PortModel::Next::Hangs;
    port.wedged = true;
    EXPECT_EQ(disk->write(1, std::vector<uint8_t>(SECTOR_SIZE, 'a')), std::unexpected("AHCI command timeout"));
    EXPECT_EQ(disk->write(2, std::vector<uint8_t>(SECTOR_SIZE, 'b')), std::unexpected("AHCI timeout"));
    EXPECT_EQ(port.buffer.front(), 'a');

    port.wedged = false;
    EXPECT_TRUE(disk->write(2, std::vector<uint8_t>(SECTOR_SIZE, 'b')));
    EXPECT_EQ(port.events, (Texts{"35 1+1", "link reset", "link reset", "35 2+1", "ea 0+0"}));
}

} // namespace
} // namespace storage::ahci
