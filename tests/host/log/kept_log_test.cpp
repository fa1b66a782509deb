#include <gtest/gtest.h>

#include <memory>

#include "base/bytes.h"
#include "base/format.h"
#include "log/kept_log.h"

namespace {

using log::KeptLog;

std::string text_of(const KeptLog& kept) {
    const std::vector<uint8_t> bytes = kept.copy();
    return {bytes.begin(), bytes.end()};
}

std::string program_line(std::string_view user, size_t number, size_t length = 0) {
    return base::format("user {}: flood: {} {}\n", user, number, std::string(length, 'x'));
}

TEST(KeptLog, NoUsersLinesPushOutTheKernelsOrAnotherUsers) {
    const auto kept = std::make_unique<KeptLog>();
    kept->append_kernel("fs: mounted\n");
    for (size_t line = 0; line < 6000; ++line)
        kept->append_kernel(base::format("net: line {}\n", line)); // the boot itself fills the part kept for ever
    kept->append_kernel("login: 'ada' failed\n");
    std::ignore = kept->append_program(1000, program_line("ada", 1));
    kept->append_kernel("sudo: ada failed\n");
    // 400 lines of 1 KB, as fast as a program can make them.
    for (size_t line = 0; line < 400; ++line)
        std::ignore = kept->append_program(1001, program_line("veli", line, 1000));
    kept->append_kernel("login: ada signed in\n");

    const std::string text = text_of(*kept);
    const auto at = [&](std::string_view line) { return text.find(line); };
    for (const std::string_view line : {"fs: mounted\n", "login: 'ada' failed\n", "sudo: ada failed\n",
                                        "user ada: flood: 1 \n", "login: ada signed in\n"})
        EXPECT_NE(at(line), std::string::npos) << line;
    // In the order they were logged, and with the latest of the flood.
    EXPECT_LT(at("login: 'ada' failed\n"), at("user ada: flood: 1 \n"));
    EXPECT_LT(at("user ada: flood: 1 \n"), at("sudo: ada failed\n"));
    EXPECT_LT(at("sudo: ada failed\n"), at("user veli: flood: 399 "));
    EXPECT_LT(at("user veli: flood: 399 "), at("login: ada signed in\n"));
    EXPECT_EQ(at("user veli: flood: 0 "), std::string::npos);
    EXPECT_LE(text.size(), KeptLog::KEPT_SIZE + KeptLog::RECENT_SIZE + 2 * KeptLog::LINES_PER_SHARE * 1100);
}

// What a user's crashing programs once made the kernel say in its own lines: 300 lines of 1 KB, more than the latest
// of the kernel's lines hold. The records of sign-ins are kept apart from those, and from every user's share.
TEST(KeptLog, NoFloodPushesOutTheRecordsOfSignIns) {
    const auto kept = std::make_unique<KeptLog>();
    kept->append_kernel(std::string(KeptLog::KEPT_SIZE, 'k'));
    std::ignore = kept->append_record("login: failed attempt for 'ada'\n");
    kept->append_kernel("net: up\n");
    std::ignore = kept->append_record("sudo: failed for 'veli'\n");
    for (size_t line = 0; line < 300; ++line)
        kept->append_kernel(base::format("process: {} killed\n", std::string(1060, 'x')));
    for (uint32_t uid = 1000; uid < 1000 + KeptLog::SHARES + 1; ++uid)
        for (size_t line = 0; line < 2 * KeptLog::LINES_PER_SHARE; ++line)
            std::ignore = kept->append_program(uid, program_line("veli", line, 1000));
    std::ignore = kept->append_record("login: ada signed in\n");

    const std::string text = text_of(*kept);
    const auto at = [&](std::string_view line) { return text.find(line); };
    EXPECT_EQ(at("net: up\n"), std::string::npos); // the kernel's own lines have moved on
    EXPECT_NE(at("login: failed attempt for 'ada'\n"), std::string::npos);
    EXPECT_LT(at("login: failed attempt for 'ada'\n"), at("sudo: failed for 'veli'\n"));
    EXPECT_LT(at("sudo: failed for 'veli'\n"), at("user veli: flood: 95 "));
    EXPECT_TRUE(text.ends_with("login: ada signed in\n"));

    // The records push out only the oldest records.
    for (size_t line = 0; line < KeptLog::RECORD_LINES; ++line)
        std::ignore = kept->append_record(base::format("login: {} signed in\n", line));
    EXPECT_EQ(text_of(*kept).find("login: ada signed in\n"), std::string::npos);
}

TEST(KeptLog, AProgramsLineStaysWhereItWasLoggedWhenTheKernelsTextAroundItIsGone) {
    const auto kept = std::make_unique<KeptLog>();
    kept->append_kernel(std::string(KeptLog::KEPT_SIZE, 'k'));
    std::ignore = kept->append_program(0, "user root: early\n");
    kept->append_kernel(std::string(2 * KeptLog::RECENT_SIZE, 'r'));
    std::ignore = kept->append_program(0, "user root: late\n");
    kept->append_kernel("end\n");

    const std::string text = text_of(*kept);
    EXPECT_EQ(text.find("user root: early\n"), KeptLog::KEPT_SIZE);
    EXPECT_TRUE(text.ends_with("rruser root: late\nend\n"));
    EXPECT_EQ(text.size(), KeptLog::KEPT_SIZE + KeptLog::RECENT_SIZE + 17 + 16);
}

TEST(KeptLog, AUserKeepsTheLatestOfHisOwnLines) {
    const auto kept = std::make_unique<KeptLog>();
    for (size_t line = 0; line < 3 * KeptLog::LINES_PER_SHARE; ++line)
        std::ignore = kept->append_program(1000, program_line("ada", line));
    const std::string text = text_of(*kept);
    EXPECT_EQ(text.find(program_line("ada", 2 * KeptLog::LINES_PER_SHARE - 1)), std::string::npos);
    EXPECT_EQ(text.find(program_line("ada", 2 * KeptLog::LINES_PER_SHARE)), 0u);
}

} // namespace
