// Reading app.conf files, and the questions that the dock and the launcher ask of the catalogue.
#include "gui/apps.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "base/format.h"
#include "base/key_value.h"
#include "base/number.h"
#include "base/text.h"
#include "base/utf8.h"
#include "log/log.h"

namespace gui::apps {
namespace {

constexpr std::string_view PICTURE_PREFIX = "image:";
constexpr std::string_view DEFAULT_TERMINAL = "/apps/terminal/terminal";

// No icon is drawn larger, even magnified in the dock at twice the scale, so a larger picture is reduced to this as it
// is read: what it costs does not depend on what the file claims.
constexpr gfx::png::Bound ICON_BOUND{256, 256};

std::string path_in(std::string_view id, std::string_view name) {
    return base::format("{}/{}/{}", APPS_FOLDER, id, name);
}

// An app.conf being read.
struct Draft {
    const Files& files;
    App app;
    std::optional<std::string> exec;
};

void read_icon(Draft& draft, std::string_view value) {
    // A picture must stay inside the app's folder.
    if (!value.starts_with(PICTURE_PREFIX) || value.contains("..")) {
        draft.app.icon = icons::from_name(value);
        return;
    }

    draft.app.image.reset();
    const std::string path = path_in(draft.app.id, value.substr(PICTURE_PREFIX.size()));
    const auto file = draft.files.read(path);
    auto picture = file ? gfx::png::decode(file->span(), ICON_BOUND) : std::nullopt;
    if (picture && picture->width > 0 && picture->height > 0)
        draft.app.image = std::make_shared<ImageIcon>(std::move(*picture));
    else if (file)
        log::serial("gui: {} is no picture that can be read, so {} has no icon\n", path, draft.app.id);
}

void read_action(Draft& draft, std::string_view value) {
    const auto [label, words] = base::split_once(value, "|").value_or(std::pair{value, std::string_view{}});

    AppAction action{.label = std::string{base::trim(label)}, .arguments = {}};
    for (const std::string_view word : base::words(words))
        action.arguments.emplace_back(word);
    draft.app.actions.push_back(std::move(action));
}

void read_order(Draft& draft, std::string_view value) {
    draft.app.order = base::parse<uint32_t>(value).value_or(App::DEFAULT_ORDER);
}

template <auto FIELD>
void read_text(Draft& draft, std::string_view value) {
    draft.app.*FIELD = value;
}

template <auto FIELD>
void read_flag(Draft& draft, std::string_view value) {
    draft.app.*FIELD = value == "1";
}

struct Key {
    std::string_view name;
    void (*read)(Draft&, std::string_view value);
};

constexpr std::array<Key, 12> KEYS{{
    {"name", read_text<&App::name>},
    {"description", read_text<&App::description>},
    {"icon", read_icon},
    {"exec", [](Draft& draft, std::string_view value) { draft.exec = value; }},
    {"title", read_text<&App::title>},
    {"dock", [](Draft& draft, std::string_view value) { draft.app.dock = base::parse<uint32_t>(value); }},
    {"order", read_order},
    {"single", read_flag<&App::single>},
    {"hidden", read_flag<&App::hidden>},
    {"terminal", read_flag<&App::terminal>},
    {"requires", read_text<&App::requires_>},
    {"action", read_action},
}};

App parse(const Files& files, const std::string& id, const std::string& source) {
    Draft draft{files, {}, {}};
    App& app = draft.app;
    app.id = id;
    app.name = id;
    app.source = source;

    for (const base::Setting& setting : base::settings_before_comments(source)) {
        const auto key = std::ranges::find(KEYS, setting.key, &Key::name);
        if (key != KEYS.end())
            key->read(draft, setting.value);
    }

    const bool as_written = draft.exec && (app.terminal || draft.exec->starts_with('/'));
    app.exec = as_written ? *draft.exec : path_in(id, draft.exec.value_or(id));
    if (app.title.empty())
        app.title = app.name;
    return std::move(app);
}

} // namespace

Catalog Catalog::load(const Files& files, const Catalog& previous) {
    Catalog catalog;
    for (const std::string& id : files.folders(APPS_FOLDER)) {
        const auto descriptor = id.starts_with('.') ? std::nullopt : files.read(path_in(id, "app.conf"));
        if (!descriptor)
            continue;

        const std::string source = base::utf8::lossy(descriptor->span());
        const App* known = previous.get(id);
        App app = known && known->source == source ? *known : parse(files, id, source);
        app.available = !app.requires_ || files.exists(*app.requires_);
        if (!app.terminal && !files.exists(app.exec))
            continue;

        // Apps of equal rank stay in the order of the listing.
        const auto rank = [](const App& ranked) { return std::tie(ranked.order, ranked.name); };
        const auto place = std::ranges::upper_bound(catalog.apps_, rank(app), {}, rank);
        catalog.apps_.insert(place, std::move(app));
    }
    return catalog;
}

const App* Catalog::get(std::string_view id) const {
    const auto found = std::ranges::find(apps_, id, &App::id);
    return found != apps_.end() ? &*found : nullptr;
}

const App* Catalog::titled(std::string_view title) const {
    const auto found =
        std::ranges::find_if(apps_, [&](const App& app) { return app.title == title || app.name == title; });
    return found != apps_.end() ? &*found : nullptr;
}

std::vector<App> Catalog::installed() const {
    std::vector<App> listed = apps_;
    std::erase_if(listed, [](const App& app) { return !app.available || app.hidden; });
    return listed;
}

std::vector<const App*> Catalog::pinned(std::string_view dock_add, std::string_view dock_remove) const {
    const auto removed = id_list(dock_remove);

    std::vector<const App*> result;
    for (const App& app : apps_) {
        if (app.dock && !std::ranges::contains(removed, app.id))
            result.insert(std::ranges::upper_bound(result, app.dock, {}, &App::dock), &app);
    }

    for (const std::string_view id : id_list(dock_add)) {
        const App* app = get(id);
        if (app && !std::ranges::contains(result, app))
            result.push_back(app);
    }
    return result;
}

bool Catalog::looks_different_from(const Catalog& other) const {
    const auto shown = [](const App& app) { return std::tie(app.id, app.name, app.dock, app.available); };
    return !std::ranges::equal(apps_, other.apps_, {}, shown, shown);
}

CommandLine Catalog::command_line(const App& app, const Arguments& extra) const {
    CommandLine command{app.exec, {app.exec.substr(app.exec.rfind('/') + 1)}};
    if (app.terminal) {
        const App* terminal = get("terminal");
        command.program = terminal ? terminal->exec : DEFAULT_TERMINAL;
        command.arguments = {"terminal", "-t", app.title, app.exec};
    }
    command.arguments.append_range(extra);
    return command;
}

std::vector<std::string_view> id_list(std::string_view list) {
    std::vector<std::string_view> ids;
    for (const std::string_view item : base::split(list, ",")) {
        if (const std::string_view id = base::trim(item); !id.empty())
            ids.push_back(id);
    }
    return ids;
}

} // namespace gui::apps
