#include "user/src/net/response.h"

#include "base/ascii.h"
#include "base/text.h"
#include "base/try.h"

namespace kovra::net {
namespace {

constexpr std::array<uint16_t, 5> REDIRECT_STATUSES{301, 302, 303, 307, 308};

bool is_token_character(char code) {
    return base::ascii::is_alphanumeric(code) || std::string_view("!#$%&'*+-.^_`|~").contains(code);
}

std::vector<std::string_view> values_of(std::string_view head, std::string_view name) {
    std::vector<std::string_view> values;
    for (const std::string_view line : base::lines(base::split_once(head, "\n").value_or(base::TextPair{}).second)) {
        const auto field = header_field(line);
        if (field && base::ascii::equals_ignoring_case(field->first, name))
            values.push_back(field->second);
    }
    return values;
}

} // namespace

std::optional<std::pair<std::string_view, std::string_view>> header_field(std::string_view line) {
    const auto [name, value] = TRY(base::split_once(line, ":"));
    if (name.empty() || !std::ranges::all_of(name, is_token_character) || !is_field_text(value))
        return std::nullopt;
    return std::pair{name, base::trim(value, " \t")};
}

bool is_field_text(std::string_view text) {
    return std::ranges::all_of(text, [](char code) {
        const auto byte = static_cast<uint8_t>(code);
        return code == '\t' || (byte >= ' ' && byte != 0x7F);
    });
}

std::vector<std::string_view> Response::headers(std::string_view name) const {
    return values_of(head, name);
}

std::optional<std::string_view> Response::header(std::string_view name) const {
    const auto values = values_of(head, name);
    return values.empty() ? std::nullopt : std::optional(values.front());
}

Fields Response::cookies() const {
    Fields cookies;
    for (const std::string_view value : values_of(head, "set-cookie")) {
        if (const auto cookie = base::split_once(value.substr(0, value.find(';')), "="))
            cookies.emplace_back(base::trim(cookie->first), base::trim(cookie->second));
    }
    return cookies;
}

std::optional<std::string_view> Response::redirect() const {
    return std::ranges::contains(REDIRECT_STATUSES, status) ? header("location") : std::nullopt;
}

} // namespace kovra::net
