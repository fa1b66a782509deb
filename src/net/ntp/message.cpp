#include "net/ntp/message.h"

#include "base/release.h"

namespace net::ntp {
namespace {

constexpr size_t MODE = 0, STRATUM = 1, ORIGINATE_TIME = 24, TRANSMIT_TIME = 40;
constexpr uint8_t CLIENT_VERSION_4 = 0x23;

constexpr uint8_t MODE_BITS = 0b111;
constexpr uint8_t FROM_SERVER = 4;
constexpr uint8_t LEAP_SHIFT = 6;
constexpr uint8_t NOT_SYNCHRONIZED = 3; // the leap indicator of a server that has no time to give
constexpr uint8_t KISS_OF_DEATH = 0;
constexpr uint8_t UNSYNCHRONIZED_STRATUM = 16;

constexpr int64_t UNIX_EPOCH = 2'208'988'800; // counted from 1900
constexpr int64_t ERA = int64_t{1} << 32;
constexpr uint64_t HALF_SECOND = uint64_t{1} << 31;

} // namespace

Packet request(uint64_t nonce) {
    Packet packet{CLIENT_VERSION_4};
    base::store_be<uint64_t>(packet, TRANSMIT_TIME, nonce);
    return packet;
}

std::expected<int64_t, std::string_view> parse(base::Bytes reply, uint64_t nonce) {
    if (reply.size() < PACKET_SIZE || (reply[MODE] & MODE_BITS) != FROM_SERVER)
        return std::unexpected("not a server's reply");
    if (base::load_be<uint64_t>(reply, ORIGINATE_TIME) != nonce)
        return std::unexpected("not the reply to our request");
    if (reply[STRATUM] == KISS_OF_DEATH)
        return std::unexpected("the server turns us away (stratum 0)");
    if (reply[MODE] >> LEAP_SHIFT == NOT_SYNCHRONIZED || reply[STRATUM] >= UNSYNCHRONIZED_STRATUM)
        return std::unexpected("the server's clock is not synchronized");

    const auto timestamp = base::load_be<uint64_t>(reply, TRANSMIT_TIME);
    if (timestamp == 0)
        return std::unexpected("no transmit time");

    // The count of seconds wraps in February 2036, so what seems to lie before 1970 belongs to the next era.
    const int64_t seconds = timestamp >> 32;
    const int64_t time = seconds + (seconds < UNIX_EPOCH ? ERA : 0) + bool(timestamp & HALF_SECOND) - UNIX_EPOCH;
    if (!base::clock_can_be_right(time))
        return std::unexpected("a time before this release");
    return time;
}

} // namespace net::ntp
