// The disk driver against a device that misbehaves in each way the transport allows.
#include <deque>

#include "tests/host/usb/fake_bus.h"

namespace fake {
namespace {

using model::KERNEL;

enum class Fault { None, StallCommand, StallData, ShortData, TimeOut, StallStatus, ForeignTag, PhaseError, Fail };

// Every byte of a block reads as the block's number.
struct Disk : Device {
    Disk()
        : Device(join({interface(CLASS_MASS_STORAGE, 6, 0x50), endpoint(0x81, TransferType::Bulk, 64),
                       endpoint(0x02, TransferType::Bulk, 64)})) {}

    Transfer control(const Request& request, base::MutableBytes data) override {
        if (request.request == 0xFF)
            stage = Stage::Command;
        if (request.request == CLEAR_FEATURE && request.index == halted)
            halted = 0;
        return Device::control(request, data);
    }

    Transfer bulk(uint8_t endpoint, base::MutableBytes data) override {
        if (endpoint == halted)
            return STALL;
        const Transfer result = stage == Stage::Command ? take_command(data)
                                : stage == Stage::Data  ? move_data(data)
                                                        : send_status(data);
        if (result == STALL)
            halted = endpoint;
        return result;
    }

    Transfer take_command(base::Bytes wrapper) {
        tag = base::load_le<uint32_t>(wrapper, 4);
        block.assign_range(wrapper.subspan(15, wrapper[14]));
        fault = block[0] == 0x00 && !has_medium ? Fault::Fail : Fault::None;
        if (std::ranges::contains(ByteList{0x28, 0x2A, 0x88, 0x8A}, block[0])) {
            transfers.push_back(block);
            if (!faults.empty()) {
                fault = faults.front();
                faults.pop_front();
            }
        }
        if (fault == Fault::StallCommand)
            return STALL;
        stage = base::load_le<uint32_t>(wrapper, 8) > 0 ? Stage::Data : Stage::Status;
        return wrapper.size();
    }

    Transfer move_data(base::MutableBytes data) {
        if (fault == Fault::TimeOut)
            return std::unexpected(TransferError::NoAnswer);
        stage = Stage::Status;
        if (fault == Fault::StallData)
            return STALL;
        if (fault == Fault::ShortData)
            return data.size() - 1;

        base::Writer reply;
        switch (block[0]) {
        case 0x12: reply.zeros(8).put(identity); break;
        case 0x25: reply.be<uint32_t>(std::min<uint64_t>(last_block, UINT32_MAX)).be<uint32_t>(block_size); break;
        case 0x9E: reply.be<uint64_t>(last_block).be<uint32_t>(block_size); break;
        case 0x28: reply.put(ByteList(data.size(), block[5])); break;
        default: return data.size();
        }
        return answer(data, reply.bytes());
    }

    Transfer send_status(base::MutableBytes data) {
        const Fault now = std::exchange(fault, Fault::None);
        if (now == Fault::StallStatus)
            return STALL;
        stage = Stage::Command;

        base::Writer wrapper;
        wrapper.put("USBS").le<uint32_t>(tag + (now == Fault::ForeignTag)).zeros(4);
        return answer(data, wrapper.u8(now == Fault::PhaseError ? 2 : now == Fault::Fail).bytes());
    }

    std::string identity = "Maker   Fine  Stick     ";
    uint64_t last_block = 999;
    uint32_t block_size = 512;
    bool has_medium = true;
    std::deque<Fault> faults;        // one for each of the next reads and writes
    std::vector<ByteList> transfers; // their command blocks

    enum class Stage { Command, Data, Status } stage = Stage::Command;
    ByteList block;
    uint32_t tag = 0;
    Fault fault = Fault::None;
    uint8_t halted = 0;
};

using MassStorage = Bus;

TEST_F(MassStorage, ItsModelIsShownEscaped) {
    Disk device;
    device.identity = "Evil\x1b[2JStick\a          ";
    plug(&device);
    EXPECT_EQ(KERNEL.disks.at(0)->model(), "Evil\\x1b[2J Stick\\x07");
}

TEST_F(MassStorage, AFaultCostsOneTryAndThreeAreAnError) {
    Disk device;
    plug(&device);
    storage::BlockDevice& disk = *KERNEL.disks.at(0);
    EXPECT_EQ(disk.model(), "Maker Fine  Stick");

    using enum Fault;
    uint8_t lba = 0;
    for (const Fault fault : {StallCommand, StallData, ShortData, TimeOut, ForeignTag, PhaseError, Fail}) {
        SCOPED_TRACE(std::to_underlying(fault));
        ByteList sector(512);

        device.faults.assign(3, fault);
        EXPECT_EQ(disk.read(0, sector), std::unexpected("USB disk I/O error"));
        device.faults.assign(3, fault);
        EXPECT_FALSE(disk.write(0, sector));

        device.faults.assign(2, fault);
        EXPECT_TRUE(disk.read(++lba, sector));
        EXPECT_EQ(sector, ByteList(512, lba));
    }

    device.transfers.clear();
    device.faults = {StallStatus};
    EXPECT_TRUE(disk.write(0, ByteList(512)));
    EXPECT_EQ(device.transfers.size(), 1u);
}

TEST_F(MassStorage, LargeDisksGetTheLongCommandsWhereNeeded) {
    Disk device;
    device.last_block = 5'000'000'000;
    plug(&device);
    storage::BlockDevice& disk = *KERNEL.disks.at(0);

    EXPECT_EQ(disk.sectors(), 5'000'000'001u);
    EXPECT_TRUE(disk.write(0xFFFFFF7F, ByteList(129 * 512)));
    EXPECT_EQ(device.transfers,
              (std::vector<ByteList>{{0x2A, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 128, 0},
                                     {0x8A, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 0}}));
}

TEST_F(MassStorage, UnusableMediaAreNotRegistered) {
    Disk empty, odd;
    empty.has_medium = false;
    odd.block_size = 520;

    EXPECT_TRUE(plug(&empty, 1).starts_with("usb: mass storage '1234:abcd' has no medium\n"));
    EXPECT_TRUE(plug(&odd, 2).starts_with("usb: '1234:abcd' uses 520-byte blocks (unsupported)\n"));
    EXPECT_TRUE(KERNEL.disks.empty());
}

TEST_F(MassStorage, ADiskThatAnswersSlowlyOnPurposeHoldsUpNothingForLong) {
    Disk slow;
    slow.has_medium = false;     // so it would be asked again and again
    slow.bulk_answer_ms = 9'000; // just inside the time limit of each stage
    const uint64_t plugged = KERNEL.now_ms;
    EXPECT_TRUE(plug(&slow).starts_with("usb: mass storage '1234:abcd' has no medium\n"));
    EXPECT_LT(KERNEL.now_ms - plugged, 30'000u);

    Device keyboard{boot_keyboard()};
    EXPECT_TRUE(plug(&keyboard, 2).ends_with("-> keyboard\n"));
}

TEST_F(MassStorage, ADiskThatHasGoneCannotReachTheHeirOfItsSlot) {
    Disk first, second;
    plug(&first);
    const storage::DeviceHandle old = KERNEL.disks.at(0);
    plug(&second);

    ASSERT_EQ(KERNEL.disks.size(), 1u);
    EXPECT_NE(KERNEL.disks[0]->name(), old->name());
    EXPECT_FALSE(old->write(0, ByteList(512)));
    EXPECT_TRUE(first.transfers.empty() && second.transfers.empty());
}

} // namespace
} // namespace fake
