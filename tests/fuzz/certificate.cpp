// DER and certificates, with the signature check that a peer's key and signature reach.
#include "user/src/tls/x509.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kovra::tls::x509;

    const base::Bytes input{data, size};
    if (const auto certificate = Certificate::parse(input)) {
        static_cast<void>(certificate->signed_by(*certificate));
        static_cast<void>(verify_chain(std::array{input}, "www.host.test", certificate->not_before));
    }
    return 0;
}
