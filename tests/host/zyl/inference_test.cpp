// The compiler's inference against the machine: every method and function that the machine answers has a rule of
// the inference, which types what it is given and gives as rustc does, or says why it leaves them untyped.
#include <gtest/gtest.h>

#include "base/text.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/vm/native.h"

namespace kovra::zyl {
namespace {

std::vector<std::string> unruled(const std::vector<vm::Natives>& tables) {
    std::vector<std::string> missing;
    for (const vm::Natives table : tables) {
        for (const vm::Native& native : table) {
            for (const std::string_view name : base::split(native.names, " ")) {
                if (!name.empty() && !compiler::library_rule(name))
                    missing.emplace_back(name);
            }
        }
    }
    return missing;
}

TEST(Inference, FollowsEveryMethodOfTheMachine) {
    EXPECT_EQ(unruled(vm::method_tables()), std::vector<std::string>{});
}

TEST(Inference, FollowsEveryFunctionOfTheMachine) {
    EXPECT_EQ(unruled(vm::function_tables()), std::vector<std::string>{});
}

// What is left untyped is so for a reason of its own, and what the machine does not answer has no rule.
TEST(Inference, SaysWhyWhatItLeavesUntyped) {
    EXPECT_EQ(compiler::library_rule("checked_add"), "");
    EXPECT_EQ(compiler::library_rule("u16::from_str_radix"), "");
    EXPECT_EQ(compiler::library_rule("into"), "");
    EXPECT_EQ(compiler::library_rule("kovra::random"), "");
    EXPECT_NE(compiler::library_rule("lock").value_or(""), "");
    EXPECT_EQ(compiler::library_rule("frobnicate"), std::nullopt);
}

} // namespace
} // namespace kovra::zyl
