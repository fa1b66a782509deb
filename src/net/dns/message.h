// The bytes of DNS queries for IPv4 addresses, and of their answers (RFC 1035).
#pragma once

#include <expected>

#include "net/wire.h"

namespace net::dns {

constexpr uint16_t PORT = 53;

enum class Error : uint8_t { NoServer, InvalidName, NoAnswer, NotFound, ServerFailure };

std::string_view to_string(Error error);

template <class T>
using Result = std::expected<T, Error>;

using Addresses = std::vector<wire::Ipv4>;

struct Answer {
    Addresses addresses; // at least one
    uint32_t ttl;        // the shortest of theirs, in seconds
};

// What a query says that this system takes over UDP (EDNS0, RFC 6891): an answer that a larger datagram would carry
// would come in fragments, which the stack drops, so the server is to say instead that it truncated it.
constexpr uint16_t UDP_ANSWER_SIZE = 1232;

// The header and the question of a query for the address of `name`, which a response repeats. Nothing when a label of
// the name is empty or too long.
std::optional<wire::Packet> question(uint16_t id, std::string_view name);

// The question with the size of answer that we take.
std::optional<wire::Packet> query(uint16_t id, std::string_view name);

// Whether a server has answered our query (the one with `id`, for `name`), which carried the options record, as one
// that does not speak EDNS does, by a format error or "not implemented", or as one that speaks another version of it,
// by BADVERS (RFC 6891 6.2.2, 7): the question is then asked again without the record. Such a server may leave the
// question out of its answer. Every part of the response is read for the last, and one that does not read cleanly
// says nothing.
bool refuses_options(base::Bytes response, uint16_t id, std::string_view name);

// Whether the bytes are a response to that query: its id, and its one question, the address of `name` (RFC 5452). Names
// are compared without regard to case.
bool answers(base::Bytes response, uint16_t id, std::string_view name);

// A response that the server cut short, to be asked for again over TCP (RFC 7766).
bool is_truncated(base::Bytes response);

// The addresses of the question's name, or of the names that it is an alias of, followed from it through the CNAME
// records; records of other owners are not taken. Fails with `NotFound` or `ServerFailure`, which is also the answer
// to a truncated response and to a name whose pointer does not lead back.
Result<Answer> parse(base::Bytes response, uint16_t id);

bool self_test();

} // namespace net::dns
