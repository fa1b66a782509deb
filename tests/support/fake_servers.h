// Scripted peers behind the user library's socket calls, with a clock that the test moves.
#pragma once

#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "user/host/host.h"

namespace support {

// While it lives, every name resolves and every connection plays the next script. Random bytes are all zero.
class FakeServers {
public:
    // What successive receive calls find. After its end the peer has closed the connection.
    using Script = std::deque<std::variant<std::string, kovra::Errno>>;

    struct Connection {
        std::string peer; // "host:port"
        Script script;
        std::string sent;
        bool open = true;
        bool begun = false; // whether a receive has taken part of the script's first string, so the rest has arrived
    };

    FakeServers();
    FakeServers(const FakeServers&) = delete;
    ~FakeServers();

    // For the tests that intercept further calls themselves.
    std::optional<int64_t> answer(kovra::sys::Call call, const kovra::sys::Words& words);

    std::deque<Script> scripts; // when none is left, connections are refused
    std::deque<Connection> connections;
    uint64_t uptime_ms = 0;
    size_t most_per_call = SIZE_MAX; // bytes that one receive or write moves

private:
    int64_t connect(uint16_t port);
    int64_t receive(Connection& connection, std::span<char> buffer, uint64_t timeout_ms) const;

    std::string resolved_;
};

} // namespace support
