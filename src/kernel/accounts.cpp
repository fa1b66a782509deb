// A line of /etc/users reads name:uid:admin:home:hash.
#include "kernel/accounts.h"

#include <algorithm>
#include <optional>

#include "base/account_name.h"
#include "base/ascii.h"
#include "base/format.h"
#include "base/number.h"
#include "base/text.h"
#include "base/try.h"
#include "crypto/hex.h"
#include "crypto/sha256.h"

namespace kernel::users {
namespace {

constexpr std::string_view HASH_SCHEME = "pbkdf2-sha256";
constexpr uint32_t ITERATIONS = STRETCH_ITERATIONS;
constexpr size_t KEY_BYTES = 32;
constexpr size_t MAX_KEY_BYTES = 64;

std::optional<User> parse_account(std::string_view line) {
    const auto fields = base::split(line, ":");
    if (fields.size() != 5)
        return std::nullopt;

    const std::string_view name = fields[0], admin = fields[2], home = fields[3], hash = fields[4];
    const uint32_t uid = TRY(base::parse<uint32_t>(fields[1]));
    if (!valid_name(name) || uid == ROOT_UID || (admin != "0" && admin != "1") || !home.starts_with('/') ||
        hash.empty())
        return std::nullopt;
    return User{std::string{name}, std::string{home}, std::string{hash}, uid, admin == "1"};
}

// The first wrong passwords in a row are typing errors; after them each one doubles the wait, up to five minutes.
constexpr uint32_t FREE_FAILURES = 3;
constexpr uint64_t FIRST_WAIT_MS = 1000;
constexpr uint64_t LONGEST_WAIT_MS = 300'000;

std::optional<uint64_t> iterations_of(std::string_view hash) {
    const auto fields = base::split(hash, "$");
    if (fields.size() != 4 || fields[0] != HASH_SCHEME)
        return std::nullopt;
    return base::parse<uint64_t>(fields[1]);
}

} // namespace

bool valid_name(std::string_view name) {
    const auto allowed = [](char letter) {
        return base::ascii::is_lower(letter) || base::ascii::is_digit(letter) || letter == '_' || letter == '-';
    };
    return !name.empty() && name.size() <= base::MAX_ACCOUNT_NAME_CHARACTERS && base::ascii::is_lower(name.front()) &&
           std::ranges::all_of(name, allowed) && name != "root";
}

void stretch(std::string_view secret, base::Bytes salt, uint64_t iterations, base::MutableBytes key) {
    crypto::pbkdf2_sha256(base::as_bytes(secret), salt,
                          uint32_t(std::clamp<uint64_t>(iterations, 1, MAX_STRETCH_ITERATIONS)), key);
}

std::string PasswordCheck::hash(std::string_view password, const Salt& salt) {
    std::array<uint8_t, KEY_BYTES> key;
    stretch(password, salt, ITERATIONS, key);
    return base::format("{}${}${}${}", HASH_SCHEME, ITERATIONS, crypto::to_hex(salt), crypto::to_hex(key));
}

bool PasswordCheck::verify(std::string_view hash, std::string_view password) {
    const auto iterations = iterations_of(hash);
    if (!iterations)
        return false;

    // An empty key would match every password.
    const auto fields = base::split(hash, "$");
    const auto salt = crypto::from_hex(fields[2]);
    const auto stored = crypto::from_hex(fields[3]);
    if (!salt || !stored || stored->empty() || stored->size() > MAX_KEY_BYTES)
        return false;

    std::vector<uint8_t> derived(stored->size());
    stretch(password, *salt, *iterations, derived);
    return crypto::constant_time_equal(derived, *stored);
}

bool is_weaker_than_new(std::string_view hash) {
    return iterations_of(hash).value_or(0) < ITERATIONS;
}

uint64_t back_off_ms(uint32_t failures) {
    if (failures <= FREE_FAILURES)
        return 0;
    const uint32_t doublings = failures - FREE_FAILURES - 1;
    return doublings >= 32 ? LONGEST_WAIT_MS : std::min(FIRST_WAIT_MS << doublings, LONGEST_WAIT_MS);
}

uint32_t failures_for_longest_wait() {
    uint32_t failures = FREE_FAILURES + 1;
    while (back_off_ms(failures) < LONGEST_WAIT_MS)
        ++failures;
    return failures;
}

std::vector<User> parse_accounts(std::string_view text) {
    std::vector<User> accounts;
    for (const std::string_view line : base::lines(text)) {
        auto account = parse_account(base::trim(line));
        const auto clashes = [&](const User& other) {
            return other.name == account->name || other.uid == account->uid;
        };
        if (account && std::ranges::none_of(accounts, clashes))
            accounts.push_back(std::move(*account));
    }
    return accounts;
}

base::Result<std::string> format_accounts(std::span<const User> accounts) {
    std::string text = "# Kovra OS accounts: name:uid:admin:home:hash\n";
    std::vector<User> saved;
    for (const User& account : accounts) {
        if (account.transient)
            continue;
        base::append(text, "{}:{}:{:d}:{}:{}\n", account.name, account.uid, account.admin, account.home, account.hash);
        saved.push_back(account);
    }
    // The reader is the judge: an account that it would drop, or one that would come back changed, is not saved as if
    // it were there.
    if (parse_accounts(text) != saved)
        return std::unexpected("an account would not read back as it is");
    return text;
}

} // namespace kernel::users
