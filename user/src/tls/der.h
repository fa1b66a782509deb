// The encoding of certificates: elements of a one-byte tag, a length and a content, which may hold further elements.
#pragma once

#include <optional>

#include "base/bytes.h"

namespace kovra::tls::der {

constexpr uint8_t BOOLEAN = 0x01;
constexpr uint8_t INTEGER = 0x02;
constexpr uint8_t BIT_STRING = 0x03;
constexpr uint8_t OCTET_STRING = 0x04;
constexpr uint8_t OBJECT_IDENTIFIER = 0x06;
constexpr uint8_t UTC_TIME = 0x17;
constexpr uint8_t GENERALIZED_TIME = 0x18;
constexpr uint8_t SEQUENCE = 0x30;

// A length byte from this value up only counts the bytes that hold the length.
constexpr uint8_t LONG_FORM = 0x80;

// Views into the bytes that it was read from.
struct Element {
    uint8_t tag;
    base::Bytes content;
    base::Bytes whole; // with the tag and the length
};

// Takes the next element; takes nothing when there is no complete one. Lengths need not be minimal.
std::optional<Element> read(base::Reader& in);

// Like read, but only an element with this tag.
std::optional<Element> expect(base::Reader& in, uint8_t tag);

// Takes the next element, which must have this tag, and returns a reader of its content.
std::optional<base::Reader> enter(base::Reader& in, uint8_t tag = SEQUENCE);

// Takes a bit string and returns its bytes, without the count of unused bits.
std::optional<base::Bytes> bit_string(base::Reader& in);

// Unix time. The zone is taken to be UTC, and no field is checked against its range.
std::optional<int64_t> parse_time(const Element& time);

} // namespace kovra::tls::der
