// What may change through a method's result, against the machine: every method that the machine answers has a rule
// of the compiler's for what its result holds (a value of its own, a `&` or `&mut`, what its receiver's items or a
// closure given to it hold), or says why it leaves that not known, so that no method gives a reference unchecked.
#include <gtest/gtest.h>

#include "base/text.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/vm/native.h"

namespace kovra::zyl {
namespace {

TEST(Holdings, RuleEveryMethodOfTheMachine) {
    std::vector<std::string> missing;
    for (const vm::Natives table : vm::method_tables()) {
        for (const vm::Native& native : table) {
            for (const std::string_view name : base::split(native.names, " ")) {
                if (!name.empty() && !compiler::holding_rule(name))
                    missing.emplace_back(name);
            }
        }
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
}

TEST(Holdings, SayWhyWhatTheyLeaveNotKnown) {
    EXPECT_EQ(compiler::holding_rule("flat_map"), "");
    EXPECT_NE(compiler::holding_rule("into_inner").value_or(""), "");
    EXPECT_EQ(compiler::holding_rule("frobnicate"), std::nullopt);
}

} // namespace
} // namespace kovra::zyl
