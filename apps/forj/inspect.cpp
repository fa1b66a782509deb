// The commands that only look at the system: list, info and doctor.
#include <algorithm>

#include "apps/forj/apps.h"
#include "apps/forj/cli.h"
#include "base/graphemes.h"
#include "base/text.h"
#include "user/src/net/tcp.h"
#include "user/src/repository.h"

namespace forj::cli {
namespace {

// Filled as the console shows it: a letter with its marks, or whatever else is one grapheme cluster, in one cell.
std::string padded(std::string_view text, size_t characters) {
    return std::string(text).append(characters - std::min(base::unicode::cluster_count(text), characters), ' ');
}

// The value comes from an app's folder or its app.conf: it is shown escaped.
void print_detail(std::string_view label, std::string_view value) {
    io::print("{} {}\n", padded(base::format("{}:", label), 9), base::printable(value));
}

void print_settings(const App& app) {
    for (const std::string_view key : {"name", "description", "builder", "single", "icon"}) {
        if (const auto value = app.setting(key))
            print_detail(key, *value);
    }
}

} // namespace

int list(Arguments arguments) {
    auto apps = all_apps();
    if (!apps)
        return fail("/apps okunamadı");

    if (!std::ranges::contains(arguments, "--all"))
        std::erase_if(*apps, [](const App& app) { return !app.built_with_forj; });
    if (apps->empty())
        io::write_out(
            "forj ile yapılmış uygulama yok. Kurmak için: verid install <ad> ya da sudo forj install <yol>\n");

    const std::vector<Package> packages = installed();
    std::ranges::sort(*apps, {}, &App::folder);
    for (const App& app : *apps) {
        const std::string version = version_of(packages, app.folder).value_or("yerleşik");
        io::print("  {} {} {} {}\n", padded(base::printable(app.folder), 18), padded(base::printable(app.name), 22),
                  padded(base::printable(version), 12), app.built_with_forj ? "forj" : "");
    }
    return SUCCESS;
}

int info(Arguments arguments) {
    if (arguments.empty())
        return wrong_use("forj info <ad>");

    const std::string_view name = arguments.front();
    const auto target = resolve(name);
    if (!target)
        return fail(base::format("'{}' bulunamadı", name));

    print_detail("ad", name);
    print_detail("yol", target->path);
    print_detail("tür", target->is_app ? "masaüstü uygulaması" : "komut satırı programı");
    if (const auto app = target->is_app ? read_app(name) : std::nullopt)
        print_settings(*app);
    print_detail("boyut", size_text(tree_size(target->is_app ? base::format("/apps/{}", name) : target->path)));

    if (const auto version = version_of(installed(), name))
        print_detail("paket", base::format("{} (verid remove {} ile kaldırılır)", *version, name));
    else
        print_detail("paket", "yok (sistemle gelen ya da elle kurulan)");
    return SUCCESS;
}

int doctor(Arguments) {
    struct Check {
        std::string label;
        bool passed = true;
        std::string_view hint = {};
    };

    namespace repository = kovra::repository;
    const Check checks[] = {
        {"/apps uygulama klasörü", fs::is_directory("/apps"), "sistem kurulumu eksik"},
        {"verid paket yöneticisi", fs::is_file("/bin/verid"), "forj install yine çalışır, depo kurulumu çalışmaz"},
        {"depo: " + repository::configured_base().value_or(base::format("{} (varsayılan)", repository::DEFAULT_BASE))},
        {"ağ bağlantısı", kovra::net::configuration().has_value(),
         "verid install için ağ gerekir; USB'den kurulum için gerekmez"},
        {base::format("forj ile yapılmış uygulama: {}", forj_apps().size())},
        {process::uid() == 0 ? "yönetici yetkisi var" : "kurma/kaldırma için sudo gerekir"},
    };

    for (const Check& check : checks) {
        io::print("  [{}] {}\n", check.passed ? " OK " : "HATA", check.label);
        if (!check.passed)
            io::print("         {}\n", check.hint);
    }
    if (!std::ranges::all_of(checks, &Check::passed))
        return FAILURE;

    io::write_out("Sorun yok.\n");
    return SUCCESS;
}

} // namespace forj::cli
