// What TCP shows of itself: states, errors and the rows of the socket table.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "net/address.h"

namespace net::tcp {

// Names a connection or a listener.
using Id = uint32_t;

enum class State : uint8_t {
    Closed,
    Listen,
    SynSent,
    SynReceived,
    Established,
    FinWait1,
    FinWait2,
    CloseWait,
    Closing,
    LastAck,
    TimeWait,
};

constexpr std::string_view to_string(State state) {
    constexpr std::array NAMES{"CLOSED",     "LISTEN",     "SYN-SENT", "SYN-RECEIVED", "ESTABLISHED", "FIN-WAIT-1",
                               "FIN-WAIT-2", "CLOSE-WAIT", "CLOSING",  "LAST-ACK",     "TIME-WAIT"};
    return NAMES[static_cast<size_t>(state)];
}

enum class Error : uint8_t { Refused, Reset, TimedOut, NotConnected, UnknownSocket, AddressInUse, WouldBlock };

template <class T>
using Result = std::expected<T, Error>;

template <class T>
bool would_block(const Result<T>& result) {
    return !result && result.error() == Error::WouldBlock;
}

struct SocketInfo {
    Id id;
    State state;
    uint16_t local_port;
    wire::Ipv4 remote;
    uint16_t remote_port;
    uint64_t send_queue;
    uint64_t receive_queue; // of a listener: the connections that wait to be accepted
    std::optional<uint64_t> srtt;
    uint64_t rto;
    uint32_t cwnd;
    uint64_t retransmissions;
};

} // namespace net::tcp
