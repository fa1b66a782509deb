// What a device says about itself. None of it can be trusted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "drivers/usb/protocol.h"

namespace drivers::usb {

// Descriptor types.
constexpr uint8_t DEVICE_DESCRIPTOR = 0x01;
constexpr uint8_t CONFIGURATION_DESCRIPTOR = 0x02;
constexpr uint8_t STRING_DESCRIPTOR = 0x03;
constexpr uint8_t INTERFACE_DESCRIPTOR = 0x04;
constexpr uint8_t ENDPOINT_DESCRIPTOR = 0x05;
constexpr uint8_t HID_DESCRIPTOR = 0x21;
constexpr uint8_t REPORT_DESCRIPTOR = 0x22;
constexpr uint8_t CLASS_INTERFACE_DESCRIPTOR = 0x24;

// Classes of devices and interfaces.
constexpr uint8_t CLASS_PER_INTERFACE = 0x00;
constexpr uint8_t CLASS_AUDIO = 0x01;
constexpr uint8_t CLASS_COMMUNICATIONS = 0x02;
constexpr uint8_t CLASS_HID = 0x03;
constexpr uint8_t CLASS_MASS_STORAGE = 0x08;
constexpr uint8_t CLASS_HUB = 0x09;
constexpr uint8_t CLASS_CDC_DATA = 0x0A;
constexpr uint8_t CLASS_WIRELESS = 0xE0;
constexpr uint8_t CLASS_MISCELLANEOUS = 0xEF;
constexpr uint8_t CLASS_VENDOR = 0xFF;

constexpr uint8_t SUBCLASS_AUDIO_CONTROL = 1;
constexpr uint8_t SUBCLASS_AUDIO_STREAMING = 2;
constexpr uint8_t SUBCLASS_ETHERNET = 6;

enum class Direction : uint8_t { Out, In };

struct EndpointInfo {
    uint8_t address;
    uint8_t attributes;
    uint16_t max_packet; // with the high-bandwidth multiplier
    uint8_t interval;

    uint8_t number() const { return address & 0x0F; }
    bool is_in() const { return address & DIRECTION_IN; }
    TransferType type() const { return TransferType(attributes & 3); }
    uint16_t packet_size() const { return max_packet & 0x7FF; }
    unsigned packets_per_interval() const { return (max_packet >> 11 & 3) + 1; }
};

// One alternate setting of an interface.
struct InterfaceInfo {
    uint8_t number;
    uint8_t alternate;
    uint8_t class_;
    uint8_t subclass;
    uint8_t protocol;
    uint16_t report_length; // of a HID interface's report descriptor; 0 when unknown
    uint8_t mac_string;     // the string that holds an Ethernet adapter's address; 0 when there is none
    std::vector<EndpointInfo> endpoints;
    std::vector<uint8_t> extra; // the class-specific interface descriptors, whole and in order

    // The first endpoint of that sort.
    std::optional<EndpointInfo> endpoint(TransferType type, Direction direction) const;
};

struct Configuration {
    uint8_t value;
    std::vector<InterfaceInfo> interfaces;
};

// Cuts a run of descriptors apart, up to the first that is malformed. Each has its length and type bytes at least.
std::vector<base::Bytes> split_descriptors(base::Bytes bytes);

Configuration parse_configuration(base::Bytes bytes);

// The trimmed text of a string descriptor, which may be empty, with its control characters escaped.
std::optional<std::string> parse_string(base::Bytes descriptor);

} // namespace drivers::usb
