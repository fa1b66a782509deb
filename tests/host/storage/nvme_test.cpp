// The NVMe driver against what the emulator lacks: a wide doorbell stride, short queues, a wish for host memory, and a
// command that finishes too late.
#include <gtest/gtest.h>
#include <map>

#include "base/format.h"
#include "storage/nvme/controller.h"
#include "tests/support/dma.h"
#include "tests/support/log.h"

namespace storage::nvme {
namespace {

using support::dma_at;
using support::dma_bytes;
using Texts = std::vector<std::string>;

constexpr size_t PAGE = 4096;

// One namespace of 4096-byte blocks.
class ControllerModel final : public drivers::Bus {
public:
    uint64_t read(uint64_t address, size_t) override { return registers_[address]; }

    void write(uint64_t address, size_t, uint64_t value) override {
        registers_[address] = value;
        if (address == CC.offset)
            configure(value);
        if (address >= DOORBELLS.offset && (address - DOORBELLS.offset) % (2 * STRIDE) == 0)
            serve((address - DOORBELLS.offset) / (2 * STRIDE), value);
    }

    std::vector<uint8_t> media = std::vector<uint8_t>(64 * PAGE);
    Texts events;
    bool stalled = false; // I/O commands wait in their queue.
    bool ignores_reset = false;

    void catch_up() {
        stalled = false;
        if (queues_.contains(1))
            serve(1, registers_[DOORBELLS.at(2, STRIDE).offset]);
    }

private:
    static constexpr uint64_t STRIDE = 32;
    static constexpr uint32_t ENTRIES = 4;

    struct QueuePair {
        uint64_t submissions = 0;
        uint64_t completions = 0;
        uint32_t served = 0;
    };

    void configure(uint32_t value) {
        if (value & SHUTDOWN_MASK) {
            events.push_back("shutdown");
            registers_[CSTS.offset] |= SHUTDOWN_COMPLETE;
        } else if (value & ENABLE) {
            EXPECT_EQ(value, 0x460001);
            queues_[0] = {registers_[ASQ.offset], registers_[ACQ.offset]};
            registers_[CSTS.offset] = READY;
        } else if (!ignores_reset) {
            queues_.clear();
            registers_[CSTS.offset] = 0;
        }
    }

    void serve(uint32_t id, uint32_t tail) {
        QueuePair& queue = queues_.at(id);
        for (; queue.served % ENTRIES != tail && !(stalled && id == 1); ++queue.served) {
            const uint32_t slot = queue.served % ENTRIES;
            const Submission command = dma_at<Submission>(queue.submissions + slot * sizeof(Submission));
            id == 0 ? administer(command) : move_data(command);

            const uint32_t phase = queue.served / ENTRIES % 2 == 0;
            dma_at<Completion>(queue.completions + slot * sizeof(Completion)) = {0, {}, phase << 16 | command.id};
        }
    }

    void administer(const Submission& command) {
        if (command.opcode == opcode::IDENTIFY)
            identify(command.dwords[0], dma_bytes(command.prp1, PAGE));
        if (command.opcode == opcode::CREATE_COMPLETION_QUEUE)
            queues_[1].completions = command.prp1;
        if (command.opcode == opcode::CREATE_SUBMISSION_QUEUE)
            queues_.at(1).submissions = command.prp1;
        if (command.opcode != opcode::SET_FEATURES)
            return;

        size_t bytes = 0;
        for (uint32_t index = 0; index < command.dwords[5]; ++index) {
            const auto& chunk = dma_at<HostMemoryDescriptor>(command.dwords[3] + index * sizeof(HostMemoryDescriptor));
            bytes += dma_bytes(chunk.address, chunk.pages * PAGE).size();
        }
        events.push_back(base::format("host memory {} of {}", bytes / PAGE, command.dwords[2]));
    }

    void identify(uint32_t what, base::MutableBytes page) {
        if (what == IDENTIFY_CONTROLLER) {
            controller_data::MDTS.set(page, 3);
            controller_data::HMPRE.set(page, 1300);
            controller_data::NN.set(page, 1);
            base::copy(page.subspan(controller_data::MODEL_OFFSET),
                       base::as_bytes(std::string_view{"\x1b[2JDisk\a   "}));
        } else {
            namespace_data::NSZE.set(page, media.size() / PAGE);
            namespace_data::lba_format(0).set(page, 12 << 16);
        }
    }

    void move_data(const Submission& command) {
        if (command.opcode == opcode::FLUSH)
            return events.push_back("flush");

        const uint32_t count = command.dwords[2] + 1;
        events.push_back(
            base::format("{} {}+{}", command.opcode == opcode::READ ? "read" : "write", command.dwords[0], count));
        for (uint32_t index = 0; index < count; ++index) {
            const uint64_t page = index == 0   ? command.prp1
                                  : count == 2 ? command.prp2
                                               : dma_at<uint64_t>(command.prp2 + 8 * (index - 1));
            const auto block = std::span{media}.subspan((command.dwords[0] + index) * PAGE, PAGE);
            command.opcode == opcode::READ ? base::copy(dma_bytes(page, PAGE), block)
                                           : base::copy(block, dma_bytes(page, PAGE));
        }
    }

    // The high half of CAP: the NVM command set, and a stride of 4 << 3.
    std::map<uint64_t, uint32_t> registers_{{CAP.offset, ENTRIES - 1}, {CAP.at(1).offset, 1 << 5 | 3}};
    std::map<uint32_t, QueuePair> queues_;
};

class Nvme : public testing::Test {
protected:
    NvmeDisk start(bool offer_host_memory) {
        EXPECT_TRUE(controller->lock()->start(offer_host_memory));
        const Namespace space = controller->lock()->namespaces().at(0);
        return NvmeDisk{controller, space};
    }

    ControllerModel chip;
    SharedController controller =
        std::make_shared<SharedController::element_type>(std::in_place, drivers::Window{chip}, 0);
};

// A write is on the media when it returns, so the controller empties its cache after it; a write that may wait
// there, and a shutdown, leave it to the next flush.
TEST_F(Nvme, MovesDataInPiecesAndFlushesAfterEachWrite) {
    NvmeDisk disk = start(false);
    std::vector<uint8_t> data(18 * PAGE);
    std::ranges::generate(data, [next = 0]() mutable { return next++ % 251; });
    std::vector<uint8_t> back(data.size());

    EXPECT_TRUE(disk.write(3, data) && disk.read(3, back));
    EXPECT_TRUE(back == data);
    EXPECT_TRUE(disk.write_unflushed(40, std::span{data}.first(PAGE)));
    EXPECT_TRUE(disk.write(0, {}));
    controller->lock()->shutdown();
    EXPECT_EQ(chip.events, (Texts{"write 3+8", "write 11+8", "write 19+2", "flush", "read 3+8", "read 11+8",
                                  "read 19+2", "write 40+1", "flush", "flush", "shutdown"}));
}

TEST_F(Nvme, OffersHostMemoryWhenAllowed) {
    start(true);
    EXPECT_EQ(chip.events, Texts{"host memory 1300 of 1300"});
    const std::string log = support::take_log();
    EXPECT_TRUE(log.contains("nvme: 0 '\\x1b[2JDisk\\x07' serial ''")) << log;
    EXPECT_TRUE(log.contains("nvme: 0 host memory buffer 5 MiB\n"));
}

TEST_F(Nvme, ALateCommandNeverSeesTheNextTransfersData) {
    NvmeDisk disk = start(false);
    chip.stalled = chip.ignores_reset = true;
    EXPECT_FALSE(disk.write(1, std::vector<uint8_t>(PAGE, 'a')));
    EXPECT_TRUE(support::take_log().contains("nvme: write lba 1 failed, status 0xffff\n"));

    EXPECT_FALSE(disk.write(2, std::vector<uint8_t>(PAGE, 'b')));
    chip.catch_up();
    EXPECT_EQ(chip.media[1 * PAGE], 'a');

    chip.ignores_reset = false;
    EXPECT_TRUE(disk.write(2, std::vector<uint8_t>(PAGE, 'b')));
    EXPECT_EQ(chip.media[2 * PAGE], 'b');
}

} // namespace
} // namespace storage::nvme
