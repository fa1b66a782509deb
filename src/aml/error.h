// The one error type of the AML interpreter and of the queries built on it.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace aml::interp {

struct AmlError {
    enum class Kind : uint8_t { UnexpectedEnd, UnknownOpcode, NameNotFound, Type, Timeout, TooDeep, Fatal };

    Kind kind;
    uint16_t opcode = 0;   // UnknownOpcode: two-byte opcodes are 0x5Bxx
    uint32_t position = 0; // UnknownOpcode: offset in the table or method body
    std::string text = {}; // NameNotFound: the path; Type: the message
};

template <class T>
using Result = std::expected<T, AmlError>;
using Failure = std::unexpected<AmlError>;

Failure unexpected_end();
Failure unknown_opcode(uint16_t opcode, size_t position);
Failure name_not_found(std::string_view path);
Failure type_error(const char* message);
Failure timeout();
Failure too_deep();
Failure fatal();

} // namespace aml::interp

namespace aml {
using interp::AmlError;
using interp::Result;
} // namespace aml
