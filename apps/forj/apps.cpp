// Reads app.conf by the desktop's rules, so that both agree on an app's name and program.
#include "apps/forj/apps.h"

#include "base/format.h"
#include "base/key_value.h"
#include "user/src/fs.h"

namespace forj {

std::optional<std::string> App::setting(std::string_view key) const {
    const auto found = settings.find(key);
    return found == settings.end() ? std::nullopt : std::optional(found->second);
}

std::optional<App> read_app(std::string_view folder) {
    const auto text = kovra::fs::read_text(base::format("/apps/{}/app.conf", folder));
    if (!text)
        return std::nullopt;

    App app{.folder = std::string(folder)};
    for (const auto& [key, value] : base::settings_before_comments(*text))
        app.settings[std::string(key)] = value;

    app.name = app.setting("name").value_or(app.folder);
    app.description = app.setting("description").value_or("");
    app.built_with_forj = app.setting("builder") == "forj";
    app.exec = app.setting("exec").value_or(app.folder);
    if (!app.exec.starts_with('/'))
        app.exec = base::format("/apps/{}/{}", folder, app.exec);
    return app;
}

kovra::Result<std::vector<App>> all_apps() {
    std::vector<App> apps;
    for (const kovra::fs::DirEntry& entry : TRY(kovra::fs::read_dir("/apps"))) {
        if (auto app = read_app(entry.name))
            apps.push_back(std::move(*app));
    }
    return apps;
}

std::vector<App> forj_apps() {
    std::vector<App> sorted;
    for (App& app : all_apps().value_or(std::vector<App>())) {
        // Behind those of the same name, which so keep their order.
        const auto place = std::ranges::upper_bound(sorted, app.name, {}, &App::name);
        if (app.built_with_forj)
            sorted.insert(place, std::move(app));
    }
    return sorted;
}

} // namespace forj
