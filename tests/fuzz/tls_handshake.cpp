// The TLS handshake and the records after it. An input is a root to believe, behind its 16-bit length, and then all
// that the server sends. The client's random bytes are zero here, so a seed can hold a whole sound conversation.
#include "tests/support/fake_servers.h"
#include "tests/support/trust.h"
#include "user/src/net/http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    base::Reader in{{data, size}};
    support::trust_also(in.take(in.be<uint16_t>().value_or(0)).value_or(base::Bytes{}));

    support::FakeServers servers;
    servers.scripts = {{std::string(base::as_text(in.rest()))}};
    static_cast<void>(kovra::net::request({.url = "https://localhost/", .limit = {4096, 256}}));
    return 0;
}
