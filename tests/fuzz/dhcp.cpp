// A DHCP client that hears replies with any options, in any order and at any time. It must always come to rest.
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

#include "tests/support/log.h"
#include "tests/support/network_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace net::dhcp;
    constexpr int MOST_ACTIONS_AT_ONCE = 3;

    parse({data, size});

    Client client{support::OUR_MAC, support::not_random};
    uint64_t now = 0;
    for (FuzzedDataProvider input{data, size}; input.remaining_bytes() > 0;) {
        const auto choice = input.ConsumeIntegral<uint8_t>();
        const auto amount = input.ConsumeIntegral<uint8_t>();
        switch (choice % 8) {
        case 0: client.link_up(now); break;
        case 1: client.link_down(); break;
        case 2: client.renew(now); break;
        case 3: client.release(); break;
        case 4: client.saw_address_in_use(support::OUR_ADDRESS); break;
        case 5: now += uint64_t{1} << amount % 44; break;
        default: client.receive(support::dhcp_reply(Type(choice / 32), input.ConsumeBytes<uint8_t>(amount)), now);
        }

        for (int actions = 0; !std::holds_alternative<Nothing>(client.poll(now)); ++actions) {
            if (actions == MOST_ACTIONS_AT_ONCE)
                std::abort();
        }
    }

    support::take_log();
    return 0;
}
