// DER and certificates, with the signature check that a peer's key and signature reach, and the search for a path
// through all the certificates that the input holds one after another.
#include "user/src/tls/der.h"
#include "user/src/tls/x509.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kovra::tls;

    // After the system was made, so that the clock is believed.
    constexpr int64_t LATER = 1'800'000'000;

    const base::Bytes input{data, size};
    if (const auto certificate = x509::Certificate::parse(input)) {
        static_cast<void>(certificate->signed_by(*certificate));
        static_cast<void>(
            x509::verify_chain(std::array{input}, "www.host.test", std::max(certificate->not_before, LATER)));
    }

    std::vector<base::Bytes> chain;
    base::Reader in{input};
    while (const auto element = der::read(in))
        chain.push_back(element->whole);
    static_cast<void>(x509::verify_chain(chain, "www.host.test", LATER));
    return 0;
}
