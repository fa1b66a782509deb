#include "user/src/tls/hash.h"

#include "crypto/sha256.h"
#include "user/src/tls/sha512.h"

namespace kovra::tls {

std::vector<uint8_t> digest(Hash hash, base::Bytes data) {
    base::Writer out;
    if (hash == Hash::Sha256)
        return out.put(crypto::sha256(data)).finish();

    const sha512::State state = sha512::absorb(hash == Hash::Sha384 ? sha512::START_384 : sha512::START_512, data);
    for (const uint64_t word : std::span(state).first(digest_size(hash) / sizeof(uint64_t)))
        out.be<uint64_t>(word);
    return out.finish();
}

} // namespace kovra::tls
