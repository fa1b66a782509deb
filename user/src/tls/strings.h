// The string types of ASN.1 that names in certificates are written in (X.680; RFC 5280, 4.1.2.4), read as Unicode and
// prepared for comparison as RFC 4518 prepares them, so that a value compares the same in whichever type it is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"

namespace kovra::tls::x509 {

bool is_string_type(uint8_t tag);

// The value as text, or nothing when its bytes break its type: UTF-8 that is not, an odd BMPString, a surrogate or a
// character beyond Unicode, a byte above 127 in a type of ASCII. `tag` must be a string type.
std::optional<std::u32string> string_value(uint8_t tag, base::Bytes content);

// As RFC 4518 (2) prepares a value: controls and characters that show nothing are dropped, every kind of space is one
// space, letters are in lower case, and spaces at the ends go while runs of them inside are one. In UTF-8.
std::string prepared(std::u32string_view text);

} // namespace kovra::tls::x509
