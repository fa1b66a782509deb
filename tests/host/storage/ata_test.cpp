// The legacy ATA driver against what the emulator lacks: a disk without 48-bit addressing, and writes that fail late.
#include <gtest/gtest.h>

#include "base/format.h"
#include "storage/ata/ata.h"

namespace storage::ata {
namespace {

using Texts = std::vector<std::string>;

constexpr uint32_t SECTORS = 0x0ABCDEF0;

// A channel whose master has no sectors and whose slave is an old disk. Every word of a sector holds its number.
class OldChannel final : public drivers::Bus {
public:
    static constexpr uint64_t CONTROL_BLOCK = 0x200;

    uint64_t read(uint64_t address, size_t) override {
        if (address == 0)
            return next_word();
        if (address == 7 || address == CONTROL_BLOCK)
            return 0x40 | (words_left_ ? DRQ : fault_);
        return registers_[address];
    }

    void write(uint64_t address, size_t, uint64_t value) override {
        if (address == 0)
            --words_left_;
        else if (address == 7)
            run(Command(value));
        else if (address != CONTROL_BLOCK)
            registers_[address] = value;
    }

    Texts commands;
    std::optional<Command> failing;

private:
    bool slave_selected() const { return registers_[6] & 0x10; }
    uint32_t lba() const {
        return (registers_[6] & 0xF) << 24 | registers_[5] << 16 | registers_[4] << 8 | registers_[3];
    }

    void run(Command command) {
        command_ = command;
        words_done_ = 0;
        words_left_ = command == Command::IdentifyDevice ? 256 : registers_[2] * 256;
        fault_ = failing == command ? DF : 0;
        if (command != Command::IdentifyDevice)
            commands.push_back(
                base::format("{:x} {:x}+{} on {}", int(command), lba(), registers_[2], int{slave_selected()}));
    }

    uint16_t next_word() {
        --words_left_;
        const size_t index = words_done_++;
        if (command_ != Command::IdentifyDevice)
            return lba() + index / 256;
        if (index == 60 || index == 61)
            return slave_selected() ? SECTORS >> (index - 60) * 16 : 0;
        return index == 27 ? 'O' << 8 | 0xE9 : index > 27 && index <= 46 ? 0x2020 : 0;
    }

    std::array<uint8_t, 8> registers_{};
    Command command_{};
    size_t words_left_ = 0;
    size_t words_done_ = 0;
    uint8_t fault_ = 0;
};

class Ata : public testing::Test {
protected:
    OldChannel bus;
    DeviceHandle disk =
        find_disks(std::array{Channel{drivers::Window{bus}, drivers::Window{bus, bus.CONTROL_BLOCK}}}).at(0);
};

TEST_F(Ata, ReadsUpToTheEndInCommandsOf255Sectors) {
    EXPECT_EQ(disk->name() + " " + disk->model(), "ata1 Oé");

    std::vector<uint8_t> buffer(600 * SECTOR_SIZE);
    EXPECT_EQ(disk->read(SECTORS - 599, buffer).error(), "read beyond end of disk");
    EXPECT_TRUE(disk->read(SECTORS - 600, buffer));
    EXPECT_EQ(bus.commands, (Texts{"20 abcdc98+255 on 1", "20 abcdd97+255 on 1", "20 abcde96+90 on 1"}));
    EXPECT_EQ(base::load_le<uint16_t>(buffer, 599 * SECTOR_SIZE), uint16_t(SECTORS - 1));
}

TEST_F(Ata, AFaultInTheLastSectorOrInTheFlushFailsTheWrite) {
    const std::array<uint8_t, SECTOR_SIZE> sector{};
    EXPECT_TRUE(disk->write(5, sector));
    EXPECT_EQ(bus.commands, (Texts{"30 5+1 on 1", "e7 0+0 on 1"}));

    for (const Command command : {Command::WriteSectors, Command::FlushCache}) {
        bus.failing = command;
        EXPECT_EQ(disk->write(5, sector), std::unexpected("ATA device error"));
    }
}

TEST(Identity, ShowsTheModelWithItsControlCharactersEscaped) {
    std::array<uint8_t, SECTOR_SIZE> data{}; // the rest of it is padded with zeros
    const std::string_view model = "\x1b[2JDisk\a ";
    for (size_t index = 0; index < model.size(); ++index)
        data[54 + (index ^ 1)] = model[index]; // two characters a word, the first in the high byte
    EXPECT_EQ(Identity::parse(data).model, "\\x1b[2JDisk\\x07");
}

} // namespace
} // namespace storage::ata
