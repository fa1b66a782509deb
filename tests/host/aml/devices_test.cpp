// Device searches, resource templates, routing tables and the start-up of devices.
#include "aml/devices.h"
#include "aml/resources.h"
#include "tests/host/aml/firmware.h"

namespace {

using namespace aml;

class Devices : public Firmware {
protected:
    Value value_of(std::string_view path) {
        auto interpreter = machine.interpreter();
        return value_at(interpreter, path).value();
    }

    Bytes resource_template(std::string_view descriptors) {
        const auto name = base::format("R{:03}", machine.names.size());
        load(base::format("Name ({}, ResourceTemplate () {{ {} }})", name, descriptors));
        return value_of(name).bytes_or_empty();
    }
};

TEST_F(Devices, AreFoundByHardwareOrCompatibleId) {
    load(R"(
        Device (BAT1) { Name (_HID, EisaId ("PNP0C0A")) }
        Device (BAT0) { Name (_HID, "OEM0001")  Name (_CID, Package () {"ACPI0003", EisaId ("PNP0C0A")}) }
        Device (BAT2) { Name (_CID, "PNP0C0A")  Name (_STA, 0x08) }
        Device (BAT3) { Name (_HID, "PNP0C0A")  Method (_STA) { Return (GONE) } })");
    auto interpreter = machine.interpreter();
    EXPECT_EQ(devices_with_id(interpreter, "PNP0C0A"), (std::vector{node("BAT0"), node("BAT1")}));
    EXPECT_EQ(devices_with_id(interpreter, "ACPI0003"), std::vector{node("BAT0")});
    EXPECT_TRUE(self_test(interpreter));
}

TEST_F(Devices, OsiKnowsExactTextsOnly) {
    load("Name (NUMB, 0)", 1);
    expect_results({
        {R"(Return (\_OSI ("Module Device")))", "Integer(18446744073709551615)"},
        {R"(Return (\_OSI ("module device")))", "Integer(0)"},
        {R"(Return (\_OSI (Buffer () {"Module Device"})))", "Integer(0)"},
    });
}

TEST_F(Devices, ResourceTemplatesDecode) {
    const Bytes bytes = resource_template(R"(
        IO (Decode16, 0x62, 0x62, 0, 1)
        FixedIO (0x3F8, 8)
        IRQNoFlags () {1, 10}
        DMA (Compatibility, BusMaster, Transfer8) {4}
        Interrupt (ResourceConsumer, Level, ActiveLow, Shared) {0x1E, 0x150}
        Memory32 (ReadWrite, 0x1000, 0x1000, 1, 0x10)
        Memory32Fixed (ReadWrite, 0x2000, 0x20)
        DWordMemory (, , MinFixed, MaxFixed, , , 0, 0xFE000000, 0xFE000FFF, 0, 0x1000)
        DWordIO (, MinFixed, MaxFixed, , , 0, 0x100, 0x1FF, 0, 0x100)
        QWordMemory (, , MinFixed, MaxFixed, , , 0, 0x100000000, 0x1FFFFFFFF, 0, 0x100000000)
        I2cSerialBusV2 (0x215, ControllerInitiated, 400000, AddressingMode10Bit, "\\_SB.I2C1")
        GpioInt (Level, ActiveLow, Exclusive, PullUp, 0, "\\_SB.GPI0") {3})");
    const std::vector<Resource> expected{
        Io{0x62, 1},
        Io{0x3F8, 8},
        Irq{1},
        Irq{10},
        Irq{0x1E},
        Irq{0x50},
        Memory{0x1000, 0x10},
        Memory{0x2000, 0x20},
        Memory{0xFE000000, 0x1000},
        Memory{1ull << 32, 1ull << 32},
        I2c{"\\_SB.I2C1", 400000, 0x215, true},
        Gpio{},
    };
    EXPECT_EQ(parse_resources(bytes), expected);

    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_LE(parse_resources(std::span{bytes}.first(length)).size(), expected.size());
}

TEST_F(Devices, LinkInterruptIsTheFirstThatIsNotZero) {
    const std::pair<std::string_view, std::optional<Interrupt>> cases[] = {
        {"IRQ (Level, ActiveLow, Shared) {11}", Interrupt{11, true, true}},
        {"IRQNoFlags () {0, 5}", Interrupt{5, false, false}},
        {"Interrupt (, Level, ActiveHigh, Shared) {0, 0x150}", Interrupt{0x150, true, false}},
        {"Interrupt (, Edge, ActiveLow, Shared) {9}", Interrupt{9, false, true}},
        {"IRQNoFlags () {}", std::nullopt},
    };
    for (const auto& [descriptor, expected] : cases)
        EXPECT_EQ(first_interrupt(resource_template(descriptor)), expected) << descriptor;

    EXPECT_FALSE(first_interrupt(Bytes{0x23, 0x00, 0x08})); // its flags byte is cut off
}

TEST_F(Devices, RoutingTableKeepsItsSoundEntries) {
    load(R"(
        Device (LNKA) {}
        Device (PCI0) {
            Name (_PRT, Package () {
                Package () {0x001FFFFF, 1, 0, 17},
                Package () {0x0002FFFF, 0, LNKA, 0},
                Package () {0x0003FFFF, 2, LNKB, 0},
                Package () {0x0004FFFF, 0, GONE, 0},
                Package () {0x0005FFFF, 0, 0},
            })
        }
        Device (LNKB) {})");
    const std::vector<PciRoute> expected{{std::nullopt, 17, 0x1F, 1}, {node("LNKA"), 0, 2, 0}, {node("LNKB"), 0, 3, 2}};
    EXPECT_EQ(parse_routes(machine.names, node("PCI0"), value_of("PCI0._PRT")), expected);
}

TEST_F(Devices, StartInOrderAndSkipWhatIsAbsent) {
    load(R"(
        Name (SEEN, "")
        Method (MARK, 1) { Concatenate (SEEN, Arg0, SEEN) }
        Scope (_SB) {
            Method (_INI) { MARK ("sb ") }
            Device (DEVA) { Method (_INI) { MARK ("a ") }  Device (KIDA) { Method (_INI) { MARK ("kid-a ") } } }
            Device (DEVB) { Name (_STA, 8)  Method (_INI) { MARK ("b ") }  Device (KIDB) { Method (_INI) { MARK ("kid-b ") } } }
            Device (DEVC) { Name (_STA, 0)  Device (KIDC) { Method (_INI) { MARK ("kid-c ") } } }
            Device (DEVD) { Name (_ADR, 0)  Method (_INI) { Return (GONE) }  Method (_CRS) { Return (GONE) } }
        })");
    auto interpreter = machine.interpreter();
    const auto [present, initialised] = initialise_devices(interpreter);
    EXPECT_EQ(evaluate("SEEN"), R"(String("sb a kid-b kid-a "))");
    EXPECT_EQ(std::pair(present, initialised), std::pair(4uz, 3uz));

    const auto [evaluated, failed] = probe_methods(interpreter);
    EXPECT_EQ(std::pair(evaluated, failed), std::pair(2uz, 1uz));
    EXPECT_EQ(support::take_log(), "aml: \\_SB_.DEVD._INI failed: NameNotFound(\"GONE\")\n"
                                   "aml: \\_SB_.DEVD._CRS failed: NameNotFound(\"GONE\")\n");
}

TEST_F(Devices, ASlowMethodCostsOnlyItsOwnShareOfTheTime) {
    load(R"(
        Name (SEEN, "")
        Scope (_SB) {
            Device (DEVA) { Method (_INI) { While (1) { Stall (100) } } }
            Device (DEVB) { Method (_STA) { While (1) { Sleep (1000) } } }
            Device (DEVC) { Method (_INI) { Concatenate (SEEN, "c ", SEEN) } }
            Device (DEVD) { Method (_INI) { Concatenate (SEEN, "d ", SEEN) } }
        })");
    machine.clock_step_ns = 0;
    auto interpreter = machine.interpreter();
    const auto [present, initialised] = initialise_devices(interpreter);
    EXPECT_EQ(evaluate("SEEN"), R"(String("c d "))");
    EXPECT_EQ(std::pair(present, initialised), std::pair(3uz, 2uz));
    EXPECT_LE(machine.clock_ns, 2 * limits::METHOD_NS + 10'000'000);
    EXPECT_EQ(support::take_log(), "aml: \\_SB_.DEVA._INI ran out of its 2000 ms and rests for 5 s\n"
                                   "aml: \\_SB_.DEVB._STA ran out of its 2000 ms and rests for 5 s\n");

    // Neither runs again while they rest, and nothing more is logged of them.
    const uint64_t before = machine.clock_ns;
    const DeviceCounts again = initialise_devices(interpreter);
    EXPECT_EQ(std::pair(again.present, again.initialised), std::pair(3uz, 2uz));
    EXPECT_EQ(devices_with_id(interpreter, "PNP0A03"), std::vector<NodeIndex>{});
    EXPECT_EQ(machine.clock_ns, before);
    EXPECT_EQ(support::take_log(), "");

    // Afterwards they are tried again, and rest twice as long when they run out once more.
    machine.clock_ns += limits::FIRST_REST_NS;
    auto later = machine.interpreter();
    initialise_devices(later);
    EXPECT_EQ(support::take_log(), "aml: \\_SB_.DEVA._INI ran out of its 2000 ms and rests for 10 s\n"
                                   "aml: \\_SB_.DEVB._STA ran out of its 2000 ms and rests for 10 s\n");
}

TEST_F(Devices, AMethodThatWasSlowOnceAnswersAfterItsRest) {
    load(R"(
        Name (CALL, 0)
        Name (SLOW, 1)
        Method (BUSY) { CALL++  If (SLOW) { SLOW = 0  Sleep (1500)  Sleep (1500) }  Return (CALL) })");
    machine.clock_step_ns = 0;
    EXPECT_EQ(evaluate("BUSY"), "Timeout");
    EXPECT_EQ(evaluate("BUSY"), "Timeout"); // resting, so not run
    machine.clock_ns += limits::FIRST_REST_NS;
    EXPECT_EQ(evaluate("BUSY"), "Integer(2)");
    EXPECT_EQ(evaluate("BUSY"), "Integer(3)");
    EXPECT_EQ(support::take_log(), "aml: \\BUSY ran out of its 2000 ms and rests for 5 s\n");

    // A later slow call rests for the shortest time again.
    EXPECT_EQ(run("SLOW = 1"), "Integer(0)");
    EXPECT_EQ(evaluate("BUSY"), "Timeout");
    EXPECT_EQ(support::take_log(), "aml: \\BUSY ran out of its 2000 ms and rests for 5 s\n");
}

TEST_F(Devices, EmbeddedControllerSpaceConnectsOnceItHasPorts) {
    load(R"(
        Name (SEEN, "")
        Device (EC0) {
            Name (_HID, EisaId ("PNP0C09"))
            Name (_CRS, ResourceTemplate () { IO (Decode16, 0x62, 0x62, 0, 1)  IO (Decode16, 0x66, 0x66, 0, 1) })
            OperationRegion (ERAM, EmbeddedControl, 0, 0x80)
            OperationRegion (ERM2, EmbeddedControl, 0x80, 0x80)
            OperationRegion (PORT, SystemIO, 0x80, 1)
            Method (_REG, 2) { Concatenate (SEEN, Arg0, SEEN) }
        })");
    auto interpreter = machine.interpreter();
    run_reg_methods(interpreter);
    EXPECT_EQ(evaluate("SEEN"), R"(String("1"))");

    EXPECT_EQ(setup_embedded_controller(interpreter), node("EC0"));
    EXPECT_EQ(machine.ec_ports, (std::pair<uint16_t, uint16_t>{0x62, 0x66}));
    run_reg_methods(interpreter);
    EXPECT_EQ(evaluate("SEEN"), R"(String("113"))");
}

} // namespace
