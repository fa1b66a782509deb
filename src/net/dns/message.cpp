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
constexpr size_t ID = 0, FLAGS = 2, QUESTIONS = 4, ANSWERS = 6, SIZE = 12;
}

// What follows the name in a record, before its data.
namespace record {
constexpr size_t TYPE_AND_CLASS = 0, TTL = 4, DATA_LENGTH = 8, SIZE = 10;
}

constexpr uint16_t RESPONSE = 0x8000;
constexpr uint16_t RECURSION_DESIRED = 0x0100;
constexpr uint16_t RECURSION_AVAILABLE = 0x0080;
constexpr uint16_t RESULT_CODE = 0x000F;
constexpr uint16_t NO_SUCH_NAME = 3;

constexpr uint32_t INTERNET_ADDRESS = 0x0001'0001; // type A, class IN
constexpr uint8_t POINTER = 0xC0;
constexpr size_t MAX_LABEL_SIZE = 63;
constexpr int MAX_LABELS = 128;

// A pointer ends a name. It is never followed, so it cannot loop.
Result<void> skip_name(base::Reader& in) {
    for (int label = 0; label < MAX_LABELS; ++label) {
        const uint8_t length = TRY(in.u8());
        TRY(in.take(length >= POINTER ? 1 : length));
        if (length == 0 || length >= POINTER)
            return {};
    }
    return std::unexpected(Error::ServerFailure);
}

Result<void> read_record(base::Reader& in, Answer& answer) {
    TRY(skip_name(in));
    const base::Bytes fields = TRY(in.take(record::SIZE));
    const base::Bytes data = TRY(in.take(base::load_be<uint16_t>(fields, record::DATA_LENGTH)));

    if (base::load_be<uint32_t>(fields, record::TYPE_AND_CLASS) == INTERNET_ADDRESS &&
        data.size() == sizeof(wire::Ipv4)) {
        answer.addresses.push_back(wire::Ipv4::from_number(base::load_be<uint32_t>(data)));
        answer.ttl = std::min(answer.ttl, base::load_be<uint32_t>(fields, record::TTL));
    }
    return {};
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

std::optional<wire::Packet> query(uint16_t id, std::string_view name) {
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

Result<Answer> parse(base::Bytes response, uint16_t id) {
    base::Reader in{response};
    const base::Bytes fields = TRY(in.take(header::SIZE));
    const auto flags = base::load_be<uint16_t>(fields, header::FLAGS);
    if (base::load_be<uint16_t>(fields, header::ID) != id || !(flags & RESPONSE))
        return std::unexpected(Error::ServerFailure);
    if (const uint16_t code = flags & RESULT_CODE; code != 0)
        return std::unexpected(code == NO_SUCH_NAME ? Error::NotFound : Error::ServerFailure);

    for (auto left = base::load_be<uint16_t>(fields, header::QUESTIONS); left > 0; --left) {
        TRY(skip_name(in));
        TRY(in.take(sizeof INTERNET_ADDRESS));
    }

    Answer answer{.ttl = UINT32_MAX};
    for (auto left = base::load_be<uint16_t>(fields, header::ANSWERS); left > 0; --left)
        TRY(read_record(in, answer));

    if (answer.addresses.empty())
        return std::unexpected(Error::NotFound);
    return answer;
}

bool self_test() {
    constexpr uint16_t ID = 0x1234;
    constexpr uint32_t TTL = 3600;
    constexpr wire::Ipv4 ADDRESS{{192, 0, 2, 1}};

    const auto question = query(ID, "example.com");
    if (!question || question->size() != 29 || query(ID, "bad..name"))
        return false;

    base::Writer response;
    response.put(*question).u8(POINTER).u8(header::SIZE).be<uint32_t>(INTERNET_ADDRESS).be<uint32_t>(TTL);
    response.be<uint16_t>(sizeof ADDRESS).put(ADDRESS.bytes);
    base::store_be<uint16_t>(response.bytes(), header::FLAGS, RESPONSE | RECURSION_DESIRED | RECURSION_AVAILABLE);
    base::store_be<uint16_t>(response.bytes(), header::ANSWERS, 1);

    const auto answer = parse(response.bytes(), ID);
    return answer && answer->addresses == Addresses{ADDRESS} && answer->ttl == TTL;
}

} // namespace net::dns
