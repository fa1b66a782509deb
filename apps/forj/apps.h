// The apps under /apps, as their app.conf files describe them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "user/src/sys.h"

namespace forj {

struct App {
    std::string folder;
    std::string name;
    std::string description;
    std::string exec;
    bool built_with_forj = false;
    std::map<std::string, std::string, std::less<>> settings; // all of app.conf; the last line of a key counts

    std::optional<std::string> setting(std::string_view key) const;
};

// Nothing when the folder has no readable app.conf.
std::optional<App> read_app(std::string_view folder);

// In the order of the directory.
kovra::Result<std::vector<App>> all_apps();

// Those built with forj, sorted by name; none when /apps cannot be read.
std::vector<App> forj_apps();

} // namespace forj
