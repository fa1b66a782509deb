// Whom programs believe and where they find the online service. Both are fixed when a program is linked: no file or
// argument changes them. Tests link their own definitions in the place of trust.cpp.
#pragma once

#include <span>
#include <string_view>

namespace kovra::tls::x509 {

// The root certificates in DER, from tls/roots.pem.
extern const std::span<const std::string_view> ROOTS;

} // namespace kovra::tls::x509

namespace kovra::ecosystem {

// Without a '/' at the end. It is the build setting KOVRA_API_BASE.
extern const std::string_view API_BASE;

} // namespace kovra::ecosystem
