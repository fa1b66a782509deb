#include "net/dns/resolver.h"

#include "arch/x86_64/pit.h"
#include "base/ascii.h"
#include "base/text.h"
#include "net/dns/cache.h"
#include "net/net.h"
#include "net/udp_port.h"
#include "sync/spin_lock.h"

namespace net::dns {
namespace {

using arch::x86_64::pit::uptime_ms;

constexpr size_t MAX_NAME_SIZE = 253;
constexpr size_t ATTEMPTS = 3;
constexpr uint64_t ATTEMPT_MS = 2000;

sync::SpinLock<Cache> CACHE;

// Each question leaves from a port of its own with an id of its own, both drawn at random, so that an answer forged by
// someone who cannot see it has to hit both at once; and only an answer to that very question counts.
Result<Answer> ask(wire::Ipv4 server, std::string_view name) {
    const uint16_t id = random_u32();
    const wire::Packet question = TRY_OR(query(id, name), Error::InvalidName);
    const UdpPort port = TRY_OR(UdpPort::bind(), Error::ServerFailure);
    port.send(server, PORT, question);

    const uint64_t deadline = uptime_ms() + ATTEMPT_MS;
    while (const auto response = port.receive_from(server, PORT, deadline)) {
        if (answers(*response, id, name))
            return parse(*response, id);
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
