// The AHCI driver against a port that hangs or fails, which the emulator's never does, and against one that queues.
#include <gtest/gtest.h>
#include <functional>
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
            if (!running) {
                registers[PxCI.offset] = 0;
                registers[PxSACT.offset] = 0;
            }
        } else if (offset == PxSCTL.offset && value == DET_RESET_LINK) {
            events.push_back("link reset");
            registers[PxTFD.offset] = 0;
        } else if (offset == PxSACT.offset) {
            stored |= value;
        } else if (offset == PxCI.offset && registers[PxSACT.offset] != 0) {
            run_queued(value);
        } else if (offset == PxCI.offset) {
            run();
            if (interrupt)
                interrupt();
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

        if (table.fis.command == ata::Command::IdentifyDevice) {
            base::store_le<uint32_t>(buffer, 2 * 60, 1000);
            if (queues) {
                base::store_le<uint16_t>(buffer, 2 * 75, 31);
                base::store_le<uint16_t>(buffer, 2 * 76, 1 << 8);
            }
            if (honours_forced_writes)
                base::store_le<uint16_t>(buffer, 2 * 84, 0x4000 | 1 << 6);
        } else
            events.push_back(base::format("{:x} {}+{}", int(table.fis.command),
                                          table.fis.lba_low[0] | table.fis.lba_low[1] << 8, table.fis.count));
    }

    // Takes every slot issued at once; the device stores the data of each queued write.
    void run_queued(uint32_t issued) {
        std::string batch;
        for (unsigned slot = 0; slot < 32; ++slot) {
            if (!(issued >> slot & 1))
                continue;
            // The list holds a header of 32 bytes for each slot.
            const auto& table = support::dma_at<CommandTable>(
                support::dma_at<CommandHeader>(registers[PxCLB.offset] + 32 * slot).table);
            const CommandFis& fis = table.fis;
            EXPECT_EQ(fis.command, ata::Command::WriteFpdmaQueued);
            EXPECT_TRUE(registers[PxSACT.offset] >> slot & 1) << "slot " << slot << " is not marked queued";
            const uint64_t lba = fis.lba_low[0] | fis.lba_low[1] << 8 | fis.lba_low[2] << 16;
            const size_t count = fis.features | fis.features_high << 8;
            const auto data = support::dma_bytes(table.data, table.last_byte + 1);
            EXPECT_EQ(data.size(), count * SECTOR_SIZE);
            EXPECT_EQ(fis.count >> 3, slot) << "the tag";
            disk.resize(std::max(disk.size(), (lba + count) * SECTOR_SIZE));
            std::ranges::copy(data, disk.begin() + lba * SECTOR_SIZE);
            const bool forced = fis.device & ata::FORCED_UNIT_ACCESS;
            batch += base::format("{}{}+{}{}", batch.empty() ? "" : " ", lba, count, forced ? " on the media" : "");
        }
        events.push_back(batch);

        const Next behaviour = std::exchange(next, Next::Works);
        registers[PxSACT.offset] = behaviour == Next::Works ? 0 : issued;
        registers[PxTFD.offset] = behaviour == Next::Fails ? ata::ERR : 0;
        registers[PxIS.offset] = behaviour == Next::Fails ? TASK_FILE_ERROR : 0;
    }

    std::map<uint64_t, uint32_t> registers{{PxSSTS.offset, DET_ESTABLISHED}, {PxSIG.offset, SATA_DISK}};
    Next next = Next::Works;
    bool wedged = false; // The command list does not stop.
    bool queues = false; // The disk takes queued commands.
    bool honours_forced_writes = false;
    std::vector<uint8_t> disk;
    base::MutableBytes buffer;
    Texts events;
    // The controller's interrupt handler, run as soon as a command has ended.
    std::function<void()> interrupt;
};

class Ahci : public testing::Test, public drivers::Bus {
protected:
    uint64_t read(uint64_t address, size_t) override {
        if (address == CAP.offset)
            return capabilities;
        if (address == IS.offset) {
            uint32_t pending = 0;
            for (size_t number = 0; number < ports.size(); ++number)
                pending |= (ports[number].registers[PxIS.offset] != 0) << number;
            return pending;
        }
        return address < port_offset(0) ? 0b1111 : port_at(address).read(address % 0x80);
    }

    void write(uint64_t address, size_t, uint64_t value) override {
        if (address >= port_offset(0))
            port_at(address).write(address % 0x80, value);
    }

    PortModel& port_at(uint64_t address) { return ports.at((address - port_offset(0)) / 0x80); }

    std::array<PortModel, 4> ports;
    PortModel& port = ports[0];
    uint32_t capabilities = 0; // one slot, and no queueing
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

// Pieces of a write that may land in any order go to a disk that queues as many commands at once as the buffer
// holds, each from its own place in the buffer; a longer piece is cut where the buffer ends.
TEST_F(Ahci, QueuesWritesThatMayLandInAnyOrder) {
    capabilities = SUPPORTS_QUEUEING | 31 << 8;
    port.queues = true;
    const DeviceHandle disk = find_disks(drivers::Window{*this}, 0).at(0);

    const std::vector<uint8_t> a(8 * SECTOR_SIZE, 'a'), b(130 * SECTOR_SIZE, 'b'), c(SECTOR_SIZE, 'c');
    const Piece pieces[] = {{200, a}, {10, b}, {300, c}};
    ASSERT_TRUE(disk->write_together(pieces));
    EXPECT_EQ(port.events, (Texts{"200+8", "10+128", "138+2 300+1"}));
    for (const Piece& piece : pieces)
        EXPECT_TRUE(
            std::ranges::equal(std::span{port.disk}.subspan(piece.lba * SECTOR_SIZE, piece.bytes.size()), piece.bytes))
            << piece.lba;

    // A disk without a queue, or a controller without, takes them one by one.
    for (const bool controller_queues : {false, true}) {
        capabilities = controller_queues ? SUPPORTS_QUEUEING | 31 << 8 : 31 << 8;
        ports[1].queues = !controller_queues;
        ports[1].events.clear();
        const DeviceHandle plain = find_disks(drivers::Window{*this}, 0).at(1);
        ASSERT_TRUE(plain->write_together(std::span{pieces}.first(2))) << controller_queues;
        EXPECT_EQ(ports[1].events, (Texts{"35 200+8", "35 10+128", "35 138+2"})) << controller_queues;
    }
}

// Writes that are to be on the media when they return bypass the cache of a queueing disk that says it honours the
// mark for that, so that no command has to empty it. Any other disk empties its cache after them. Either way
// neighbours share a command.
TEST_F(Ahci, DurableWritesBypassTheCacheOfADiskThatQueues) {
    capabilities = SUPPORTS_QUEUEING | 31 << 8;
    port.queues = true;
    port.honours_forced_writes = true;
    ports[2].queues = true;
    const auto disks = find_disks(drivers::Window{*this}, 0);
    const std::vector<uint8_t> sector(SECTOR_SIZE, 's');
    const std::vector<uint8_t> other(SECTOR_SIZE, 'o');
    const Piece pieces[] = {{1, sector}, {2, other}, {5, sector}};

    ASSERT_TRUE(disks.at(0)->write_durably(pieces));
    EXPECT_EQ(port.events, (Texts{"1+2 on the media 5+1 on the media"}));
    EXPECT_EQ(port.disk[2 * SECTOR_SIZE], 'o');
    ASSERT_TRUE(disks.at(0)->write_together(pieces));
    EXPECT_EQ(port.events.back(), "1+2 5+1");

    ASSERT_TRUE(disks.at(1)->write_durably(pieces));
    EXPECT_EQ(ports[1].events, (Texts{"35 1+2", "35 5+1", "ea 0+0"}));
    ASSERT_TRUE(disks.at(2)->write_durably(pieces));
    EXPECT_EQ(ports[2].events, (Texts{"1+2 5+1", "ea 0+0"}));
}

// The disk takes no further queued command after one has failed, until its link has been reset.
TEST_F(Ahci, AFailedQueueIsResetBeforeTheNextCommand) {
    capabilities = SUPPORTS_QUEUEING | 31 << 8;
    port.queues = true;
    const DeviceHandle disk = find_disks(drivers::Window{*this}, 0).at(0);
    const std::vector<uint8_t> sector(SECTOR_SIZE, 's');
    const Piece pieces[] = {{1, sector}, {5, sector}};

    port.next = PortModel::Next::Fails;
    EXPECT_EQ(disk->write_together(pieces), std::unexpected("AHCI task file error"));
    EXPECT_TRUE(disk->write_together(pieces));
    EXPECT_EQ(port.events, (Texts{"1+1 5+1", "link reset", "1+1 5+1"}));
}

// The interrupt handler takes the port's status, and clears it there, before the waiting thread looks: a failure must
// still be seen as one, and a port that has only failed needs no reset of its link.
TEST_F(Ahci, AFailureTakenByTheInterruptHandlerIsStillSeen) {
    Controller found;
    const auto disks = find_disks(drivers::Window{*this}, 0, &found); // the signals live in them
    const DeviceHandle& disk = disks.at(0);
    ASSERT_TRUE(found.signals[0]);
    use_interrupts(found);
    port.interrupt = [&] { take_interrupts(found); };
    EXPECT_EQ(port.registers[PxIE.offset], COMPLETIONS | ERRORS);

    std::array<uint8_t, SECTOR_SIZE> sector;
    port.next = PortModel::Next::Fails;
    EXPECT_EQ(disk->read(1, sector), std::unexpected("AHCI task file error"));
    EXPECT_EQ(port.registers[PxIS.offset], 0) << "acknowledged by the handler";
    EXPECT_TRUE(disk->read(2, sector));
    EXPECT_EQ(port.events, (Texts{"25 1+1", "25 2+1"}));
    EXPECT_EQ(port.registers[PxIE.offset], COMPLETIONS | ERRORS) << "kept through the port's restart";
}

} // namespace
} // namespace storage::ahci
