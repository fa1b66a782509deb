// The account file and stored hashes.
#include <gtest/gtest.h>

#include "kernel/accounts.h"

namespace kernel::users {
struct PasswordCheckTest {
    static std::string hash(std::string_view password, const Salt& salt) { return PasswordCheck::hash(password, salt); }
    static bool verify(std::string_view hash, std::string_view password) {
        return PasswordCheck::verify(hash, password);
    }
};
} // namespace kernel::users

namespace {

using namespace kernel::users;
constexpr auto verify = PasswordCheckTest::verify;
constexpr auto hash_password = PasswordCheckTest::hash;

TEST(Accounts, Names) {
    for (const char* name : {"a", "ayse_2-b", "rooted"})
        EXPECT_TRUE(valid_name(name)) << name;
    for (const char* name : {"", "root", "2a", "_a", "Ayse", "ayşe", "a:b", "a/b", "a\n"})
        EXPECT_FALSE(valid_name(name)) << name;
    EXPECT_TRUE(valid_name(std::string(32, 'a')));
    EXPECT_FALSE(valid_name(std::string(33, 'a')));
}

TEST(Accounts, BadLinesAreSkippedAndGoodOnesSurviveSaving) {
    const auto accounts = parse_accounts("# name:1:1:/home:hash\n"
                                         "ayse:1000:1:/home/ayse:hash\r\n"
                                         "\n"
                                         "short:1001:1:/home/short\n"
                                         "zero:0:1:/home/zero:hash\n"
                                         "huge:4294967296:1:/home/huge:hash\n"
                                         "flag:1002:yes:/home/flag:hash\n"
                                         "open:1003:0:/home/open:\n"
                                         "ayse:1004:0:/home/again:hash\n"
                                         "twin:1000:0:/home/twin:hash\n"
                                         "veli:1005:0:/home/veli:other");

    const std::vector<User> expected{{"ayse", "/home/ayse", "hash", 1000, true}, {"veli", "/home/veli", "other", 1005}};
    EXPECT_EQ(accounts, expected);
    EXPECT_EQ(parse_accounts(format_accounts(accounts).value()), expected);
}

// Each account is saved so that it reads back as itself, or the file is refused before the old one is replaced.
TEST(Accounts, WorstFieldsReadBackOrAreRefused) {
    const User ayse{"ayse", "/home/ayse", "hash", 1000, true};
    const auto with = [&](auto change) {
        User changed = ayse;
        change(changed);
        return changed;
    };
    const struct {
        User account;
        bool written;
    } cases[] = {
        {ayse, true},
        {with([](User& user) { user.hash = "pbkdf2-sha256$1$ab$cd"; }), true},
        {with([](User& user) { user.home = "/home/a:b"; }), false},
        {with([](User& user) { user.home = "/home/a\nroot:1:1:/:x"; }), false},
        {with([](User& user) { user.hash = "h\nveli:1001:1:/home/veli:h"; }), false},
        {with([](User& user) { user.hash = "h "; }), false},
        {with([](User& user) { user.hash = ""; }), false},
        {with([](User& user) { user.name = "a:b"; }), false},
        {with([](User& user) { user.name = "Ayse"; }), false},
        {with([](User& user) { user.uid = 0; }), false},
        {with([](User& user) { user.home = "home"; }), false},
    };
    for (const auto& [account, written] : cases) {
        const std::vector<User> accounts{account, {"veli", "/home/veli", "h", 1001}};
        const auto text = format_accounts(accounts);
        ASSERT_EQ(text.has_value(), written) << account.name << " " << account.home << " " << account.hash;
        if (written)
            EXPECT_EQ(parse_accounts(*text), accounts);
    }

    // A name or uid that repeats would drop the second account on reading; the live session's is never written.
    EXPECT_FALSE(format_accounts(std::vector<User>{ayse, {"ayse", "/home/b", "h", 1001}}));
    EXPECT_FALSE(format_accounts(std::vector<User>{ayse, {"veli", "/home/veli", "h", 1000}}));
    const auto live = format_accounts(std::vector<User>{ayse, {"live", "/home/live", "", 1001, true, true}});
    ASSERT_TRUE(live);
    EXPECT_EQ(parse_accounts(*live), std::vector<User>{ayse});
}

TEST(Accounts, VerifyFollowsTheStoredLineAndRefusesADamagedOne) {
    const std::string key = "45709997cf852b30421d1fa5ab4d270e"; // of "parola" with one iteration
    EXPECT_TRUE(verify("pbkdf2-sha256$1$0102$" + key, "parola"));
    EXPECT_TRUE(verify("pbkdf2-sha256$0$0102$" + key, "parola"));
    EXPECT_FALSE(verify("pbkdf2-sha256$1$0102$" + key, "Parola"));

    for (const std::string& line : {"pbkdf2-sha256$2$0102$" + key, "pbkdf2-sha1$1$0102$" + key,
                                    "pbkdf2-sha256$1$0102$" + key + "$", std::string{"pbkdf2-sha256$1$0102$"}})
        EXPECT_FALSE(verify(line, "parola")) << line;
}

TEST(Accounts, NewHashesTakeAtLeastAHundredThousandRoundsAndWeakerOnesAreKnown) {
    const std::string hash = hash_password("parola", Salt{1, 2});
    EXPECT_TRUE(hash.starts_with("pbkdf2-sha256$100000$01020000")) << hash;
    EXPECT_TRUE(verify(hash, "parola") && !verify(hash, "parolA"));
    EXPECT_FALSE(is_weaker_than_new(hash));
    for (const char* older : {"pbkdf2-sha256$10000$0102$00", "pbkdf2-sha256$1$0102$00", "pbkdf2-sha256$x$01$00"})
        EXPECT_TRUE(is_weaker_than_new(older)) << older;
}

TEST(Accounts, TheWaitGrowsAfterAFewWrongPasswordsAndStopsAtFiveMinutes) {
    uint64_t before = 0;
    for (uint32_t failures = 0; failures < 40; ++failures) {
        const uint64_t wait = back_off_ms(failures);
        EXPECT_EQ(wait == 0, failures <= 3) << failures;
        EXPECT_TRUE(wait >= before && wait <= 300'000) << failures;
        before = wait;
    }
    EXPECT_EQ(back_off_ms(UINT32_MAX), 300'000u);
    EXPECT_EQ(back_off_ms(failures_for_longest_wait()), 300'000u);
    EXPECT_LT(back_off_ms(failures_for_longest_wait() - 1), 300'000u);
}

} // namespace
