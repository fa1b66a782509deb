// The commands that an HD Audio codec understands, and the fields of its answers (High Definition Audio
// revision 1.0a, section 7.3).
#pragma once

#include <cstdint>

namespace drivers::audio::verbs {

// Each is already in its place in a command; the payload goes into the low bits.
constexpr uint32_t SET_FORMAT = 0x2'0000;
constexpr uint32_t SET_AMPLIFIER = 0x3'0000;
constexpr uint32_t SELECT_CONNECTION = 0x7'0100;
constexpr uint32_t SET_POWER_STATE = 0x7'0500;
constexpr uint32_t SET_STREAM = 0x7'0600;
constexpr uint32_t SET_PIN_CONTROL = 0x7'0700;
constexpr uint32_t SET_EXTERNAL_AMPLIFIER = 0x7'0C00;
constexpr uint32_t GET_PARAMETER = 0xF'0000;
constexpr uint32_t GET_CONNECTIONS = 0xF'0200;
constexpr uint32_t GET_PIN_SENSE = 0xF'0900;
constexpr uint32_t GET_PIN_CONFIGURATION = 0xF'1C00;

// Parameters.
constexpr uint32_t VENDOR_ID = 0x00;
constexpr uint32_t NODE_COUNT = 0x04;
constexpr uint32_t GROUP_TYPE = 0x05;
constexpr uint32_t WIDGET_CAPABILITIES = 0x09;
constexpr uint32_t PIN_CAPABILITIES = 0x0C;
constexpr uint32_t INPUT_AMPLIFIER_CAPABILITIES = 0x0D;
constexpr uint32_t CONNECTION_COUNT = 0x0E;
constexpr uint32_t OUTPUT_AMPLIFIER_CAPABILITIES = 0x12;

constexpr uint8_t ROOT_NODE = 0;
constexpr uint8_t AUDIO_GROUP = 1;
constexpr uint32_t FULLY_ON = 0;
constexpr uint32_t LONG_CONNECTIONS = 1 << 7;

// Widget capabilities.
enum class WidgetType : uint8_t { Converter = 0, Mixer = 2, Selector = 3, Pin = 4 };
constexpr uint32_t HAS_INPUT_AMPLIFIER = 1 << 1;
constexpr uint32_t HAS_OUTPUT_AMPLIFIER = 1 << 2;
constexpr uint32_t OWN_AMPLIFIER_CAPABILITIES = 1 << 3; // otherwise the function group's hold
constexpr uint32_t DIGITAL = 1 << 9;

// Pin capabilities.
constexpr uint32_t SENSES_PRESENCE = 1 << 2;
constexpr uint32_t DRIVES_HEADPHONES = 1 << 3;
constexpr uint32_t CAN_OUTPUT = 1 << 4;
constexpr uint32_t HAS_EXTERNAL_AMPLIFIER = 1 << 16;

// Pin configuration, control and sense.
enum class PinDevice : uint8_t { LineOut, Speaker, Headphones };
constexpr uint32_t NOT_WIRED = 1; // in bits 31 and 30
constexpr uint32_t NO_JACK_DETECTION = 1 << 8;
constexpr uint32_t OUTPUT_ENABLE = 1 << 6;
constexpr uint32_t HEADPHONE_ENABLE = 1 << 7;
constexpr uint32_t EXTERNAL_AMPLIFIER_ON = 1 << 1;
constexpr uint32_t PLUGGED_IN = 1u << 31;

// The payload of SET_AMPLIFIER; the gain goes into the low 7 bits and the input's index into bits 11 to 8.
constexpr uint32_t OUTPUT_SIDE = 1 << 15;
constexpr uint32_t INPUT_SIDE = 1 << 14;
constexpr uint32_t BOTH_CHANNELS = 3 << 12;
constexpr uint32_t MUTE = 1 << 7;

// What controller and converters agree on.
constexpr uint16_t STEREO_48_KHZ_16_BIT = 0x0011;
constexpr uint8_t STREAM_NUMBER = 1;

} // namespace drivers::audio::verbs
