// The audio formats and the Ethernet corner cases that the emulator's devices do not have.
#include "tests/host/usb/fake_bus.h"

namespace fake {
namespace {

using model::KERNEL;

ByteList uac1_format(uint8_t channels, uint8_t bits, bool is_range, std::initializer_list<uint32_t> rates) {
    base::Writer format;
    format.put(ByteList{7, 0x24, 1, 0, 0, 1, 0});
    format.put(ByteList{uint8_t(8 + 3 * rates.size()), 0x24, 2, 1, channels, 2, bits, !is_range});
    for (const uint32_t rate : rates)
        format.le<uint16_t>(rate).u8(rate >> 16);
    return format.finish();
}

const ByteList CD_AND_DAT = uac1_format(2, 16, false, {44100, 48000});
const ByteList UAC2_STEREO{16, 0x24, 1, 0, 0, 1, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 6, 0x24, 2, 1, 2, 16};

Device speaker(const ByteList& format, Speed speed = Speed::Full, uint16_t max_packet = 192, uint8_t interval = 1) {
    const ByteList clock{8, 0x24, 10, 41, 0, 0, 0, 0};
    return Device{join({interface(CLASS_AUDIO, 1, format == UAC2_STEREO ? 0x20 : 0, 2), clock,
                        interface(CLASS_AUDIO, 2, 0, 3, 0), interface(CLASS_AUDIO, 2, 0, 3, 1), format,
                        endpoint(0x01, TransferType::Isochronous, max_packet, interval)}),
                  speed};
}

Device adapter() {
    return Device{join({interface(CLASS_COMMUNICATIONS, 6, 0),
                        {4, 0x24, 0x0F, 3},
                        interface(CLASS_CDC_DATA, 0, 0, 1, 1),
                        endpoint(0x82, TransferType::Bulk, 512),
                        endpoint(0x02, TransferType::Bulk, 512)})};
}

using Audio = Bus;
using Ethernet = Bus;

TEST_F(Audio, PlaysOnlyWhatTheMixerMakesInPacketsThatFit) {
    constexpr std::string_view UNSUITABLE = "uac: '1234:abcd' has no 48 kHz 16-bit stereo output\n";
    std::pair<Device, std::string_view> cases[] = {
        {speaker(CD_AND_DAT), "UAC1 output, 192 bytes every 1000 us\n"},
        {speaker(uac1_format(2, 16, true, {8000, 96000}), Speed::High, 192, 4), "192 bytes every 1000 us\n"},
        {speaker(uac1_format(2, 16, false, {44100, 96000})), UNSUITABLE},
        {speaker(uac1_format(1, 16, false, {48000})), UNSUITABLE},
        {speaker(uac1_format(2, 24, false, {48000})), UNSUITABLE},
        {speaker(CD_AND_DAT, Speed::Full, 191), "packet too small for 48 kHz stereo (192 bytes)\n"},
        {speaker(CD_AND_DAT, Speed::Full, 0x1FFF, 6), "(6144 bytes)\n"},
    };
    for (auto& [device, expected] : cases) {
        const std::string log = plug(&device);
        EXPECT_TRUE(log.contains(expected)) << log;
        EXPECT_EQ(KERNEL.usb_output, expected.contains("every"));
        unplug();
        EXPECT_FALSE(KERNEL.usb_output);
    }
}

TEST_F(Audio, Version2SetsItsClockAndKeepsTheOutputToItself) {
    Device first = speaker(UAC2_STEREO, Speed::High), second = speaker(CD_AND_DAT);
    EXPECT_TRUE(plug(&first).starts_with("uac: '1234:abcd' UAC2 output, 24 bytes every 125 us\n"));
    EXPECT_TRUE(first.was_asked(SET_INTERFACE, 1, 3) && first.was_asked(1, 0x0100, 41 << 8 | 2));
    EXPECT_EQ(first.stream, std::pair(256uz, 24uz));

    EXPECT_TRUE(plug(&second, 2).ends_with("-> no driver\n"));
    unplug(2);
    EXPECT_TRUE(KERNEL.usb_output);
}

TEST_F(Ethernet, EndsFramesQueuesSoManyAndDoesNotComeBackToLife) {
    Device first = adapter(), second = adapter();
    first.strings[3] = u"00:11:22:aa:BB:cc";
    second.strings[3] = u"001122AABBC";
    plug(&first);
    drivers::nic::Nic& card = *KERNEL.cards.at(0);
    EXPECT_EQ(card.mac().to_string(), "00:11:22:aa:bb:cc");

    for (const size_t length : {1023, 1024, 1514, 1515})
        EXPECT_EQ(card.send(ByteList(length)), length <= 1514);
    EXPECT_EQ(first.sent_lengths, (std::vector<size_t>{1023, 1024, 0, 1514}));

    for (size_t length = 0; length <= 257; ++length)
        first.pipe(ByteList(length));
    for (size_t length = 1; length <= 256; ++length)
        EXPECT_EQ(card.receive(), ByteList(length));
    EXPECT_FALSE(card.receive());

    first.pipe(ByteList(60));
    plug(&second);
    second.pipe(ByteList(60));
    EXPECT_FALSE(card.link().up || card.receive() || card.send(ByteList(60)));
    EXPECT_TRUE(KERNEL.cards.at(1)->link().up && KERNEL.cards[1]->receive());
    EXPECT_EQ(KERNEL.cards[1]->mac().to_string(), "02:3d:00:00:00:01");
}

struct WithoutXhci : Bus {
    WithoutXhci() : Bus(host::Kind::Ehci) {}
};

TEST_F(WithoutXhci, NeitherIsBound) {
    Device sound = speaker(CD_AND_DAT), network = adapter();
    EXPECT_TRUE(plug(&sound, 1).starts_with("uac: isochronous streaming needs an xHCI controller\n"));
    EXPECT_TRUE(plug(&network, 2).starts_with("usb-ecm: '1234:abcd' needs an xHCI controller\n"));
    EXPECT_TRUE(!KERNEL.usb_output && KERNEL.cards.empty());
}

} // namespace
} // namespace fake
