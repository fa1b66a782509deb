// The user database and the one session. Hashing makes `authenticate`, `create` and `set_password` slow, and most of
// these read or write /etc/users: call them from a thread that may take its time.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "kernel/accounts.h"
#include "kernel/initcall.h"
#include "sched/wait.h"
#include "sync/spin_lock.h"

namespace kernel::users {

// An account without its secret.
struct Session {
    std::string name;
    std::string home;
    uint32_t uid = 0;
    bool admin = false;
};

extern sync::SpinLock<std::vector<User>> USERS;        // in file order
extern sync::SpinLock<std::optional<Session>> SESSION; // empty while nobody is signed in
extern std::atomic<uint64_t> GENERATION;               // raised by every sign-in and sign-out
extern sched::wait::WaitQueue SESSION_CHANGED;

// The thread that acts as root, under sudo or in recovery mode; 0 for none. Other threads gain nothing by it.
extern std::atomic<sched::ThreadId> ELEVATED;

// About the calling thread.
void set_elevated(bool elevated);
bool is_elevated();

// Who a kernel thread acts for: root while it is elevated, or else the signed-in user, if there is one.
std::optional<uint32_t> acting_uid();

// Work that a kernel thread does for a user: a console command, a desktop errand in his files. While one lives on a
// thread, what the thread takes from a shared pool (the blocks and inodes that a volume keeps for root) is judged as
// `uid`'s, as its rights are. They nest: the innermost holds, and the system's own records inside a user's command
// are written under one for root.
class WorkFor {
public:
    explicit WorkFor(uint32_t uid);
    ~WorkFor();
    WorkFor(const WorkFor&) = delete;
    WorkFor& operator=(const WorkFor&) = delete;

private:
    std::optional<uint32_t> outer_;
};

// Whom the calling kernel thread works for, or nothing for the kernel's own work.
std::optional<uint32_t> worked_for();

// The same, with root in place of nobody. It never looks at a calling process.
uint32_t effective_uid();

// A copy of `SESSION`.
std::optional<Session> current_session();

void begin_session(const User& account);
// The one way a session ends, at the console and on the desktop: the user's programs are ended as one step first, and
// none of his uid is started again until a session of his begins.
void end_session();

// The account, when the password is its own. A wrong one costs a pause, and after several in a row each attempt
// waits longer first; a wrong one that cannot be counted on the disk waits the longest. Names that no account has
// are counted together, and wait the same way. A hash of fewer rounds than
// new ones get is made again. This is the only check of a password there is (`PasswordCheck`).
std::optional<User> authenticate(std::string_view name, std::string_view password);

// A password that is not an account's: Education mode's. Its wrong ones are counted under `record`, which is no
// account's name, and waited out as an account's.
struct Secret {
    std::string_view record;
    std::string_view hash;
};
constexpr std::string_view EDUCATION_RECORD = "+education";

// The record of the wrong Education passwords that the user `uid` gave: each caller waits out his own, so that one
// user's guesses never hold up another's right password.
std::string education_record(uint32_t uid);

bool authenticate(const Secret& secret, std::string_view password);

// A hash of the password with a fresh salt, as new and changed passwords get.
std::string new_hash(std::string_view password);

// For a system without accounts: the counts of wrong passwords go with them.
void forget_all_failures();

// Logs a failed sign-in: a record for an account's name. A name that no account has is not written down, since it is
// often a password typed one field early and every user can read the log; it is a kernel line, folded when it
// repeats, so that nobody without an account can push an account's records out.
void log_failed_attempt(std::string_view name);

// The errors of these are texts for the user. A failed one has changed nothing.
// Whether `create` would take the name, so that a command can refuse it before asking for a password.
base::Result<> may_create(std::string_view name);
// Whether there is an account of that name, so that a command can say so before asking for a password.
base::Result<> exists(std::string_view name);
base::Result<User> create(std::string_view name, std::string_view password, bool admin);
base::Result<> remove(std::string_view name);
base::Result<> set_password(std::string_view name, std::string_view password);

// Reads /etc/users again, for whoever has replaced or removed it.
base::Result<> reload();

std::vector<Session> list();

// "root", the account's name, or the number itself.
std::string name_of(uint32_t uid);

Salt new_salt();

initcall::Result init(initcall::Detail& detail);

} // namespace kernel::users
