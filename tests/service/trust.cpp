// Takes the place of user/src/trust.cpp in the trusting-* programs: they also believe the authority that was made for
// this build's tests, and their online service is the stand-in.
#include "user/src/trust.h"

namespace {

constexpr std::string_view CERTIFICATES[]{
#include "test-ca/root.inc"
#include "tls/roots.inc"
};

} // namespace

constinit const std::span<const std::string_view> kovra::tls::x509::ROOTS = CERTIFICATES;
constinit const std::string_view kovra::ecosystem::API_BASE = "https://" STAND_IN_HOST ":8443/api";
