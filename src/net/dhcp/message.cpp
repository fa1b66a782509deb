#include "net/dhcp/message.h"

#include <utility>

#include "base/try.h"
#include "base/utf8.h"

namespace net::dhcp {
namespace {

using base::Bytes;
using wire::Ipv4;

namespace header {
constexpr size_t OPERATION = 0, HARDWARE_TYPE = 1, HARDWARE_LENGTH = 2, XID = 4, SECONDS = 8, FLAGS = 10;
constexpr size_t CIADDR = 12, YIADDR = 16, SIADDR = 20, CHADDR = 28, SNAME = 44, FILE = 108, COOKIE = 236, SIZE = 240;
constexpr size_t SNAME_SIZE = 64, FILE_SIZE = 128;
} // namespace header

constexpr uint8_t FROM_CLIENT = 1;
constexpr uint8_t FROM_SERVER = 2;
constexpr uint8_t ETHERNET = 1;
constexpr uint16_t ANSWER_BY_BROADCAST = 0x8000;
constexpr uint32_t MAGIC_COOKIE = 0x6382'5363;
constexpr size_t MIN_MESSAGE_SIZE = 300; // old relays drop shorter ones

enum Option : uint8_t {
    PAD = 0,
    NETMASK = 1,
    ROUTER = 3,
    DNS_SERVERS = 6,
    HOST_NAME = 12,
    DOMAIN_NAME = 15,
    REQUESTED_ADDRESS = 50,
    LEASE_TIME = 51,
    OVERLOAD = 52,
    MESSAGE_TYPE = 53,
    SERVER = 54,
    PARAMETERS = 55,
    MAX_MESSAGE_SIZE = 57,
    RENEWAL_TIME = 58,
    REBINDING_TIME = 59,
    CLIENT_IDENTIFIER = 61,
    END = 255,
};

constexpr std::string_view OUR_HOST_NAME = "kovra-os";
constexpr uint16_t OUR_MAX_MESSAGE_SIZE = 1500;
constexpr uint8_t WANTED[] = {NETMASK, ROUTER, DNS_SERVERS, DOMAIN_NAME, LEASE_TIME, RENEWAL_TIME, REBINDING_TIME};

constexpr uint32_t DEFAULT_LEASE_TIME = 3600;
constexpr Ipv4 DEFAULT_NETMASK{{255, 255, 255, 0}};

void put_option(base::Writer& out, Option option, Bytes data) {
    out.u8(option).u8(data.size()).put(data);
}

std::optional<uint32_t> exactly_u32(Bytes data) {
    return data.size() == sizeof(uint32_t) ? std::optional(base::load_be<uint32_t>(data)) : std::nullopt;
}

std::vector<Ipv4> address_list(Bytes data) {
    std::vector<Ipv4> addresses;
    for (base::Reader in{data}; const auto number = in.be<uint32_t>();)
        addresses.push_back(Ipv4::from_number(*number));
    return addresses;
}

// A server short of room may go on with its options in the header's `file` field, its `sname` field or both (RFC 2132
// 9.3), read in that order after the options field (RFC 2131 4.1). Only the options field may say so.
namespace overload {
constexpr uint8_t FILE = 1, SNAME = 2;
}

std::optional<Reply> with_options(Reply reply, base::Reader in, uint8_t* overloaded = nullptr) {
    Lease& lease = reply.lease;
    while (const auto option = in.u8()) {
        if (option == PAD)
            continue;
        if (option == END || in.empty())
            break;

        const Bytes data = TRY(in.take(*in.u8()));
        switch (*option) {
        case NETMASK: lease.netmask = Ipv4::from_number(TRY(exactly_u32(data))); break;
        case ROUTER: lease.router = Ipv4::from_number(base::Reader{data}.be<uint32_t>().value_or(0)); break;
        case DNS_SERVERS: lease.dns = address_list(data); break;
        case DOMAIN_NAME: lease.domain = base::utf8::lossy(data); break;
        case LEASE_TIME: lease.lease_time = TRY(exactly_u32(data)); break;
        case MESSAGE_TYPE: reply.message_type = Type{TRY(base::Reader{data}.u8())}; break;
        case SERVER: lease.server = Ipv4::from_number(TRY(exactly_u32(data))); break;
        case RENEWAL_TIME: lease.t1 = TRY(exactly_u32(data)); break;
        case REBINDING_TIME: lease.t2 = TRY(exactly_u32(data)); break;
        case OVERLOAD:
            if (overloaded)
                *overloaded = TRY(base::Reader{data}.u8());
            break;
        }
    }
    return reply;
}

void apply_defaults(Lease& lease) {
    if (lease.lease_time == 0)
        lease.lease_time = DEFAULT_LEASE_TIME;
    if (lease.t1 == 0 || lease.t1 >= lease.lease_time)
        lease.t1 = lease.lease_time / 2;
    if (lease.t2 <= lease.t1 || lease.t2 >= lease.lease_time)
        lease.t2 = 7 * (lease.lease_time / 8);
    if (lease.netmask == wire::NO_ADDRESS)
        lease.netmask = DEFAULT_NETMASK;
}

} // namespace

wire::Packet build(const Message& message) {
    base::Writer out;
    const base::MutableBytes fields = out.zeros(header::SIZE).bytes();
    fields[header::OPERATION] = FROM_CLIENT;
    fields[header::HARDWARE_TYPE] = ETHERNET;
    fields[header::HARDWARE_LENGTH] = sizeof message.mac;
    base::store_be<uint32_t>(fields, header::XID, message.xid);
    base::store_be<uint16_t>(fields, header::SECONDS, message.seconds);
    base::store_be<uint16_t>(fields, header::FLAGS, message.ciaddr == wire::NO_ADDRESS ? ANSWER_BY_BROADCAST : 0);
    base::store_be<uint32_t>(fields, header::CIADDR, message.ciaddr.number());
    base::copy(fields.subspan(header::CHADDR), message.mac.bytes);
    base::store_be<uint32_t>(fields, header::COOKIE, MAGIC_COOKIE);

    put_option(out, MESSAGE_TYPE, std::array{std::to_underlying(message.type)});
    put_option(out, CLIENT_IDENTIFIER, base::Writer{}.u8(ETHERNET).put(message.mac.bytes).bytes());
    if (message.requested)
        put_option(out, REQUESTED_ADDRESS, message.requested->bytes);
    if (message.server)
        put_option(out, SERVER, message.server->bytes);
    if (message.type == Type::Discover || message.type == Type::Request) {
        put_option(out, HOST_NAME, base::as_bytes(OUR_HOST_NAME));
        put_option(out, MAX_MESSAGE_SIZE, base::Writer{}.be<uint16_t>(OUR_MAX_MESSAGE_SIZE).bytes());
        put_option(out, PARAMETERS, WANTED);
    }
    out.u8(END);

    return out.zeros(MIN_MESSAGE_SIZE - std::min(out.size(), MIN_MESSAGE_SIZE)).finish();
}

std::optional<Reply> parse(Bytes bytes) {
    using base::load_be;

    base::Reader in{bytes};
    const Bytes fields = TRY(in.take(header::SIZE));
    if (fields[header::OPERATION] != FROM_SERVER || fields[header::HARDWARE_TYPE] != ETHERNET ||
        fields[header::HARDWARE_LENGTH] != sizeof(wire::Mac) ||
        load_be<uint32_t>(fields, header::COOKIE) != MAGIC_COOKIE)
        return std::nullopt;

    Reply reply{.xid = load_be<uint32_t>(fields, header::XID),
                .lease = {.address = Ipv4::from_number(load_be<uint32_t>(fields, header::YIADDR)),
                          .server = Ipv4::from_number(load_be<uint32_t>(fields, header::SIADDR))}};
    base::copy(reply.chaddr.bytes, fields.subspan(header::CHADDR, sizeof reply.chaddr));

    uint8_t overloaded = 0;
    reply = TRY(with_options(reply, in, &overloaded));
    if (overloaded & overload::FILE)
        reply = TRY(with_options(reply, base::Reader{fields.subspan(header::FILE, header::FILE_SIZE)}));
    if (overloaded & overload::SNAME)
        reply = TRY(with_options(reply, base::Reader{fields.subspan(header::SNAME, header::SNAME_SIZE)}));
    apply_defaults(reply.lease);
    return reply;
}

bool self_test() {
    constexpr Ipv4 ADDRESS{{10, 0, 2, 15}};
    constexpr Ipv4 GATEWAY{{10, 0, 2, 2}};
    const std::vector<Ipv4> resolvers{{{10, 0, 2, 3}}, {{1, 1, 1, 1}}};

    const auto discover = build({.type = Type::Discover, .mac = {{0x52, 0x54, 0x00, 0x12, 0x34, 0x56}}});

    base::Writer offer;
    offer.put(Bytes{discover}.first(header::SIZE));
    offer.bytes()[header::OPERATION] = FROM_SERVER;
    base::store_be<uint32_t>(offer.bytes(), header::YIADDR, ADDRESS.number());
    put_option(offer, MESSAGE_TYPE, std::array{std::to_underlying(Type::Offer)});
    put_option(offer, NETMASK, DEFAULT_NETMASK.bytes);
    put_option(offer, ROUTER, GATEWAY.bytes);
    put_option(offer, DNS_SERVERS, base::Writer{}.put(resolvers[0].bytes).put(resolvers[1].bytes).bytes());
    put_option(offer, LEASE_TIME, base::Writer{}.be<uint32_t>(3600).bytes());
    put_option(offer, SERVER, GATEWAY.bytes);

    const auto reply = parse(offer.u8(END).bytes());
    if (!reply || reply->message_type != Type::Offer || discover.size() < MIN_MESSAGE_SIZE)
        return false;

    const Lease& lease = reply->lease;
    return lease.address == ADDRESS && lease.netmask == DEFAULT_NETMASK && lease.router == GATEWAY &&
           lease.dns == resolvers && lease.lease_time == 3600 && lease.t1 == 1800 && lease.t2 == 3150;
}

} // namespace net::dhcp
