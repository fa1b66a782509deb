// The RTL8169 driver against a model of the chip, which the emulator lacks. The model spells out its offsets and bits
// instead of borrowing the driver's, so that a slip in one of them shows.
#include <gtest/gtest.h>
#include <map>

#include "drivers/rtl8169/rtl8169.h"
#include "tests/host/nic/model.h"
#include "tests/support/dma.h"
#include "tests/support/log.h"
#include "tests/support/network_model.h"

namespace drivers::rtl8169 {
namespace {

using nic::Frame;

// What TxConfig reads as on four generations.
constexpr uint32_t RTL8169S = 0x0400'0000;
constexpr uint32_t RTL8168E_VL = 0x2C80'0000;
constexpr uint32_t RTL8168G = 0x4C00'0000;
constexpr uint32_t RTL8168H = 0x5400'0000;

constexpr uint32_t OWN = 0x8000'0000;
constexpr uint32_t LAST_IN_RING = 0x4000'0000;
constexpr uint32_t FIRST_AND_LAST = 0x3000'0000;
constexpr uint32_t BUSY = 0x8000'0000;

struct ChipModel final : RegisterFile {
    explicit ChipModel(uint32_t revision, uint64_t address = 0x6655'4433'2200) : revision(revision) {
        put<uint64_t>(0x00, address);
        put<uint32_t>(0x40, revision);
        put<uint8_t>(0x6C, 0x13);
        put<uint32_t>(0xF0, revision >= RTL8168G ? 0x0008'0000 : 0); // these start with their receiver gated off
        support::take_log();
    }

    std::unique_ptr<Rtl8169> start() {
        auto card = Rtl8169::create(Window{*this}, "RTL", 0, [] { return 0x0403'0201u; });
        if (card)
            card->unmask_interrupts();
        return card;
    }

    void written(uint64_t address, uint64_t before, uint64_t value) override {
        if (dead)
            return;

        switch (address) {
        case 0x00:
        case 0x04: return put<uint32_t>(address, get<uint8_t>(0x50) == 0xC0 ? value : before);
        case 0x10: return dump_counters(value);
        case 0x37: return put<uint8_t>(address, value & 0x10 ? 0 : value);
        case 0x38: return value & 0x40 && !stalled ? transmit() : void();
        case 0x3E: return put<uint16_t>(address, before & ~value);
        case 0x40: return put<uint32_t>(address, value | revision);
        case 0x60: return revision < RTL8168G ? access_phy(address, value, 0) : void();
        case 0xB8:
            return revision >= RTL8168G && get<uint8_t>(0x6F) == 0xC0 ? access_phy(address, value, 0x5200) : void();
        case 0x74: return revision >= RTL8168E_VL ? access_eri(value) : void();
        }
    }

    void access_phy(uint64_t port, uint32_t command, uint32_t control_register) {
        EXPECT_EQ(command >> 16 & 0x7FFF, control_register);
        if (command & BUSY)
            phy_control = command;
        put<uint32_t>(port, command & BUSY ? 0 : BUSY | phy_control);
    }

    void access_eri(uint32_t command) {
        if (command & BUSY)
            eri[command & 0xFFF] = get<uint32_t>(0x70);
        else
            put<uint32_t>(0x70, eri.contains(command & 0xFFF) ? eri[command & 0xFFF] : 0);
        put<uint32_t>(0x74, command ^ BUSY);
    }

    void dump_counters(uint32_t command) {
        const auto dump = support::dma_bytes(command & ~0x3F, 64);
        for (const auto [offset, count] : {std::pair{0x00, 1}, {0x08, 2}, {0x10, 3}, {0x18, 4}, {0x1C, 5}, {0x30, 6}})
            dump[offset] = count;
        put<uint32_t>(0x10, command & ~8);
    }

    // The next descriptor of the ring whose address is in that register, if the chip owns it.
    Descriptor* take_descriptor(size_t ring_register, size_t& index) {
        auto& descriptor = support::dma_at<Descriptor>(get<uint64_t>(ring_register) + 16 * index);
        if (!(descriptor.opts1 & OWN))
            return nullptr;
        index = descriptor.opts1 & LAST_IN_RING ? 0 : index + 1;
        return &descriptor;
    }

    void transmit() {
        ASSERT_TRUE(get<uint8_t>(0x37) & 0x04);
        while (Descriptor* descriptor = take_descriptor(0x20, next_tx)) {
            EXPECT_EQ(descriptor->opts1 & FIRST_AND_LAST, FIRST_AND_LAST);
            sent.emplace_back(std::from_range, support::dma_bytes(descriptor->address, descriptor->opts1 & 0x3FFF));
            descriptor->opts1 &= ~OWN;
        }
    }

    bool arrive(const Frame& frame, uint32_t flags = FIRST_AND_LAST) {
        const bool listening = get<uint8_t>(0x37) & 0x08 && !(get<uint32_t>(0xF0) & 0x0008'0000) &&
                               !(phy_control & 0x0800) && frame.size() + 4 <= get<uint16_t>(0xDA);
        Descriptor* descriptor = listening ? take_descriptor(0xE4, next_rx) : nullptr;
        if (descriptor) {
            base::copy(support::dma_bytes(descriptor->address, descriptor->opts1 & 0x3FFF), frame);
            descriptor->opts1 = (descriptor->opts1 & LAST_IN_RING) | flags | (frame.size() + 4);
        }
        return descriptor;
    }

    void raise(uint16_t causes) {
        put<uint16_t>(0x3E, causes);
        on_irq();
    }

    const uint32_t revision;
    bool dead = false;
    bool stalled = false;
    uint16_t phy_control = 0x0940; // powered down
    std::map<uint32_t, uint32_t> eri;
    size_t next_tx = 0;
    size_t next_rx = 0;
    std::vector<Frame> sent;
};

TEST(Rtl8169, StartsEachGenerationAndMovesFramesRoundItsRings) {
    struct Case {
        uint32_t revision;
        std::string_view identity;
        uint32_t rx_config;
        uint32_t tx_config;
        std::map<uint32_t, uint32_t> eri;
    };
    const Case cases[] = {
        {RTL8169S, "0x040", 0xE70E, 0x0300'0700},
        {RTL8168E_VL, "0x2c8", 0xE70E, 0x0300'0780},
        {RTL8168G,
         "0x4c0 (8168G+)",
         0xCF0E,
         0x0300'0780,
         {{0xB8, 0}, {0xC0, 0}, {0xC8, 0x8'0002}, {0xDC, 1}, {0xE8, 0x10'0006}, {0x1B0, 0}, {0x2F8, 0x1D8F}}},
        {RTL8168H,
         "0x540 (8168G+)",
         0xCF0E,
         0x0300'0780,
         {{0xB8, 0}, {0xC0, 0}, {0xC8, 0x8'0002}, {0xDC, 0x1D}, {0xE8, 0x10'0006}, {0x1B0, 0}, {0x5F0, 0x4F87}}},
    };

    for (const Case& tried : cases) {
        ChipModel chip{tried.revision};
        auto card = chip.start();
        EXPECT_EQ(support::take_log(),
                  "rtl8169: RTL XID " + std::string{tried.identity} + " MAC 00:22:33:44:55:66, link up 1000 Mb/s\n");
        EXPECT_EQ(chip.get<uint32_t>(0x44), tried.rx_config);
        EXPECT_EQ(chip.get<uint32_t>(0x40), tried.tx_config | tried.revision);
        EXPECT_EQ(chip.eri, tried.eri);
        EXPECT_EQ(chip.phy_control, 0x1340);

        for (size_t size = 1514; size > 1000; --size) {
            const Frame frame = test_frame(size, size);
            ASSERT_TRUE(chip.arrive(frame) && card->send(frame));
            ASSERT_TRUE(card->receive() == frame && chip.sent.back() == frame);
        }
        EXPECT_EQ(support::take_log(), "rtl8169: no interrupts after 200 frames, running on polling\n");

        card.reset();
        EXPECT_FALSE(chip.arrive(test_frame(60))) << "a destroyed card must not go on receiving";
    }
}

TEST(Rtl8169, FindsOrMakesUpAnAddress) {
    ChipModel kept_in_eri{RTL8168G};
    kept_in_eri.eri = {{0xE0, 0x0C0B'0A08}, {0xE4, 0x0E0D}};
    EXPECT_EQ(kept_in_eri.start()->mac().to_string(), "08:0a:0b:0c:0d:0e");
    EXPECT_EQ(kept_in_eri.get<uint64_t>(0), 0x0E0D'0C0B'0A08u);

    for (const uint64_t unusable : {0, 1}) {
        ChipModel chip{RTL8168G, unusable};
        EXPECT_EQ(chip.start()->mac().to_string(), "02:ba:01:02:03:04");
        EXPECT_EQ(chip.get<uint64_t>(0), 0x0403'0201'BA02u);
    }
}

TEST(Rtl8169, GivesUpOnAChipThatDoesNotReset) {
    ChipModel chip{RTL8168G};
    chip.dead = true;
    EXPECT_FALSE(chip.start());
    EXPECT_EQ(support::take_log(), "rtl8169: reset timed out\n");
}

TEST(Rtl8169, PadsShortFramesAndRefusesWhatDoesNotFit) {
    ChipModel chip{RTL8169S};
    const auto card = chip.start();
    EXPECT_FALSE(card->send(test_frame(2049)));

    chip.stalled = true;
    for (int frame = 0; frame < 64; ++frame)
        EXPECT_TRUE(card->send(test_frame(2048)));
    EXPECT_FALSE(card->send(test_frame(60)));

    chip.stalled = false;
    chip.transmit();
    Frame frame = test_frame(42);
    EXPECT_TRUE(card->send(frame));
    frame.resize(60);
    EXPECT_EQ(chip.sent.at(64), frame);
}

TEST(Rtl8169, SkipsDamagedFramesAndReportsCauses) {
    ChipModel chip{RTL8168H};
    const auto card = chip.start();
    chip.arrive({});
    chip.arrive(test_frame(60), FIRST_AND_LAST | 1 << 21);
    chip.arrive(test_frame(60), 1 << 29);
    chip.arrive(test_frame(61), FIRST_AND_LAST | 0x3000); // a length beyond the buffer
    EXPECT_EQ(card->receive().value().size(), 2048u);
    EXPECT_EQ(card->rx_errors(), 3u);

    NET_WAKES = 0;
    for (const uint16_t causes : {0xFFFF, 0x00, 0x20, 0x10})
        chip.raise(causes);
    EXPECT_TRUE(NET_WAKES == 2 && chip.get<uint16_t>(0x3E) == 0);
    EXPECT_TRUE(card->take_cause().link_changed);
    EXPECT_FALSE(card->take_cause().link_changed);
    EXPECT_EQ(card->rx_errors(), 4u);
}

TEST(Rtl8169, CarriesTheStackAndExplainsItselfWhileThereIsNoLease) {
    static uint64_t now_ns;
    ChipModel chip{RTL8168H};
    net::Stack stack{chip.start(), [] { return now_ns; }, support::not_random};
    for (now_ns = 0; chip.sent.size() < 10; now_ns += 1'000'000'000)
        stack.run_pass();

    const std::string line = "rtl8169: tx 1 rx 2 (bcast 6) tx_err 3 rx_err 4 missed 5 | irqs 0 | tx desc pending 0 "
                             "rx_next 0 | CR 0xc RCR 0xcf0e TCR 0x57000780 MISC 0x0 PHY 0x13 IMR 0x7f\n";
    const std::string logged = support::take_log();
    EXPECT_EQ(logged.size() - logged.find(line), 8 * line.size());
    EXPECT_EQ(stack.report().missed, 5u);
}

} // namespace
} // namespace drivers::rtl8169
