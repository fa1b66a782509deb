// What a plain user may do on a volume that stores no owners.
#include <gtest/gtest.h>

#include "fs/permissions_rules.h"

namespace {

using namespace fs::rules;

TEST(PathRules, HomesSecretsDevicesAndMedia) {
    struct Case {
        std::string_view path;
        bool readable;
        bool writable;
    };

    const Case cases[] = {
        {"/home/ayse", true, true},
        {"/HOME/Ayse/a", true, true},
        {"/home/ayse2/a", false, false},
        {"/Home/veli", false, false},
        {"/home", true, false},
        {"/ETC/Users", false, false},
        {"/etc/users.new/users", false, false}, // the draft of the next save
        {"/etc/users2", true, false},
        {"/etc/kovra/education", false, false},
        {"/etc/kovra-agent/config", false, false},
        {"/var/kovra/backup-key", false, false},
        {"/dev/sata0", false, false},
        {"/boot/boot/crash/a.log", true, false},
        {"/tmp/a", true, true},
        {"/tmpfoo", true, false},
        {"/media/usb0p1/a", true, true},
        {"/media/usb0p10/a", true, false},
        {"/mnt/a", true, false},
    };

    const std::vector<std::string> mounts{"/", "/boot", "/media/usb0p1", "/mnt"};
    for (const auto [path, readable, writable] : cases) {
        EXPECT_EQ(allow_reading("/home/ayse", path), readable) << path;
        EXPECT_EQ(allow_writing("/home/ayse", path, mounts), writable) << path;
    }

    // A uid without an account has no home.
    EXPECT_FALSE(allow_reading("", "/home/ayse"));
    EXPECT_FALSE(allow_writing("", "/boot/a", mounts));
}

} // namespace
