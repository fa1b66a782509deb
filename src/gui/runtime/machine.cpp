// Whatever may run the firmware's code, wait for a device or take long is left to a background thread.
#include "gui/runtime/machine.h"

#include "arch/x86_64/smp.h"
#include "base/format.h"
#include "drivers/audio/audio.h"
#include "drivers/battery/battery.h"
#include "drivers/cpupower/cpupower.h"
#include "drivers/gpu/vsync.h"
#include "drivers/keyboard.h"
#include "drivers/mouse.h"
#include "drivers/power/power.h"
#include "drivers/rtc.h"
#include "gui/compositor.h"
#include "gui/runtime/errand.h"
#include "gui/runtime/prefs.h"
#include "gui/runtime/shared.h"
#include "log/log.h"
#include "net/net.h"

namespace gui {
namespace {

using control::Action;
using control::Pref;
using runtime::Errand;

constexpr uint32_t BENCHMARK_FRAMES = 20;

struct Tone {
    uint32_t hertz; // 0 is a pause.
    uint32_t milliseconds;
};

void play(std::vector<Tone> tones) {
    for (const auto [hertz, milliseconds] : tones) {
        if (hertz == 0)
            sched::sleep_ms(milliseconds);
        else
            drivers::audio::beep(hertz, milliseconds);
    }
}

// A number of tenths as "12.3".
std::string tenths(uint64_t count) {
    return base::format("{}.{}", count / 10, count % 10);
}

void run_benchmark(sync::Nothing) {
    std::string text = "Test: masaüstü yok";
    if (const auto times = benchmark(BENCHMARK_FRAMES))
        text = base::format("Test: tek çekirdek {} ms, tüm çekirdekler {} ms ({}x)", tenths(times->serial / 100),
                            tenths(times->parallel / 100),
                            tenths(10 * times->serial / std::max<uint64_t>(times->parallel, 1)));

    log::serial("gui: {}\n", text);
    control::set_notice(std::move(text));
}

void renew_lease(sync::Nothing) {
    control::set_notice(net::dhcp_renew() ? "DHCP: yenileme isteği gönderildi" : "DHCP: yenilenemedi");
}

void power_down(void (*how)()) {
    prefs::flush();
    how();
}

// The panel shows the reading of a second ago, so that no frame waits for the embedded controller.
constinit sync::SpinLock<std::optional<MachineStatus::Battery>> BATTERY;
constinit std::atomic<bool> HAS_BATTERY_BAY{true};

void read_battery(sync::Nothing) {
    const std::vector<drivers::battery::Battery> bays = drivers::battery::read_all();
    const auto first = std::ranges::find_if(bays, &drivers::battery::Battery::present);

    std::optional<MachineStatus::Battery> reading;
    if (first != bays.end())
        reading = {first->percent().value_or(0), first->charging};
    *BATTERY.lock() = reading;
    HAS_BATTERY_BAY = !bays.empty();
}

constinit Errand<std::vector<Tone>> SOUND{"ui-sound", play};
constinit Errand<> BENCHMARK{"benchmark", run_benchmark};
constinit Errand<> DHCP_RENEWAL{"dhcp-renew", renew_lease};
constinit Errand<> BATTERY_READER{"battery", read_battery};
constinit Errand<void (*)()> REBOOT{"reboot", power_down};
constinit Errand<void (*)()> SHUTDOWN{"shutdown", power_down};
constinit Errand<uint8_t> BRIGHTNESS{"brightness", [](uint8_t percent) { drivers::power::set_brightness(percent); }};
constinit Errand<drivers::cpupower::Profile> PROFILE{
    "cpupower", [](drivers::cpupower::Profile profile) { drivers::cpupower::set_profile(profile); }};

} // namespace

void apply_pref(Pref pref, const theme::Prefs& prefs) {
    using namespace drivers;

    switch (pref) {
    case Pref::Vsync: gpu::vsync::ENABLED = prefs.vsync; break;
    case Pref::LidAction: power::LID_ACTION = power::LidAction{prefs.lid_action}; break;
    case Pref::PowerButton: power::POWER_BUTTON_ACTION = power::ButtonAction{prefs.power_button}; break;
    case Pref::MouseSpeed: mouse::SPEED = prefs.mouse_speed.value_or(mouse::SPEED); break;
    case Pref::LeftHanded: mouse::LEFT_HANDED = prefs.left_handed.value_or(mouse::LEFT_HANDED); break;
    case Pref::Volume:
    case Pref::Muted: audio::set_volume(prefs.muted ? 0 : prefs.volume.value_or(DEFAULT_VOLUME)); break;
    case Pref::Layout:
        if (prefs.layout)
            keyboard::set_layout(prefs.layout == theme::Layout::Us);
        break;
    case Pref::Brightness:
        if (prefs.brightness)
            BRIGHTNESS.request(*prefs.brightness);
        break;
    case Pref::Profile:
        if (prefs.profile)
            PROFILE.request(cpupower::Profile{*prefs.profile});
        break;
    default: break;
    }
}

void apply_system_prefs(const theme::Prefs& prefs) {
    for (const Pref pref : {Pref::Vsync, Pref::Layout, Pref::MouseSpeed, Pref::LeftHanded, Pref::LidAction,
                            Pref::PowerButton, Pref::Brightness, Pref::Profile})
        apply_pref(pref, prefs);

    if (prefs.volume || prefs.muted)
        apply_pref(Pref::Volume, prefs);
    if (prefs.timezone)
        drivers::rtc::LOCAL_OFFSET_MINUTES = *prefs.timezone;
    PARALLEL = prefs.parallel;
}

void sound(uint32_t hertz, uint32_t milliseconds) {
    SOUND.request({{hertz, milliseconds}});
}

void start_machine_action(Action action) {
    switch (action) {
    case Action::TestSound: SOUND.request({{660, 140}, {0, 40}, {880, 180}}); break;
    case Action::Benchmark:
        control::set_notice("Test: ölçülüyor...");
        BENCHMARK.request();
        break;
    case Action::DhcpRenew: DHCP_RENEWAL.request(); break;
    case Action::Reboot: REBOOT.request(drivers::power::reboot); break;
    case Action::Shutdown: SHUTDOWN.request(drivers::power::shutdown); break;
    default: break; // The others are the desktop's own.
    }
}

std::optional<base::CivilTime> local_time() {
    return base::from_unix(TRY(drivers::rtc::now()).to_local().to_unix());
}

MachineStatus machine_status() {
    if (HAS_BATTERY_BAY)
        BATTERY_READER.request();

    const std::optional<MachineStatus::Battery> battery = *BATTERY.lock();
    return {net::status_text(), battery, arch::x86_64::smp::online_count()};
}

} // namespace gui
