#include "drivers/usb/uac.h"

#include "drivers/audio/audio.h"
#include "drivers/usb/uac_format.h"
#include "log/log.h"

namespace drivers::usb::uac {
namespace {

constexpr uint8_t SET_CUR = 0x01;
constexpr uint16_t SAMPLING_FREQUENCY = 0x0100;

// Enough to ride out the gaps between two polls.
constexpr uint64_t QUEUED_US = 32'000;
constexpr uint64_t FEWEST_PACKETS = 4;

// The device that is playing. Only the enumerating thread looks at it.
constinit const host::Slot* ACTIVE = nullptr;

std::optional<Streaming> choose(std::span<const InterfaceInfo> interfaces, Version version) {
    for (const InterfaceInfo& interface : interfaces) {
        if (const auto streaming = suitable(interface, version))
            return streaming;
    }
    return std::nullopt;
}

// Version 1 sets the rate on the endpoint, in three bytes; version 2 on the clock, in four.
bool set_sample_rate(host::Slot& slot, const InterfaceInfo& audio_control, const Streaming& streaming) {
    auto rate = std::bit_cast<std::array<uint8_t, 4>>(SAMPLE_RATE);
    if (version_of(audio_control) == Version::Uac1) {
        const Request request{CLASS_REQUEST | TO_ENDPOINT, SET_CUR, SAMPLING_FREQUENCY, streaming.endpoint.address};
        return slot.control(request, std::span{rate}.first(3)).has_value();
    }

    const auto clock = clock_source(audio_control);
    if (!clock)
        return false;
    const uint16_t index = *clock << 8 | audio_control.number;
    return slot.control({CLASS_REQUEST | TO_INTERFACE, SET_CUR, SAMPLING_FREQUENCY, index}, rate).has_value();
}

std::expected<void, std::string> start(const Offer& offer) {
    host::Slot& slot = *offer.device.slot;
    const Version version = version_of(offer.interface);
    const Streaming streaming = TRY_OR(choose(offer.all_interfaces, version),
                                       base::format("'{}' has no 48 kHz 16-bit stereo output", offer.device.name));

    const EndpointInfo& endpoint = streaming.endpoint;
    const uint64_t period_us = streaming.period_us(slot.speed);
    const uint64_t length = streaming.packet_length(slot.speed);
    if (length > std::min<size_t>(endpoint.packets_per_interval() * endpoint.packet_size(), host::MAX_ISO_LENGTH))
        return std::unexpected(base::format("packet too small for 48 kHz stereo ({} bytes)", length));

    if (!slot.control_out({TO_INTERFACE, SET_INTERFACE, streaming.alternate, streaming.interface}))
        return std::unexpected("SET_INTERFACE failed");
    if (!slot.configure_endpoint(endpoint))
        return std::unexpected("configure endpoint failed");
    if (!set_sample_rate(slot, offer.interface, streaming))
        log::serial("uac: sample rate request not accepted, using the device default\n");
    if (!slot.start_iso_out(endpoint.address, std::max(QUEUED_US / period_us, FEWEST_PACKETS), length, audio::fill_usb))
        return std::unexpected("isochronous streaming needs an xHCI controller");

    ACTIVE = &slot;
    audio::set_usb_output(true);
    log::serial("uac: '{}' UAC{} output, {} bytes every {} us\n", offer.device.name, std::to_underlying(version),
                length, period_us);
    return {};
}

} // namespace

Binding attach(const Offer& offer) {
    if (ACTIVE)
        return std::nullopt;
    if (const auto started = start(offer); !started) {
        log::serial("uac: {}\n", started.error());
        return std::nullopt;
    }
    return "usb-audio";
}

void detach(const UsbDevice& device) {
    if (ACTIVE != device.slot.get())
        return;
    ACTIVE = nullptr;
    audio::set_usb_output(false);
}

} // namespace drivers::usb::uac
