#include "net/ntp/message.h"

#include "base/release.h"

namespace net::ntp {
namespace {

constexpr size_t MODE = 0, STRATUM = 1, ORIGINATE_TIME = 24, TRANSMIT_TIME = 40;
constexpr uint8_t CLIENT_VERSION_4 = 0x23;

constexpr uint8_t MODE_BITS = 0b111;
constexpr uint8_t FROM_SERVER = 4;
constexpr uint8_t KISS_OF_DEATH = 0;

constexpr int64_t UNIX_EPOCH = 2'208'988'800; // counted from 1900
constexpr int64_t ERA = int64_t{1} << 32;
constexpr uint64_t HALF_SECOND = uint64_t{1} << 31;

} // namespace

Packet request(uint64_t nonce) {
    Packet packet{CLIENT_VERSION_4};
    base::store_be<uint64_t>(packet, TRANSMIT_TIME, nonce);
    return packet;
}

std::optional<int64_t> parse(base::Bytes reply, uint64_t nonce) {
    if (reply.size() < PACKET_SIZE || (reply[MODE] & MODE_BITS) != FROM_SERVER || reply[STRATUM] == KISS_OF_DEATH)
        return std::nullopt;
    if (base::load_be<uint64_t>(reply, ORIGINATE_TIME) != nonce)
        return std::nullopt;

    const auto timestamp = base::load_be<uint64_t>(reply, TRANSMIT_TIME);
    if (timestamp == 0)
        return std::nullopt;

    // The count of seconds wraps in February 2036, so what seems to lie before 1970 belongs to the next era.
    const int64_t seconds = timestamp >> 32;
    const int64_t time = seconds + (seconds < UNIX_EPOCH ? ERA : 0) + bool(timestamp & HALF_SECOND) - UNIX_EPOCH;
    if (!base::clock_can_be_right(time))
        return std::nullopt;
    return time;
}

} // namespace net::ntp
