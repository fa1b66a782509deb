// Reading the desktop's report, and sending it commands.
#include "user/src/desktop.h"

#include "base/format.h"
#include "base/text.h"

namespace kovra::desktop {

Info Info::parse(std::string_view report) {
    Info info;
    for (const std::string_view line : base::lines(report)) {
        if (const auto entry = base::split_once(line, "="); entry && !line.starts_with('#'))
            info.entries[std::string{entry->first}] = entry->second;
    }
    return info;
}

std::optional<std::string_view> Info::get(std::string_view key) const {
    const auto found = entries.find(key);
    if (found == entries.end())
        return std::nullopt;
    return found->second;
}

std::string Info::text() const {
    std::string lines;
    for (const auto& [key, value] : entries)
        base::append(lines, "{}={}\n", key, value);
    return lines;
}

std::optional<Info> query() {
    const auto report = sys::info(abi::InfoSelector::Desktop);
    if (!report)
        return std::nullopt;
    return Info::parse(*report);
}

Result<> set(std::string_view key, std::string_view value) {
    TRY(sys::call(sys::Call::DesktopSet, key, value));
    return {};
}

} // namespace kovra::desktop
