// The desktop's settings and its report on the system, and the art that programs share with it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "gui/icons.h"
#include "gui/theme.h"
#include "gui/wallpaper_art.h"
#include "user/src/sys.h"

namespace kovra {

namespace icons = ::gui::icons;
namespace theme = ::gui::theme;
namespace wallpaper_art = ::gui::wallpaper_art;

namespace desktop {

// The preferences under their own names, and the state of the system under dotted ones such as "user.home".
struct Info {
    // Of lines with the same key, the last one counts. Nothing is trimmed.
    static Info parse(std::string_view report);

    std::optional<std::string_view> get(std::string_view key) const;

    // One "key=value" line for each entry, in the order of the keys.
    std::string text() const;

    theme::Prefs prefs() const { return theme::Prefs::parse(text()); }

    std::map<std::string, std::string, std::less<>> entries;
};

// Nothing while no desktop runs.
std::optional<Info> query();

// Applies one setting command, such as ("accent", "3"). The desktop saves it.
Result<> set(std::string_view key, std::string_view value);

} // namespace desktop
} // namespace kovra
