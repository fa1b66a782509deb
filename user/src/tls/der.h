// The encoding of certificates: elements of a one-byte tag, a length and a content, which may hold further elements.
// Only the distinguished encoding is read (X.690): one way to write each length, integer and time.
#pragma once

#include <optional>

#include "base/bytes.h"

namespace kovra::tls::der {

constexpr uint8_t BOOLEAN = 0x01;
constexpr uint8_t INTEGER = 0x02;
constexpr uint8_t BIT_STRING = 0x03;
constexpr uint8_t OCTET_STRING = 0x04;
constexpr uint8_t NULL_ = 0x05;
constexpr uint8_t OBJECT_IDENTIFIER = 0x06;
constexpr uint8_t IA5_STRING = 0x16;
constexpr uint8_t UTC_TIME = 0x17;
constexpr uint8_t GENERALIZED_TIME = 0x18;
constexpr uint8_t SEQUENCE = 0x30;
constexpr uint8_t SET = 0x31;

// The bit of a tag that marks an element made of further elements.
constexpr uint8_t CONSTRUCTED = 0x20;

// A length byte from this value up only counts the bytes that hold the length.
constexpr uint8_t LONG_FORM = 0x80;

// Views into the bytes that it was read from.
struct Element {
    uint8_t tag;
    base::Bytes content;
    base::Bytes whole; // with the tag and the length
};

// Takes the next element; takes nothing when there is no complete one, or when its length is not written in the
// fewest bytes. Tags of more than one byte are not read.
std::optional<Element> read(base::Reader& in);

// Like read, but only an element with this tag.
std::optional<Element> expect(base::Reader& in, uint8_t tag);

// Takes the next element, which must have this tag, and returns a reader of its content.
std::optional<base::Reader> enter(base::Reader& in, uint8_t tag = SEQUENCE);

// The content of an element that fills the bytes, with nothing after it.
std::optional<base::Reader> whole(base::Bytes bytes, uint8_t tag = SEQUENCE);

// Takes a bit string and returns its bytes, without the count of unused bits, which must be 0.
std::optional<base::Bytes> bit_string(base::Reader& in);

// The content of an INTEGER, when it is written in the fewest bytes.
bool is_minimal_integer(base::Bytes content);

// A BOOLEAN's content: one byte, 0x00 or 0xFF.
std::optional<bool> boolean(base::Bytes content);

// Unix time, from "YYMMDDHHMMSSZ" or "YYYYMMDDHHMMSSZ" with every field in its range, and nothing else.
std::optional<int64_t> parse_time(const Element& time);

} // namespace kovra::tls::der
