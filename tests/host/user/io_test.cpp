// What a program reads as the answer to a question.
#include <gtest/gtest.h>

#include "user/host/host.h"
#include "user/src/io.h"

namespace kovra {
namespace {

using sys::Call;

// The console hands a typed line over in as many reads as the program's buffer needs; an answer is the whole line,
// and what it leaves is no answer to the next question.
TEST(Prompt, TakesTheWholeLineHoweverLong) {
    const std::string first = std::string(299, 'x') + "ş", second = "evet";
    std::string unread = " " + first + "\n" + second + "\n";
    host::INTERCEPT = [&](Call number, const sys::Words& words) -> std::optional<int64_t> {
        if (number == Call::Write)
            return words[2];
        if (number != Call::Read)
            return std::nullopt;
        const size_t line = unread.find('\n') + 1;
        const size_t count = unread.copy(reinterpret_cast<char*>(words[1]), std::min<size_t>(words[2], line));
        unread.erase(0, count);
        return count;
    };

    EXPECT_EQ(io::prompt("ad: "), first);
    EXPECT_EQ(io::prompt("emin misin: "), second);
    EXPECT_EQ(io::prompt("son: "), "");
    host::INTERCEPT = nullptr;
}

} // namespace
} // namespace kovra
