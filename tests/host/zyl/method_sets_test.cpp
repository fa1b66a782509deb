// The method sets of texts and tuples against the machine: every method that the machine answers for a text is one
// that Rust's texts have, or one that the compiler refuses on purpose, so that no name slips through to the list
// methods that a string answers.
#include <algorithm>
#include <gtest/gtest.h>

#include "base/text.h"
#include "user/src/zyl/compiler/method_sets.h"
#include "user/src/zyl/vm/native.h"

namespace kovra::zyl {
namespace {

TEST(MethodSets, ClassifyEveryMethodThatTheMachineAnswersForAText) {
    std::vector<std::string> unclassified;
    for (const vm::Natives table : vm::method_tables()) {
        for (const vm::Native& native : table) {
            for (const std::string_view name : base::split(native.names, " ")) {
                const bool classified = std::ranges::contains(compiler::text_methods(), name) ||
                                        std::ranges::contains(compiler::imported_methods(), name) ||
                                        std::ranges::contains(compiler::refused_for_texts(), name);
                if (!name.empty() && vm::answers(vm::V::Str, name) && !classified &&
                    !std::ranges::contains(unclassified, name))
                    unclassified.emplace_back(name);
            }
        }
    }
    EXPECT_EQ(unclassified, std::vector<std::string>{});
}

// A name that is refused on purpose is none that Rust's texts have.
TEST(MethodSets, RefuseNothingThatATextHas) {
    for (const std::string_view name : compiler::refused_for_texts()) {
        EXPECT_FALSE(std::ranges::contains(compiler::text_methods(), name)) << name;
        EXPECT_FALSE(std::ranges::contains(compiler::imported_methods(), name)) << name;
    }
}

} // namespace
} // namespace kovra::zyl
