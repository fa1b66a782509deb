// Errors are built out of line, which keeps the stack frames of the recursive evaluator small.
#include "aml/error.h"

namespace aml::interp {

using enum AmlError::Kind;

Failure unexpected_end() {
    return Failure{AmlError{.kind = UnexpectedEnd}};
}

Failure unknown_opcode(uint16_t opcode, size_t position) {
    return Failure{AmlError{.kind = UnknownOpcode, .opcode = opcode, .position = static_cast<uint32_t>(position)}};
}

Failure name_not_found(std::string_view path) {
    return Failure{AmlError{.kind = NameNotFound, .text = std::string{path}}};
}

Failure type_error(const char* message) {
    return Failure{AmlError{.kind = Type, .text = message}};
}

Failure timeout() {
    return Failure{AmlError{.kind = Timeout}};
}

Failure too_deep() {
    return Failure{AmlError{.kind = TooDeep}};
}

Failure fatal() {
    return Failure{AmlError{.kind = Fatal}};
}

} // namespace aml::interp
