// The embedded controller's protocol, against a model of the chip.
#include <array>
#include <deque>
#include <gtest/gtest.h>
#include <vector>

#include "drivers/ec/protocol.h"

namespace {

using namespace drivers::ec;

// Takes `delay_ms` to digest each byte, and objects to being rushed. Every status read lasts a millisecond.
class Chip final : public Registers {
public:
    uint8_t status() override {
        ++now_ms;
        if (input_ && now_ms >= input_due_ms_)
            digest(*std::exchange(input_, std::nullopt));
        return (output_ ? OUTPUT_FULL : 0) | (input_ ? INPUT_FULL : 0) | (events.empty() ? 0 : EVENT_PENDING);
    }

    void write_command(Command command) override {
        message_.clear();
        write_data(static_cast<uint8_t>(command));
    }

    void write_data(uint8_t byte) override {
        EXPECT_FALSE(input_) << "written while the input buffer was full";
        input_ = byte;
        input_due_ms_ = now_ms + (message_.empty() ? command_delay_ms : data_delay_ms);
        ++bytes_written;
    }

    uint8_t read_data() override {
        EXPECT_TRUE(output_) << "read while the output buffer was empty";
        return std::exchange(output_, std::nullopt).value_or(0);
    }

    uint64_t now_ns() override { return now_ms * 1'000'000; }

    std::array<uint8_t, 256> memory{};
    std::deque<uint8_t> events;
    uint64_t now_ms = 0;
    uint64_t command_delay_ms = 3;
    uint64_t data_delay_ms = 3;
    int bytes_written = 0;

private:
    void digest(uint8_t byte) {
        message_.push_back(byte);
        const Command command{message_[0]};
        if (command == Command::Read && message_.size() == 2)
            output_ = memory[message_[1]];
        if (command == Command::Write && message_.size() == 3)
            memory[message_[1]] = message_[2];
        if (command == Command::Query) {
            output_ = events.front();
            events.pop_front();
        }
    }

    std::optional<uint8_t> input_, output_;
    uint64_t input_due_ms_ = 0;
    std::vector<uint8_t> message_;
};

struct EmbeddedController : testing::Test {
    Chip chip;
    Protocol ec{chip};
};

TEST_F(EmbeddedController, ReadsWhatWasWritten) {
    EXPECT_TRUE(ec.write(0x10, 0xAB));
    EXPECT_TRUE(ec.write(0x11, 0x00));
    EXPECT_EQ(ec.read(0x10), 0xAB);
    EXPECT_EQ(ec.read(0x11), 0x00);
}

TEST_F(EmbeddedController, QueriesOnlyWhenAnEventIsPending) {
    EXPECT_FALSE(ec.query());
    EXPECT_EQ(chip.bytes_written, 0);

    chip.events = {0x42, 0x00};
    EXPECT_EQ(ec.query(), 0x42);
    EXPECT_FALSE(ec.query());
    EXPECT_TRUE(chip.events.empty());
}

TEST_F(EmbeddedController, GivesUpOnAStuckChip) {
    chip.command_delay_ms = 1'000'000;
    EXPECT_FALSE(ec.read(0));
    EXPECT_NEAR(chip.now_ms, 50, 5);
    EXPECT_FALSE(ec.write(0, 0));
    EXPECT_EQ(chip.bytes_written, 1);
}

TEST_F(EmbeddedController, LateAnswerIsNotTakenForTheNext) {
    chip.memory[1] = 0x11;
    chip.memory[2] = 0x22;
    chip.data_delay_ms = 70;
    EXPECT_FALSE(ec.read(1));

    chip.data_delay_ms = 3;
    EXPECT_EQ(ec.read(2), 0x22);
}

} // namespace
