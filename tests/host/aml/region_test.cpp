// Which accesses a field makes, in which order.
#include "tests/host/aml/firmware.h"

namespace {

class Regions : public Firmware {
protected:
    void expect_accesses(std::initializer_list<Case> cases) {
        for (const auto& [statements, expected] : cases)
            EXPECT_EQ(accesses(statements), expected) << statements;
    }

    void set_config(aml::PciLocation location, uint8_t offset, uint32_t value) {
        machine.pci.write(machine.pci_address(location, offset), sizeof value, value);
    }
};

TEST_F(Regions, SplitsFieldsIntoUnits) {
    load(R"(
        OperationRegion (PORT, SystemIO, 0x80, 0x10)
        Field (PORT, ByteAcc, NoLock, Preserve) { , 6, SPAN, 3, Offset (2), PAIR, 16, AccessAs (WordAcc), WORD, 16 }
        Field (PORT, ByteAcc, NoLock, WriteAsOnes) { Offset (6), , 1, ONE1, 1 }
        Field (PORT, ByteAcc, NoLock, WriteAsZeros) { Offset (6), , 1, ZRO1, 1 }
        Field (PORT, QWordAcc, NoLock, Preserve) { Offset (8), QUAD, 64 }
        OperationRegion (RAM0, SystemMemory, 0x1000, 0x10)
        Field (RAM0, QWordAcc, NoLock, Preserve) { CELL, 64 }
        OperationRegion (CLCK, SystemCMOS, 0x40, 4)
        Field (CLCK, ByteAcc, NoLock, Preserve) { Offset (1), NVR1, 8 })");
    machine.ports.write(0x80, 2, 0xFFFF);
    expect_accesses({
        {"SPAN = 2", "io 80/1, io 81/1, io 80/1=bf, io 81/1=fe"},
        {"PAIR = 0x1234", "io 82/1=34, io 83/1=12"},
        {"WORD = 0x1234", "io 84/2=1234"},
        {"ONE1 = 0", "io 86/1=fd"},
        {"ZRO1 = 1", "io 86/1=2"},
        {"QUAD = 0x1122334455667788", "io 88/4=55667788"},
        {"CELL = 0x1122334455667788", "memory 1000/8=1122334455667788, memory 1000/8"},
        {"NVR1 = NVR1 + 5", "cmos 41/1, cmos 41/1=5"},
    });
    EXPECT_EQ(run("Return (SPAN)"), "Integer(2)");
}

TEST_F(Regions, SelectsIndexAndBankBeforeEveryUnit) {
    load(R"(
        OperationRegion (PORT, SystemIO, 0x2E, 4)
        Field (PORT, ByteAcc, NoLock, Preserve) { INDX, 8, DATA, 8 }
        IndexField (INDX, DATA, ByteAcc, NoLock, Preserve) { Offset (0x60), BASE, 16 }
        BankField (PORT, INDX, 3, ByteAcc, NoLock, Preserve) { Offset (2), BANK, 16 })");
    expect_accesses({
        {"BASE = 0x1234", "io 2e/1=60, io 2f/1=34, io 2e/1=61, io 2f/1=12"},
        {"Return (BANK)", "io 2e/1=3, io 30/1, io 2e/1=3, io 31/1"},
    });
}

TEST_F(Regions, ChecksBoundsAndSpaces) {
    load(R"(
        OperationRegion (TINY, SystemIO, 0x80, 1)
        Field (TINY, WordAcc, NoLock, Preserve) { OVER, 8 }
        OperationRegion (OPEN, SystemMemory, 0x80, 0)
        Field (OPEN, ByteAcc, NoLock, Preserve) { Offset (9), LONG, 72 }
        OperationRegion (OEMS, 0x80, 0, 1)
        Field (OEMS, ByteAcc, NoLock, Preserve) { OEMB, 8 }
        OperationRegion (ERAM, EmbeddedControl, 0xFE, 2)
        Field (ERAM, ByteAcc, NoLock, Preserve) { ECW0, 16 })");
    expect_results({
        {"Return (OVER)", R"(Type("field access beyond OperationRegion"))"},
        {"LONG [8] = 7  Return (LONG)", "Buffer([0, 0, 0, 0, 0, 0, 0, 0, 7])"},
        {"Return (OEMB)", "Integer(0)"},
        {"Return (ECW0)", "Timeout"},
    });
    EXPECT_TRUE(support::take_log().starts_with("aml: unsupported region space 128 access\naml: \\T003 ran out"));

    machine.configure_ec(0x62, 0x66);
    EXPECT_EQ(accesses("ECW0 = 0x0102"), "ec fe/1=2, ec ff/1=1");
}

TEST_F(Regions, ReachesTheEnclosingPciFunction) {
    load(R"(
        Device (PCI0) {
            Name (_ADR, 0)
            Name (_BBN, 2)
            Device (LPCB) {
                Name (_ADR, 0x001F0003)
                OperationRegion (CONF, PCI_Config, 0x42, 0x100)
            }
        }
        Field (PCI0.LPCB.CONF, ByteAcc, NoLock, Preserve) { Offset (1), HIGH, 8, Offset (0xC2), EXTD, 8 })");
    set_config({2, 31, 3}, 0x40, 0x11223344);
    expect_accesses({
        {"HIGH = 0xAA", "pci 2fb40/4, pci 2fb40/4=aa223344"},
        {"EXTD = 0", ""}, // offset 0x104 must not wrap to the command register
    });
    expect_results({{"Return (HIGH)", "Integer(170)"}, {"Return (EXTD)", "Integer(255)"}});
}

TEST_F(Regions, FollowsBridgesToTheFunctionBehindThem) {
    load(R"(
        Device (PCI0) {
            Name (_HID, EisaId ("PNP0A08"))
            Name (_ADR, 0)
            Device (RP01) {
                Name (_ADR, 0x001C0000)
                Device (PXSX) { Name (_ADR, 0)  OperationRegion (CONF, PCI_Config, 0, 4) }
            }
            Device (RP02) {
                Name (_ADR, 0x001C0001)
                Device (PXSX) { Name (_ADR, 0)  OperationRegion (CONF, PCI_Config, 0, 4) }
            }
        }
        Field (PCI0.RP01.PXSX.CONF, WordAcc, NoLock, Preserve) { VID1, 16 }
        Field (PCI0.RP02.PXSX.CONF, WordAcc, NoLock, Preserve) { VID2, 16 })");
    set_config({0, 0, 0}, 0x00, 0x8086);
    set_config({0, 0x1C, 0}, 0x0C, 0x00810000); // a bridge
    set_config({0, 0x1C, 0}, 0x18, 0x00050500); // to bus 5
    set_config({0, 0x1C, 1}, 0x0C, 0xFFFFFFFF); // switched off
    set_config({5, 0, 0}, 0x00, 0x1234);
    expect_results({{"Return (VID1)", "Integer(4660)"}, {"Return (VID2)", "Integer(65535)"}});

    set_config({0, 0x1C, 1}, 0x0C, 0x00810000); // switched on
    set_config({0, 0x1C, 1}, 0x18, 0x00060600); // to bus 6
    set_config({6, 0, 0}, 0x00, 0x5678);
    expect_results({{"Return (VID2)", "Integer(22136)"}});
}

} // namespace
