// How values, targets and errors look in the log and in the shell: Integer(15), NameNotFound("\\_SB_.FOO_").
#pragma once

#include <string>

#include "aml/error.h"
#include "aml/value.h"

namespace aml {

std::string debug_text(const Value& value);
std::string debug_text(const Target& target);
std::string debug_text(const AmlError& error);

// Both can be arguments of base::format and the log.
namespace value {
inline std::string to_string(const Value& value) {
    return debug_text(value);
}
} // namespace value

namespace interp {
inline std::string to_string(const AmlError& error) {
    return debug_text(error);
}
} // namespace interp

} // namespace aml
