#include "user/src/bin/kovra_agent/service.h"

#include "base/format.h"
#include "base/key_value.h"
#include "base/utf8.h"
#include "user/src/ecosystem.h"
#include "user/src/fs.h"
#include "user/src/net/http.h"
#include "user/src/trust.h"

namespace kovra_agent {
namespace {

namespace fs = kovra::fs;
namespace json = kovra::json;
namespace net = kovra::net;

constexpr std::string_view CONFIG_FOLDER = "/etc/kovra-agent";
constexpr std::string_view TOKEN_KEY = "KOVRA_AGENT_TOKEN";
constexpr std::string_view BASE_KEY = "KOVRA_API_BASE";

// The text without the start of the secret at its end, where a cut may have left it: what is left of the secret there
// is too short for the hiding of secrets to find.
std::string_view without_cut_secret(std::string_view text, std::string_view secret) {
    for (size_t length = std::min(text.size(), secret.size()); length > 0; --length) {
        if (text.ends_with(secret.substr(0, length)))
            return text.substr(0, text.size() - length);
    }
    return text;
}

} // namespace

std::optional<Config> load_config() {
    const std::string text = fs::read_text(CONFIG_PATH).value_or("");

    Config config{.base = std::string(kovra::ecosystem::API_BASE)};
    for (const auto& [key, value] : base::settings(text)) {
        if (key == TOKEN_KEY)
            config.token = value;
        else if (key == BASE_KEY)
            config.base = base::trim_end(value, "/");
    }
    if (config.token.empty())
        return std::nullopt;
    return config;
}

kovra::Result<> save_config(const Config& config) {
    // A new file is readable by all until its mode is changed, and a descriptor opened meanwhile would read the token
    // later. In a folder that only root may enter, nobody can open it at all.
    constexpr uint32_t OWNER_ONLY = 0700;
    static_cast<void>(fs::mkdir(CONFIG_FOLDER));
    TRY(fs::chmod(CONFIG_FOLDER, OWNER_ONLY));
    // Refused before the old pairing is replaced, if `load_config` would read another token or address back.
    const auto token = base::setting_line(TOKEN_KEY, config.token);
    const auto address = base::setting_line(BASE_KEY, config.base);
    if (!token || !address)
        return std::unexpected(kovra::Errno::Invalid);
    return fs::write_secret(CONFIG_PATH, *token + *address);
}

Outcome<json::Value> call(const Config& config, std::string_view method, std::string_view path,
                          std::optional<std::string_view> body) {
    // The answers are JSON that the agent parses whole; of an error only what the log shows is read, and as much again
    // as the token takes up, so that a service that echoes it cannot show its start by cutting it off.
    const net::BodyLimit limit{kovra::ecosystem::ANSWER_LIMIT.most,
                               kovra::ecosystem::LOGGABLE_BYTES + config.token.size()};
    net::Request request{.method = std::string(method), .url = base::format("{}{}", config.base, path), .limit = limit};
    request.headers = {{"Authorization", "Bearer " + config.token}, {"Accept", "application/json"}};
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = base::as_bytes(*body);
    }

    const net::Response response = TRY(net::request(std::move(request)));
    if (response.is_error()) {
        const std::string_view shown =
            response.cut ? without_cut_secret(response.text(), config.token) : response.text();
        return std::unexpected(base::format("HTTP {} {}", response.status, base::utf8::lossy(shown)));
    }
    return kovra::ecosystem::parse_answer(response.text());
}

} // namespace kovra_agent
