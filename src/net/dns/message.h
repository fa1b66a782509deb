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

// Nothing when a label of the name is empty or too long.
std::optional<wire::Packet> query(uint16_t id, std::string_view name);

// Whether the bytes are a response to that query: its id, and its one question, the address of `name` (RFC 5452). Names
// are compared without regard to case.
bool answers(base::Bytes response, uint16_t id, std::string_view name);

// Fails with `NotFound` or `ServerFailure`.
Result<Answer> parse(base::Bytes response, uint16_t id);

bool self_test();

} // namespace net::dns
