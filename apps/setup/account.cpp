#include "apps/setup/account.h"

#include "base/ascii.h"
#include "user/src/io.h"
#include "user/src/net/url.h"
#include "user/src/sys.h"

namespace setup {
namespace {

using namespace kovra;

constexpr std::string_view CLIENT_NAME = "Kovra Panel (Kovra OS)";
constexpr uint64_t POLL_INTERVAL_MS = 2500;

} // namespace

void Account::login(base::FunctionRef<void()> show_status) {
    const std::string address = base::ascii::to_lower(base::trim(fields[EMAIL].input.text));
    if (address.empty() || fields[PASSWORD].input.text.empty())
        return fail("E-Kovra adresini ve şifreyi girin.");

    status = Status{"Giriş yapılıyor…", false};
    show_status();

    const auto awaited = send_credentials(address);
    if (!awaited)
        return fail(awaited.error().text());

    fields[PASSWORD].input = {};
    status.reset();
    approval = *awaited;
    if (!approval) {
        io::print("setup: signed in\n");
        load_account();
    }
}

bool Account::poll_approval() {
    const uint64_t now = sys::uptime_ms();
    if (!approval || now - approval->last_poll < POLL_INTERVAL_MS)
        return false;
    approval->last_poll = now;

    const auto answer = client_.send("GET", "/auth/login/approval/" + net::path_segment(approval->id));
    const std::string_view verdict = answer ? answer->get("status").text() : "EXPIRED";
    if (verdict == "APPROVED")
        load_account();
    else if (verdict == "DENIED")
        fail("Giriş isteği reddedildi.");
    else if (verdict == "EXPIRED")
        fail("Onay süresi doldu, tekrar deneyin.");
    else
        return true;

    approval.reset();
    return true;
}

// The approval to wait for, or none when the sign-in is complete.
ecosystem::ApiResult<std::optional<Approval>> Account::send_credentials(std::string_view address) {
    const auto post = [&](std::string_view path, std::string_view address_key) {
        const std::string body = json::object(
            {{address_key, address}, {"password", fields[PASSWORD].input.text}, {"clientName", CLIENT_NAME}});
        return client_.send("POST", path, ecosystem::Body::json(body));
    };

    const auto first_try = post("/auth/login", "ekovraAddress");
    if (first_try)
        return std::nullopt;
    if (first_try.error().code != "UNKNOWN_DEVICE")
        return std::unexpected(first_try.error());

    const json::Value answer = TRY(post("/auth/login/new-device", "identifier"));
    if (answer.get("status").text() != "PENDING_APPROVAL")
        return std::nullopt;
    return Approval{std::string(answer.get("approvalId").text()), std::string(answer.get("fallbackCode").text()),
                    sys::uptime_ms()};
}

void Account::load_account() {
    const auto account = client_.send("GET", "/auth/me");
    if (account)
        signed_in_as = account->get("current").get("ekovraAddress").text();
    else if (account.error().status != ecosystem::UNAUTHORIZED)
        fail(account.error().text());
}

} // namespace setup
