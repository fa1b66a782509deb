// Mostly forwarding. Only the sign-in has state of its own here.
#include "gui/runtime/kernel_system.h"

#include "arch/x86_64/pit.h"
#include "drivers/audio/audio.h"
#include "drivers/keyboard.h"
#include "drivers/mouse.h"
#include "drivers/rtc.h"
#include "fs/vfs.h"
#include "gfx/parallel.h"
#include "gui/app.h"
#include "gui/compositor.h"
#include "gui/runtime/app_starter.h"
#include "gui/runtime/machine.h"
#include "gui/runtime/prefs.h"
#include "gui/runtime/user_files.h"
#include "kernel/education.h"
#include "log/log.h"
#include "sched/process.h"

namespace gui::runtime {

namespace users = kernel::users;

uint64_t KernelSystem::uptime_ms() {
    return arch::x86_64::pit::uptime_ms();
}

std::optional<base::CivilTime> KernelSystem::local_time() {
    return gui::local_time();
}

MachineStatus KernelSystem::machine_status() {
    return gui::machine_status();
}

uint64_t KernelSystem::frames_per_second() {
    return FPS;
}

void KernelSystem::for_each(uint64_t count, base::FunctionRef<void(uint64_t)> job) {
    gfx::parallel::for_each(count, job);
}

PointerState KernelSystem::poll_pointer() {
    using namespace drivers::mouse;

    // The buttons first, so that a press is never paired with a position from before it.
    const uint8_t buttons = BUTTONS;
    return {{X, Y}, buttons, WHEEL.exchange(0)};
}

std::optional<KeyEvent> KernelSystem::take_key() {
    return drivers::keyboard::GUI_KEYS.lock()->pop();
}

KeyboardState KernelSystem::keyboard() {
    return {drivers::keyboard::alt_held(), drivers::keyboard::is_us_layout()};
}

void KernelSystem::claim_keyboard() {
    drivers::keyboard::ROUTE_TO_GUI = true;
}

std::optional<Session> KernelSystem::session() {
    return signed_in();
}

std::vector<std::string> KernelSystem::account_names() {
    std::vector<std::string> names;
    for (const auto& account : users::list())
        names.push_back(account.name);
    return names;
}

bool KernelSystem::is_valid_account_name(std::string_view name) {
    return users::valid_name(name);
}

KernelSystem::Outcome KernelSystem::check(const Credentials& credentials) {
    if (credentials.setup)
        return users::create(credentials.name, credentials.password, true).transform_error([](std::string_view text) {
            return std::string{text};
        });
    if (auto account = users::authenticate(credentials.name, credentials.password))
        return *account;

    users::log_failed_attempt(credentials.name);
    return std::unexpected("Kullanıcı adı ya da parola hatalı.");
}

bool KernelSystem::start_login_check(Credentials credentials) {
    login_slot_ = std::make_shared<sync::SpinLock<std::optional<Outcome>>>();

    const auto body = [slot = login_slot_, credentials = std::move(credentials)] {
        Outcome outcome = check(credentials);
        *slot->lock() = std::move(outcome);
        wake();
    };
    return sched::spawn_detached("login", body).has_value();
}

std::optional<LoginOutcome> KernelSystem::take_login_outcome() {
    const std::optional<Outcome> outcome = std::exchange(*login_slot_->lock(), std::nullopt);
    if (!outcome)
        return std::nullopt;
    return outcome->transform([&](const users::User& account) { vouched_for_ = account; });
}

void KernelSystem::begin_session() {
    users::begin_session(*std::exchange(vouched_for_, std::nullopt));
    kernel::education::start_watching();
    apps::start_session();
}

void KernelSystem::end_session() {
    users::end_session();
}

std::shared_ptr<const apps::Catalog> KernelSystem::catalog() {
    return apps::catalog();
}

void KernelSystem::start_catalog_reload() {
    apps::reload_async();
}

bool KernelSystem::take_catalog_change() {
    return apps::take_change();
}

void KernelSystem::start_app(std::string id, apps::Arguments arguments) {
    apps::spawn_with(std::move(id), std::move(arguments));
}

std::optional<std::string> KernelSystem::app_started_as(uint64_t pid) {
    return apps::started_as(pid);
}

bool KernelSystem::is_running(uint64_t pid) {
    return sched::process::is_running(pid);
}

void KernelSystem::forget_process(uint64_t pid) {
    app::forget_process(pid);
    apps::forget(pid);
}

bool KernelSystem::is_directory(std::string_view path) {
    return fs::stat(path).transform(&fs::Metadata::is_directory).value_or(false);
}

void KernelSystem::start_desk_scan() {
    desk::scan_async();
}

std::optional<desk::Listing> KernelSystem::take_desk_scan() {
    return desk::take_scan();
}

void KernelSystem::start_new_folder() {
    desk::new_folder_async();
}

void KernelSystem::start_trashing(std::string path) {
    desk::trash_async(std::move(path));
}

void KernelSystem::start_wallpaper_load(std::string path, uint32_t uid, Size screen, uint8_t dim_percent) {
    wallpaper::request_image(std::move(path), uid, screen, dim_percent);
}

std::optional<LoadedWallpaper> KernelSystem::take_wallpaper() {
    return wallpaper::take_loaded();
}

void KernelSystem::save(const theme::Prefs& prefs) {
    prefs::save(prefs);
}

void KernelSystem::apply(control::Pref pref, const theme::Prefs& prefs) {
    apply_pref(pref, prefs);
}

uint8_t KernelSystem::volume() {
    return uint8_t(drivers::audio::VOLUME);
}

int64_t KernelSystem::time_offset_minutes() {
    return drivers::rtc::LOCAL_OFFSET_MINUTES;
}

void KernelSystem::set_time_offset_minutes(int64_t minutes) {
    drivers::rtc::LOCAL_OFFSET_MINUTES = minutes;
}

void KernelSystem::sound(uint32_t hertz, uint32_t milliseconds) {
    gui::sound(hertz, milliseconds);
}

void KernelSystem::start_action(control::Action action) {
    start_machine_action(action);
}

} // namespace gui::runtime
