// The pairing of this device, and the calls to the online service that it entitles to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "user/src/json.h"
#include "user/src/net/url.h"
#include "user/src/sys.h"

namespace kovra_agent {

using kovra::net::Outcome;

constexpr std::string_view CONFIG_PATH = "/etc/kovra-agent/config";

struct Config {
    std::string token; // never empty, and never printed
    std::string base;  // without a '/' at the end
};

// Nothing when the file cannot be read or names no token.
std::optional<Config> load_config();

// Only its owner can read the file.
kovra::Result<> save_config(const Config& config);

// The answer's JSON, or Null when it is none. The token does not follow a redirect to another scheme, host or port.
Outcome<kovra::json::Value> call(const Config& config, std::string_view method, std::string_view path,
                                 std::optional<std::string_view> body = {});

} // namespace kovra_agent
