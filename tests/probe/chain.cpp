// probe chain HOST TIME ROOT.der LEAF.der...: prints "Valid", or the name of what is wrong with the chain.
#include "base/number.h"
#include "base/try.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"
#include "tests/support/trust.h"
#include "user/src/tls/x509.h"

namespace {

constexpr std::array<std::string_view, 20> ERROR_NAMES{
    "Malformed", "Expired",  "UntrustedRoot", "BadSignature", "NotCa",          "WrongHost",  "UnsupportedAlgorithm",
    "TooLong",   "WeakKey",  "WrongPurpose",  "KeyUsage",     "NameConstraint", "PathLength", "UnknownCritical",
    "LeafIsCa",  "AltNames", "WrongClock",    "Policy",       "KeyIdentifier", "MarkedCritical",
};

probe::Outcome check_chain(probe::Arguments arguments) {
    const int64_t now = TRY_OR(base::parse<int64_t>(arguments[1]), "the time is not a number");
    std::vector<std::vector<uint8_t>> files;
    for (const std::string_view path : arguments.subspan(2))
        files.push_back(TRY(probe::read_input(path)));

    support::trust_also(files.front());
    const std::vector<base::Bytes> chain(files.begin() + 1, files.end());
    const auto key = kovra::tls::x509::verify_chain(chain, arguments[0], now);
    support::write_stdout(key ? "Valid" : ERROR_NAMES[std::to_underlying(key.error())]);
    return {};
}

const probe::Command COMMAND{"chain", "HOST TIME ROOT.der LEAF.der...", 3, check_chain};

} // namespace
