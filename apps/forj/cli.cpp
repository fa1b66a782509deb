// The table of commands, their help texts, and the small operations that several of them need.
#include "apps/forj/cli.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/math.h"
#include "base/text.h"

namespace forj::cli {
namespace {

constexpr std::string_view USAGE = R"(forj — uygulama derleme ve paketleme aracı (Kovra OS)

  forj list [--all]             forj ile yapılmış uygulamalar (--all: tümü)
  forj run <ad> [arg...]   uygulamayı ya da programı çalıştırır
  forj info <ad>               app.conf, yol, boyut ve paket sürümü
  forj install <yol>                paket / .app klasörü / program kurar (sudo)
  forj remove <ad>              kurulu uygulamayı kaldırır (sudo)
  forj new <ad>                 Kovra OS'ta derlenen yeni Rust projesi
  forj build [proje|dosya.rs]   .kovra çalıştırılabilir dosyası derler
  forj check [proje|dosya.rs]   yalnızca derleme hatalarını denetler
  forj run [proje|dosya.rs]     derler ve çalıştırır (-- sonrası argümanlar)
  forj new <ad> --sdk [--cli]   bilgisayarda (rustc) derlenen SDK projesi
  forj doctor                   kurulumu ve depoyu denetler
  forj open                       forj penceresini açar
)";

constexpr std::string_view SDK_TEXT = R"(SDK projeleri (Cargo.toml, tam Rust + kovra kitaplığı) bilgisayarda derlenir:

  1. kovra_os klasöründe:      make forj-install
  2. projeyi derle:            forj <proje> --release
  3. USB belleğe kopyala:      <proje>/target/kovra/<ad>.app  (ya da forj package)
  4. Kovra OS'ta kur:          sudo forj install /media/usb0p1/<ad>.app

Depoya koymak için: forj package <proje> && make repo, ardından verid install <ad>.

Bu kaynak ağacında make forj-install, make repo ve SDK derleyicisi yok, verid de ayrı bir üründür: SDK projesi
burada derlenmez. Kovra OS'ta derlenen proje için: forj new <ad>. Hazır bir .app klasörünü ya da paketi USB
bellekten kur: sudo forj install /media/usb0p1/<ad>.app (bölümsüz bellek /media/usb0 olur; takılı olanlar: ls /media).
)";

constexpr std::string_view VERSION = "forj (Kovra OS) 0.1.0\n";

template <const std::string_view& text>
int show(Arguments) {
    io::write_out(text);
    return SUCCESS;
}

int build(Arguments arguments) {
    const bool single_file = !arguments.empty() && arguments.front().ends_with(".rs");
    if (!single_file && fs::is_file(absolute("Cargo.toml")))
        return show<SDK_TEXT>(arguments);
    return build_command(arguments, true);
}

int check(Arguments arguments) {
    return build_command(arguments, false);
}

struct Command {
    std::string_view word;
    int (*run)(Arguments);
};

constexpr Command COMMANDS[] = {
    {"help", show<USAGE>},
    {"-h", show<USAGE>},
    {"--help", show<USAGE>},
    {"version", show<VERSION>},
    {"--version", show<VERSION>},
    {"list", list},
    {"ls", list},
    {"info", info},
    {"install", install},
    {"remove", remove},
    {"new", new_project},
    {"build", build},
    {"check", check},
    {"run", run_command},
    {"doctor", doctor},
    {"package", show<SDK_TEXT>},
};

} // namespace

int run(Arguments words) {
    if (words.empty())
        return show<USAGE>(words);

    const auto* command = std::ranges::find(COMMANDS, words.front(), &Command::word);
    if (command != std::end(COMMANDS))
        return command->run(words.subspan(1));

    io::print_err("forj: bilinmeyen komut '{}' (forj help)\n", words.front());
    return WRONG_USE;
}

// A message names paths and names that a package, a stick or a project chose: it is shown escaped.
int fail(std::string_view message) {
    io::print_err("forj: {}\n", base::printable(message));
    return FAILURE;
}

int wrong_use(std::string_view usage) {
    io::print_err("kullanım: {}\n", usage);
    return WRONG_USE;
}

// The kernel walks what this gives. A leading "." is the current folder itself, and a folder's last name is the
// project's or package's name, so neither is kept: messages and names read "/usb/selam", not "/usb/selam/." or
// "/usb/selam/".
std::string absolute(std::string_view path) {
    while (path == "." || path.starts_with("./"))
        path.remove_prefix(std::min<size_t>(2, path.size()));
    const std::string joined = path.empty() ? std::string{process::cwd()} : fs::join(process::cwd(), path);
    const std::string_view trimmed = fs::without_trailing_slashes(joined);
    return trimmed.empty() ? "/" : std::string{trimmed};
}

std::optional<Target> resolve(std::string_view name) {
    const auto existing = [](Target target) { return fs::is_file(target.path) ? std::optional(target) : std::nullopt; };
    if (name.starts_with('.') || name.starts_with('/'))
        return existing({absolute(name), false});
    if (auto app = existing({base::format("/apps/{0}/{0}", name), true}))
        return app;
    return existing({base::format("/bin/{}", name), false});
}

std::optional<std::string> version_of(const std::vector<Package>& packages, std::string_view name) {
    const auto package = std::ranges::find(packages, name, &Package::name);
    return package == packages.end() ? std::nullopt : std::optional(package->version);
}

bool is_package_name(std::string_view name) {
    const auto allowed = [](char code) {
        return base::ascii::is_lower(code) || base::ascii::is_digit(code) || code == '-';
    };
    return !name.empty() && !name.starts_with('-') && std::ranges::all_of(name, allowed);
}

std::string_view without_suffixes(std::string_view name, std::string_view suffix) {
    while (name.ends_with(suffix))
        name.remove_suffix(suffix.size());
    return name;
}

// What cannot be read counts as empty.
uint64_t tree_size(const std::string& path, int depth) {
    const auto record = fs::stat(path);
    if (!record || depth > MAX_TREE_DEPTH)
        return 0;
    if (record->kind != abi::FileKind::Directory)
        return record->size;

    uint64_t total = 0;
    for (const fs::DirEntry& entry : fs::read_dir(path).value_or(std::vector<fs::DirEntry>()))
        total += tree_size(path + "/" + entry.name, depth + 1);
    return total;
}

std::string size_text(uint64_t bytes) {
    using base::KIB;
    using base::MIB;
    if (bytes < KIB)
        return base::format("{} bayt", bytes);
    if (bytes < MIB)
        return base::format("{} KiB", base::div_ceil(bytes, KIB));
    return base::format("{}.{} MiB", bytes / MIB, bytes % MIB * 10 / MIB);
}

Outcome<> mkdir_p(std::string_view file) {
    const std::string_view folder = file.substr(0, file.rfind('/'));
    return folder.empty() ? Outcome<>{} : at(folder, fs::mkdir_all(folder));
}

void set_mode(std::string_view path, uint32_t mode) {
    static_cast<void>(fs::chmod(path, mode));
}

} // namespace forj::cli
