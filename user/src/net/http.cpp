#include "user/src/net/http.h"

#include "base/ascii.h"
#include "base/format.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "user/src/net/response_reader.h"

namespace kovra::net {
namespace {

using namespace std::string_view_literals;

constexpr int MAX_REQUESTS = 6;
constexpr size_t MAX_POOLED = 6;
constexpr uint64_t MAX_IDLE_MS = 9999;

// A whole request, redirects included, ends within this time, however slowly a server sends. A caller that expects a
// large body gets a second more for each 64 KiB of it.
constexpr uint64_t REQUEST_TIME_MS = 60'000;
constexpr uint64_t EXPECTED_BYTES_PER_SECOND = 64 * base::KIB;

constexpr std::pair<std::string_view, std::string_view> DEFAULT_HEADERS[]{
    {"User-Agent", "KovraOS/0.1.0"},
    {"Accept", "*/*"},
};

struct Pooled {
    Conn conn;
    Url origin;
    uint64_t last_used;
};

// The one that has waited longest comes first, or nearly so. At the program's end the kernel closes them.
[[clang::no_destroy]] constinit std::vector<Pooled> POOL;

std::optional<Conn> take_pooled(const Url& url) {
    const uint64_t now = sys::uptime_ms();
    std::erase_if(POOL, [&](const Pooled& idle) { return base::saturating_sub(now, idle.last_used) > MAX_IDLE_MS; });

    const auto found = std::ranges::find_if(
        POOL, [&](const Pooled& idle) { return idle.origin.host == url.host && idle.origin.same_origin(url); });
    if (found == POOL.end())
        return std::nullopt;

    std::swap(*found, POOL.back());
    Conn conn = std::move(POOL.back().conn);
    POOL.pop_back();
    return conn;
}

void put_pooled(const Url& url, Conn conn) {
    if (POOL.size() >= MAX_POOLED)
        POOL.erase(POOL.begin());
    POOL.push_back({std::move(conn), url, sys::uptime_ms()});
}

auto named(std::string_view name) {
    return [name](const auto& header) { return base::ascii::equals_ignoring_case(header.first, name); };
}

bool is_one_word(std::string_view text) {
    for (const char32_t code : base::utf8::chars(text)) {
        if (code == ' ' || base::unicode::is_control(code))
            return false;
    }
    return true;
}

// Paths and headers can come from a peer, who must not get to write a request of its own into ours.
Outcome<> check(const Request& request, const Url& url) {
    if (!is_one_word(request.method) || !is_one_word(url.host) || !is_one_word(url.path))
        return invalid_address(request.url);
    for (const auto& [name, value] : request.headers) {
        if (!is_header_safe(name) || !is_header_safe(value))
            return std::unexpected("geçersiz HTTP başlığı");
    }
    return {};
}

std::string request_text(const Request& request, const Url& url) {
    std::string text = base::format("{} {} HTTP/1.1\r\n", request.method, url.path);
    const auto add_header = [&](std::string_view name, const auto& value) {
        base::append(text, "{}: {}\r\n", name, value);
    };

    add_header("Host", url.host);
    for (const auto& [name, value] : DEFAULT_HEADERS) {
        if (std::ranges::none_of(request.headers, named(name)))
            add_header(name, value);
    }
    add_header("Connection", "keep-alive");
    for (const auto& [name, value] : request.headers)
        add_header(name, value);
    if (request.method != "GET" || !request.body.empty())
        add_header("Content-Length", request.body.size());

    text += "\r\n";
    text += base::as_text(request.body);
    return text;
}

// Methods whose repetition changes nothing more than the request once did (RFC 9110, 9.2.2): only these are sent
// again on their own.
bool may_repeat(std::string_view method) {
    constexpr std::string_view REPEATABLE[]{"GET", "HEAD", "OPTIONS", "TRACE", "PUT", "DELETE"};
    return std::ranges::contains(REPEATABLE, method);
}

std::string closed_unanswered(const Url& url) {
    return base::format("{}: bağlantı kapandı", url.host);
}

// Nothing when the peer closed the connection before one byte of the answer. The connection goes to the pool if it
// can be used again, and is closed if not.
std::optional<Outcome<Response>> transact(Conn conn, const Request& request, const Url& url) {
    if (const auto sent = conn.write(base::as_bytes(request_text(request, url))); !sent)
        return Outcome<Response>(std::unexpect, sent.error());

    ResponseReader reader{conn};
    Outcome<Response> response{reader.read(request.method == "HEAD", request.limit, request.expected_bytes)};
    if (reader.closed_unheard())
        return std::nullopt;
    if (response && reader.keep_alive())
        put_pooled(url, std::move(conn));
    return response;
}

uint64_t budget_ms(const Request& request) {
    return REQUEST_TIME_MS + request.expected_bytes / EXPECTED_BYTES_PER_SECOND * 1000;
}

Deadline deadline_of(const Request& request) {
    return Deadline::after(budget_ms(request));
}

Outcome<Response> exchange(const Request& request, const Url& url, Deadline deadline) {
    TRY(check(request, url));

    // The server may have closed an idle connection meanwhile, and then the request is worth a second try if sending
    // it twice does no harm. Anything else that ends the answer, tampering above all, is the answer.
    if (auto idle = take_pooled(url)) {
        idle->set_deadline(deadline);
        if (auto response = transact(std::move(*idle), request, url))
            return std::move(*response);
        if (!may_repeat(request.method))
            return std::unexpected(closed_unanswered(url));
    }

    if (auto response = transact(TRY(Conn::open(url, deadline)), request, url))
        return std::move(*response);
    return std::unexpected(closed_unanswered(url));
}

} // namespace

Outcome<Response> request(Request request) {
    const Deadline deadline = deadline_of(request);
    std::optional<Url> previous;
    for (int count = 0; count < MAX_REQUESTS; ++count) {
        const Url url = TRY(Url::parse(request.url));
        // What was asked for in secret is not fetched where anyone on the way can read and change it.
        if (previous && previous->https && !url.https)
            return std::unexpected(
                base::format("{}: şifreli adresten şifresiz adrese yönlendirme reddedildi", url.host));
        if (previous && !previous->same_origin(url)) {
            std::erase_if(request.headers, named("cookie"));
            std::erase_if(request.headers, named("authorization"));
        }

        auto exchanged = exchange(request, url, deadline);
        // Whatever failed last, it failed because the time was up, and the user should hear that.
        if (!exchanged && deadline.passed())
            return std::unexpected(
                base::format("{}: süre doldu, istek {} saniyede bitmedi", url.host, budget_ms(request) / 1000));
        Response response = TRY(std::move(exchanged));
        response.url = request.url;
        const auto location = response.redirect();
        if (!location || request.method != "GET")
            return response;

        request.url = url.redirected_to(*location);
        previous = url;
    }
    return std::unexpected("çok fazla yönlendirme");
}

Outcome<Response> exchange(const Request& request, const Url& url) {
    return exchange(request, url, deadline_of(request));
}

bool is_header_safe(std::string_view text) {
    return text.find_first_of("\r\n\0"sv) == text.npos;
}

void close_idle_connections() {
    POOL.clear();
}

} // namespace kovra::net
