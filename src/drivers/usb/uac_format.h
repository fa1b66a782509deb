// Finding 48 kHz 16-bit stereo among the formats of a USB audio device, class version 1 or 2.
#pragma once

#include "drivers/usb/descriptors.h"

namespace drivers::usb::uac {

constexpr uint32_t SAMPLE_RATE = 48'000;

enum class Version : uint8_t { Uac1 = 1, Uac2 = 2 };

Version version_of(const InterfaceInfo& audio_control);

// An alternate setting that plays the mixer's format.
struct Streaming {
    uint8_t interface;
    uint8_t alternate;
    EndpointInfo endpoint;

    // The time from one packet to the next.
    uint64_t period_us(Speed speed) const;
    uint64_t packet_length(Speed speed) const;
};

std::optional<Streaming> suitable(const InterfaceInfo& interface, Version version);

// The first clock of a version 2 device, which is where its rate is set.
std::optional<uint8_t> clock_source(const InterfaceInfo& audio_control);

} // namespace drivers::usb::uac
