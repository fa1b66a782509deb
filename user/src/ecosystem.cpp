#include "user/src/ecosystem.h"

#include "base/bounded.h"
#include "base/format.h"
#include "base/math.h"
#include "base/text.h"
#include "base/utf8.h"
#include "user/src/fs.h"
#include "user/src/net/http.h"
#include "user/src/process.h"

namespace kovra::ecosystem {
namespace {

constexpr std::string_view NETWORK_ERROR = "NETWORK_ERROR";
constexpr std::string_view SESSION_OVER = "Oturum süresi doldu, yeniden giriş yapın.";

// Otherwise each answer could grow the jar, the Cookie line of every later request and the session file a little more.
// These are the least that a web browser keeps.
constexpr size_t MAX_COOKIES = 50;
constexpr size_t MAX_COOKIE_BYTES = 4096;

constexpr base::TextPair ERROR_TEXTS[]{
    {"UNAUTHORIZED", SESSION_OVER},
    {"UNAUTHENTICATED", SESSION_OVER},
    {NETWORK_ERROR, "Kovra sunucularına ulaşılamıyor. Ağ bağlantısını kontrol edin."},
    {"ACCOUNT_LOCKED", "Çok fazla başarısız deneme. Birkaç dakika sonra tekrar deneyin."},
    {"UNKNOWN_DEVICE", "Bu cihaz daha önce kullanılmamış."},
    {"INVALID_CREDENTIALS", "E-Kovra adresi veya şifre hatalı."},
};

std::string cookie_header(const net::Fields& cookies) {
    std::vector<std::string> pairs;
    for (const auto& [name, value] : cookies)
        pairs.push_back(name + '=' + value);
    return base::join(pairs, "; ");
}

Result<> save(const net::Fields& cookies) {
    std::string text;
    for (const auto& [name, value] : cookies)
        base::append(text, "{}={}\n", name, value);

    // The cookies are as good as the password.
    make_config_folder();
    return fs::write_secret(session_path(), text);
}

// A redirect may have led elsewhere, and a stranger has no say in the session.
bool is_from_service(const net::Response& response) {
    const auto service = net::Url::parse(API_BASE);
    const auto source = net::Url::parse(response.url);
    return service && source && service->same_origin(*source);
}

} // namespace

std::string ApiError::text() const {
    const auto* known = std::ranges::find(ERROR_TEXTS, code, &base::TextPair::first);
    if (known != std::end(ERROR_TEXTS))
        return std::string(known->second);
    return message.empty() ? base::format("Sunucu hatası ({}).", status) : message;
}

json::Value parse_answer(std::string_view body) {
    if (body.size() > ANSWER_LIMIT.most)
        return {};
    return json::parse(body).value_or(json::Value{});
}

std::string loggable(std::string_view text, std::span<const std::string_view> secrets) {
    constexpr std::string_view HIDDEN = "***";

    std::string shown(text);
    for (const std::string_view secret : secrets) {
        if (!secret.empty())
            shown = base::replace_all(shown, secret, HIDDEN);
    }

    // C0, DEL and C1 would steer the console.
    std::string line;
    for (const char32_t code : base::utf8::chars(shown)) {
        const bool is_control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        base::utf8::append(line, is_control ? U' ' : code);
        if (line.size() > LOGGABLE_BYTES)
            return base::cut_visibly(line, LOGGABLE_BYTES);
    }
    return line;
}

std::string config_folder() {
    return base::format("/home/{}/.config/kovra", process::username());
}

void make_config_folder() {
    const std::string folder = config_folder();
    static_cast<void>(fs::mkdir(folder.substr(0, folder.rfind('/'))));
    static_cast<void>(fs::mkdir(folder));
}

std::string session_path() {
    return config_folder() + "/session";
}

Client Client::load() {
    const std::string text = fs::read_text(session_path()).value_or("");

    Client client;
    for (const std::string_view line : base::lines(text)) {
        const auto cookie = base::split_once(line, "=");
        if (cookie && net::is_header_safe(line) && line.size() <= MAX_COOKIE_BYTES &&
            client.cookies.size() < MAX_COOKIES)
            client.cookies.emplace_back(*cookie);
    }
    return client;
}

ApiResult<net::Response> Client::exchange(std::string_view method, std::string_view path, std::optional<Body> body,
                                          net::BodyLimit limit) {
    net::Request request{.method = std::string(method),
                         .url = base::format("{}{}", API_BASE, path),
                         .headers = {{"Accept", "application/json"}},
                         .limit = limit};
    if (!cookies.empty())
        request.headers.emplace_back("Cookie", cookie_header(cookies));
    if (body) {
        request.headers.emplace_back("Content-Type", body->content_type);
        request.body = base::as_bytes(body->bytes);
    }

    auto response = net::request(std::move(request));
    if (!response)
        return std::unexpected(ApiError{std::string(NETWORK_ERROR), response.error()});
    if (is_from_service(*response))
        update_jar(*response);
    return std::move(*response);
}

ApiResult<json::Value> Client::send(std::string_view method, std::string_view path, std::optional<Body> body,
                                    net::BodyLimit limit) {
    const net::Response response = TRY(exchange(method, path, body, limit));
    json::Value answer = parse_answer(response.text());
    if (!response.is_error())
        return answer;
    return std::unexpected(
        ApiError{std::string(answer.get("error").text()), std::string(answer.get("message").text()), response.status});
}

void Client::update_jar(const net::Response& response) {
    const net::Fields changes = response.cookies();
    for (const auto& [name, value] : changes) {
        remove_cookie(name);

        // A cookie that cannot be sent back would make every later request fail. The oldest make room.
        if (!value.empty() && net::is_header_safe(name + value) && name.size() + value.size() < MAX_COOKIE_BYTES)
            cookies.emplace_back(name, value);
        if (cookies.size() > MAX_COOKIES)
            cookies.erase(cookies.begin());
    }
    if (response.status == UNAUTHORIZED)
        remove_cookie(SESSION_COOKIE);

    // If this fails, the session still lasts as long as the program.
    if (!changes.empty() || response.status == UNAUTHORIZED)
        static_cast<void>(save(cookies));
}

void Client::remove_cookie(std::string_view name) {
    std::erase_if(cookies, [&](const auto& cookie) { return cookie.first == name; });
}

} // namespace kovra::ecosystem
