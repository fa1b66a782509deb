// A backup's own key, kept beside it under the passphrase and this machine's key.
#include <gtest/gtest.h>

#include "kernel/rescue/backup_keys.h"

namespace {

using namespace kernel::rescue;

constexpr SealKey KEY{1, 2, 3};
constexpr SealKey MACHINE{9};
constexpr kernel::users::Salt SALT{7, 7};

TEST(BackupKeys, OpenWithThePassphraseOrThisMachinesKeyAndNothingElse) {
    const auto keys = lock_backup_key(KEY, "uzun bir parola", SALT, &MACHINE, Nonce{1}, Nonce{2});
    ASSERT_TRUE(keys);
    const auto read = parse_keys(format_keys(*keys));
    ASSERT_TRUE(read);
    EXPECT_EQ(format_keys(*read), format_keys(*keys));
    EXPECT_EQ(read->iterations, kernel::users::STRETCH_ITERATIONS);

    EXPECT_EQ(open_with_passphrase(*read, "uzun bir parola"), KEY);
    EXPECT_EQ(open_with_machine_key(*read, MACHINE), KEY);
    EXPECT_FALSE(open_with_passphrase(*read, "uzun bir parolA"));
    EXPECT_FALSE(open_with_machine_key(*read, SealKey{8}));

    // Fewer rounds, or another salt, on the medium do not open it either.
    BackupKeys weakened = *read;
    weakened.iterations = 1;
    EXPECT_FALSE(open_with_passphrase(weakened, "uzun bir parola"));
    weakened = *read;
    weakened.salt[0] ^= 1;
    EXPECT_FALSE(open_with_passphrase(weakened, "uzun bir parola"));

    // Made where there was no machine key: the passphrase alone.
    const auto alone = lock_backup_key(KEY, "uzun bir parola", SALT, nullptr, Nonce{1}, Nonce{2});
    ASSERT_TRUE(alone);
    EXPECT_FALSE(format_keys(*alone).contains("machine"));
    EXPECT_FALSE(open_with_machine_key(*alone, MACHINE));
}

TEST(BackupKeys, AnUnsoundFileIsRefused) {
    const auto keys = lock_backup_key(KEY, "uzun bir parola", SALT, &MACHINE, Nonce{1}, Nonce{2});
    ASSERT_TRUE(keys);
    const std::string text = format_keys(*keys);
    const auto with = [&](std::string_view from, std::string_view to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const std::string cases[] = {
        with("kovra-backup-keys 1", "kovra-backup-keys 2"),
        with("passphrase 100000 ", "passphrase 0 "),
        with("passphrase 100000 ", "passphrase 1000001 "),
        with("passphrase 100000 ", "passphrase +100000 "),
        with("0707", "07"),
        with("machine ", "machine x"),
        with("machine ", "mach "),
        text + "machine 00\n",
        text.substr(0, text.find("machine")) + "machine \n",
        "",
    };
    for (const std::string& each : cases)
        EXPECT_FALSE(parse_keys(each)) << each;
}

} // namespace
