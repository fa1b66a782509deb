#include "net/dns/resolver.h"

#include "arch/x86_64/pit.h"
#include "base/ascii.h"
#include "base/text.h"
#include "net/dns/cache.h"
#include "net/net.h"
#include "net/sockets.h"
#include "net/udp_port.h"
#include "sync/spin_lock.h"

namespace net::dns {
namespace {

using arch::x86_64::pit::uptime_ms;

constexpr size_t MAX_NAME_SIZE = 253;
constexpr size_t ATTEMPTS = 3;
constexpr uint64_t ATTEMPT_MS = 2000;

sync::SpinLock<Cache> CACHE;

// Whether a query carries the options record of EDNS, which some servers do not take.
enum class Dialect : bool { Plain, WithOptions };

std::optional<wire::Packet> query_in(Dialect dialect, uint16_t id, std::string_view name) {
    return dialect == Dialect::WithOptions ? query(id, name) : question(id, name);
}

// Over TCP each message goes after its length in two bytes (RFC 1035 4.2.2). The connection is closed on every way out.
Result<Answer> ask_over_tcp(wire::Ipv4 server, std::string_view name, Dialect dialect) {
    const uint16_t id = random_u32();
    const wire::Packet question = TRY_OR(query_in(dialect, id, name), Error::InvalidName);
    const uint64_t deadline = uptime_ms() + ATTEMPT_MS;
    const TcpHandle connection{TRY_OR(tcp_connect(server, PORT, ATTEMPT_MS), Error::NoAnswer)};

    base::Writer framed;
    framed.be<uint16_t>(question.size()).put(question);
    if (tcp_send(connection.id, framed.bytes()) != framed.size())
        return std::unexpected(Error::NoAnswer);

    std::vector<uint8_t> received;
    for (;;) {
        if (received.size() >= sizeof(uint16_t)) {
            const size_t size = sizeof(uint16_t) + base::load_be<uint16_t>(received);
            if (received.size() >= size) {
                const base::Bytes response = base::Bytes{received}.subspan(sizeof(uint16_t), size - sizeof(uint16_t));
                return answers(response, id, name) ? parse(response, id) : std::unexpected(Error::ServerFailure);
            }
        }
        const uint64_t now = uptime_ms();
        if (now >= deadline)
            return std::unexpected(Error::NoAnswer);
        const auto piece = tcp_receive(connection.id, UINT16_MAX, deadline - now);
        if (!piece || piece->empty())
            return std::unexpected(Error::NoAnswer);
        received.append_range(*piece);
    }
}

// Each question leaves from a port of its own with an id of its own, both drawn at random, so that an answer forged by
// someone who cannot see it has to hit both at once; and only an answer to that very question counts. An answer that
// the server has cut short is asked for again over TCP, where nothing is cut; a server that does not take the options
// record is asked once more without it, as one that predates EDNS expects.
Result<Answer> ask(wire::Ipv4 server, std::string_view name, Dialect dialect = Dialect::WithOptions) {
    const uint16_t id = random_u32();
    const wire::Packet question = TRY_OR(query_in(dialect, id, name), Error::InvalidName);
    const UdpPort port = TRY_OR(UdpPort::bind(), Error::ServerFailure);
    port.send(server, PORT, question);

    const uint64_t deadline = uptime_ms() + ATTEMPT_MS;
    while (const auto response = port.receive_from(server, PORT, deadline)) {
        if (dialect == Dialect::WithOptions && refuses_options(*response, id, name))
            return ask(server, name, Dialect::Plain);
        if (answers(*response, id, name))
            return is_truncated(*response) ? ask_over_tcp(server, name, dialect) : parse(*response, id);
    }
    return std::unexpected(Error::NoAnswer);
}

Result<Answer> ask_in_turn(const Addresses& servers, std::string_view name) {
    Error failure = Error::NoAnswer;
    for (size_t attempt = 0; attempt < ATTEMPTS; ++attempt) {
        const auto answer = ask(servers[attempt % servers.size()], name);
        if (answer || answer.error() == Error::NotFound || answer.error() == Error::InvalidName)
            return answer;
        if (answer.error() == Error::ServerFailure)
            failure = Error::ServerFailure;
    }
    return std::unexpected(failure);
}

} // namespace

Result<Addresses> resolve(std::string_view name) {
    if (const auto address = wire::Ipv4::parse(name))
        return Addresses{*address};

    const std::string key = base::ascii::to_lower(base::trim_end(name, "."));
    if (key.empty() || key.size() > MAX_NAME_SIZE)
        return std::unexpected(Error::InvalidName);
    if (auto remembered = CACHE.lock()->find(key, uptime_ms()))
        return std::move(*remembered);

    const auto current = config();
    if (!current || current->dns.empty())
        return std::unexpected(Error::NoServer);

    const Answer answer = TRY(ask_in_turn(current->dns, key));
    CACHE.lock()->store(key, answer, uptime_ms());
    return answer.addresses;
}

} // namespace net::dns
