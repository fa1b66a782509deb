// Enumeration and hubs, with the devices and the faults that the emulator does not have.
#include <deque>

#include "drivers/usb/hub.h"
#include "tests/host/usb/fake_bus.h"

namespace fake {
namespace {

using Enumeration = Bus;
using Hubs = Bus;

const ByteList VENDOR_ONLY = interface(CLASS_VENDOR, 0, 0);

TEST_F(Enumeration, ChoosesTheFirstSupportedOfEightConfigurations) {
    for (const auto& [keyboard_at, chosen] : {std::pair{0, 1}, {1, 2}, {7, 8}, {8, 1}}) {
        Device device{{}};
        device.configurations.assign(12, VENDOR_ONLY);
        device.configurations[keyboard_at] = boot_keyboard();
        plug(&device);
        EXPECT_TRUE(device.was_asked(SET_CONFIGURATION, chosen, 0)) << keyboard_at;
        unplug();
    }
}

TEST_F(Enumeration, NamesADeviceByWhatItHas) {
    const std::pair<std::map<uint8_t, std::u16string>, std::string> CASES[] = {
        {{{1, u"Maker"}, {2, u" Tuş\u00A0"}}, "Tuş"},
        {{{1, u"Maker"}}, "Maker"},
        {{{1, u"Maker"}, {2, u"  "}}, ""},
        {{{2, {u'a', 0xD800}}}, "a?"},
        {{{2, u"\x1b[2J\x1b[31mMouse\a"}}, "\\x1b[2J\\x1b[31mMouse\\x07"},
        {{}, "1234:abcd"},
    };
    for (const auto& [strings, name] : CASES) {
        Device device{VENDOR_ONLY};
        device.strings = strings;
        EXPECT_EQ(plug(&device), "usb: port 1 12 Mbit/s 1234:abcd '" + name + "' class vendor -> no driver\n");
        unplug();
    }
}

TEST_F(Enumeration, ChangesThePacketSizeOfEndpointZeroOnlyWhenItDiffers) {
    const std::tuple<Speed, uint8_t, std::optional<uint16_t>> CASES[] = {
        {Speed::Full, 64, 64}, {Speed::Full, 0, {}},      {Speed::High, 64, {}},
        {Speed::Super, 9, {}}, {Speed::Super, 200, 1024},
    };
    for (const auto& [speed, declared, expected] : CASES) {
        Device device{VENDOR_ONLY, speed};
        device.ep0_max_packet = declared;
        plug(&device);
        EXPECT_EQ(device.ep0_changed_to, expected);
        unplug();
    }
}

TEST_F(Enumeration, KeepsWhatComesBeforeADamagedDescriptor) {
    for (const ByteList& damage : {ByteList{0, 4}, ByteList{1, 4}, ByteList{200, 4, 1}}) {
        Device device{
            join({boot_keyboard(), damage, interface(CLASS_HID, 1, 1, 1), endpoint(0x82, TransferType::Interrupt, 8)})};
        EXPECT_TRUE(plug(&device).ends_with("-> keyboard\n"));
        unplug();
    }
}

TEST_F(Enumeration, RefusesEndpointZeroAndAnEndpointThatIsInUse) {
    Device zero{join({interface(CLASS_HID, 1, 1), endpoint(0x80, TransferType::Interrupt, 8)})};
    EXPECT_TRUE(plug(&zero).ends_with("-> no driver\n"));

    Device twice{join({boot_keyboard(), interface(CLASS_HID, 1, 1, 1), endpoint(0x91, TransferType::Interrupt, 8)})};
    EXPECT_TRUE(plug(&twice).ends_with("-> keyboard\n"));
}

TEST_F(Enumeration, AFailedDeviceMakesWayForTheNext) {
    Device mute{VENDOR_ONLY}, stubborn{VENDOR_ONLY}, empty{{}}, good{boot_keyboard()};
    mute.refused_request = GET_DESCRIPTOR;
    stubborn.refused_request = SET_CONFIGURATION;
    empty.configurations.clear();

    // Only the one that refuses its configuration gives its slot back before it is unplugged.
    EXPECT_EQ(plug(&mute), "usb: port 1: no device descriptor\n");
    EXPECT_EQ(controller.slots_in_use(), 1u);
    EXPECT_EQ(plug(&stubborn), "usb: port 1: set configuration failed\n");
    EXPECT_EQ(controller.slots_in_use(), 0u);
    EXPECT_EQ(plug(&empty), "usb: port 1: no configuration\n");
    EXPECT_EQ(controller.slots_in_use(), 1u);
    EXPECT_TRUE(plug(&good).ends_with("-> keyboard\n"));
    EXPECT_EQ(controller.slots_in_use(), 1u);
}

TEST_F(Enumeration, ARootPortWhoseDeviceFailedIsTriedAgainLessAndLessOften) {
    Device broken{VENDOR_ONLY}, good{boot_keyboard()};
    broken.refused_request = GET_DESCRIPTOR;
    EXPECT_EQ(plug(&broken), "usb: port 1: no device descriptor\n");

    std::vector<uint64_t> tried_at;
    for (int poll = 0; poll < 40; ++poll) {
        model::KERNEL.now_ms += 250;
        retry_failed_ports(controller);
        const std::string log = support::take_log();
        if (!log.empty())
            tried_at.push_back(model::KERNEL.now_ms);
        EXPECT_TRUE(log.empty() || log == "usb: port 1: no device descriptor\n") << log;
        EXPECT_EQ(controller.slots_in_use(), 1u);
    }
    ASSERT_GE(tried_at.size(), 5u);
    EXPECT_LE(tried_at.size(), 8u);
    EXPECT_GT(tried_at[4] - tried_at[3], tried_at[1] - tried_at[0]);

    // Swapped in while the last attempt ran, so that the port shows no change: the next attempt finds it.
    controller.ports[1].device = &good;
    for (int poll = 0; poll < 70 && !controller.failed_ports.empty(); ++poll) {
        model::KERNEL.now_ms += 250;
        retry_failed_ports(controller);
    }
    EXPECT_TRUE(support::take_log().ends_with("-> keyboard\n"));
    EXPECT_EQ(controller.slots_in_use(), 1u);
}

TEST_F(Hubs, SlowDevicesGetTheNearestTranslatorAndGoBeforeTheirHub) {
    Hub fast{Speed::High}, slow{Speed::Full};
    Device low{VENDOR_ONLY, Speed::Low}, high{VENDOR_ONLY, Speed::High};
    fast.ports[1].plug(&high);
    fast.ports[2].plug(&slow);
    slow.ports[3].plug(&low);
    plug(&fast, 4);

    EXPECT_EQ(high.route.tt_slot, 0);
    for (const Route& route : {slow.route, low.route})
        EXPECT_TRUE(route.tt_slot == 1 && route.tt_port == 2);
    EXPECT_EQ(low.route.route_string, 0x32u);

    fast.ports[2].plug(nullptr);
    EXPECT_EQ(poll_hubs(), "usb: port 4.2.3 '1234:abcd' disconnected\nusb: port 4.2 'hub' disconnected\n");
    EXPECT_EQ(unplug(4), "usb: port 4.1 '1234:abcd' disconnected\nusb: port 4 'hub' disconnected\n");
}

TEST_F(Hubs, AtStartUpThePortsOfAHubFoundLateAreLeftToThePolls) {
    Hub hub{Speed::High};
    Device device{VENDOR_ONLY, Speed::High};
    hub.ports[1].plug(&device);

    model::KERNEL.now_ms += 1000; // the start-up has used up its time
    drivers::usb::hub::defer_scans_after(model::KERNEL.now_ms);
    const std::string at_start = plug(&hub, 4);
    drivers::usb::hub::defer_scans_after(0);
    EXPECT_FALSE(at_start.contains("port 4.1")) << at_start;
    EXPECT_TRUE(poll_hubs().contains("usb: port 4.1 480 Mbit/s"));
}

TEST_F(Hubs, AreAcceptedDownToTheFifthTierAndToldTheirDepth) {
    std::deque<Hub> chain(6, Hub{Speed::Super});
    for (size_t depth = 0; depth < 5; ++depth)
        chain[depth].ports[1].plug(&chain[depth + 1]);
    chain[0].port_count = 24;

    const std::string log = plug(&chain[0]);
    EXPECT_TRUE(log.starts_with("usb: hub 'hub' with 15 port(s) (USB 3)\n"));
    EXPECT_TRUE(
        log.contains("too deep, ignored\nusb: port 1.1.1.1.1.1 5 Gbit/s 1234:abcd 'hub' class hub -> no driver"));
    EXPECT_TRUE(chain[4].was_asked(0x0C, 4, 0));
}

TEST_F(Hubs, OneThatDeclaresNoPortsIsRefused) {
    Hub hub{Speed::High};
    hub.port_count = 0;
    EXPECT_EQ(plug(&hub), "usb: hub 'hub' declares no ports, ignored\n"
                          "usb: port 1 480 Mbit/s 1234:abcd 'hub' class hub -> no driver\n");
    EXPECT_FALSE(hub.was_asked(0x03, 8, 1)); // no port is powered
}

TEST_F(Hubs, ADeviceIsThereWhileEachPortOnItsWayKeepsItsConnection) {
    Hub outer{Speed::High}, inner{Speed::High};
    Device device{boot_keyboard()};
    outer.ports[2].plug(&inner);
    inner.ports[3].plug(&device);
    plug(&outer);
    const Route route = device.route;
    const auto holds = [&](bool ask_hubs = true) {
        model::KERNEL.now_ms += 100; // what a hub said a moment ago is not asked again
        return controller.holds(route, ask_hubs);
    };
    ASSERT_TRUE(holds());

    inner.ports[3].changed = true; // another device took its place
    EXPECT_FALSE(holds());
    inner.ports[3] = {};
    EXPECT_FALSE(holds());
    inner.ports[3] = {&device, false, true};
    EXPECT_TRUE(holds());

    controller.ports[1].device = nullptr; // the root port costs no request to tell
    EXPECT_FALSE(holds(false));
    controller.ports[1].device = &outer;
    EXPECT_TRUE(holds());

    outer.ports[2] = {}; // the hub on the way was pulled, and stays gone
    EXPECT_FALSE(holds());
    outer.ports[2] = {&inner, false, true};
    EXPECT_FALSE(holds());
}

TEST_F(Hubs, ADeviceThatKeepsFailingHoldsNoSlotAndNoAddress) {
    Hub hub{Speed::Full};
    Device broken{VENDOR_ONLY}, good{boot_keyboard()}, other{VENDOR_ONLY};
    broken.refused_request = GET_DESCRIPTOR;
    plug(&hub);

    // It is tried again and again, but less and less often.
    hub.ports[2].plug(&broken);
    std::vector<uint64_t> tried_at;
    for (int poll = 0; poll < 40; ++poll) {
        const std::string log = poll_hubs();
        if (!log.empty())
            tried_at.push_back(model::KERNEL.now_ms);
        EXPECT_TRUE(log.empty() || log == "usb: hub 'hub' port 2: no device descriptor\n") << log;
        EXPECT_EQ(controller.slots_in_use(), 1u);
        EXPECT_FALSE(hub.ports[2].enabled);
    }
    ASSERT_GE(tried_at.size(), 5u);
    EXPECT_LE(tried_at.size(), 8u);
    EXPECT_GT(tried_at[4] - tried_at[3], tried_at[1] - tried_at[0]);

    // Another device is tried at once.
    hub.ports[2].plug(&good);
    EXPECT_TRUE(poll_hubs().ends_with("-> keyboard\n"));
    hub.ports[2].plug(&other);
    EXPECT_TRUE(poll_hubs().contains("disconnected\nusb: port 1.2 12 Mbit/s"));
}

// A hub too busy to answer for a port, as one behind a crowded controller is: that is logged once, and the device
// behind the port comes up once the hub answers again.
TEST_F(Hubs, APortWhoseStatusIsUnreadIsSaidOnceAndTriedAgain) {
    struct Busy : Hub {
        using Hub::Hub;
        Transfer control(const Request& request, base::MutableBytes data) override {
            if (silent && (request.type & TO_PORT) == TO_PORT && request.request == GET_STATUS && request.index == 3)
                return std::unexpected(TransferError::NoAnswer);
            return Hub::control(request, data);
        }
        bool silent = true;
    };
    Busy hub{Speed::Full};
    Device keyboard{boot_keyboard()};
    hub.ports[3].plug(&keyboard);
    EXPECT_TRUE(plug(&hub).contains("usb: hub 'hub' port 3: status unread (no answer), tried again later\n"));

    std::string log;
    for (int poll = 0; poll < 20; ++poll)
        log += poll_hubs();
    EXPECT_EQ(log, "");

    hub.silent = false;
    for (int poll = 0; poll < 40 && !log.contains("-> keyboard"); ++poll)
        log += poll_hubs();
    EXPECT_TRUE(log.contains("-> keyboard\n")) << log;
    EXPECT_TRUE(log.ends_with("usb: hub 'hub' answers again\n")) << log;
}

} // namespace
} // namespace fake
