// The user database and the session, on the real disk.
#include "fs/vfs.h"
#include "kernel/elf.h"
#include "kernel/users.h"
#include "tests/kernel/scenario.h"

using namespace kernel::users;

template <typename T>
static bool fails_with(const base::Result<T>& result, std::string_view text) {
    return !result && result.error() == text;
}

// add_user:name:password, with a further :admin for an administrator.
SCENARIO(add_user) {
    CHECK(create(arguments[0], arguments[1], arguments.size() > 2));
}

SCENARIO(write_file) {
    CHECK(fs::write_all(arguments[0], base::as_bytes(arguments[1])));
}

// Needs "ayse", the one administrator, with the password "şifre".
SCENARIO(account_changes) {
    CHECK(authenticate("ayse", "şifre") && !authenticate("ayse", "sifre") && !authenticate("ayse", ""));
    CHECK(fails_with(create("ayse", "parola", false), "bu kullanıcı zaten var"));
    CHECK(fails_with(create("can", "çğş", false), "parola en az 4 karakter olmalı"));
    CHECK(fails_with(kernel::users::remove("ayse"), "son yönetici silinemez"));
    CHECK(fails_with(set_password("can", "parola"), "böyle bir kullanıcı yok"));

    // A removed user's home stays, and keeps the uid from being given out again.
    const User can = create("can", "parola", false).value();
    CHECK(set_password("can", "yeni parola") && authenticate("can", "yeni parola") && !authenticate("can", "parola"));
    CHECK(kernel::users::remove("can") && !authenticate("can", "yeni parola") && fs::stat(can.home)->uid == can.uid);
    CHECK(create("deniz", "parola", false).value().uid == can.uid + 1);

    // A file where the draft's directory belongs makes the save fail.
    const size_t count = list().size();
    CHECK(fs::write_all("/etc/users.new", {}) && !create("ece", "parola", false));
    CHECK(list().size() == count && !fs::stat("/home/ece"));
    std::ignore = fs::remove("/etc/users.new");

    scenario::in_parallel(3, [](size_t index) { CHECK(create(base::format("twin{}", index), "parola", false)); });
    CHECK(reload() && list().size() == count + 3);
}

// Who a program runs as when a kernel thread starts it without naming a user; nothing when it is refused.
static std::optional<uint32_t> uid_of_new_program() {
    const auto started = kernel::elf::spawn_with_uid("/bin/file_checks", {});
    if (!started)
        return std::nullopt;

    started->completion->wait();
    return started->process->uid;
}

SCENARIO(sessions) {
    CHECK(uid_of_new_program() == std::nullopt);

    const User ayse = authenticate("ayse", "şifre").value();
    begin_session(ayse);
    CHECK(uid_of_new_program() == ayse.uid);

    set_elevated(true);
    CHECK(uid_of_new_program() == ROOT_UID);
    scenario::in_parallel(1, [&](size_t) { CHECK(uid_of_new_program() == ayse.uid); });

    end_session();
    CHECK(!is_elevated() && uid_of_new_program() == std::nullopt);
}

SCENARIO(live_session) {
    CHECK(SESSION.lock()->value().name == "live");
    CHECK(fs::stat("/home/live")->uid == effective_uid());
    CHECK(create("ayse", "parola", true));
    CHECK(authenticate("live", "")->admin && !authenticate("live", "parola") && !authenticate("ayse", ""));
}
