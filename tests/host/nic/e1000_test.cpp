// The e1000 driver in the situations that the emulator's card never brings about.
#include <gtest/gtest.h>

#include "drivers/e1000/e1000.h"
#include "tests/host/nic/model.h"
#include "tests/support/dma.h"

namespace drivers::e1000 {
namespace {

// Has its address only in the EEPROM, and never sends anything.
struct ChipModel final : RegisterFile {
    void written(uint64_t address, uint64_t, uint64_t value) override {
        constexpr uint32_t EEPROM[] = {0x1B00, 0x3321, 0x5544};

        if (address == CTRL.offset)
            put<uint32_t>(address, value & ~RESET);
        if (const uint32_t word = value >> eeprom_shift; address == EERD.offset && (value & ~(3 << eeprom_shift)) == 1)
            put<uint32_t>(address, EEPROM[word] << 16 | eeprom_done);
    }

    template <class Descriptor>
    Descriptor& descriptor(uint64_t ring, size_t index) {
        return support::dma_at<Descriptor>(get<uint64_t>(ring) + index * sizeof(Descriptor));
    }

    unsigned eeprom_shift = 8;
    uint32_t eeprom_done = 1 << 4;
};

TEST(E1000, ReadsItsAddressFromEitherKindOfEepromAndFiltersByIt) {
    for (const auto [shift, done] : {std::pair{8, 1 << 4}, {2, 1 << 1}}) {
        ChipModel chip;
        chip.eeprom_shift = shift;
        chip.eeprom_done = done;
        EXPECT_EQ(E1000::create(Window{chip}, "", 0)->mac().to_string(), "00:1b:21:33:44:55");
        EXPECT_EQ(chip.get<uint64_t>(0x5400), 0x8000'5544'3321'1B00);
        EXPECT_EQ(chip.get<uint32_t>(RCTL.offset), 0u) << "a destroyed card must not go on receiving";
    }
}

TEST(E1000, NeverLetsTheTailCatchUpWithTheHead) {
    ChipModel chip;
    const auto card = E1000::create(Window{chip}, "", 0);
    EXPECT_FALSE(card->send(test_frame(2049)));

    size_t accepted = 0;
    while (card->send(test_frame(2048)))
        ++accepted;
    EXPECT_EQ(accepted, 255u);

    chip.descriptor<TxDescriptor>(TRANSMIT_RING, 0).status = DONE;
    EXPECT_TRUE(card->send(test_frame(42)));
    EXPECT_EQ(chip.descriptor<TxDescriptor>(TRANSMIT_RING, 255).length, 60);
    EXPECT_FALSE(card->send(test_frame(42)));
}

TEST(E1000, AFrameToCutTakesAContextAndItsBuffersOnlyWhenAllAreFree) {
    constexpr size_t RING_SIZE = E1000::RING_SIZE;
    ChipModel chip;
    const auto card = E1000::create(Window{chip}, "Intel 82540EM", 0);
    const nic::Frame frame = test_frame(54 + 3 * 2048); // four buffers, the last one of 54 bytes
    for (size_t sent = 0; sent < RING_SIZE - 5; ++sent)
        ASSERT_TRUE(card->send(test_frame(60)));
    EXPECT_FALSE(card->send_segments(frame, 1460)) << "five descriptors are needed, and one stays free";

    chip.descriptor<TxDescriptor>(TRANSMIT_RING, 0).status = DONE;
    ASSERT_TRUE(card->send_segments(frame, 1460));
    const auto& context = chip.descriptor<ContextDescriptor>(TRANSMIT_RING, RING_SIZE - 5);
    EXPECT_EQ(context.payload_and_command & 0xFFFFF, 3 * 2048u);
    EXPECT_EQ(context.mss, 1460);
    EXPECT_EQ(context.header_size, 54);

    nic::Frame handed;
    for (size_t index = RING_SIZE - 4; index < RING_SIZE; ++index) {
        const auto& descriptor = chip.descriptor<TxDescriptor>(TRANSMIT_RING, index);
        handed.append_range(support::dma_bytes(descriptor.address, descriptor.length));
        EXPECT_EQ(descriptor.command & END_OF_FRAME, index == RING_SIZE - 1 ? END_OF_FRAME : 0);
    }
    EXPECT_EQ(handed, frame);
}

TEST(E1000, SkipsDamagedFrames) {
    ChipModel chip;
    const auto card = E1000::create(Window{chip}, "", 0);

    const RxDescriptor arrivals[] = {{.length = 60, .status = 3, .errors = 1},
                                     {.length = 60, .status = 1},
                                     {.length = 2049, .status = 3},
                                     {.length = 77, .status = 3}};
    for (size_t index = 0; const RxDescriptor& arrival : arrivals)
        chip.descriptor<RxDescriptor>(RECEIVE_RING, index++) = arrival;

    EXPECT_EQ(card->receive().value().size(), 77u);
    EXPECT_EQ(card->rx_errors(), 3u);
    EXPECT_FALSE(card->receive());
}

} // namespace
} // namespace drivers::e1000
