#include "drivers/usb/descriptors.h"

#include "base/text.h"
#include "base/utf8.h"

namespace drivers::usb {
namespace {

constexpr size_t HEADER_LENGTH = 2;
constexpr size_t INTERFACE_LENGTH = 9;
constexpr size_t ENDPOINT_LENGTH = 7;
constexpr size_t HID_LENGTH = 9;
constexpr size_t CONFIGURATION_VALUE_OFFSET = 5;
constexpr uint8_t ETHERNET_NETWORKING_SUBTYPE = 0x0F;

void add_to(InterfaceInfo& interface, base::Bytes descriptor) {
    switch (descriptor[1]) {
    case ENDPOINT_DESCRIPTOR:
        if (descriptor.size() >= ENDPOINT_LENGTH) {
            interface.endpoints.push_back({.address = descriptor[2],
                                           .attributes = descriptor[3],
                                           .max_packet = base::load_le<uint16_t>(descriptor, 4),
                                           .interval = descriptor[6]});
        }
        break;
    case HID_DESCRIPTOR:
        if (descriptor.size() >= HID_LENGTH)
            interface.report_length = base::load_le<uint16_t>(descriptor, 7);
        break;
    case CLASS_INTERFACE_DESCRIPTOR:
        if (descriptor.size() >= 4 && descriptor[2] == ETHERNET_NETWORKING_SUBTYPE)
            interface.mac_string = descriptor[3];
        interface.extra.append_range(descriptor);
        break;
    }
}

} // namespace

std::optional<EndpointInfo> InterfaceInfo::endpoint(TransferType type, Direction direction) const {
    for (const EndpointInfo& candidate : endpoints) {
        if (candidate.type() == type && candidate.is_in() == (direction == Direction::In))
            return candidate;
    }
    return std::nullopt;
}

std::vector<base::Bytes> split_descriptors(base::Bytes bytes) {
    std::vector<base::Bytes> descriptors;
    for (base::Reader in{bytes}; in.peek().value_or(0) >= HEADER_LENGTH;) {
        const auto descriptor = in.take(*in.peek());
        if (!descriptor)
            break;
        descriptors.push_back(*descriptor);
    }
    return descriptors;
}

Configuration parse_configuration(base::Bytes bytes) {
    Configuration configuration{.value = 1};
    if (bytes.size() > CONFIGURATION_VALUE_OFFSET)
        configuration.value = bytes[CONFIGURATION_VALUE_OFFSET];

    for (const base::Bytes descriptor : split_descriptors(bytes)) {
        if (descriptor[1] == INTERFACE_DESCRIPTOR && descriptor.size() >= INTERFACE_LENGTH) {
            configuration.interfaces.push_back({.number = descriptor[2],
                                                .alternate = descriptor[3],
                                                .class_ = descriptor[5],
                                                .subclass = descriptor[6],
                                                .protocol = descriptor[7]});
        } else if (!configuration.interfaces.empty()) {
            add_to(configuration.interfaces.back(), descriptor);
        }
    }
    return configuration;
}

std::optional<std::string> parse_string(base::Bytes descriptor) {
    const size_t length = descriptor.empty() ? 0 : std::min<size_t>(descriptor[0], descriptor.size());
    if (length < HEADER_LENGTH)
        return std::nullopt;

    std::u16string units;
    base::Reader in{descriptor.first(length).subspan(HEADER_LENGTH)};
    while (const auto unit = in.le<uint16_t>())
        units.push_back(*unit);
    // Shown in the log and by lsusb, so a device cannot move the cursor or clear the screen with its name.
    return base::printable(base::trim(base::utf8::from_utf16(units, U'?')));
}

} // namespace drivers::usb
