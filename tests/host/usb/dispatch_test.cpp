// Controller ids: which controller each names, how many of a kind there can be, and what an id of none gets.
#include "tests/host/usb/fake_bus.h"

namespace fake {
namespace {

using host::Kind;
using host::Place;

class Dispatch : public testing::Test {
protected:
    Dispatch() { model::reset(); }

    ~Dispatch() override {
        host::forget_controllers();
        model::reset();
    }

    // Starts controllers of a kind, one for each PCI function from 00:01.0 on, as the probe does.
    std::vector<Controller*> start(Kind kind, size_t count) {
        std::vector<Controller*> started;
        for (size_t function = 1; function <= count; ++function) {
            auto controller = std::make_unique<Controller>(kind);
            Controller* const made = controller.get();
            const auto starter = [&] -> base::Result<std::unique_ptr<host::Controller>> {
                return std::move(controller);
            };
            if (host::start(kind, base::format("00:{:02x}.0", function), "1234:5678", starter)) {
                started.push_back(made);
                owned_.emplace_back(made);
            }
        }
        return started;
    }

private:
    std::vector<std::unique_ptr<Controller>> owned_;
};

TEST(ControllerIds, NameAKindAndAPlaceAmongItsControllers) {
    const std::pair<size_t, Place> table[] = {
        {0, {Kind::Xhci, 0}},  {7, {Kind::Xhci, 7}},  {8, {Kind::Ehci, 0}},
        {23, {Kind::Uhci, 7}}, {24, {Kind::Ohci, 0}}, {31, {Kind::Ohci, 7}},
    };
    for (const auto& [id, place] : table) {
        EXPECT_EQ(host::place_of(id), place) << id;
        EXPECT_EQ(host::id_of(place), id) << id;
    }
    for (const Kind kind : {Kind::Xhci, Kind::Ehci, Kind::Uhci, Kind::Ohci})
        EXPECT_EQ(host::id_of({kind, 8}), std::nullopt);
}

TEST_F(Dispatch, ANinthControllerOfAKindIsNotStarted) {
    for (const Kind kind : {Kind::Xhci, Kind::Ehci, Kind::Uhci, Kind::Ohci}) {
        const std::vector<Controller*> started = start(kind, 9);
        ASSERT_EQ(started.size(), 8u);
        EXPECT_EQ(started.back()->id, host::first_id(kind) + 7);
        EXPECT_TRUE(support::take_log().ends_with(": 00:09.0: not started, there are 8 of its kind already\n"));
    }
    EXPECT_EQ(host::controllers().size(), 32u);
}

TEST_F(Dispatch, OperationsGoToTheControllerThatTheIdNames) {
    const std::vector<Controller*> ehci = start(Kind::Ehci, 3);
    const std::vector<Controller*> ohci = start(Kind::Ohci, 2);
    Device device{boot_keyboard()};
    ehci[2]->ports[4].plug(&device);
    ohci[1]->ports[2].plug(&device);

    EXPECT_TRUE(host::port_connected(10, 4));
    EXPECT_FALSE(host::port_connected(9, 4));
    EXPECT_EQ(host::take_port_changes(), (std::vector<host::PortChange>{{10, 4}, {25, 2}}));
    EXPECT_TRUE(host::clear_port_changes(25, 2));
    EXPECT_EQ(host::max_ports(25), 4u);

    const host::SlotHandle slot = ehci[2]->address_device({.root_port = 4}, Speed::Full).value();
    EXPECT_EQ(host::slot_of_port(10, 4), slot->number);
    std::array<uint8_t, 8> head{};
    EXPECT_EQ(host::control(10, slot->number, get_descriptor(TO_DEVICE, DEVICE_DESCRIPTOR), head), 8u);
    host::disable_slot(10, slot->number);
    EXPECT_TRUE(slot->gone());
}

TEST_F(Dispatch, AnIdOfNoControllerNeverReachesOne) {
    start(Kind::Xhci, 1);
    std::array<uint8_t, 8> data{};
    for (const size_t id : {1, 8, 16, 24, 1000}) {
        EXPECT_EQ(host::control(id, 1, get_descriptor(TO_DEVICE, DEVICE_DESCRIPTOR), data),
                  std::unexpected(TransferError::NoAnswer));
        EXPECT_EQ(host::bulk(id, 1, 0x81, {0x1000, 8}, 10), std::unexpected(TransferError::NoAnswer));
        EXPECT_FALSE(host::configure_endpoints(id, 1, {}));
        EXPECT_FALSE(host::start_interrupt_pipe(id, 1, 0x81, 8, [](base::Bytes) {}));
        EXPECT_FALSE(host::reset_endpoint(id, 1, 0x81));
        EXPECT_FALSE(host::set_ep0_max_packet(id, 1, 64));
        host::disable_slot(id, 1);
        EXPECT_EQ(host::slot_of_port(id, 1), std::nullopt);
        EXPECT_FALSE(host::port_connected(id, 1));
        EXPECT_FALSE(host::clear_port_changes(id, 1));
        EXPECT_EQ(host::max_ports(id), 0u);
    }
    EXPECT_EQ(host::control(0, 1, get_descriptor(TO_DEVICE, DEVICE_DESCRIPTOR), data),
              std::unexpected(TransferError::NoAnswer)); // no device in that slot
    EXPECT_FALSE(host::port_connected(0, 0));
    EXPECT_FALSE(host::port_connected(0, 5));
}

} // namespace
} // namespace fake
