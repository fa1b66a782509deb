// The plan that a restore writes down before its first change, and reads back to finish or undo it.
#include <gtest/gtest.h>

#include "kernel/rescue/restore_plan.h"

namespace {

using namespace kernel::rescue;

TEST(RestorePlan, GivesBackWhatItWasWrittenFromAndRefusesAnyOtherText) {
    const RestorePlan plan{.backup = "/media/usb 1/kovra-backup-20261230-1853\n",
                           .entries{
                               {.path = "/home", .directory = true, .existed = true, .mode = 0755},
                               {.path = "/home/can", .directory = true, .existed = false},
                               {.path = "/home/can/a b\nc", .existed = false},
                               {.path = "/etc", .directory = true, .existed = true, .mode = 0755},
                               {.path = "/etc/users", .existed = true},
                           }};
    const std::string text = format_plan(plan);
    EXPECT_EQ(parse_plan(text), plan);
    EXPECT_EQ(text.find("a b"), std::string::npos) << "names are written so that none can break a line";

    const auto with = [&](std::string_view from, std::string_view to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const std::string cases[] = {
        with("kovra-restore 1", "kovra-restore 2"),
        with("d 1 0755 0 0 ", "d 1 755 0 0 "),
        with("d 1 0755 0 0 ", "d 0 0755 0 0 "),
        with("d 0 ", "d 1 "),
        with("f 1 ", "f 2 "),
        with("f 1 ", "x 1 "),
        with("backup ", "backup zz"),
        text.substr(0, text.size() - 1),
        text + "\n",
        text + "f 0 \n",
    };
    for (const std::string& each : cases)
        EXPECT_FALSE(parse_plan(each)) << each;
}

} // namespace
