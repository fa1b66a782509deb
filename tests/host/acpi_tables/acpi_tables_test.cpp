// The ACPI table parser on firmware that the emulator does not have: old, odd and broken.
#include <gtest/gtest.h>
#include <numeric>

#include "base/bytes.h"
#include "drivers/acpi_tables.h"

namespace {

using namespace drivers::acpi;
using namespace std::string_view_literals;
using base::store_le;

class Firmware : public testing::Test {
protected:
    static constexpr uint64_t RSDP = 0x10, RSDT = 0x100, XSDT = 0x200, FADT = 0x300, DSDT = 0x500, SSDT = 0x600,
                              MADT = 0x700, ECDT = 0x800;

    base::MutableBytes table(uint64_t address, std::string_view signature, uint32_t length) {
        const auto bytes = std::span{memory}.subspan(address, length);
        base::copy(bytes, base::as_bytes(signature));
        store_le<uint32_t>(bytes, 4, length);
        base::copy(bytes.subspan(10), base::as_bytes("OEM   "));
        return bytes;
    }

    void table_with(uint64_t address, std::string_view signature, base::Bytes body) {
        base::copy(table(address, signature, 36 + body.size()).subspan(36), body);
    }

    template <typename Address>
    void root(uint64_t address, std::string_view signature, std::initializer_list<uint64_t> entries) {
        base::Writer body;
        for (const uint64_t entry : entries)
            body.le<Address>(entry);
        table_with(address, signature, body.bytes());
    }

    static void io_register(base::MutableBytes table, size_t offset, uint16_t port) {
        table[offset] = GenericAddress::SYSTEM_IO;
        store_le<uint64_t>(table, offset + 4, port);
    }

    std::optional<Acpi> parse_revision(uint8_t revision, uint8_t checksum_error = 0) {
        const auto pointer = std::span{memory}.subspan(RSDP, 36);
        base::copy(pointer, base::as_bytes("RSD PTR \0KOVRA "sv));
        pointer[15] = revision;
        store_le<uint32_t>(pointer, 16, RSDT);
        store_le<uint64_t>(pointer, 24, XSDT);
        pointer[8] = checksum_error - std::accumulate(pointer.begin(), pointer.begin() + 20, 0);
        return parse(RSDP,
                     [&](uint64_t address, size_t size) { return base::slice(base::Bytes{memory}, address, size); });
    }

    std::vector<uint8_t> memory = std::vector<uint8_t>(0x1000);
};

TEST_F(Firmware, FirstRevisionTablesEndEarly) {
    root<uint32_t>(RSDT, "RSDT", {SSDT, FADT});
    const auto fadt = table(FADT, "FACP", 116);
    store_le<uint32_t>(fadt, 40, DSDT);
    store_le<uint32_t>(fadt, 64, 0x604);
    store_le<uint32_t>(fadt, 112, 1 << 10);
    table_with(DSDT, "DSDT", base::as_bytes("\x08_S5_\x12\x07\x04\x0A\x07\x01\x00\x00"sv));
    table_with(SSDT, "SSDT", base::as_bytes("more"));

    const auto acpi = parse_revision(0);
    ASSERT_TRUE(acpi && acpi->fadt && acpi->s5);
    EXPECT_EQ(acpi->fadt->pm1a_control, 0x604u);
    EXPECT_FALSE(acpi->fadt->reset_register);
    EXPECT_EQ(acpi->s5->a, 7);
    EXPECT_EQ(acpi->s5->b, 1);
    EXPECT_EQ(acpi->tables[0].oem_str(), "OEM");

    const auto aml = aml_tables(*acpi);
    ASSERT_EQ(aml.size(), 2u);
    EXPECT_EQ(aml[0].signature, "DSDT");
    EXPECT_EQ(base::as_text(aml[1].body), "more");
}

TEST_F(Firmware, ALaptopHasOnlyExtendedFieldsAndAnEmbeddedController) {
    root<uint64_t>(XSDT, "XSDT", {FADT, MADT, ECDT});
    const auto fadt = table(FADT, "FACP", 244);
    store_le<uint32_t>(fadt, 112, 1 << 10);
    io_register(fadt, 116, 0xCF9);
    io_register(fadt, 172, 0x1804);

    const auto ecdt = table(ECDT, "ECDT", 65);
    io_register(ecdt, 36, 0x66);
    io_register(ecdt, 48, 0x62);

    const uint8_t madt[] = {
        0, 0,  0xE0, 0xFE, 1,  0, 0,    0,                 // local APIC address, flags
        0, 8,  0,    0,    1,  0, 0,    0,                 // a processor
        0, 8,  1,    1,    0,  0, 0,    0,                 // an empty socket
        1, 12, 0,    0,    0,  0, 0xC0, 0xFE, 24, 0, 0, 0, // an I/O APIC
        2, 10, 0,    9,    20, 0, 0,    0,    13, 0,       // line 9 to input 20, level, high
        1, 0,                                              // an entry without length ends the list
    };
    table_with(MADT, "APIC", madt);

    const auto acpi = parse_revision(2);
    ASSERT_TRUE(acpi && acpi->fadt && acpi->madt && acpi->ec);
    EXPECT_EQ(acpi->fadt->pm1a_control, 0x1804u);
    EXPECT_EQ(acpi->fadt->reset_register->address, 0xCF9u);
    EXPECT_EQ(acpi->ec->data, 0x62);
    EXPECT_EQ(acpi->ec->command, 0x66);
    EXPECT_EQ(acpi->madt->local_apic_count, 1u);
    ASSERT_EQ(acpi->madt->io_apics.size(), 1u);
    EXPECT_EQ(acpi->madt->io_apics[0].first_gsi, 24u);
    ASSERT_EQ(acpi->madt->overrides.size(), 1u);
    EXPECT_EQ(acpi->madt->overrides[0].gsi, 20u);
    EXPECT_EQ(acpi->madt->overrides[0].level_triggered, true);
    EXPECT_EQ(acpi->madt->overrides[0].active_low, false);
}

TEST_F(Firmware, BrokenTablesAreLeftOut) {
    EXPECT_FALSE(parse_revision(2));

    // The XSDT is missing, and the FADT names itself as the DSDT.
    root<uint32_t>(RSDT, "RSDT", {0, 0xFFFF'0000, SSDT, MADT, FADT, FADT});
    table(SSDT, "SSDT", 20);
    store_le<uint32_t>(table(MADT, "APIC", 44), 4, 0x10000);
    store_le<uint32_t>(table(FADT, "FACP", 116), 40, FADT);

    EXPECT_EQ(parse_revision(2).value().tables.size(), 1u);
    EXPECT_FALSE(parse_revision(2, 1));
}

TEST(OemIds, AreShownTrimmedAndEscaped) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"OEM   ", "OEM"},
        {"\x1b[2J\0\0"sv, "\\x1b[2J"},
        {"\xff\xfe" "ABCD", ""},
    };
    for (const auto& [bytes, shown] : cases) {
        OemId id;
        std::ranges::copy(bytes, id.begin());
        EXPECT_EQ(oem_text(id), shown);
    }
}

} // namespace
