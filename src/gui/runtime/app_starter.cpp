// Reloading the catalogue and loading programs both read the disk, so they run on threads of their own.
#include "gui/runtime/app_starter.h"

#include "fs/vfs.h"
#include "gui/runtime/errand.h"
#include "gui/runtime/user_files.h"
#include "gui/wake.h"
#include "kernel/elf.h"
#include "kernel/users.h"
#include "log/log.h"
#include "sched/process.h"

namespace gui::apps {
namespace {

constexpr std::string_view WELCOME_MARKER = "/.config/kovra/welcome";
constexpr uint64_t WIZARD_DELAY_MS = 400;
constexpr std::string_view CRASH_SENDER = "/bin/kovra-crash";

// For an app.conf or an icon.
constexpr uint64_t MAX_APP_FILE_BYTES = 8 << 20;

struct Launched {
    uint64_t pid;
    std::string app;
};

constinit sync::SpinLock<std::shared_ptr<const Catalog>> CATALOG;
constinit sync::SpinLock<std::vector<Launched>> LAUNCHED;
constinit std::atomic<bool> CHANGED{false};
constinit runtime::Errand<> RELOADING{"apps-reload", [](sync::Nothing) { reload(); }};

struct DiskFiles final : Files {
    std::vector<std::string> folders(std::string_view path) const override {
        std::vector<std::string> names;
        for (const fs::Metadata& entry : fs::read_dir(path).value_or(std::vector<fs::Metadata>{})) {
            if (entry.is_directory())
                names.push_back(entry.name);
        }
        return names;
    }

    std::optional<base::Buffer<>> read(std::string_view path) const override {
        return runtime::read_plain_file(path, MAX_APP_FILE_BYTES);
    }

    bool exists(std::string_view path) const override { return fs::stat(fs::join("/", path)).has_value(); }
};

// The session on whose behalf programs are started.
struct Requester {
    uint64_t generation;
    uint32_t uid;
    std::string home;

    static std::optional<Requester> current() {
        const uint64_t generation = kernel::users::GENERATION;
        const Session session = TRY(runtime::signed_in());
        return Requester{generation, session.uid, session.home};
    }

    bool has_left() const { return kernel::users::GENERATION != generation; }
};

// Most apps close their windows before they end, so the compositor never gets to report them.
void forget_ended() {
    const std::vector<Launched> launched = *LAUNCHED.lock();
    for (const Launched& entry : launched) {
        if (!sched::process::is_running(entry.pid))
            forget(entry.pid);
    }
}

void run(const Requester& requester, std::string_view id, const Arguments& extra = {}) {
    if (requester.has_left())
        return;

    const auto known = catalog();
    const App* app = known->get(id);
    if (!app)
        return log::serial("gui: no app '{}' in {}\n", id, APPS_FOLDER);

    const auto [program, arguments] = known->command_line(*app, extra);
    const auto started = kernel::elf::spawn_with_uid(fs::join("/", program), arguments, requester.uid);
    if (!started)
        return log::serial("gui: could not start {}: {}\n", program, started.error());

    LAUNCHED.lock()->push_back({started->process->pid, app->id});
    forget_ended();
    log::serial("gui: launched {}\n", app->name);
}

void run_session(const Requester& requester) {
    run(requester, "terminal");

    if (!fs::stat(requester.home + std::string{WELCOME_MARKER}) && catalog()->get("setup")) {
        sched::sleep_ms(WIZARD_DELAY_MS);
        run(requester, "setup");
    }

    if (fs::stat(CRASH_SENDER) && !requester.has_left()) {
        if (const auto started =
                kernel::elf::spawn_with_uid(CRASH_SENDER, Arguments{"kovra-crash", "upload"}, requester.uid);
            !started)
            log::serial("gui: kovra-crash failed: {}\n", started.error());
    }
}

} // namespace

std::shared_ptr<const Catalog> catalog() {
    const auto current = CATALOG.lock();
    if (!*current)
        *current = std::make_shared<const Catalog>();
    return *current;
}

void reload() {
    const auto previous = catalog();
    const auto fresh = std::make_shared<const Catalog>(Catalog::load(DiskFiles{}, *previous));
    *CATALOG.lock() = fresh;

    if (fresh->looks_different_from(*previous)) {
        CHANGED = true;
        wake();
    }
    log::serial("gui: {} app(s) in {}\n", fresh->all().size(), APPS_FOLDER);
}

void reload_async() {
    RELOADING.request();
}

bool take_change() {
    return CHANGED.exchange(false);
}

void spawn_with(std::string id, Arguments arguments) {
    if (auto requester = Requester::current())
        sched::spawn_detached("launcher", [requester, id, arguments] { run(*requester, id, arguments); });
}

void start_session() {
    if (auto requester = Requester::current())
        sched::spawn_detached("session", [requester] { run_session(*requester); });
}

std::optional<std::string> started_as(uint64_t pid) {
    const auto launched = LAUNCHED.lock();
    const auto found = std::ranges::find(*launched, pid, &Launched::pid);
    return found != launched->end() ? std::optional{found->app} : std::nullopt;
}

void forget(uint64_t pid) {
    std::erase_if(*LAUNCHED.lock(), [&](const Launched& entry) { return entry.pid == pid; });
}

} // namespace gui::apps
