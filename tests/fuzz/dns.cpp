// The replies of name and time servers, and host names.
#include <algorithm>
#include <cstdlib>

#include "net/dns/message.h"
#include "net/ntp/message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const base::Bytes bytes{data, size};

    const auto answer = net::dns::parse(bytes, base::Reader{bytes}.be<uint16_t>().value_or(0));
    if (answer && answer->addresses.empty())
        std::abort();
    net::dns::answers(bytes, base::Reader{bytes}.be<uint16_t>().value_or(0), "www.example.com");
    // The nonce that the reply hands back, so that the rest of the reply is read too.
    base::Reader originate{bytes.subspan(std::min<size_t>(bytes.size(), 24))};
    if (net::ntp::parse(bytes, originate.be<uint64_t>().value_or(0)).value_or(0) < 0)
        std::abort();

    net::dns::query(0, base::as_text(bytes));
    net::wire::Ipv4::parse(base::as_text(bytes));
    return 0;
}
