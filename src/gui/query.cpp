// Setting commands from programs, and the report from which programs learn the state of the desktop and the machine.
#include "arch/x86_64/cpuinfo.h"
#include "arch/x86_64/pit.h"
#include "arch/x86_64/smp.h"
#include "base/format.h"
#include "base/text.h"
#include "drivers/audio/audio.h"
#include "drivers/battery/battery.h"
#include "drivers/cpupower/cpupower.h"
#include "drivers/gpu/gpu.h"
#include "drivers/gpu/vsync.h"
#include "drivers/keyboard.h"
#include "drivers/mouse.h"
#include "drivers/power/power.h"
#include "drivers/rtc.h"
#include "fs/permissions.h"
#include "fs/vfs.h"
#include "gfx/parallel.h"
#include "gui/compositor.h"
#include "gui/draw/panel_texts.h"
#include "gui/runtime/machine.h"
#include "gui/runtime/shared.h"
#include "kernel/education.h"
#include "kernel/users.h"
#include "memory/layout.h"
#include "memory/pmm.h"
#include "net/net.h"
#include "sched/process.h"

namespace gui {
namespace control {
namespace {

constinit sync::SpinLock<std::optional<std::string>> NOTICE;

class Report {
public:
    explicit Report(std::string head) : text_(std::move(head)) {}

    template <typename Value>
    void add(std::string_view key, const Value& value) {
        base::append(text_, "{}={}\n", key, base::replace_all(base::format("{}", value), "\n", " "));
    }

    void add(std::string_view key, bool flag) { add(key, flag ? 1 : 0); }

    template <typename Value>
    void add(std::string_view key, const std::atomic<Value>& value) {
        add(key, value.load());
    }

    // What is unknown has an empty value.
    template <typename Value>
    void add(std::string_view key, const std::optional<Value>& value) {
        value ? add(key, *value) : add(key, "");
    }

    void add_list(std::string_view key, const auto& values, std::string_view separator) {
        std::vector<std::string> texts;
        for (const auto& value : values)
            texts.push_back(base::format("{}", value));
        add(key, base::join(texts, separator));
    }

    std::string finish() { return std::move(text_); }

private:
    std::string text_;
};

void report_system(Report& report) {
    const auto cpu = arch::x86_64::cpuinfo::read();
    const auto [total_frames, free_frames] = memory::pmm::usage();

    report.add("sys.version", "0.2.0");
    report.add("education", kernel::education::is_on());
    report.add("sys.cpu", cpu.brand.empty() ? cpu.vendor : cpu.brand);
    report.add("sys.cores", arch::x86_64::smp::online_count());
    report.add("sys.mem_total", total_frames * memory::PAGE_SIZE);
    report.add("sys.mem_free", free_frames * memory::PAGE_SIZE);
    report.add("sys.hypervisor", cpu.hypervisor);
    report.add("sys.uptime_ms", arch::x86_64::pit::uptime_ms());
}

std::string vsync_text() {
    using namespace drivers::gpu::vsync;
    if (SOURCE == NONE)
        return "";

    const uint32_t period = PERIOD_US;
    return base::format("{}, {} Hz", SOURCE == INTEL_SCAN_LINE ? "Intel tarama satırı" : "VGA geri dönüş biti",
                        period == 0 ? 0 : (1'000'000 + period / 2) / period);
}

void report_display(Report& report) {
    using namespace drivers;
    const auto size = gfx::display::size().value_or(gfx::display::Size{});
    const bool needs_restart = *gpu::ADAPTER.lock() == gpu::Adapter::Firmware;

    report.add("display.size", base::format("{}x{}", size.width, size.height));
    report.add_list("display.modes", gpu::modes(), ",");
    if (const auto native = gpu::native_mode())
        report.add("display.native", *native);
    report.add("display.restart", needs_restart);
    report.add("display.adapter", gpu::describe());
    report.add("display.vsync", vsync_text());
    report.add("display.workers", gfx::parallel::WORKERS);
    report.add("display.brightness", power::has_backlight() ? std::optional{power::BRIGHTNESS.load()} : std::nullopt);
    report.add("display.fps", FPS);
    report.add("display.frame_us", FRAME_TIME_US);
}

void report_audio(Report& report) {
    report.add("audio.present", drivers::audio::has_output());
    report.add("audio.volume", drivers::audio::VOLUME.load());
}

void report_power(Report& report) {
    using namespace drivers;
    report.add("power.hwp", cpupower::has_hwp());
    report.add("power.profile", std::to_underlying(cpupower::PROFILE.load()));
    report.add("power.temperature", cpupower::temperature());

    const std::vector<battery::Battery> bays = battery::read_all();
    const auto first = std::ranges::find_if(bays, &battery::Battery::present);
    if (first == bays.end())
        return report.add("battery.percent", "");

    report.add("battery.percent", first->percent().value_or(0));
    report.add("battery.state", first->state_word());
    report.add("battery.minutes", first->minutes_left());
}

void report_input_and_clock(Report& report, const theme::Prefs& prefs) {
    using namespace drivers;
    report.add("input.layout", keyboard::is_us_layout() ? "us" : "tr");
    report.add("input.mouse_speed", mouse::SPEED);
    report.add("input.left_handed", mouse::LEFT_HANDED);
    report.add("clock.offset", rtc::LOCAL_OFFSET_MINUTES);
    report.add("clock.zone", rtc::local_zone());
    report.add("clock.synced", rtc::SYNCHRONIZED);
    report.add("clock.now", draw::clock_text(prefs, local_time()));
}

void report_scheduler(Report& report) {
    report.add_list("sched.loads", sched::cpu_loads(), ",");
    report.add("sched.threads", sched::threads().size());
    report.add("sched.processes", sched::process::live_count());
}

void report_network(Report& report) {
    report.add("net.status", net::status_text());
    const auto card = net::report();
    if (!card)
        return;

    report.add("net.model", card->model);
    report.add("net.mac", card->mac);
    report.add("net.link", card->link_up);
    report.add("net.speed", card->link_mbps);
    report.add("net.duplex", card->full_duplex);
    report.add("net.dhcp", card->dhcp_state);
    if (const auto& config = card->config) {
        report.add("net.address", config->address);
        report.add("net.netmask", config->netmask);
        report.add("net.gateway", config->gateway);
        report.add_list("net.dns", config->dns, ", ");
    }
}

void report_users(Report& report) {
    if (const auto session = kernel::users::current_session()) {
        report.add("user.name", session->name);
        report.add("user.uid", session->uid);
        report.add("user.admin", session->admin);
        report.add("user.home", session->home);
    }

    std::vector<std::string> accounts;
    for (const auto& account : kernel::users::list())
        accounts.push_back(base::format("{}:{}:{:d}", account.name, account.uid, account.admin));
    report.add("users", base::join(accounts, ";"));
}

std::string query(const theme::Prefs& prefs) {
    // The settings come first; ones that cannot be written are left to their defaults here as in the file.
    Report report{prefs.serialize().value_or("")};
    report_system(report);
    report_display(report);
    report_audio(report);
    report_power(report);
    report_input_and_clock(report, prefs);
    report_scheduler(report);
    report_network(report);
    report_users(report);
    if (const std::optional<std::string> notice = *NOTICE.lock())
        report.add("notice", *notice);
    return report.finish();
}

// Everybody sees the wallpaper, so a picture must be one that the user who chooses it may read. Each load reads it
// again with that user's rights; here it must be there already, so that nobody names a place where another user's
// picture may turn up later.
base::Result<> may_run(const Command& command, uint32_t uid) {
    const auto* picture = std::get_if<theme::Image>(std::get_if<theme::Wallpaper>(&command));
    if (!picture)
        return {};

    const std::string path = fs::join("/", picture->path);
    if (!fs::may_lookup(uid, path) || !fs::may_access(uid, path, fs::Access::Read))
        return std::unexpected(fs::message(fs::FsError::PermissionDenied));
    if (const auto entry = fs::stat(path); !entry)
        return std::unexpected(fs::message(entry.error()));
    return {};
}

} // namespace

void set_notice(std::string text) {
    *NOTICE.lock() = std::move(text);
}

} // namespace control

base::Result<> set(std::string_view key, std::string_view value, uint32_t uid) {
    const control::Command command = TRY_OR(control::parse(key, value), "unknown setting");
    TRY(control::may_run(command, uid));

    const auto desktop = DESKTOP.lock();
    if (!*desktop)
        return std::unexpected("desktop is not running");

    (*desktop)->apply(command, uid);
    wake();
    return {};
}

std::optional<std::string> query() {
    std::optional<theme::Prefs> prefs;
    if (const auto desktop = DESKTOP.lock(); *desktop)
        prefs = (*desktop)->seen();
    return prefs.transform(control::query);
}

} // namespace gui
