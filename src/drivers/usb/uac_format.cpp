#include "drivers/usb/uac_format.h"

#include "base/try.h"

namespace drivers::usb::uac {
namespace {

constexpr uint8_t PROTOCOL_UAC2 = 0x20;

// Subtypes of class-specific descriptors.
constexpr size_t SUBTYPE_OFFSET = 2;
constexpr uint8_t AS_GENERAL = 1;
constexpr uint8_t FORMAT_TYPE = 2;
constexpr uint8_t CLOCK_SOURCE = 10;

constexpr uint8_t FORMAT_TYPE_I = 1;
constexpr uint16_t PCM = 1; // a format tag in version 1, a flag in version 2
constexpr uint8_t CHANNELS = 2;
constexpr uint8_t SAMPLE_BITS = 16;
constexpr uint64_t FRAME_BYTES = CHANNELS * SAMPLE_BITS / 8;

struct Format {
    bool pcm;
    uint8_t channels;
    uint8_t bits;
    bool rate_ok;
};

bool is(base::Bytes descriptor, uint8_t subtype, size_t least_length) {
    return descriptor.size() >= least_length && descriptor[SUBTYPE_OFFSET] == subtype;
}

// `list` holds rates of three bytes each: all that there are, or the two ends of a range.
bool offers_rate(base::Bytes list, bool is_range) {
    std::vector<uint32_t> rates;
    for (base::Reader in{list}; const auto rate = in.array<3>();)
        rates.push_back((*rate)[0] | (*rate)[1] << 8 | (*rate)[2] << 16);

    if (is_range)
        return rates.size() >= 2 && rates[0] <= SAMPLE_RATE && rates[1] >= SAMPLE_RATE;
    return std::ranges::contains(rates, SAMPLE_RATE);
}

Format uac1_format(base::Bytes extra) {
    Format format{};
    for (const base::Bytes descriptor : split_descriptors(extra)) {
        if (is(descriptor, AS_GENERAL, 7)) {
            format.pcm = base::load_le<uint16_t>(descriptor, 5) == PCM;
        } else if (is(descriptor, FORMAT_TYPE, 8) && descriptor[3] == FORMAT_TYPE_I) {
            format.channels = descriptor[4];
            format.bits = descriptor[6];
            format.rate_ok = offers_rate(descriptor.subspan(8), descriptor[7] == 0);
        }
    }
    return format;
}

Format uac2_format(base::Bytes extra) {
    Format format{.rate_ok = true}; // the rates belong to the clock, and are not listed here
    for (const base::Bytes descriptor : split_descriptors(extra)) {
        if (is(descriptor, AS_GENERAL, 11)) {
            format.pcm = descriptor[5] == FORMAT_TYPE_I && (descriptor[6] & PCM);
            format.channels = descriptor[10];
        } else if (is(descriptor, FORMAT_TYPE, 6) && descriptor[3] == FORMAT_TYPE_I) {
            format.bits = descriptor[5];
        }
    }
    return format;
}

} // namespace

Version version_of(const InterfaceInfo& audio_control) {
    return audio_control.protocol == PROTOCOL_UAC2 ? Version::Uac2 : Version::Uac1;
}

uint64_t Streaming::period_us(Speed speed) const {
    constexpr uint64_t FRAME_US = 1000;
    constexpr uint64_t MICROFRAME_US = 125;
    return (speed < Speed::High ? FRAME_US : MICROFRAME_US) << (std::clamp<unsigned>(endpoint.interval, 1, 16) - 1);
}

uint64_t Streaming::packet_length(Speed speed) const {
    return period_us(speed) * SAMPLE_RATE / 1'000'000 * FRAME_BYTES;
}

std::optional<Streaming> suitable(const InterfaceInfo& interface, Version version) {
    if (interface.class_ != CLASS_AUDIO || interface.subclass != SUBCLASS_AUDIO_STREAMING || interface.alternate == 0)
        return std::nullopt;

    const Format format = version == Version::Uac2 ? uac2_format(interface.extra) : uac1_format(interface.extra);
    if (!format.pcm || format.channels != CHANNELS || format.bits != SAMPLE_BITS || !format.rate_ok)
        return std::nullopt;
    const EndpointInfo endpoint = TRY(interface.endpoint(TransferType::Isochronous, Direction::Out));
    return Streaming{interface.number, interface.alternate, endpoint};
}

std::optional<uint8_t> clock_source(const InterfaceInfo& audio_control) {
    for (const base::Bytes descriptor : split_descriptors(audio_control.extra)) {
        if (is(descriptor, CLOCK_SOURCE, 4))
            return descriptor[3];
    }
    return std::nullopt;
}

} // namespace drivers::usb::uac
