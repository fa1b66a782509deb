// The descriptor layouts are those of the ACPI specification's "Resource Data Types"; offsets count from the first byte
// after a descriptor's header.
#include "aml/resources.h"

#include "base/try.h"
#include "base/utf8.h"

namespace aml {
namespace {

using base::load_le;

// Small descriptors by their type field, large ones by their whole first byte.
enum class Descriptor : uint8_t {
    Irq = 0x04,
    IoPort = 0x08,
    FixedIoPort = 0x09,
    EndTag = 0x0F,
    Memory32 = 0x85,
    FixedMemory32 = 0x86,
    DWordSpace = 0x87,
    ExtendedInterrupt = 0x89,
    QWordSpace = 0x8A,
    GpioConnection = 0x8C,
    SerialBus = 0x8E,
};

constexpr uint8_t LARGE_ITEM = 0x80;
constexpr uint8_t IRQ_EDGE = 1 << 0;
constexpr uint8_t IRQ_ACTIVE_LOW = 1 << 3;
constexpr uint8_t EXTENDED_EDGE = 1 << 1;
constexpr uint8_t EXTENDED_ACTIVE_LOW = 1 << 2;
constexpr uint16_t FIXED_IO_BASE = 0x3FF;
constexpr uint8_t MEMORY_RANGE = 0;
constexpr uint8_t BUS_I2C = 1;

struct Item {
    Descriptor type;
    base::Bytes data;
    bool is_cut; // the template ends before the item does
};

// Nothing at the end tag or the end of the bytes.
std::optional<Item> next_item(base::Reader& in) {
    const uint8_t lead = TRY(in.u8());
    const bool is_large = lead & LARGE_ITEM;
    const auto type = static_cast<Descriptor>(is_large ? lead : lead >> 3);
    if (type == Descriptor::EndTag)
        return std::nullopt;

    const size_t length = is_large ? TRY(in.le<uint16_t>()) : lead & 7;
    const base::Bytes data = TRY(in.take(std::min(length, in.remaining())));
    return Item{type, data, data.size() < length};
}

std::vector<Interrupt> interrupts_of(const Item& item) {
    const base::Bytes data = item.data;
    std::vector<Interrupt> interrupts;

    if (item.type == Descriptor::Irq && data.size() >= 2) {
        const uint8_t flags = data.size() > 2 ? data[2] : IRQ_EDGE;
        for (uint32_t line = 0; line < 16; ++line) {
            if (load_le<uint16_t>(data) >> line & 1)
                interrupts.push_back({line, !(flags & IRQ_EDGE), (flags & IRQ_ACTIVE_LOW) != 0});
        }
    } else if (item.type == Descriptor::ExtendedInterrupt && data.size() >= 2) {
        const uint8_t flags = data[0];
        base::Reader numbers{data.subspan(2)};
        for (size_t left = data[1]; left > 0 && numbers.remaining() >= sizeof(uint32_t); --left)
            interrupts.push_back(
                {*numbers.le<uint32_t>(), !(flags & EXTENDED_EDGE), (flags & EXTENDED_ACTIVE_LOW) != 0});
    }
    return interrupts;
}

// The range whose length field is the descriptor's last.
template <class Word>
std::optional<Resource> memory_range(base::Bytes data, size_t base_offset, size_t length_offset) {
    if (data.size() < length_offset + sizeof(Word))
        return std::nullopt;
    return Memory{load_le<Word>(data, base_offset), load_le<Word>(data, length_offset)};
}

std::optional<Resource> i2c_connection(base::Bytes data) {
    constexpr size_t TYPE_DATA = 9;
    if (data.size() < 15 || data[2] != BUS_I2C)
        return std::nullopt;

    const size_t source_offset = std::min(TYPE_DATA + load_le<uint16_t>(data, 7), data.size());
    const std::string_view source = base::as_text(data.subspan(source_offset));
    return I2c{
        .controller = base::utf8::lossy(source.substr(0, source.find('\0'))),
        .speed = load_le<uint32_t>(data, TYPE_DATA),
        .address = load_le<uint16_t>(data, TYPE_DATA + 4),
        .ten_bit = (data[4] & 1) != 0,
    };
}

// Every kind of resource but interrupts, of which one descriptor holds several.
std::optional<Resource> resource_of(const Item& item) {
    const base::Bytes data = item.data;
    const bool is_memory_space = !data.empty() && data[0] == MEMORY_RANGE;

    switch (item.type) {
    case Descriptor::IoPort:
        if (data.size() < 7)
            return std::nullopt;
        return Io{load_le<uint16_t>(data, 1), data[6]};
    case Descriptor::FixedIoPort:
        if (data.size() < 3)
            return std::nullopt;
        return Io{static_cast<uint16_t>(load_le<uint16_t>(data) & FIXED_IO_BASE), data[2]};
    case Descriptor::Memory32: return memory_range<uint32_t>(data, 1, 13);
    case Descriptor::FixedMemory32: return memory_range<uint32_t>(data, 1, 5);
    case Descriptor::DWordSpace: return is_memory_space ? memory_range<uint32_t>(data, 7, 19) : std::nullopt;
    case Descriptor::QWordSpace: return is_memory_space ? memory_range<uint64_t>(data, 11, 35) : std::nullopt;
    case Descriptor::GpioConnection: return Gpio{};
    case Descriptor::SerialBus: return i2c_connection(data);
    default: return std::nullopt;
    }
}

std::optional<PciRoute> route_of(const Namespace& names, NodeIndex bridge, const Value& entry) {
    enum Column { ADDRESS, PIN, SOURCE, SOURCE_INDEX, COLUMNS };
    const auto* fields = entry.if_package();
    if (!fields || fields->size() < COLUMNS)
        return std::nullopt;

    // A link device declared after the table is still a name in text form.
    std::optional<NodeIndex> link;
    const Value& source = (*fields)[SOURCE];
    if (const auto* name = source.if_string())
        link = TRY(names.resolve(bridge, TRY(NamePath::parse(*name))));
    else if (const auto target = source.as_target(); target && target->get_if<Target::Node>())
        link = target->get_if<Target::Node>()->index;

    const uint64_t source_index = TRY((*fields)[SOURCE_INDEX].as_integer());
    const uint64_t address = TRY((*fields)[ADDRESS].as_integer());
    const uint64_t pin = TRY((*fields)[PIN].as_integer());
    return PciRoute{
        .source = link,
        .source_index = static_cast<uint32_t>(source_index),
        .device = static_cast<uint16_t>(address >> 16),
        .pin = static_cast<uint8_t>(pin),
    };
}

} // namespace

std::vector<Resource> parse_resources(base::Bytes resource_template) {
    std::vector<Resource> resources;
    base::Reader in{resource_template};
    while (const auto item = next_item(in)) {
        for (const Interrupt& interrupt : interrupts_of(*item))
            resources.push_back(Irq{static_cast<uint8_t>(interrupt.number)});
        if (auto resource = resource_of(*item))
            resources.push_back(std::move(*resource));
    }
    return resources;
}

std::optional<Interrupt> first_interrupt(base::Bytes resource_template) {
    base::Reader in{resource_template};
    for (auto item = next_item(in); item && !item->is_cut; item = next_item(in)) {
        for (const Interrupt& interrupt : interrupts_of(*item)) {
            if (interrupt.number != 0)
                return interrupt;
        }
    }
    return std::nullopt;
}

std::vector<PciRoute> parse_routes(const Namespace& names, NodeIndex bridge, const Value& table) {
    std::vector<PciRoute> routes;
    if (const auto* entries = table.if_package()) {
        for (const Value& entry : *entries) {
            if (const auto route = route_of(names, bridge, entry))
                routes.push_back(*route);
        }
    }
    return routes;
}

} // namespace aml
