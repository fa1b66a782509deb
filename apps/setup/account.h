// Signing in to the online service. A device that the account has not seen must first be approved from another one,
// which the wizard learns of by polling. Every request blocks.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "apps/setup/editing.h"
#include "base/function_ref.h"
#include "base/password.h"
#include "user/src/ecosystem.h"

namespace setup {

struct Approval {
    std::string id;
    std::string fallback_code;
    uint64_t last_poll; // uptime in milliseconds
};

struct Status {
    std::string text;
    bool is_error;
};

// It starts signed out even when the session file holds a session.
class Account {
public:
    static constexpr uint8_t EMAIL = 0;
    static constexpr uint8_t PASSWORD = 1;

    std::array<Field, 2> fields{
        {{.limit = 64, .is_secret = false}, {.limit = base::MAX_PASSWORD_CHARACTERS, .is_secret = true}}};
    uint8_t focus = EMAIL;
    std::optional<Status> status;
    std::optional<Approval> approval;
    std::optional<std::string> signed_in_as;

    bool shows_form() const { return !signed_in_as && !approval; }

    // `show_status` is called before the wait for the service begins.
    void login(base::FunctionRef<void()> show_status);

    // Asks about a pending approval if it is time to, and returns whether it did.
    bool poll_approval();

private:
    kovra::ecosystem::ApiResult<std::optional<Approval>> send_credentials(std::string_view address);
    void load_account();
    void fail(std::string_view text) { status = Status{std::string(text), true}; }

    kovra::ecosystem::Client client_ = kovra::ecosystem::Client::load();
};

} // namespace setup
