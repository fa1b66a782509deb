#include "user/src/trust.h"

namespace {

constexpr std::string_view CERTIFICATES[]{
#include "tls/roots.inc"
};

} // namespace

constinit const std::span<const std::string_view> kovra::tls::x509::ROOTS = CERTIFICATES;
constinit const std::string_view kovra::ecosystem::API_BASE = KOVRA_API_BASE;
