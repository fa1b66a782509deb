#include "apps/kovra_crash/commands.h"

#include "apps/kovra_crash/reports.h"
#include "user/src/ecosystem.h"
#include "user/src/fs.h"
#include "user/src/io.h"

namespace kovra_crash {
namespace {

namespace ecosystem = kovra::ecosystem;
namespace io = kovra::io;

constexpr int USAGE_STATUS = 2;

// A session can begin before the network is up.
constexpr int MAX_RETRIES = 6;
constexpr uint64_t RETRY_PAUSE_MS = 10'000;

// Bad Request and Conflict: the service will never take this report, or has it already.
constexpr uint16_t FINAL_REFUSALS[]{400, 409};

bool is_signed_in(const ecosystem::Client& client) {
    return std::ranges::any_of(client.cookies, [](const auto& cookie) {
        return cookie.first == ecosystem::SESSION_COOKIE && !cookie.second.empty();
    });
}

std::vector<std::string_view> sessions_in(const kovra::net::Fields& cookies) {
    std::vector<std::string_view> values;
    for (const auto& [name, value] : cookies) {
        if (name == ecosystem::SESSION_COOKIE)
            values.push_back(value);
    }
    return values;
}

// Of an answer the sender uses nothing but an error's message, which a small JSON object holds.
constexpr kovra::net::BodyLimit ANSWER_LIMIT{16 * base::KIB, 16 * base::KIB};

// Tries again only when no answer came at all.
ecosystem::ApiResult<kovra::json::Value> post(ecosystem::Client& client, std::string_view body) {
    for (int retries = 0;; ++retries) {
        auto answer = client.send("POST", "/kovra-os/crash-reports", ecosystem::Body::json(body), ANSWER_LIMIT);
        if (answer || answer.error().status != 0 || retries == MAX_RETRIES)
            return answer;
        kovra::sys::sleep_ms(RETRY_PAUSE_MS);
    }
}

void send_report(ecosystem::Client& client, std::string_view name) {
    const auto report = kovra::fs::read_text(base::format("{}/{}", REPORT_FOLDER, name));
    if (!report)
        return;

    // The service's message might echo the session it was sent, and an answer may take it from the jar.
    const kovra::net::Fields cookies = client.cookies;
    const auto answer = post(client, request_body(name, *report));
    if (answer)
        io::print("kovra-crash: {} gönderildi\n", name);
    else
        io::print("kovra-crash: {} gönderilemedi: {}\n", name,
                  ecosystem::loggable(answer.error().message, sessions_in(cookies)));

    if (answer || std::ranges::contains(FINAL_REFUSALS, answer.error().status))
        mark_sent(name);
}

void upload() {
    const Names already_sent = sent();
    Names pending = reports();
    std::erase_if(pending, [&](const std::string& name) { return std::ranges::contains(already_sent, name); });
    if (pending.empty())
        return;

    auto client = ecosystem::Client::load();
    if (!is_signed_in(client))
        return io::print("kovra-crash: {} rapor var; Kovra hesabına giriş yapılmadığı için gönderilmedi\n",
                         pending.size());

    for (const std::string& name : pending)
        send_report(client, name);
}

void list() {
    const Names already_sent = sent();
    const Names names = reports();
    if (names.empty())
        io::print("Kayıtlı hata raporu yok.\n");
    for (const std::string& name : names)
        io::print("  {}  {}\n", name, std::ranges::contains(already_sent, name) ? "gönderildi" : "bekliyor");
}

} // namespace

int main(kovra::Arguments arguments) {
    const std::string_view command = arguments.size() > 1 ? arguments[1] : "upload";
    if (command == "upload") {
        upload();
    } else if (command == "list") {
        list();
    } else {
        io::print("usage: kovra-crash [upload|list]\n");
        return USAGE_STATUS;
    }
    return 0;
}

} // namespace kovra_crash
