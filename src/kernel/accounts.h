// Accounts as data: the format of /etc/users, names and password hashes. No locks and no files
// here, so it also runs on the host; users.h keeps the living database.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/try.h"

namespace kernel::users {

constexpr uint32_t ROOT_UID = 0;
constexpr uint32_t FIRST_UID = 1000;
constexpr std::string_view USERS_FILE = "/etc/users";

using Salt = std::array<uint8_t, 16>;

// How hard a secret that a person types is stretched into a key: the rounds new hashes take, and the most that one
// read from outside may ask for.
constexpr uint32_t STRETCH_ITERATIONS = 100'000;
constexpr uint32_t MAX_STRETCH_ITERATIONS = 1'000'000;

// PBKDF2-SHA256 of the secret with the salt, filling `key`; `iterations` is clamped to 1..MAX_STRETCH_ITERATIONS.
void stretch(std::string_view secret, base::Bytes salt, uint64_t iterations, base::MutableBytes key);

struct User {
    std::string name;
    std::string home;
    std::string hash;
    uint32_t uid = 0;
    bool admin = false;
    bool transient = false; // the live system's account, which is never saved

    bool operator==(const User&) const = default;
};

// 1 to 32 of a-z, 0-9, "_" and "-", beginning with a letter, and not "root".
bool valid_name(std::string_view name);

// The one comparison of a password with a stored hash, and the hashing, which could stand in for one with a stored
// salt. Both are private: only `users::authenticate` (through `Authentication`, in users.cpp) compares, and new
// hashes get a fresh salt there, so that no check of a password can be written that skips the count of wrong ones and
// the wait after them. The host's tests of the format are the other friend.
class PasswordCheck {
    // "pbkdf2-sha256$iterations$salt$key". It is slow on purpose, and so is the comparison.
    static std::string hash(std::string_view password, const Salt& salt);
    static bool verify(std::string_view hash, std::string_view password);

    friend struct Authentication;
    friend struct PasswordCheckTest;
};

// Whether a hash that `verify` accepts was made with fewer rounds than `hash_password` takes now.
bool is_weaker_than_new(std::string_view hash);

// How long an attempt waits before its password is checked, after this many wrong ones in a row.
uint64_t back_off_ms(uint32_t failures);

// The fewest wrong passwords in a row after which an attempt waits the longest.
uint32_t failures_for_longest_wait();

// Leaves out every line that is not a sound account, or repeats an earlier name or uid.
std::vector<User> parse_accounts(std::string_view text);
// The file that `parse_accounts` reads back as exactly the accounts that are saved (all but the transient one), or why
// it would not: a field with ':' or a line break, a name or uid that repeats, anything the reader leaves out.
base::Result<std::string> format_accounts(std::span<const User> accounts);

} // namespace kernel::users
