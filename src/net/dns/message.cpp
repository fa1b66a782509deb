#include "net/dns/message.h"

#include "base/ascii.h"
#include "base/text.h"
#include "base/try.h"

namespace net::dns {

// A response that ends too early.
static constexpr Error convert_error(base::Missing, base::As<Error>) {
    return Error::ServerFailure;
}

namespace {

namespace header {
constexpr size_t ID = 0, FLAGS = 2, QUESTIONS = 4, ANSWERS = 6, AUTHORITIES = 8, ADDITIONAL = 10, SIZE = 12;
}

// What follows the name in a record, before its data.
namespace record {
constexpr size_t TYPE_AND_CLASS = 0, TTL = 4, DATA_LENGTH = 8, SIZE = 10;
}

constexpr uint16_t RESPONSE = 0x8000;
constexpr uint16_t TRUNCATED = 0x0200;
constexpr uint16_t RECURSION_DESIRED = 0x0100;
constexpr uint16_t RECURSION_AVAILABLE = 0x0080;
constexpr uint16_t RESULT_CODE = 0x000F;
constexpr uint16_t FORMAT_ERROR = 1;
constexpr uint16_t NO_SUCH_NAME = 3;
constexpr uint16_t NOT_IMPLEMENTED = 4;
constexpr uint16_t BAD_VERSION = 16;         // of EDNS: its high bits are in the options record
constexpr unsigned EXTENDED_CODE_SHIFT = 24; // in the options record's lifetime, above the header's four bits

constexpr uint32_t INTERNET_ADDRESS = 0x0001'0001; // type A, class IN
constexpr uint32_t INTERNET_ALIAS = 0x0005'0001;   // type CNAME, class IN
constexpr uint16_t OPTIONS = 41;                   // the pseudo-record of EDNS0
constexpr uint8_t POINTER = 0xC0;
constexpr size_t MAX_LABEL_SIZE = 63;
constexpr size_t MAX_NAME_SIZE = 253; // as text, without the final dot
// A name of 253 characters has at most 127 labels, which the size bounds. Each pointer must go back, so a name cannot
// loop; this bounds the jumps of one that walks back through the message a few bytes at a time.
constexpr int MAX_POINTERS = 128;
constexpr size_t MAX_ALIASES = 16;

// Lower-case labels.
using Name = std::vector<std::string>;

// Reads a name at the reader's place and leaves the reader behind it. A pointer must lead to a place before every one
// that the name has been read from so far (RFC 1035 allows only a prior occurrence): so no name can loop, point into
// itself or past the end.
Result<Name> read_name(base::Bytes message, base::Reader& in) {
    Name name;
    size_t size = 0;
    base::Reader at = in;
    size_t before = in.position();
    bool jumped = false;
    for (int pointers = 0;;) {
        const uint8_t length = TRY(at.u8());
        if (length >= POINTER) {
            const size_t target = (length & ~POINTER) << 8 | TRY(at.u8());
            if (!std::exchange(jumped, true))
                in = at;
            if (target >= before || ++pointers > MAX_POINTERS)
                return std::unexpected(Error::ServerFailure);
            before = target;
            at = base::Reader{message};
            TRY(at.take(target));
            continue;
        }
        if (length > MAX_LABEL_SIZE) // label types that nobody uses
            return std::unexpected(Error::ServerFailure);
        if (length == 0) {
            if (!jumped)
                in = at;
            return name;
        }

        size += length + (name.empty() ? 0 : 1);
        if (size > MAX_NAME_SIZE)
            return std::unexpected(Error::ServerFailure);
        name.push_back(base::ascii::to_lower(base::as_text(TRY(at.take(length)))));
    }
}

struct Record {
    Name owner;
    uint32_t type_and_class;
    uint32_t ttl;
    size_t data_offset;
    base::Bytes data;
};

Result<Record> read_record(base::Bytes message, base::Reader& in) {
    Name owner = TRY(read_name(message, in));
    const base::Bytes fields = TRY(in.take(record::SIZE));
    const size_t data_offset = in.position();
    return Record{.owner = std::move(owner),
                  .type_and_class = base::load_be<uint32_t>(fields, record::TYPE_AND_CLASS),
                  .ttl = base::load_be<uint32_t>(fields, record::TTL),
                  .data_offset = data_offset,
                  .data = TRY(in.take(base::load_be<uint16_t>(fields, record::DATA_LENGTH)))};
}

// The name that a CNAME record stands for, which must lie within its data.
Result<Name> alias_target(base::Bytes message, const Record& alias) {
    base::Reader in{message.first(alias.data_offset + alias.data.size())};
    TRY(in.take(alias.data_offset));
    return read_name(message, in);
}

} // namespace

std::string_view to_string(Error error) {
    switch (error) {
    case Error::NoServer: return "no DNS server (network not configured)";
    case Error::InvalidName: return "invalid host name";
    case Error::NoAnswer: return "DNS server did not answer";
    case Error::NotFound: return "host not found";
    case Error::ServerFailure: return "DNS server failure";
    }
    std::unreachable();
}

std::optional<wire::Packet> question(uint16_t id, std::string_view name) {
    base::Writer out;
    const base::MutableBytes fields = out.zeros(header::SIZE).bytes();
    base::store_be<uint16_t>(fields, header::ID, id);
    base::store_be<uint16_t>(fields, header::FLAGS, RECURSION_DESIRED);
    base::store_be<uint16_t>(fields, header::QUESTIONS, 1);

    for (const std::string_view label : base::split(base::trim_end(name, "."), ".")) {
        if (label.empty() || label.size() > MAX_LABEL_SIZE)
            return std::nullopt;
        out.u8(label.size()).put(label);
    }
    return out.u8(0).be<uint32_t>(INTERNET_ADDRESS).finish();
}

std::optional<wire::Packet> query(uint16_t id, std::string_view name) {
    base::Writer out;
    out.put(TRY(question(id, name)));
    base::store_be<uint16_t>(out.bytes(), header::ADDITIONAL, 1);

    // The root's options record: in its class the size we take, and in its lifetime version 0 without flags.
    return out.u8(0).be<uint16_t>(OPTIONS).be<uint16_t>(UDP_ANSWER_SIZE).be<uint32_t>(0).be<uint16_t>(0).finish();
}

bool refuses_options(base::Bytes response, uint16_t id, std::string_view name) {
    base::Reader in{response};
    const auto fields = in.take(header::SIZE);
    if (!fields || base::load_be<uint16_t>(*fields, header::ID) != id ||
        !(base::load_be<uint16_t>(*fields, header::FLAGS) & RESPONSE))
        return false;
    const uint16_t questions = base::load_be<uint16_t>(*fields, header::QUESTIONS);
    if (questions > 1 || (questions == 1 && !answers(response, id, name)))
        return false;

    const uint16_t code = base::load_be<uint16_t>(*fields, header::FLAGS) & RESULT_CODE;
    if (code == FORMAT_ERROR || code == NOT_IMPLEMENTED)
        return true;

    const auto count = [&](size_t field) { return base::load_be<uint16_t>(*fields, field); };
    if (questions == 1 && (!read_name(response, in) || !in.take(sizeof INTERNET_ADDRESS)))
        return false;
    const size_t records = size_t{count(header::ANSWERS)} + count(header::AUTHORITIES) + count(header::ADDITIONAL);
    for (size_t left = records; left > 0; --left) {
        const auto record = read_record(response, in);
        if (!record)
            return false;
        if (record->type_and_class >> 16 == OPTIONS)
            return (record->ttl >> EXTENDED_CODE_SHIFT << 4 | code) == BAD_VERSION;
    }
    return false;
}

bool answers(base::Bytes response, uint16_t id, std::string_view name) {
    base::Reader in{response};
    const auto fields = in.take(header::SIZE);
    if (!fields || base::load_be<uint16_t>(*fields, header::ID) != id ||
        !(base::load_be<uint16_t>(*fields, header::FLAGS) & RESPONSE) ||
        base::load_be<uint16_t>(*fields, header::QUESTIONS) != 1)
        return false;

    for (const std::string_view label : base::split(base::trim_end(name, "."), ".")) {
        const auto length = in.u8();
        const auto asked = length ? in.take(*length) : std::nullopt;
        if (!asked || !base::ascii::equals_ignoring_case(base::as_text(*asked), label))
            return false;
    }
    return in.u8() == 0 && in.be<uint32_t>() == INTERNET_ADDRESS;
}

bool is_truncated(base::Bytes response) {
    return response.size() >= header::SIZE && base::load_be<uint16_t>(response, header::FLAGS) & TRUNCATED;
}

Result<Answer> parse(base::Bytes response, uint16_t id) {
    base::Reader in{response};
    const base::Bytes fields = TRY(in.take(header::SIZE));
    const auto flags = base::load_be<uint16_t>(fields, header::FLAGS);
    if (base::load_be<uint16_t>(fields, header::ID) != id || !(flags & RESPONSE) || (flags & TRUNCATED) ||
        base::load_be<uint16_t>(fields, header::QUESTIONS) != 1)
        return std::unexpected(Error::ServerFailure);
    if (const uint16_t code = flags & RESULT_CODE; code != 0)
        return std::unexpected(code == NO_SUCH_NAME ? Error::NotFound : Error::ServerFailure);

    std::vector<Name> chain{TRY(read_name(response, in))};
    TRY(in.take(sizeof INTERNET_ADDRESS));

    std::vector<Record> records;
    for (auto left = base::load_be<uint16_t>(fields, header::ANSWERS); left > 0; --left)
        records.push_back(TRY(read_record(response, in)));

    // From the question's name to the name it is an alias of, and on; a chain that comes back ends.
    while (chain.size() <= MAX_ALIASES) {
        const auto alias = std::ranges::find_if(records, [&](const Record& record) {
            return record.type_and_class == INTERNET_ALIAS && record.owner == chain.back();
        });
        if (alias == records.end())
            break;
        Name target = TRY(alias_target(response, *alias));
        if (std::ranges::contains(chain, target))
            break;
        chain.push_back(std::move(target));
    }

    Answer answer{.ttl = UINT32_MAX};
    for (const Record& record : records) {
        if (record.type_and_class == INTERNET_ADDRESS && record.data.size() == sizeof(wire::Ipv4) &&
            std::ranges::contains(chain, record.owner)) {
            answer.addresses.push_back(wire::Ipv4::from_number(base::load_be<uint32_t>(record.data)));
            answer.ttl = std::min(answer.ttl, record.ttl);
        }
    }
    if (answer.addresses.empty())
        return std::unexpected(Error::NotFound);
    return answer;
}

bool self_test() {
    constexpr uint16_t ID = 0x1234;
    constexpr uint32_t TTL = 3600;
    constexpr wire::Ipv4 ADDRESS{{192, 0, 2, 1}};

    const auto asked = question(ID, "example.com");
    const auto sent = query(ID, "example.com");
    if (!asked || asked->size() != 29 || !sent || sent->size() != 29 + 11 || query(ID, "bad..name"))
        return false;

    base::Writer response;
    response.put(*asked).u8(POINTER).u8(header::SIZE).be<uint32_t>(INTERNET_ADDRESS).be<uint32_t>(TTL);
    response.be<uint16_t>(sizeof ADDRESS).put(ADDRESS.bytes);
    base::store_be<uint16_t>(response.bytes(), header::FLAGS, RESPONSE | RECURSION_DESIRED | RECURSION_AVAILABLE);
    base::store_be<uint16_t>(response.bytes(), header::ANSWERS, 1);

    const auto answer = parse(response.bytes(), ID);
    return answer && answer->addresses == Addresses{ADDRESS} && answer->ttl == TTL;
}

} // namespace net::dns
