// Field units: named ranges of bits in memory, I/O ports, PCI configuration space, the embedded controller or CMOS.
#pragma once

#include "aml/interp.h"

namespace aml::region {

// The field is taken by value: an access may run AML, which moves the namespace's nodes.

// An Integer for up to 64 bits, otherwise a Buffer.
Result<Value> read_field(Interpreter& interpreter, value::FieldUnit field);
Result<void> write_field(Interpreter& interpreter, value::FieldUnit field, const Value& value);

} // namespace aml::region
