// The console's life: first setup or sign-in, then command lines until the session ends or the desktop starts.
#include "drivers/console.h"
#include "gui/compositor.h"
#include "gui/wake.h"
#include "kernel/recovery.h"
#include "kernel/rescue/rescue.h"
#include "kernel/shell/input.h"
#include "kernel/shell/shell.h"
#include "kernel/users.h"
#include "log/log.h"

namespace kernel::shell {
namespace {

using drivers::framebuffer::Rgb;

constexpr Rgb ALARM{255, 95, 95};
constexpr Rgb MUTED{128, 134, 144};
constexpr Rgb ACCENT{95, 215, 255};

template <class... Args>
void print_in(Rgb colour, base::FormatString<Args...> pattern, const Args&... args) {
    drivers::console::set_colour(colour);
    log::print(pattern, args...);
    drivers::console::set_colour(drivers::console::NORMAL_TEXT);
}

void print_recovery_banner() {
    print_in(ALARM, "KOVRA OS KURTARMA KİPİ\n");
    print_in(MUTED, "Masaüstü kapalı. Hesaplar, ağ, disk ve donanım ayarları buradan yönetilir.\n");
    print_in(MUTED, "Giriş için yönetici hesabı gerekir.\n");
    log::print("\n");
}

void offer_first_setup() {
    log::serial("login: setup required\n");
    print_in(ACCENT, "Kovra OS ilk kurulum: yönetici hesabı oluştur\n");
    log::print("kullanıcı adı: ");

    const std::string name = read_plain();
    const auto password = ask_twice("parola: ", "parola (tekrar): ");
    if (!password)
        return;

    if (const auto account = users::create(base::trim(name), *password, true))
        users::begin_session(*account);
    else
        log::print("kurulum: {}\n", account.error());
}

void offer_login() {
    log::serial("login: waiting\n");
    log::print("kovra login: ");

    const std::string name{base::trim(read_plain())};
    const auto account = users::authenticate(name, read_secret("parola: "));
    if (!account) {
        users::log_failed_attempt(name);
        log::print("Giriş başarısız.\n");
    } else if (recovery::ACTIVE && !account->admin) {
        log::record("recovery: '{}' is not an administrator\n", account->name);
        log::print("Kurtarma kipi yönetici hesabı gerektirir.\n");
    } else {
        users::begin_session(*account);
    }
}

// A session that began on the desktop is taken over as it is.
users::Session sign_in() {
    // Keys still waiting from before the desktop may be somebody else's, and would run with this user's rights.
    if (users::current_session())
        drop_typed_ahead();

    for (;;) {
        if (auto session = users::current_session())
            return *std::move(session);

        if (users::list().empty())
            offer_first_setup();
        else
            offer_login();
    }
}

void greet(const users::Session& session) {
    if (recovery::ACTIVE) {
        print_recovery_banner();
        log::print("{} olarak root yetkisiyle oturum açıldı.\n", session.name);
        log::print("Komutlar: help. Normal açılış için: reboot\n");
    } else {
        print_in(ACCENT, "Hoş geldin, {}!\n", session.name);
        log::print("Type 'help' for a list of commands.\n");
    }
    rescue::remind_unfinished_restore();
}

void read_commands() {
    const uint64_t generation = users::GENERATION;
    const auto session_lasts = [&] { return users::GENERATION == generation && users::current_session(); };

    History history;
    while (session_lasts()) {
        print_in(ACCENT, "{}", prompt());
        const std::string line{base::trim(read_line(history))};

        // After a sign-out elsewhere the line would run as root, or as somebody else.
        if (line.empty() || !session_lasts())
            continue;

        history.add(line);
        execute(line);
        if (gui::RUNNING)
            return;
    }
}

} // namespace

void run() {
    for (;;) {
        while (gui::RUNNING)
            gui::wait_stopped();
        if (recovery::ACTIVE)
            print_recovery_banner();

        const users::Session session = sign_in();
        users::set_elevated(recovery::ACTIVE);

        drivers::console::clear();
        greet(session);
        read_commands();
        drivers::console::clear();
    }
}

std::string prompt() {
    const auto session = users::current_session();
    if (recovery::ACTIVE)
        return base::format("{}@kurtarma# ", session ? session->name : "");
    if (!session)
        return "kovra> ";
    return base::format("{}@kovra{} ", session->name, users::effective_uid() == users::ROOT_UID ? '#' : '>');
}

} // namespace kernel::shell
