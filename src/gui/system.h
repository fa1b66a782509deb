// Everything that the desktop needs of the machine under it. The kernel implements this in gui/runtime, and the host
// tests with a model. The desktop calls it with its lock held, so nothing here may take long: slow work is started in
// the background, and its result is collected by a `take_` call in a later pass.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/calendar.h"
#include "base/function_ref.h"
#include "gui/apps.h"
#include "gui/control.h"
#include "gui/desk.h"
#include "gui/events.h"
#include "gui/theme.h"

namespace gui {

struct PointerState {
    static constexpr uint8_t PRIMARY = 1 << 0;
    static constexpr uint8_t SECONDARY = 1 << 1;

    Point position;
    uint8_t buttons = 0;

    // Steps since the previous poll.
    int32_t wheel = 0;
};

struct KeyboardState {
    bool alt_held = false;
    bool us_layout = false;
};

// What the top panel says about the machine.
struct MachineStatus {
    struct Battery {
        uint64_t percent;
        bool charging;
    };

    std::string network;
    std::optional<Battery> battery;
    uint64_t cores = 1;
};

struct Session {
    std::string name;
    std::string home;
    uint32_t uid = 0;
};

struct Credentials {
    std::string name;
    std::string password;

    // Create the first administrator instead of checking an account.
    bool setup = false;
};

// Success, or the text that tells the user what went wrong.
using LoginOutcome = std::expected<void, std::string>;

// A picture file, scaled and dimmed for the screen.
struct LoadedWallpaper {
    theme::Wallpaper choice;
    Image image;
};

class System {
public:
    virtual ~System() = default;

    // Time and state.
    virtual uint64_t uptime_ms() = 0;
    virtual std::optional<base::CivilTime> local_time() = 0;
    virtual MachineStatus machine_status() = 0;
    virtual uint64_t frames_per_second() = 0;

    // Runs job(0) .. job(count - 1) on all processors.
    virtual void for_each(uint64_t count, base::FunctionRef<void(uint64_t)> job) = 0;

    // Input.
    virtual PointerState poll_pointer() = 0;
    virtual std::optional<KeyEvent> take_key() = 0;
    virtual KeyboardState keyboard() = 0;
    virtual void claim_keyboard() = 0;

    // Accounts. `begin_session` signs in the account that the last successful check vouched for.
    virtual std::optional<Session> session() = 0;
    virtual std::vector<std::string> account_names() = 0;
    virtual bool is_valid_account_name(std::string_view name) = 0;
    virtual bool start_login_check(Credentials credentials) = 0;
    virtual std::optional<LoginOutcome> take_login_outcome() = 0;
    virtual void begin_session() = 0;
    virtual void end_session() = 0;

    // Apps and their processes.
    virtual std::shared_ptr<const apps::Catalog> catalog() = 0;
    virtual void start_catalog_reload() = 0;
    virtual bool take_catalog_change() = 0;
    virtual void start_app(std::string id, apps::Arguments arguments) = 0;
    virtual std::optional<std::string> app_started_as(uint64_t pid) = 0;
    virtual bool is_running(uint64_t pid) = 0;
    virtual void forget_process(uint64_t pid) = 0;

    // The files of the signed-in user.
    virtual bool is_directory(std::string_view path) = 0;
    virtual void start_desk_scan() = 0;
    virtual std::optional<desk::Listing> take_desk_scan() = 0;
    virtual void start_new_folder() = 0;
    virtual void start_trashing(std::string path) = 0;
    // The picture is read only if the user `uid` may read it.
    virtual void start_wallpaper_load(std::string path, uint32_t uid, Size screen, uint8_t dim_percent) = 0;
    virtual std::optional<LoadedWallpaper> take_wallpaper() = 0;

    // Settings. `apply` hands a preference to the driver that it belongs to, if there is one.
    virtual void save(const theme::Prefs& prefs) = 0;
    virtual void apply(control::Pref pref, const theme::Prefs& prefs) = 0;
    virtual uint8_t volume() = 0;
    virtual int64_t time_offset_minutes() = 0;
    virtual void set_time_offset_minutes(int64_t minutes) = 0;
    virtual void sound(uint32_t hertz, uint32_t milliseconds) = 0;

    // The actions that are the machine's business: the sound test, the benchmark, DHCP, restart and power-off.
    virtual void start_action(control::Action action) = 0;
};

} // namespace gui
