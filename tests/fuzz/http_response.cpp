// HTTP responses. What comes of one must not depend on the pieces in which it arrives.
#include "base/format.h"
#include "base/panic.h"
#include "tests/support/fake_servers.h"
#include "user/src/net/http.h"

namespace {

std::string outcome(const std::string& input, size_t most_per_call) {
    support::FakeServers servers;
    servers.most_per_call = most_per_call;
    servers.scripts = {{input}};

    // A bound of the size that programs state, so that a body is refused, and an error's cut, within an input.
    const auto response = kovra::net::exchange({.limit = {4096, 256}}, {"host", "/"});
    if (!response)
        return response.error();
    // Where a redirect would lead, resolved against an address with a path and a query as the client resolves it.
    const kovra::net::Url base{"host", "/a/b?c", 80, false};
    const std::string target = base.redirected_to(response->redirect().value_or(""));
    return base::format("{} {} {} {} {}", response->status, response->cookies().size(),
                        kovra::net::Url::parse(response->redirect().value_or("")).has_value(),
                        kovra::net::Url::parse(target).has_value(), response->text());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(data, data + size);
    base::ensure(outcome(input, SIZE_MAX) == outcome(input, 1 + size % 23), "the size of the pieces made a difference");
    return 0;
}
