// What `bootcfg` makes of a settings file.
#include <gtest/gtest.h>
#include <optional>

#include "kernel/rescue/boot_settings.h"

namespace kernel::rescue {
namespace {

TEST(BootSettings, Edits) {
    const struct {
        std::string_view file, change, value;
        std::optional<std::string> result;
    } cases[] = {
        {"# note\nstray\n own = 1\r\ntimeout=3\ntimeout=4", "timeout", "+5", "own=1\ntimeout=+5\ntimeout=4\n"},
        {"", "timeout", "4294967295", "timeout=4294967295\n"},
        {"", "add", "quiet", "cmdline=quiet\n"},
        {"cmdline=quietly", "add", "quiet", "cmdline=quietly quiet\n"},
        {"cmdline=a  quiet", "add", "quiet", "cmdline=a  quiet\n"},
        {"cmdline=quiet  a  b quiet", "remove", "quiet", "cmdline=a b\n"},
        {"cmdline=a", "cmdline", "", "cmdline=\n"},
        {"", "timeout", "4294967296", {}},
        {"", "timeout", "5x", {}},
        {"", "add", "", {}},
        {"", "cmdline", "a\ntimeout=0", {}},
        {"", "own", "1", {}},
    };
    for (const auto& [file, change, value, result] : cases) {
        BootSettings settings = parse_config(file);
        ASSERT_EQ(edit_config(settings, change, value), result.has_value()) << change << " " << value;
        EXPECT_EQ(format_config(settings), "# Kovra OS önyükleme ayarları\n" + result.value_or(""));
    }
}

} // namespace
} // namespace kernel::rescue
