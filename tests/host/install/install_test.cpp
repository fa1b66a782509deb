#include <gtest/gtest.h>
#include <set>
#include <thread>

#include "apps/kovra_install/copy.h"
#include "tests/support/sandbox.h"
#include "user/src/blockdev.h"
#include "user/src/system.h"

namespace kovra {
namespace {

using sys::Call;

class Install : public testing::Test {
protected:
    Install() {
        for (const char* directory : {"/mnt/new", "/etc/tmp", "/tmp", "/home/live", "/home/ada", "/stick", "/var/kovra",
                                      "/etc/kovra-agent", "/var/lib/kovra-agent"})
            EXPECT_TRUE(fs::mkdir_all(directory));
        // The machine's own secrets and identities, as the system keeps them.
        for (const char* file : {"/etc/secret", "/etc/users", "/tmp/x", "/home/live/x", "/home/ada/x", "/stick/x",
                                 "/var/kovra/backup-key", "/var/kovra/sign-in-failures", "/var/kovra/backups",
                                 "/etc/kovra-agent/config", "/var/lib/kovra-agent/reported"})
            EXPECT_TRUE(fs::write(file, "12345"));
        EXPECT_TRUE(fs::chmod("/etc/secret", 0600));
    }

    static auto copy() { return kovra_install::copy_tree("/", "/mnt/new", std::array<std::string, 1>{"/stick"}); }

    static void break_call(Call broken) {
        host::INTERCEPT = [=](Call number, auto&) {
            return number == broken ? std::optional(std::to_underlying(Errno::Io)) : std::nullopt;
        };
    }

    support::Sandbox sandbox;
};

TEST_F(Install, CopiesRightsBeforeContentsAndLeavesOutWhatIsThisMachines) {
    host::INTERCEPT = [](Call number, auto&) {
        if (number == Call::Write)
            EXPECT_EQ(fs::stat("/mnt/new/etc/secret")->mode, 0600u);
        return std::nullopt;
    };
    const auto stats = copy();

    ASSERT_TRUE(stats) << stats.error();
    EXPECT_EQ(std::tuple(stats->files, stats->directories, stats->bytes), std::tuple(1, 4, 5));
    EXPECT_EQ(fs::read_text("/mnt/new/etc/secret"), "12345");
    EXPECT_TRUE(fs::is_directory("/mnt/new/etc/tmp"));
    // No account goes with the system, and so no home.
    for (const char* own : {"/mnt/new/var/kovra", "/mnt/new/etc/kovra-agent", "/mnt/new/var/lib/kovra-agent",
                            "/mnt/new/home", "/mnt/new/etc/users"})
        EXPECT_FALSE(fs::exists(own)) << own;
}

TEST_F(Install, NoFailureOfTheCopyPassesForSuccess) {
    for (const Call broken : {Call::MkDir, Call::ReadDir, Call::Read, Call::Write, Call::Chmod, Call::Chown}) {
        break_call(broken);
        EXPECT_TRUE(copy().error_or("").ends_with(": I/O error")) << std::to_underlying(broken);
    }
}

TEST_F(Install, NothingIsWrittenAfterAFailedSeek) {
    const blockdev::BlockFile device{*fs::File::open("/tmp/x", abi::OPEN_WRITE), 8, 512};
    break_call(Call::Seek);
    EXPECT_EQ(device.write_at(1, base::as_bytes("raw")).error(), Errno::Io);
    EXPECT_EQ(fs::read_text("/tmp/x"), "12345");
}

TEST_F(Install, AWriteThatBeginsDuringAnotherIsABug) {
    const blockdev::BlockFile device{*fs::File::open("/tmp/x", abi::OPEN_WRITE), 8, 512};
    host::INTERCEPT = [&](Call number, auto&) {
        if (number == Call::Write)
            static_cast<void>(device.write_at(2, base::as_bytes("second")));
        return std::nullopt;
    };
    EXPECT_DEATH(static_cast<void>(device.write_at(1, base::as_bytes("first"))), "while another was in progress");

    host::INTERCEPT = nullptr;
    EXPECT_TRUE(device.write_at(0, base::as_bytes("one")) && device.write_at(0, base::as_bytes("two")));
}

// Even with the clock standing still, as it may between two calls, and from threads that call at the same moment.
TEST_F(Install, RandomBytesNeverRepeat) {
    host::INTERCEPT = [](Call number, auto&) { return number == Call::NowNs ? std::optional(1) : std::nullopt; };
    constexpr size_t THREADS = 8, EACH = 4000;
    std::vector<std::vector<std::array<uint8_t, 16>>> made(THREADS);
    std::vector<std::thread> threads;
    for (auto& mine : made)
        threads.emplace_back([&mine] { std::ranges::generate_n(std::back_inserter(mine), EACH, blockdev::random16); });
    std::ranges::for_each(threads, &std::thread::join);

    std::set<std::array<uint8_t, 16>> distinct;
    for (const auto& mine : made)
        distinct.insert(mine.begin(), mine.end());
    EXPECT_EQ(distinct.size(), THREADS * EACH);
}

TEST(StorageListing, TiesMountsToTheirDisks) {
    const auto storage = system::Storage::parse("disk usb0 3145727 1 Generic_Flash\ndisk short 100\n"
                                                "part usb0p1 usb0 2048 efi -\r\n"
                                                "mount /a usb0p1 fat32 -\nmount /b usb01 ext2 -\nmount /c usb0 ext2 -");
    ASSERT_EQ(storage.disks.size(), 1u);
    EXPECT_EQ(storage.disks[0].model, "Generic Flash");
    EXPECT_EQ(system::size_text(storage.disks[0].bytes()), "1.4 GiB");

    const auto mounts = storage.disk_mounts("usb0");
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].point + mounts[1].point, "/a/c");
}

} // namespace
} // namespace kovra
