// probe get URL [ROOT.der]: writes the body of the response. The root is believed beside the built-in ones.
#include "base/try.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"
#include "tests/support/trust.h"
#include "user/src/net/http.h"

namespace {

probe::Outcome get(probe::Arguments arguments) {
    const auto root = arguments.size() > 1 ? TRY(probe::read_input(arguments[1])) : std::vector<uint8_t>{};
    support::trust_also(root);
    namespace net = kovra::net;
    const net::BodyLimit everything{net::MAX_BODY_BYTES, net::MAX_BODY_BYTES};
    support::write_stdout(TRY(net::request({.url = std::string(arguments[0]), .limit = everything})).text());
    return {};
}

const probe::Command COMMAND{"get", "URL [ROOT.der]", 1, get};

} // namespace
