#include <gtest/gtest.h>
#include <numeric>

#include "tests/support/sandbox.h"
#include "user/src/fs.h"

namespace kovra {
namespace {

using sys::Call;

class Files : public testing::Test {
    support::Sandbox sandbox_;
};

TEST_F(Files, SurviveShortTransfers) {
    std::vector<uint8_t> bytes(2 * abi::MAX_TRANSFER_BYTES + 1);
    std::iota(bytes.begin(), bytes.end(), 0);
    host::INTERCEPT = [](Call number, sys::Words words) -> std::optional<int64_t> {
        if ((number != Call::Read && number != Call::Write) || words[2] <= 1000)
            return std::nullopt;
        words[2] = 1000;
        return sys::raw(number, words);
    };

    ASSERT_TRUE(fs::mkdir_all("/a/b/"));
    ASSERT_TRUE(fs::write("/a/b/file", bytes));
    EXPECT_EQ(fs::read("/a/b/file"), bytes);
    EXPECT_EQ(fs::read("/a/none").error(), Errno::NotFound);
}

TEST_F(Files, ReportEveryFailureAndCloseTheirDescriptors) {
    ASSERT_TRUE(fs::write("/first", "1") && fs::write("/second", "22"));
    ASSERT_EQ(fs::read_dir("/")->size(), 2u);

    int open = 0;
    host::INTERCEPT = [&](Call number, const sys::Words& words) -> std::optional<int64_t> {
        open += (number == Call::Open) - (number == Call::Close);
        if (number == Call::Read || (number == Call::ReadDir && words[1] == 1))
            return std::to_underlying(Errno::Io);
        return number == Call::Write ? std::optional(0) : std::nullopt;
    };
    EXPECT_EQ(fs::read_dir("/").error(), Errno::Io);
    EXPECT_EQ(fs::read("/first").error(), Errno::Io);
    EXPECT_EQ(fs::write("/first", "x").error(), Errno::NoSpace);
    EXPECT_EQ(open, 0);
}

} // namespace
} // namespace kovra
