// The mode is on while its marker exists. The marker holds the password's hash, and the file system lets only the
// holder of its guard change it.
#include "kernel/education.h"

#include "abi/syscall.h"
#include "base/password.h"
#include "base/text.h"
#include "base/utf8.h"
#include "fs/guard.h"
#include "fs/vfs.h"
#include "kernel/elf.h"
#include "kernel/users.h"
#include "log/log.h"

namespace kernel::education {

constinit std::atomic<uint64_t> APP_PID{0};

namespace {

using users::ROOT_UID;

constexpr std::string_view MARKER = fs::PROTECTED_FILE;
constexpr std::string_view APP = "/apps/vazi/vazi";
constexpr std::string_view APP_DATA = "/var/vazi";

constexpr size_t MIN_PASSWORD_CHARACTERS = 4;
static_assert(base::MAX_PASSWORD_CHARACTERS == 128, "a text names the limit");
constexpr uint64_t WATCH_PERIOD_MS = 1'000;
constexpr uint64_t RETRY_PERIOD_MS = 10'000;

constinit std::atomic<uint64_t> WATCHED_GENERATION{0};

// The marker is written in a closed directory and then moved into place, so that nobody can open it in the moment
// before its own mode keeps them out, and so that it never exists without its hash: that would be a mode that no
// password ends.
constexpr std::string_view DRAFT_DIRECTORY = "/etc/kovra/education.new";
constexpr std::string_view DRAFT = "/etc/kovra/education.new/education";

fs::Result<> write_marker(std::string_view hash) {
    const auto clean_up = [] {
        std::ignore = fs::remove(DRAFT);
        std::ignore = fs::remove(DRAFT_DIRECTORY);
    };
    clean_up(); // what a power cut may have left
    TRY(fs::mkdir_as(DRAFT_DIRECTORY, ROOT_UID, ROOT_UID, 0700));
    base::OnExit undo{clean_up};

    TRY(fs::write_all(DRAFT, base::as_bytes(base::format("{}\n", hash))));
    if (const auto changed = fs::chmod(DRAFT, 0600); !changed && changed.error() != fs::FsError::NotSupported)
        return changed;
    return fs::rename(DRAFT, MARKER);
}

constexpr std::string_view BUSY = "Education Edition şu an değiştirilemiyor; biraz sonra yeniden deneyin";

// Runs a change of the marker under the guard, so that the marker cannot change between the test and the act. The
// slow parts, hashing and the wait after a wrong password, come before it: a thread that holds the guard keeps
// everybody else's change waiting.
base::Result<> under_guard(auto change) {
    return fs::with_protected(change).value_or(std::unexpected(BUSY));
}

std::optional<std::string> marker_hash() {
    const auto marker = fs::read_all(MARKER);
    if (!marker)
        return std::nullopt;
    return std::string{base::trim(base::as_text(marker->span()))};
}

base::Result<> create_marker(std::string_view hash) {
    if (is_on())
        return std::unexpected("Education Edition zaten açık");
    std::ignore = fs::mkdir_as(fs::split(MARKER)->parent, ROOT_UID, ROOT_UID, 0755);
    return write_marker(hash).transform_error(fs::message);
}

// The marker goes only if it still holds the hash that the password was checked against.
base::Result<> remove_marker(std::string_view checked_hash) {
    const std::string hash = TRY_OR(marker_hash(), "Education Edition zaten kapalı");
    if (hash != checked_hash)
        return std::unexpected("Education parolası hatalı");
    return fs::remove(MARKER).transform_error(fs::message);
}

bool start_app(uint32_t uid) {
    const auto app = elf::spawn_with_uid(APP, {"vazi"}, uid);
    if (!app) {
        log::serial("education: {} başlatılamadı: {}\n", APP, app.error());
        return false;
    }

    APP_PID = app->process->pid;
    log::serial("education: vazi started (pid {})\n", app->process->pid);
    return true;
}

void stop_app() {
    if (const uint64_t pid = APP_PID.exchange(0))
        sched::signal_process(pid, abi::SIGNAL_KILL);
}

void watch_session(uint64_t generation) {
    const auto session = users::current_session();
    const auto has_ended = [&] { return !session || users::GENERATION != generation; };

    while (!has_ended()) {
        uint64_t pause_ms = WATCH_PERIOD_MS;
        if (!is_on())
            stop_app();
        else if (!sched::process::is_running(APP_PID) && !start_app(session->uid))
            pause_ms = RETRY_PERIOD_MS;

        users::SESSION_CHANGED.wait_timeout(pause_ms, has_ended);
    }
    stop_app();
}

} // namespace

bool is_on() {
    return fs::read_all(MARKER).has_value();
}

base::Result<> enable(std::string_view password) {
    if (is_on())
        return std::unexpected("Education Edition zaten açık");
    if (base::utf8::count(password) < MIN_PASSWORD_CHARACTERS)
        return std::unexpected("Education parolası en az 4 karakter olmalı");
    if (base::is_too_long_for_a_password(password))
        return std::unexpected("Education parolası en fazla 128 karakter olabilir");

    const std::string hash = users::new_hash(password);
    TRY(under_guard([&] { return create_marker(hash); }));

    std::ignore = fs::mkdir_as(APP_DATA, ROOT_UID, ROOT_UID, 0755);
    std::ignore = fs::chmod(APP_DATA, 0777);
    log::serial("education: enabled\n");
    return {};
}

base::Result<> disable(std::string_view password, uint32_t caller) {
    const std::string hash = TRY_OR(marker_hash(), "Education Edition zaten kapalı");
    const std::string record = users::education_record(caller);
    if (!users::authenticate(users::Secret{record, hash}, password))
        return std::unexpected("Education parolası hatalı");
    TRY(under_guard([&] { return remove_marker(hash); }));

    stop_app();
    log::serial("education: disabled\n");
    return {};
}

void start_watching() {
    const uint64_t generation = users::GENERATION;
    if (WATCHED_GENERATION.exchange(generation) == generation)
        return;

    if (!sched::spawn_detached("education", [generation] { watch_session(generation); }))
        log::serial("education: cannot start the thread\n");
}

} // namespace kernel::education
