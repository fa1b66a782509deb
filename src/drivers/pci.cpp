#include "drivers/pci.h"

#include "arch/x86_64/port.h"
#include "log/log.h"

namespace drivers::pci {

constinit sync::SpinLock<std::vector<Device>> DEVICES;

namespace {

using namespace arch::x86_64;

constexpr uint16_t ADDRESS_PORT = 0xCF8;
constexpr uint16_t DATA_PORT = 0xCFC;

constexpr uint16_t NO_VENDOR = 0xFFFF;
constexpr uint8_t MULTI_FUNCTION = 0x80;
constexpr uint32_t HAS_CAPABILITIES = 1 << 20;
constexpr unsigned BAR_COUNT = 6;

constinit sync::SpinLock<> PORTS;

constexpr int ANY = -1;

struct ClassName {
    uint8_t class_;
    int subclass;
    std::string_view name;
};

constexpr ClassName CLASS_NAMES[] = {
    {0x01, 0x00, "SCSI controller"},
    {0x01, 0x01, "IDE controller"},
    {0x01, 0x04, "RAID controller"},
    {0x01, 0x06, "SATA controller"},
    {0x01, 0x08, "NVMe controller"},
    {0x01, ANY, "Storage controller"},
    {0x02, 0x00, "Ethernet controller"},
    {0x02, ANY, "Network controller"},
    {0x03, 0x00, "VGA controller"},
    {0x03, ANY, "Display controller"},
    {0x04, 0x03, "Audio device"},
    {0x04, ANY, "Multimedia controller"},
    {0x05, ANY, "Memory controller"},
    {0x06, 0x00, "Host bridge"},
    {0x06, 0x01, "ISA bridge"},
    {0x06, 0x04, "PCI bridge"},
    {0x06, ANY, "Bridge"},
    {0x07, ANY, "Communication controller"},
    {0x08, ANY, "System peripheral"},
    {0x09, ANY, "Input controller"},
    {0x0C, 0x03, "USB controller"},
    {0x0C, 0x05, "SMBus controller"},
    {0x0C, ANY, "Serial bus controller"},
    {0x0D, ANY, "Wireless controller"},
    {0x10, ANY, "Encryption controller"},
    {0x11, ANY, "Signal processing controller"},
};

void select(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset) {
    port::outl(ADDRESS_PORT, 1u << 31 | bus << 16 | device << 11 | function << 8 | (offset & 0xFC));
}

std::optional<Device> probe(uint8_t bus, uint8_t device, uint8_t function) {
    const uint32_t identity = read_config(bus, device, function, IDENTITY);
    if (static_cast<uint16_t>(identity) == NO_VENDOR || identity == 0)
        return std::nullopt;

    const uint32_t classes = read_config(bus, device, function, CLASS);
    return Device{.vendor_id = static_cast<uint16_t>(identity),
                  .device_id = static_cast<uint16_t>(identity >> 16),
                  .bus = bus,
                  .device = device,
                  .function = function,
                  .class_ = static_cast<uint8_t>(classes >> 24),
                  .subclass = static_cast<uint8_t>(classes >> 16),
                  .prog_if = static_cast<uint8_t>(classes >> 8),
                  .header_type = static_cast<uint8_t>(read_config(bus, device, function, HEADER) >> 16),
                  .irq_line = static_cast<uint8_t>(read_config(bus, device, function, INTERRUPT))};
}

// Tries every bus number: a machine may have several root buses, to which no bridge leads.
std::vector<Device> scan() {
    std::vector<Device> found;
    for (unsigned bus = 0; bus < 256; ++bus) {
        for (uint8_t device = 0; device < 32; ++device) {
            const auto first = probe(bus, device, 0);
            if (!first)
                continue;
            found.push_back(*first);
            for (uint8_t function = 1; function < 8 && (first->header_type & MULTI_FUNCTION); ++function) {
                if (const auto further = probe(bus, device, function))
                    found.push_back(*further);
            }
        }
    }
    return found;
}

} // namespace

uint32_t read_config(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset) {
    const auto ports = PORTS.lock();
    select(bus, device, function, offset);
    return port::inl(DATA_PORT);
}

void write_config(uint8_t bus, uint8_t device, uint8_t function, uint8_t offset, uint32_t value) {
    const auto ports = PORTS.lock();
    select(bus, device, function, offset);
    port::outl(DATA_PORT, value);
}

void Device::command(uint16_t set, uint16_t clear) const {
    write(COMMAND, static_cast<uint16_t>((read(COMMAND) | set) & ~clear));
}

std::optional<uint64_t> Device::bar(unsigned index) const {
    if (!is_endpoint() || index >= BAR_COUNT)
        return std::nullopt;

    const uint32_t low = read(FIRST_BAR + 4 * index);
    if (bar_is_io(index))
        return low & ~0x3u;
    const bool wide = (low & 0b110) == 0b100 && index + 1 < BAR_COUNT;
    return (low & ~0xFu) | (wide ? uint64_t{read(FIRST_BAR + 4 * (index + 1))} << 32 : 0);
}

// The device keeps, of all ones written to a memory BAR, only the bits above its size. Memory decoding is off while
// the BAR holds the probe, so that nothing answers at that address meanwhile.
std::optional<uint64_t> Device::bar_size(unsigned index) const {
    if (!is_endpoint() || index >= BAR_COUNT || bar_is_io(index))
        return std::nullopt;

    const uint8_t low_offset = FIRST_BAR + 4 * index;
    const uint32_t low = read(low_offset);
    const bool wide = (low & 0b110) == 0b100 && index + 1 < BAR_COUNT;
    const uint8_t high_offset = low_offset + 4;
    const uint32_t high = wide ? read(high_offset) : 0;
    const bool decoding = read(COMMAND) & MEMORY_SPACE;

    command(0, MEMORY_SPACE);
    write(low_offset, ~0u);
    uint64_t kept = read(low_offset) & ~0xFu;
    write(low_offset, low);
    if (wide) {
        write(high_offset, ~0u);
        kept |= uint64_t{read(high_offset)} << 32;
        write(high_offset, high);
    } else {
        kept |= ~uint64_t{0} << 32;
    }
    if (decoding)
        command(MEMORY_SPACE);

    if ((kept & ~uint64_t{0xF}) == 0)
        return std::nullopt;
    return ~kept + 1;
}

base::Result<Window> Device::map_bar(unsigned index, uint64_t length, uint64_t offset) const {
    const uint64_t address = bar(index).value_or(0);
    if (address == 0)
        return std::unexpected("BAR not assigned");
    return bar_is_io(index) ? Window::ports(address + offset) : Window::map(address + offset, length);
}

std::vector<uint8_t> Device::capabilities(uint8_t id) const {
    constexpr uint8_t END_OF_HEADER = 0x40;
    constexpr int MOST_THAT_FIT = 48; // ends a list that runs in a circle

    std::vector<uint8_t> offsets;
    uint8_t offset = (read(COMMAND) & HAS_CAPABILITIES) ? read(FIRST_CAPABILITY) & 0xFC : 0;
    for (int seen = 0; offset >= END_OF_HEADER && seen < MOST_THAT_FIT; ++seen) {
        const uint32_t header = read(offset);
        if (static_cast<uint8_t>(header) == id)
            offsets.push_back(offset);
        offset = header >> 8 & 0xFC;
    }
    return offsets;
}

std::string_view Device::class_name() const {
    for (const ClassName& row : CLASS_NAMES) {
        if (row.class_ == class_ && (row.subclass == subclass || row.subclass == ANY))
            return row.name;
    }
    return "Other device";
}

std::string Device::to_string() const {
    return base::format("{:02x}:{:02x}.{}", bus, device, function);
}

std::string Device::describe() const {
    return base::format("{} {:04x}:{:04x} {}", to_string(), vendor_id, device_id, class_name());
}

std::optional<std::string_view> Device::name_among(std::span<const Model> models) const {
    for (const Model& model : models) {
        if (model.vendor_id == vendor_id && model.device_id == device_id)
            return model.name;
    }
    return std::nullopt;
}

std::optional<std::pair<Device, std::string_view>> find_among(std::span<const Model> models) {
    const auto devices = DEVICES.lock();
    for (const Device& device : *devices) {
        if (const auto name = device.name_among(models))
            return std::pair{device, *name};
    }
    return std::nullopt;
}

std::optional<Device> find(uint16_t vendor_id, uint16_t device_id) {
    const auto devices = DEVICES.lock();
    for (const Device& device : *devices) {
        if (device.vendor_id == vendor_id && device.device_id == device_id)
            return device;
    }
    return std::nullopt;
}

std::vector<Device> find_all(uint8_t class_, uint8_t subclass) {
    auto devices = *DEVICES.lock();
    std::erase_if(devices,
                  [&](const Device& device) { return device.class_ != class_ || device.subclass != subclass; });
    return devices;
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    const std::vector<Device> found = scan();
    for (const Device& device : found)
        log::serial("pci: {} {:04x}:{:04x} {}\n", device, device.vendor_id, device.device_id, device.class_name());
    *DEVICES.lock() = found;
    detail.write("{} functions", found.size());
    return {};
}

} // namespace drivers::pci
