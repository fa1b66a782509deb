// The commands about accounts and the session.
#include "kernel/shell/commands.h"
#include "kernel/shell/input.h"
#include "kernel/shell/rights.h"
#include "kernel/shell/shell.h"
#include "kernel/users.h"
#include "log/log.h"

namespace kernel::shell {
namespace {

bool may_change_own_password(std::string_view name) {
    if (caller_is_root() || users::authenticate(name, read_secret("mevcut parola: ")))
        return true;

    log::print("passwd: parola hatalı\n");
    return false;
}

void execute_as_root(std::string_view line) {
    // A recovery session is elevated throughout, and stays so unless the line ended it.
    const bool was_elevated = users::is_elevated();
    users::set_elevated(true);
    execute(line);
    if (!was_elevated)
        users::set_elevated(false);
}

} // namespace

void cmd_whoami(std::string_view) {
    const uint32_t uid = users::effective_uid();
    if (const auto session = users::current_session(); session && session->uid == uid)
        log::print("{} (uid {}, ev {})\n", session->name, uid, session->home);
    else
        log::print("{} (uid {})\n", users::name_of(uid), uid);
}

void cmd_users(std::string_view) {
    for (const users::Session& account : users::list())
        log::print("  {:<16} uid {:<6} {}\n", account.name, account.uid, account.admin ? "yönetici" : "");
}

void cmd_useradd(std::string_view arguments) {
    if (!require_administrator())
        return;

    // The flag is spelt out exactly: a near miss would make an ordinary account that was meant to administer.
    const auto words = base::words(arguments);
    if (words.size() > 1 && words[1] != "admin")
        return print_usage("useradd");
    if (const auto allowed = users::may_create(words[0]); !allowed)
        return log::print("useradd: {}\n", allowed.error());

    const auto password = ask_new_password();
    if (!password)
        return;

    if (const auto account = users::create(words[0], *password, words.size() > 1 && words[1] == "admin"))
        log::print("{} oluşturuldu (uid {}, ev {})\n", account->name, account->uid, account->home);
    else
        log::print("useradd: {}\n", account.error());
}

void cmd_userdel(std::string_view name) {
    if (!require_administrator())
        return;
    if (const auto session = users::current_session(); session && session->name == name)
        return log::print("userdel: oturumu açık kullanıcı silinemez\n");

    if (const auto removed = users::remove(name))
        log::print("{} silindi (ev dizini korunur)\n", name);
    else
        log::print("userdel: {}\n", removed.error());
}

void cmd_passwd(std::string_view name) {
    const auto session = users::current_session();
    if (!session)
        return;

    const std::string_view target = name.empty() ? std::string_view{session->name} : name;
    const bool own = target == session->name;
    if (!own && !require_administrator())
        return;
    if (const auto found = users::exists(target); !found)
        return log::print("passwd: {}\n", found.error());

    const bool allowed = !own || may_change_own_password(target);
    const auto password = allowed ? ask_new_password() : std::nullopt;
    if (!password)
        return;

    if (const auto changed = users::set_password(target, *password))
        log::print("{} için parola değiştirildi\n", target);
    else
        log::print("passwd: {}\n", changed.error());
}

void cmd_sudo(std::string_view line) {
    const auto session = users::current_session();
    if (!session)
        return;
    if (line.empty())
        return print_usage("sudo");
    if (!session->admin)
        return log::print("sudo: {} yönetici değil\n", session->name);

    if (!users::authenticate(session->name, read_secret(base::format("[sudo] {} parolası: ", session->name)))) {
        log::record("sudo: failed for '{}'\n", session->name);
        return log::print("sudo: parola hatalı\n");
    }

    log::audit("sudo: {} ran '{}'\n", session->name, masked(line));
    execute_as_root(line);
}

void cmd_logout(std::string_view) {
    users::end_session();
}

} // namespace kernel::shell
