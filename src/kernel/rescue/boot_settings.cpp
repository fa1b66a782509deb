// Keys that the kernel does not know are kept; comments are not.
#include "kernel/rescue/boot_settings.h"

#include <algorithm>

#include "abi/boot_protocol.h"
#include "base/format.h"
#include "base/key_value.h"
#include "base/number.h"
#include "base/text.h"
#include "base/utf8.h"

namespace kernel::rescue {
namespace {

constexpr std::string_view TIMEOUT = "timeout";
constexpr std::string_view CMDLINE = "cmdline";

// A key that is missing is added with an empty value.
std::string& value_of(BootSettings& settings, std::string_view key) {
    const auto found = std::ranges::find(settings, key, &BootSetting::key);
    return found != settings.end() ? found->value : settings.emplace_back(std::string{key}, "").value;
}

// A flag is the rest of the line, so it may be several words; it is found where they stand in a row.
void add_flag(std::string& cmdline, std::string_view flag) {
    const auto flags = base::words(cmdline);
    if (std::ranges::search(flags, base::words(flag)).empty())
        cmdline = base::trim(base::format("{} {}", cmdline, flag));
}

void remove_flag(std::string& cmdline, std::string_view flag) {
    auto flags = base::words(cmdline);
    const auto wanted = base::words(flag);
    for (auto found = std::ranges::search(flags, wanted); !found.empty(); found = std::ranges::search(flags, wanted))
        flags.erase(found.begin(), found.end());
    cmdline = base::join(flags, " ");
}

} // namespace

BootSettings parse_config(std::string_view text) {
    const std::string valid = base::utf8::lossy(text);

    BootSettings settings;
    for (const auto [key, value] : base::settings(valid))
        settings.emplace_back(std::string{key}, std::string{value});
    return settings;
}

base::Result<std::string> format_config(const BootSettings& settings) {
    std::string text = "# Kovra OS önyükleme ayarları\n";
    for (const auto& [key, value] : settings)
        text += TRY(base::setting_line(key, value));
    return text;
}

Edit edit_config(BootSettings& settings, std::string_view change, std::string_view value) {
    BootSettings edited = settings;
    if (change == CMDLINE || (change == TIMEOUT && base::parse<uint32_t>(value)))
        value_of(edited, change) = value;
    else if (change == "add" && !value.empty())
        add_flag(value_of(edited, CMDLINE), value);
    else if (change == "remove" && !value.empty())
        remove_flag(value_of(edited, CMDLINE), value);
    else
        return Edit::Senseless;

    // The loader would take only the words that fit, and boot without the rest.
    const auto cmdline = std::ranges::find(edited, CMDLINE, &BootSetting::key);
    if (cmdline != edited.end() && cmdline->value.size() > abi::boot::MAX_SETTINGS_CMDLINE_BYTES)
        return Edit::TooLong;
    // A program can pass a line break, which would begin another setting; the writer's own test decides.
    if (!format_config(edited))
        return Edit::Unwritable;
    settings = std::move(edited);
    return Edit::Made;
}

} // namespace kernel::rescue
