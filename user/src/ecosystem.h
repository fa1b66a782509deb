// The client of the online service, which answers in JSON and keeps a user signed in with cookies. The cookies outlive
// the program in the user's session file; it has no lock, so the last program to save wins.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>

#include "user/src/json.h"
#include "user/src/net/response.h"
#include "user/src/trust.h"

namespace kovra::ecosystem {

constexpr std::string_view SESSION_COOKIE = "kovra_session";
constexpr uint16_t UNAUTHORIZED = 401;

struct ApiError {
    std::string code;    // the service's, or "NETWORK_ERROR" when no answer came
    std::string message; // the service's, or the network's
    uint16_t status = 0; // 0 when there is none

    // For the user.
    std::string text() const;
};

template <class T>
using ApiResult = std::expected<T, ApiError>;

struct Body {
    std::string_view content_type;
    std::string_view bytes;

    static Body json(std::string_view text) { return {"application/json", text}; }
};

// What the service's answers may hold: JSON of a megabyte at most, which would already be a tree of a hundred thousand
// values, and of an error, enough to find its message in. A longer answer is refused, a longer error cut.
constexpr net::BodyLimit ANSWER_LIMIT{base::MIB, 64 * base::KIB};

// The most that `loggable` shows.
constexpr size_t LOGGABLE_BYTES = 300;

// The JSON of an answer's body, or Null when it is none, or when it is longer than an answer may be.
json::Value parse_answer(std::string_view body);

// Text that the service sent, made fit for one line of the system log, which every user may read: its control
// characters become spaces, the given secrets are hidden, and it is cut to a few hundred bytes.
std::string loggable(std::string_view text, std::span<const std::string_view> secrets = {});

// The folder of the user's own state, /home/NAME/.config/kovra.
std::string config_folder();

// Makes that folder if it can; the home itself is not made.
void make_config_folder();

std::string session_path();

class Client {
public:
    // With the session file's cookies, or with none.
    static Client load();

    // `path` follows API_BASE. A response of any status is a success here.
    ApiResult<net::Response> exchange(std::string_view method, std::string_view path, std::optional<Body> body = {},
                                      net::BodyLimit limit = ANSWER_LIMIT);

    // The answer's JSON, or Null when it is none. A status from 400 up, or no status, is an error.
    ApiResult<json::Value> send(std::string_view method, std::string_view path, std::optional<Body> body = {},
                                net::BodyLimit limit = ANSWER_LIMIT);

    net::Fields cookies;

private:
    void update_jar(const net::Response& response);
    void remove_cookie(std::string_view name);
};

} // namespace kovra::ecosystem
