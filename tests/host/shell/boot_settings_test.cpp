// What `bootcfg` makes of a settings file.
#include <gtest/gtest.h>
#include <optional>

#include "abi/boot_protocol.h"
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
        {"", "add", "a b", "cmdline=a b\n"}, // the rest of the line is one flag, as the shell's document says
        {"cmdline=quietly", "add", "quiet", "cmdline=quietly quiet\n"},
        {"cmdline=a  quiet", "add", "quiet", "cmdline=a  quiet\n"},
        {"cmdline=quiet  a  b quiet", "remove", "quiet", "cmdline=a b\n"},
        {"cmdline=x a b", "add", "a  b", "cmdline=x a b\n"},
        {"cmdline=x a b y a  b", "remove", "a b", "cmdline=x y\n"}, // what `add a b` added
        {"cmdline=a x b", "remove", "a b", "cmdline=a x b\n"},
        {"cmdline=a", "cmdline", "", "cmdline=\n"},
        {"", "timeout", "4294967296", {}},
        {"", "timeout", "5x", {}},
        {"", "add", "", {}},
        {"", "own", "1", {}},
    };
    for (const auto& [file, change, value, result] : cases) {
        BootSettings settings = parse_config(file);
        ASSERT_EQ(edit_config(settings, change, value) == Edit::Made, result.has_value()) << change << " " << value;
        EXPECT_EQ(format_config(settings).value(), "# Kovra OS önyükleme ayarları\n" + result.value_or(""));
    }
}

// The loader takes only as much of the command line as leaves room for its own words, so a longer one is refused
// rather than booted with its end cut off.
TEST(BootSettings, RefusesACommandLineTheLoaderWouldCut) {
    const std::string longest(abi::boot::MAX_SETTINGS_CMDLINE_BYTES, 'a');
    const std::string over = longest + "b", straddling = longest.substr(1) + "ş"; // a character across the bound
    const std::string file = "cmdline=" + longest.substr(2) + "\ntimeout=3\n";
    const struct {
        std::string_view change, value;
        Edit result;
    } cases[] = {
        {"cmdline", longest, Edit::Made}, {"cmdline", over, Edit::TooLong}, {"cmdline", straddling, Edit::TooLong},
        {"add", "b", Edit::Made},         {"add", "bc", Edit::TooLong},     {"timeout", "4", Edit::Made},
    };
    for (const auto& [change, value, result] : cases) {
        BootSettings settings = parse_config(file);
        const std::string before = format_config(settings).value();
        EXPECT_EQ(edit_config(settings, change, value), result) << change << " " << value.size();
        if (result != Edit::Made)
            EXPECT_EQ(format_config(settings).value(), before);
    }
}

// Whatever an edit lets through, the kernel and the loader read back as it was written; what they would not is refused
// before the file is touched.
TEST(BootSettings, WorstValuesReadBackOrAreRefused) {
    const struct {
        std::string_view change, value;
        Edit result;
    } cases[] = {
        {"cmdline", "quiet\ntimeout=0", Edit::Unwritable},
        {"add", "a\ntimeout=0", Edit::Unwritable},
        {"cmdline", "quiet\r", Edit::Unwritable},
        {"cmdline", "a\vb", Edit::Unwritable},
        {"cmdline", "a\tb", Edit::Unwritable},
        {"cmdline", "quiet ", Edit::Unwritable},
        {"cmdline", " quiet", Edit::Unwritable},
        {"cmdline", "a\u2028", Edit::Unwritable},
        {"cmdline", "\xff", Edit::Unwritable},
        {"cmdline", "a=b #c", Edit::Made},
        {"cmdline", "#quiet", Edit::Made},
        {"add", "root=PARTUUID=x", Edit::Made},
        {"cmdline", "tür=ş  ç", Edit::Made},
        {"timeout", "+7", Edit::Made},
    };
    for (const auto& [change, value, result] : cases) {
        BootSettings settings = parse_config("timeout=3\n");
        ASSERT_EQ(edit_config(settings, change, value), result) << change << " " << value;
        const std::string text = format_config(settings).value();
        if (result != Edit::Made) {
            EXPECT_EQ(text, "# Kovra OS önyükleme ayarları\ntimeout=3\n");
            continue;
        }
        const BootSettings back = parse_config(text);
        ASSERT_EQ(back.size(), settings.size()) << value;
        for (size_t index = 0; index < back.size(); ++index) {
            EXPECT_EQ(back[index].key, settings[index].key);
            EXPECT_EQ(back[index].value, settings[index].value) << value;
        }
    }
}

// A setting that the file holds but that could not be written back, such as a control character in a key from an
// edit by hand, makes every change refused rather than saved with that line turned into something else.
TEST(BootSettings, AFileLineThatCannotBeWrittenStopsTheSave) {
    BootSettings settings = parse_config("own\x01key=1\ntimeout=3\n");
    EXPECT_FALSE(format_config(settings));
    EXPECT_EQ(edit_config(settings, "timeout", "4"), Edit::Unwritable);
}

} // namespace
} // namespace kernel::rescue
