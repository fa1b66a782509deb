// The app catalogue: every folder under /apps that holds an app.conf and a program.
// A catalogue never changes. A reload builds a new one, so any thread may read the one it holds without a lock.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/graphics.h"
#include "gui/icons.h"

namespace gui::apps {

constexpr std::string_view APPS_FOLDER = "/apps";

using Arguments = std::vector<std::string>;

// An icon that is a picture file.
struct ImageIcon {
    Image picture;

    // The picture at the size last drawn. Only the holder of the desktop lock draws icons.
    Image scaled;
};

// An entry of an app's dock menu, which starts the app with extra arguments.
struct AppAction {
    std::string label;
    Arguments arguments;

    bool operator==(const AppAction&) const = default;
};

struct App {
    static constexpr uint32_t DEFAULT_ORDER = 100;

    // The name of the app's folder.
    std::string id;
    std::string name;
    std::string description;
    std::optional<icons::Icon> icon;
    std::shared_ptr<ImageIcon> image;

    // The path of the program or, for a terminal app, the command that the terminal runs.
    std::string exec;

    // The title by which the app's windows are recognised when the desktop did not start it.
    std::string title;
    std::optional<uint32_t> dock;
    uint32_t order = DEFAULT_ORDER;
    bool terminal = false;
    bool single = false;

    // A path without which the launcher does not list the app.
    std::optional<std::string> requires_;
    bool hidden = false;
    std::vector<AppAction> actions;
    bool available = true;

    // The text of app.conf, by which a reload sees that the app is unchanged.
    std::string source;
};

// What the catalogue needs of a file system.
class Files {
public:
    virtual ~Files() = default;

    // The names of the directories in `path`.
    virtual std::vector<std::string> folders(std::string_view path) const = 0;
    virtual std::optional<base::Buffer<>> read(std::string_view path) const = 0;
    virtual bool exists(std::string_view path) const = 0;
};

struct CommandLine {
    std::string program;
    Arguments arguments;

    bool operator==(const CommandLine&) const = default;
};

class Catalog {
public:
    // Reads /apps. An app whose app.conf is the same as in `previous` keeps its decoded picture.
    static Catalog load(const Files& files, const Catalog& previous);

    // Sorted by order, then by name.
    const std::vector<App>& all() const { return apps_; }

    const App* get(std::string_view id) const;

    // The app whose windows have this title.
    const App* titled(std::string_view title) const;

    // What the launcher lists.
    std::vector<App> installed() const;

    // What the dock shows whether it runs or not, given the user's two lists of app ids.
    std::vector<const App*> pinned(std::string_view dock_add, std::string_view dock_remove) const;

    // Whether the dock and the launcher have to be rebuilt after a change from `other` to this one.
    bool looks_different_from(const Catalog& other) const;

    // How `app` is started: by itself, or inside the terminal.
    CommandLine command_line(const App& app, const Arguments& extra) const;

private:
    std::vector<App> apps_;
};

// The app ids in a comma-separated list.
std::vector<std::string_view> id_list(std::string_view list);

} // namespace gui::apps
