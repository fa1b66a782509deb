// The living user database. `EDITING` is held from reading /etc/users to publishing the result in `USERS`, so that two
// changes cannot undo each other.
#include "kernel/users.h"

#include <algorithm>

#include "abi/syscall.h"
#include "arch/x86_64/pit.h"
#include "base/number.h"
#include "base/password.h"
#include "base/scope.h"
#include "base/text.h"
#include "base/utf8.h"
#include "boot/boot.h"
#include "fs/permissions.h"
#include "fs/vfs.h"
#include "gui/wake.h"
#include "kernel/random.h"
#include "log/log.h"
#include "sched/mutex.h"
#include "sched/process.h"

namespace kernel::users {

constinit sync::SpinLock<std::vector<User>> USERS;
constinit sync::SpinLock<std::optional<Session>> SESSION;
constinit std::atomic<uint64_t> GENERATION{0};
constinit sched::wait::WaitQueue SESSION_CHANGED;
constinit std::atomic<sched::ThreadId> ELEVATED{0};

namespace {

struct Worker {
    sched::ThreadId thread;
    uint32_t uid;
};

// The kernel threads that work for a user now: the console's and the desktop's errands, a handful at most.
constinit sync::SpinLock<std::vector<Worker>> WORKERS;

} // namespace

namespace {

using Accounts = std::vector<User>;

constexpr std::string_view HOMES = "/home";
constexpr std::string_view LIVE_NAME = "live";
constexpr size_t MIN_PASSWORD_CHARACTERS = 4;

// The draft is born in a closed directory: nobody can open it in the moment before its own mode is set.
constexpr std::string_view DRAFT_DIRECTORY = "/etc/users.new";
constexpr std::string_view DRAFT_FILE = "/etc/users.new/users";

constexpr std::string_view BAD_NAME = "geçersiz kullanıcı adı (a-z, 0-9, _ -; harfle başlamalı)";
constexpr std::string_view SHORT_PASSWORD = "parola en az 4 karakter olmalı";
constexpr std::string_view LONG_PASSWORD = "parola en fazla 128 karakter olabilir";
static_assert(base::MAX_PASSWORD_CHARACTERS == 128, "the text names the limit");
constexpr std::string_view NAME_TAKEN = "bu kullanıcı zaten var";
constexpr std::string_view NO_SUCH_USER = "böyle bir kullanıcı yok";
constexpr std::string_view LAST_ADMINISTRATOR = "son yönetici silinemez";
constexpr std::string_view NO_UID_LEFT = "boş kullanıcı numarası kalmadı";
constexpr std::string_view HOME_TAKEN = "bu adın ev klasörü başka bir hesaptan kalmış; önce taşıyın ya da silin";

constinit sched::mutex::Mutex<> EDITING;

// Guessing passwords: every wrong one costs the same pause, and an account that has had several in a row makes each
// further attempt wait longer before its password is even checked. The count of each account is kept where only
// root writes, so that a restart clears nothing; the moment of the last failure is known only within one boot.
constexpr uint64_t FAILED_ATTEMPT_PAUSE_MS = 600;
constexpr std::string_view FAILURES_FOLDER = "/var/kovra";
constexpr std::string_view FAILURES_FILE = "/var/kovra/sign-in-failures";
constexpr std::string_view FAILURES_DRAFT = "/var/kovra/sign-in-failures.new";
// Names that no account has are counted together under this record, which no account can be called: whoever types
// them waits out the same back-off as a guesser of an account's password.
constexpr std::string_view UNKNOWN_NAMES_RECORD = "+unknown";

struct Failures {
    std::string name;
    uint32_t count = 0;
    std::optional<uint64_t> last_ms = std::nullopt; // the uptime of the last one, in this boot
};

struct Tally {
    bool loaded = false;
    std::vector<Failures> accounts;
};

constinit sched::mutex::Mutex<Tally> FAILURES;

template <typename T>
base::Result<T> explained(fs::Result<T> result) {
    return std::move(result).transform_error(fs::message);
}

fs::Result<> tolerating(fs::FsError harmless, fs::Result<> result) {
    return !result && result.error() == harmless ? fs::Result<>{} : result;
}

Session session_of(const User& account) {
    return {account.name, account.home, account.uid, account.admin};
}

std::optional<User> find_by(auto field, const auto& wanted) {
    const auto accounts = USERS.lock();
    const auto found = std::ranges::find(*accounts, wanted, field);
    return found != accounts->end() ? std::optional{*found} : std::nullopt;
}

// A file that cannot be read is not an empty one: saving over it would lose every account.
base::Result<Accounts> load() {
    Accounts accounts;
    if (const auto text = fs::read_all(USERS_FILE))
        accounts = parse_accounts(base::as_text(text->span()));
    else if (text.error() != fs::FsError::NotFound && text.error() != fs::FsError::NotMounted)
        return std::unexpected(fs::message(text.error()));

    if (auto live = find_by(&User::transient, true))
        accounts.insert(accounts.begin(), std::move(*live));
    return accounts;
}

fs::Result<> save(std::string_view text) {
    const WorkFor the_system{ROOT_UID};
    TRY(tolerating(fs::FsError::Exists, fs::mkdir_as(DRAFT_DIRECTORY, ROOT_UID, ROOT_UID, 0700)));
    const base::OnExit tidy_up{[] {
        std::ignore = fs::remove(DRAFT_FILE);
        std::ignore = fs::remove(DRAFT_DIRECTORY);
    }};

    TRY(fs::write_all(DRAFT_FILE, base::as_bytes(text)));
    TRY(tolerating(fs::FsError::NotSupported, fs::chmod(DRAFT_FILE, 0600)));
    return fs::rename(DRAFT_FILE, USERS_FILE);
}

base::Result<> save_and_publish(Accounts accounts) {
    const std::string text = TRY(format_accounts(accounts));
    TRY(explained(save(text)));
    *USERS.lock() = std::move(accounts);
    return {};
}

// Above the owners of old homes too, so that a new user inherits nothing of a removed one.
base::Result<uint32_t> next_uid(const Accounts& accounts) {
    uint32_t highest = FIRST_UID - 1;
    for (const User& account : accounts)
        highest = std::max(highest, account.uid);
    for (const fs::Metadata& home : fs::read_dir(HOMES).value_or(std::vector<fs::Metadata>{}))
        highest = std::max(highest, home.uid);

    if (highest == UINT32_MAX)
        return std::unexpected(NO_UID_LEFT);
    return highest + 1;
}

std::string home_for(std::string_view name) {
    return base::format("{}/{}", HOMES, name);
}

fs::Result<> make_home(const User& account) {
    constexpr uint16_t PRIVATE = 0700;

    TRY(tolerating(fs::FsError::Exists, fs::mkdir_as(HOMES, ROOT_UID, ROOT_UID, 0755)));
    const auto existing = TRY(fs::if_found(fs::stat(account.home)));
    if (!existing)
        return fs::mkdir_as(account.home, account.uid, account.uid, PRIVATE);
    if (!existing->is_directory())
        return std::unexpected(fs::FsError::NotDirectory);
    // Only a home of this account's own uid is its own; another's is never handed over.
    if (existing->uid != account.uid)
        return std::unexpected(fs::FsError::PermissionDenied);

    TRY(tolerating(fs::FsError::NotSupported, fs::chown(account.home, account.uid, account.uid)));
    return tolerating(fs::FsError::NotSupported, fs::chmod(account.home, PRIVATE));
}

base::Result<std::string> hash_new_password(std::string_view password) {
    if (base::utf8::count(password) < MIN_PASSWORD_CHARACTERS)
        return std::unexpected(SHORT_PASSWORD);
    if (base::is_too_long_for_a_password(password))
        return std::unexpected(LONG_PASSWORD);
    return new_hash(password);
}

void announce_session_change() {
    ++GENERATION;
    SESSION_CHANGED.wake_all();
    gui::wake();
}

// The uid of an earlier live session, so that its files on the stick stay the user's own.
std::optional<uint32_t> earlier_live_uid() {
    const auto home = fs::stat(home_for(LIVE_NAME));
    if (!home || home->uid < FIRST_UID || find_by(&User::uid, home->uid))
        return std::nullopt;
    return home->uid;
}

base::Result<> begin_live_session() {
    if (find_by(&User::name, LIVE_NAME))
        return std::unexpected("a saved account is already called live");

    const Accounts saved = *USERS.lock();
    const auto earlier_uid = earlier_live_uid();
    const uint32_t uid = earlier_uid ? *earlier_uid : TRY(next_uid(saved));
    const User live{.name{LIVE_NAME}, .home = home_for(LIVE_NAME), .uid = uid, .admin = true, .transient = true};

    // A write-protected stick still makes a session.
    if (const auto made = make_home(live); !made)
        log::serial("users: no home for the live session: {}\n", made.error());

    auto accounts = USERS.lock();
    accounts->insert(accounts->begin(), live);
    accounts.unlock();

    begin_session(live);
    return {};
}

// Lines of "name count".
// What a line of the failure file may name, for its reader and its writer alike: a record that the reader would skip
// would be counted as written and forgotten at the next boot.
bool is_record_name(std::string_view name) {
    const auto uid = base::strip_prefix(name, base::format("{}:", EDUCATION_RECORD));
    const auto number = uid ? base::parse<uint32_t>(*uid) : std::nullopt;
    return valid_name(name) || name == EDUCATION_RECORD || name == UNKNOWN_NAMES_RECORD ||
           (number && name == education_record(*number));
}

// What concerns an account (or Education mode's password) is a record, which nothing else pushes out of the log; what
// anyone can cause with a name that no account has is a kernel line, folded when it repeats.
template <class... Args>
void log_about(std::string_view record, base::FormatString<Args...> pattern, const Args&... args) {
    if (record == UNKNOWN_NAMES_RECORD)
        log::serial(pattern, args...);
    else
        log::record(pattern, args...);
}

std::vector<Failures> read_failures() {
    std::vector<Failures> accounts;
    const auto text = fs::read_all(FAILURES_FILE);
    for (const std::string_view line :
         text ? base::lines(base::as_text(text->span())) : std::vector<std::string_view>{}) {
        const auto fields = base::split(line, " ");
        const auto count = fields.size() == 2 ? base::parse<uint32_t>(fields[1]) : std::nullopt;
        if (count && is_record_name(fields[0]))
            accounts.push_back({std::string{fields[0]}, *count});
    }
    return accounts;
}

fs::Result<> save_failures(const std::vector<Failures>& accounts) {
    std::string text;
    for (const Failures& account : accounts) {
        if (!is_record_name(account.name))
            return std::unexpected(fs::FsError::InvalidPath);
        base::append(text, "{} {}\n", account.name, account.count);
    }
    const WorkFor the_system{ROOT_UID};
    TRY(tolerating(fs::FsError::Exists, fs::mkdir_as("/var", ROOT_UID, ROOT_UID, 0755)));
    TRY(tolerating(fs::FsError::Exists, fs::mkdir_as(FAILURES_FOLDER, ROOT_UID, ROOT_UID, 0700)));
    TRY(fs::write_all(FAILURES_DRAFT, base::as_bytes(text)));
    TRY(tolerating(fs::FsError::NotSupported, fs::chmod(FAILURES_DRAFT, 0600)));
    return fs::rename(FAILURES_DRAFT, FAILURES_FILE);
}

struct Changed {
    Failures before;
    bool kept = true; // on the disk
};

// Changes the record of one account and keeps it on the disk; gives what the record was. A count that went up and
// cannot be kept is taken as high as the longest wait for the rest of this boot.
Changed change_failures(std::string_view name, auto change) {
    auto tally = FAILURES.lock();
    if (!tally->loaded)
        tally->accounts = read_failures();
    tally->loaded = true;

    auto found = std::ranges::find(tally->accounts, name, &Failures::name);
    if (found == tally->accounts.end())
        found = tally->accounts.insert(tally->accounts.end(), Failures{std::string{name}});
    const Failures before = *found;
    change(*found);
    const bool changed = found->count != before.count;
    if (found->count == 0)
        tally->accounts.erase(found);
    if (!changed)
        return {before};
    const auto saved = save_failures(tally->accounts);
    if (saved)
        return {before};
    log::serial("users: cannot keep {}: {}\n", FAILURES_FILE, saved.error());
    if (found->count > before.count)
        found->count = std::max(found->count, failures_for_longest_wait());
    return {before, false};
}

void wait_out_back_off(std::string_view name) {
    const Failures failures = change_failures(name, [](Failures&) {}).before;
    const uint64_t wait = back_off_ms(failures.count);
    const uint64_t now = arch::x86_64::pit::uptime_ms();
    const uint64_t waited = failures.last_ms ? now - *failures.last_ms : 0;
    if (wait <= waited)
        return;
    log_about(name, "login: '{}' waits {} ms after {} failed attempts\n", name, wait - waited, failures.count);
    sched::sleep_ms(wait - waited);
}

// Hashes of fewer rounds are made again from the password that was just accepted.
void strengthen(const User& account, std::string_view password) {
    if (account.transient || !is_weaker_than_new(account.hash))
        return;

    std::string stronger = new_hash(password);
    const auto editing = EDITING.lock();
    auto accounts = load();
    if (!accounts)
        return;
    const auto found = std::ranges::find(*accounts, account.name, &User::name);
    if (found == accounts->end() || found->hash != account.hash)
        return;
    found->hash = std::move(stronger);
    if (const auto saved = save_and_publish(*std::move(accounts)); !saved)
        log::serial("users: cannot strengthen the hash of {}: {}\n", account.name, saved.error());
}

// A user's programs end with his session: one left behind would act on the next user's (his stick, the screen, the
// sound, the keyboard's layout under his password). From the moment the session ends no process of his uid enters
// the table by any door, so one pass tells all there are; each ends as it leaves the kernel. The end then waits a
// little for them, but not for ever: the desktop ends a session under its own lock, which an ending program may need.
void end_programs_of(uint32_t uid) {
    constexpr uint64_t WAIT_FOR_THE_LAST_MS = 1000;
    if (uid == ROOT_UID)
        return;

    if (const size_t told = sched::process::end_all_of(uid); told != 0) {
        log::serial("login: {} program(s) of uid {} ended with the session\n", told, uid);
        if (!sched::process::wait_until_none_of(uid, WAIT_FOR_THE_LAST_MS))
            log::serial("login: programs of uid {} are still ending\n", uid);
    }
}

} // namespace

void set_elevated(bool elevated) {
    sched::ThreadId self = sched::current_thread_id();
    if (elevated)
        ELEVATED = self;
    else
        ELEVATED.compare_exchange_strong(self, 0);
}

bool is_elevated() {
    return ELEVATED != 0 && ELEVATED == sched::current_thread_id();
}

std::optional<uint32_t> acting_uid() {
    if (is_elevated())
        return ROOT_UID;
    return SESSION.lock()->transform([](const Session& session) { return session.uid; });
}

WorkFor::WorkFor(uint32_t uid) {
    auto workers = WORKERS.lock();
    const auto found = std::ranges::find(*workers, sched::current_thread_id(), &Worker::thread);
    if (found != workers->end())
        outer_ = std::exchange(found->uid, uid);
    else
        workers->push_back({sched::current_thread_id(), uid});
}

WorkFor::~WorkFor() {
    auto workers = WORKERS.lock();
    const auto found = std::ranges::find(*workers, sched::current_thread_id(), &Worker::thread);
    if (found == workers->end())
        return;
    if (outer_)
        found->uid = *outer_;
    else
        workers->erase(found);
}

std::optional<uint32_t> worked_for() {
    const auto workers = WORKERS.lock();
    const auto found = std::ranges::find(*workers, sched::current_thread_id(), &Worker::thread);
    return found != workers->end() ? std::optional{found->uid} : std::nullopt;
}

uint32_t effective_uid() {
    return acting_uid().value_or(ROOT_UID);
}

std::optional<Session> current_session() {
    return *SESSION.lock();
}

void begin_session(const User& account) {
    sched::process::reopen(account.uid);
    *SESSION.lock() = session_of(account);
    log::record("login: {} signed in\n", account.name);
    announce_session_change();
}

// His programs are ended while the session is still his, so that none of them sees it end and acts in the moment
// before the next.
void end_session() {
    if (const auto ending = current_session())
        end_programs_of(ending->uid);
    const auto ended = std::exchange(*SESSION.lock(), std::nullopt);
    ELEVATED = 0;
    if (ended)
        log::record("login: {} signed out\n", ended->name);
    announce_session_change();
}

// The one way to `PasswordCheck::verify`: with the wait before it, the count after it and the pause after a wrong
// password. Nothing is counted without a record.
struct Authentication {
    static std::string hash(std::string_view password) { return PasswordCheck::hash(password, new_salt()); }

    // Without a hash nothing is accepted, after the same wait.
    static bool check(std::optional<std::string_view> record, std::optional<std::string_view> hash,
                      std::string_view password) {
        if (record)
            wait_out_back_off(*record);
        const bool accepted = hash && PasswordCheck::verify(*hash, password);
        if (record && accepted)
            change_failures(*record, [](Failures& failures) { failures.count = 0; });
        if (accepted)
            return true;

        const bool kept = !record || change_failures(*record, [](Failures& failures) {
                                         ++failures.count;
                                         failures.last_ms = arch::x86_64::pit::uptime_ms();
                                     }).kept;
        // A failure that leaves no trace on the disk would be free after a restart: it costs the longest wait now.
        const uint64_t pause = kept ? FAILED_ATTEMPT_PAUSE_MS : back_off_ms(failures_for_longest_wait());
        if (!kept)
            log_about(*record, "login: '{}' waits {} ms: its failed attempt cannot be kept\n", *record, pause);
        sched::sleep_ms(pause);
        return false;
    }
};

std::optional<User> authenticate(std::string_view name, std::string_view password) {
    if (const auto reloaded = reload(); !reloaded)
        log::serial("users: cannot read {}: {}\n", USERS_FILE, reloaded.error());

    const auto account = find_by(&User::name, name);
    if (!account) {
        std::ignore = Authentication::check(UNKNOWN_NAMES_RECORD, std::nullopt, password);
        return std::nullopt;
    }
    // The live account may have no password at all; its attempts are not counted, since it is never saved.
    const bool open = account->transient && account->hash.empty();
    if (open && !password.empty()) {
        sched::sleep_ms(FAILED_ATTEMPT_PAUSE_MS);
        return std::nullopt;
    }
    if (open)
        return account;
    const auto record = account->transient ? std::nullopt : std::optional<std::string_view>{account->name};
    if (!Authentication::check(record, account->hash, password))
        return std::nullopt;
    strengthen(*account, password);
    return account;
}

std::string education_record(uint32_t uid) {
    return base::format("{}:{}", EDUCATION_RECORD, uid);
}

bool authenticate(const Secret& secret, std::string_view password) {
    return Authentication::check(secret.record, secret.hash, password);
}

std::string new_hash(std::string_view password) {
    return Authentication::hash(password);
}

base::Result<> may_create(std::string_view name) {
    if (!valid_name(name))
        return std::unexpected(BAD_NAME);
    if (find_by(&User::name, name))
        return std::unexpected(NAME_TAKEN);
    if (fs::stat(home_for(name)))
        return std::unexpected(HOME_TAKEN);
    return {};
}

base::Result<> exists(std::string_view name) {
    if (!find_by(&User::name, name))
        return std::unexpected(NO_SUCH_USER);
    return {};
}

base::Result<User> create(std::string_view name, std::string_view password, bool admin) {
    TRY(may_create(name));
    std::string hash = TRY(hash_new_password(password));

    const auto editing = EDITING.lock();
    Accounts accounts = TRY(load());
    if (std::ranges::contains(accounts, name, &User::name))
        return std::unexpected(NAME_TAKEN);

    const User account{std::string{name}, home_for(name), std::move(hash), TRY(next_uid(accounts)), admin};
    // A home that is there already was made for another account: a removed one, or one of another machine that an
    // installer or a stick brought. Its files are not the new account's to have, so it is never handed over.
    if (TRY(explained(fs::if_found(fs::stat(account.home)))))
        return std::unexpected(HOME_TAKEN);
    TRY(explained(make_home(account)));

    accounts.push_back(account);
    if (const auto saved = save_and_publish(std::move(accounts)); !saved) {
        std::ignore = fs::remove(account.home);
        return std::unexpected(saved.error());
    }

    log::record("users: created {} (uid {})\n", account.name, account.uid);
    return account;
}

base::Result<> remove(std::string_view name) {
    const auto editing = EDITING.lock();
    Accounts accounts = TRY(load());
    const auto found = std::ranges::find(accounts, name, &User::name);
    if (found == accounts.end())
        return std::unexpected(NO_SUCH_USER);

    // The live account is gone at the next boot, so it cannot stand in for the last one.
    const bool was_admin = found->admin;
    accounts.erase(found);
    if (was_admin && std::ranges::none_of(accounts, [](const User& other) { return other.admin && !other.transient; }))
        return std::unexpected(LAST_ADMINISTRATOR);

    TRY(save_and_publish(std::move(accounts)));
    log::record("users: removed {}\n", name);
    // A later account of the same name starts afresh.
    change_failures(name, [](Failures& failures) { failures.count = 0; });
    return {};
}

base::Result<> set_password(std::string_view name, std::string_view password) {
    const auto editing = EDITING.lock();
    Accounts accounts = TRY(load());
    const auto found = std::ranges::find(accounts, name, &User::name);
    if (found == accounts.end())
        return std::unexpected(NO_SUCH_USER);

    found->hash = TRY(hash_new_password(password));
    if (!found->transient)
        return save_and_publish(std::move(accounts));

    *USERS.lock() = std::move(accounts);
    return {};
}

base::Result<> reload() {
    const auto editing = EDITING.lock();
    Accounts accounts = TRY(load());
    *USERS.lock() = std::move(accounts);
    return {};
}

void forget_all_failures() {
    auto tally = FAILURES.lock();
    *tally = {.loaded = true};
    if (const auto removed = fs::remove(FAILURES_FILE); !removed && removed.error() != fs::FsError::NotFound)
        log::serial("users: cannot remove {}: {}\n", FAILURES_FILE, removed.error());
}

void log_failed_attempt(std::string_view name) {
    if (find_by(&User::name, name))
        log::record("login: failed attempt for '{}'\n", name);
    else
        log::serial("login: failed attempt for a name that no account has\n");
}

std::vector<Session> list() {
    std::vector<Session> rows;
    for (const auto accounts = USERS.lock(); const User& account : *accounts)
        rows.push_back(session_of(account));
    return rows;
}

std::string name_of(uint32_t uid) {
    if (uid == ROOT_UID)
        return "root";

    const auto account = find_by(&User::uid, uid);
    return account ? account->name : base::format("{}", uid);
}

Salt new_salt() {
    return random::next<Salt>();
}

initcall::Result init(initcall::Detail& detail) {
    TRY(reload());
    const size_t count = USERS.lock()->size();
    detail.write("{} account(s)", count);

    if (boot::has_flag("live")) {
        TRY(begin_live_session());
        detail.write(", live session");
    }
    return {};
}

} // namespace kernel::users

std::string fs::home_of(uint32_t uid) {
    return kernel::users::find_by(&kernel::users::User::uid, uid).value_or(kernel::users::User{}).home;
}
