#include "tests/support/aml_model.h"

#include "base/format.h"

namespace support {

void AmlModel::load(base::Bytes body, uint8_t revision) {
    if (!integer_mask_)
        integer_mask_ = aml::interp::integer_mask_for(revision);
    interpreter().load_table(bodies_.emplace_back(body.begin(), body.end()));
}

bool AmlModel::load_table(base::Bytes table) {
    constexpr size_t HEADER_SIZE = 36;
    constexpr size_t REVISION_OFFSET = 8;
    if (table.size() < HEADER_SIZE)
        return false;
    load(table.subspan(HEADER_SIZE), table[REVISION_OFFSET]);
    return true;
}

uint64_t AmlModel::Space::read(uint64_t address, size_t width) const {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        if (const auto byte = bytes.find(address + i); byte != bytes.end())
            value |= uint64_t{byte->second} << 8 * i;
    }
    return value;
}

void AmlModel::Space::write(uint64_t address, size_t width, uint64_t value) {
    for (size_t i = 0; i < width; ++i)
        bytes[address + i] = static_cast<uint8_t>(value >> 8 * i);
}

uint64_t AmlModel::read(std::string_view name, const Space& space, uint64_t address, size_t width) {
    if (tracing)
        trace.push_back(base::format("{} {:x}/{}", name, address, width));
    return space.read(address, width);
}

void AmlModel::write(std::string_view name, Space& space, uint64_t address, size_t width, uint64_t value) {
    if (tracing)
        trace.push_back(base::format("{} {:x}/{}={:x}", name, address, width, value));
    space.write(address, width, value);
}

std::optional<uint64_t> AmlModel::read_memory(uint64_t address, size_t width) {
    return read("memory", memory, address, width);
}

bool AmlModel::write_memory(uint64_t address, size_t width, uint64_t value) {
    write("memory", memory, address, width, value);
    return true;
}

uint32_t AmlModel::read_port(uint16_t port, size_t width) {
    return read("io", ports, port, width);
}

void AmlModel::write_port(uint16_t port, size_t width, uint32_t value) {
    write("io", ports, port, width, value);
}

uint32_t AmlModel::read_pci(aml::PciLocation location, uint8_t offset) {
    return read("pci", pci, pci_address(location, offset), sizeof(uint32_t));
}

void AmlModel::write_pci(aml::PciLocation location, uint8_t offset, uint32_t value) {
    write("pci", pci, pci_address(location, offset), sizeof value, value);
}

uint8_t AmlModel::read_cmos(uint8_t index) {
    return read("cmos", cmos, index, 1);
}

void AmlModel::write_cmos(uint8_t index, uint8_t value) {
    write("cmos", cmos, index, 1, value);
}

std::optional<uint8_t> AmlModel::read_ec(uint8_t address) {
    if (!has_ec())
        return std::nullopt;
    return read("ec", ec, address, 1);
}

bool AmlModel::write_ec(uint8_t address, uint8_t value) {
    if (has_ec())
        write("ec", ec, address, 1, value);
    return has_ec();
}

} // namespace support
