#include "tests/support/trust.h"

#include "user/src/trust.h"

namespace {

constinit std::string_view certificates[]{
    {},
#include "tls/roots.inc"
};

} // namespace

constinit const std::span<const std::string_view> kovra::tls::x509::ROOTS = certificates;
constinit const std::string_view kovra::ecosystem::API_BASE = "http://service.test/api";

void support::trust_also(base::Bytes root) {
    certificates[0] = base::as_text(root);
}
