#include "tests/support/fake_servers.h"

#include "base/format.h"
#include "base/panic.h"
#include "user/src/net/http.h"
#include "user/src/net/tcp.h"

namespace support {
namespace {

using kovra::sys::Call;

// Far above the descriptors of real files.
constexpr uint64_t FIRST_SOCKET = 100'000;

std::span<char> buffer_at(const kovra::sys::Words& words, size_t index) {
    return {reinterpret_cast<char*>(words[index]), words[index + 1]};
}

} // namespace

FakeServers::FakeServers() {
    kovra::host::INTERCEPT = [this](Call call, const kovra::sys::Words& words) { return answer(call, words); };
}

FakeServers::~FakeServers() {
    kovra::net::close_idle_connections();
    kovra::host::INTERCEPT = nullptr;
}

std::optional<int64_t> FakeServers::answer(Call call, const kovra::sys::Words& words) {
    const uint64_t index = words[0] - FIRST_SOCKET;
    Connection* socket = index < connections.size() ? &connections[index] : nullptr;

    switch (call) {
    case Call::Uptime: return uptime_ms;
    case Call::Connect: return connect(words[1]);
    case Call::Recv: return receive(*socket, buffer_at(words, 1), words[3]);
    case Call::Resolve: resolved_ = kovra::host::text_at(words, 0); return 0;
    case Call::Random: std::ranges::fill(buffer_at(words, 0), 0); return words[1];
    default: break;
    }

    if (socket && call == Call::Write) {
        const std::string_view taken = kovra::host::text_at(words, 1).substr(0, most_per_call);
        socket->sent += taken;
        return taken.size();
    }
    if (socket && call == Call::Close) {
        base::ensure(std::exchange(socket->open, false), "a socket was closed twice");
        return 0;
    }
    return std::nullopt;
}

int64_t FakeServers::connect(uint16_t port) {
    if (scripts.empty())
        return std::to_underlying(kovra::Errno::ConnectionRefused);
    connections.push_back({base::format("{}:{}", resolved_, port), std::move(scripts.front())});
    scripts.pop_front();
    return FIRST_SOCKET + connections.size() - 1;
}

// A client that looks whether anything more has come finds only the rest of what it has begun to receive: the next
// string of the script is the answer to its next request, and so is the end of the script.
int64_t FakeServers::receive(Connection& connection, std::span<char> buffer, uint64_t timeout_ms) const {
    if (timeout_ms == kovra::net::TcpStream::PROBE_MS && !connection.begun)
        return std::to_underlying(kovra::Errno::WouldBlock);
    if (connection.script.empty())
        return 0;
    if (const auto* error = std::get_if<kovra::Errno>(&connection.script.front()))
        return std::to_underlying(*error);

    std::string& bytes = std::get<std::string>(connection.script.front());
    const size_t count = bytes.copy(buffer.data(), std::min(buffer.size(), most_per_call));
    connection.begun = !bytes.erase(0, count).empty();
    if (!connection.begun)
        connection.script.pop_front();
    return count;
}

} // namespace support
