// The kernel as the desktop's `System`. It lives as long as the compositor's thread and is called under the desktop
// lock.
#pragma once

#include "gui/system.h"
#include "kernel/users.h"
#include "sync/spin_lock.h"

namespace gui::runtime {

class KernelSystem final : public System {
public:
    uint64_t uptime_ms() override;
    std::optional<base::CivilTime> local_time() override;
    MachineStatus machine_status() override;
    uint64_t frames_per_second() override;

    void for_each(uint64_t count, base::FunctionRef<void(uint64_t)> job) override;

    PointerState poll_pointer() override;
    std::optional<KeyEvent> take_key() override;
    KeyboardState keyboard() override;
    void claim_keyboard() override;

    std::optional<Session> session() override;
    std::vector<std::string> account_names() override;
    bool is_valid_account_name(std::string_view name) override;
    bool start_login_check(Credentials credentials) override;
    std::optional<LoginOutcome> take_login_outcome() override;
    void begin_session() override;
    void end_session() override;

    std::shared_ptr<const apps::Catalog> catalog() override;
    void start_catalog_reload() override;
    bool take_catalog_change() override;
    void start_app(std::string id, apps::Arguments arguments) override;
    std::optional<std::string> app_started_as(uint64_t pid) override;
    bool is_running(uint64_t pid) override;
    void forget_process(uint64_t pid) override;

    bool is_directory(std::string_view path) override;
    void start_desk_scan() override;
    std::optional<desk::Listing> take_desk_scan() override;
    void start_new_folder() override;
    void start_trashing(std::string path) override;
    void start_wallpaper_load(std::string path, uint32_t uid, Size screen, uint8_t dim_percent) override;
    std::optional<LoadedWallpaper> take_wallpaper() override;

    void save(const theme::Prefs& prefs) override;
    void apply(control::Pref pref, const theme::Prefs& prefs) override;
    uint8_t volume() override;
    int64_t time_offset_minutes() override;
    void set_time_offset_minutes(int64_t minutes) override;
    void sound(uint32_t hertz, uint32_t milliseconds) override;

    void start_action(control::Action action) override;

private:
    // The account that a check vouches for, or the text that tells why there is none.
    using Outcome = std::expected<kernel::users::User, std::string>;

    static Outcome check(const Credentials& credentials);

    // Shared with the thread "login", which may outlive the desktop.
    std::shared_ptr<sync::SpinLock<std::optional<Outcome>>> login_slot_;
    std::optional<kernel::users::User> vouched_for_;
};

} // namespace gui::runtime
