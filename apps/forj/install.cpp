// Installing from a local folder or file, and the records that let the package manager, verid, remove it again.
#include <algorithm>
#include <map>
#include <set>

#include "apps/forj/cli.h"
#include "base/text.h"
#include "user/src/repository.h"

namespace forj::cli {
namespace {

using kovra::repository::REGISTRY;

constexpr std::string_view FILE_LISTS = "/var/verid/files";
constexpr std::string_view LOCAL_VERSION = "0.0.0-yerel";
constexpr std::string_view FIRST_VERSION = "0.1.0";
constexpr uint32_t DATA_MODE = 0644;

// The destinations of the files copied.
using CopyList = std::vector<std::string>;

// One file of what is to be installed.
struct Placed {
    std::string source;
    std::string destination;
    bool executable = false;
};

// Every file, found before any is copied, so that one that may not be replaced stops the whole install.
using Plan = std::vector<Placed>;

Outcome<> copy_bytes(const std::string& source, const std::string& scratch, const std::string& destination) {
    const fs::File input = TRY(at(source, fs::File::open(source)));
    TRY(mkdir_p(scratch));
    const fs::File output = TRY(at(destination, fs::File::open(scratch, fs::REPLACE)));

    std::vector<uint8_t> piece(abi::MAX_TRANSFER_BYTES);
    while (const size_t count = TRY(at(source, input.read(piece))))
        TRY(at(destination, output.write_all(std::span(piece).first(count))));
    return {};
}

// The copy takes its name only when it is whole. So a failure leaves the old file, and a file can be its own source.
Outcome<> copy_file(const Placed& file) {
    const std::string& destination = file.destination;
    const std::string scratch = destination.substr(0, destination.rfind('/')) + "/.forj-kopya";
    auto copied = copy_bytes(file.source, scratch, destination).and_then([&] {
        set_mode(scratch, file.executable ? PROGRAM_MODE : DATA_MODE);
        return at(destination, fs::rename(scratch, destination));
    });
    if (!copied)
        static_cast<void>(fs::remove(scratch));
    return copied;
}

// What other systems leave on a USB stick.
bool is_litter(std::string_view name) {
    return name.starts_with("._") || name == ".DS_Store" || name == ".fseventsd";
}

Outcome<> plan_tree(const std::string& source, const std::string& destination, Plan& plan, int depth = 0) {
    if (depth > MAX_TREE_DEPTH)
        return std::unexpected(source + ": klasörler çok derin iç içe");

    for (const auto& [name, record] : TRY(at(source, fs::read_dir(source)))) {
        if (is_litter(name))
            continue;
        // A name from a foreign volume must not lead out of the destination, nor add a line to the list of files.
        if (!::fs::is_plain_name(name) || name.find_first_of("\r\n") != name.npos)
            return std::unexpected(source + ": geçersiz dosya adı");

        const std::string from = source + "/" + name;
        const std::string to = destination + "/" + name;
        if (record.kind == abi::FileKind::Directory)
            TRY(plan_tree(from, to, plan, depth + 1));
        else
            plan.push_back({from, to, to.starts_with("/bin/") || !name.contains('.')});
    }
    return {};
}

Outcome<> plan_package(const std::string& source, const std::string& name, Plan& plan) {
    for (const std::string& part : {"/apps/" + name, std::string("/bin")}) {
        if (const std::string folder = source + "/files" + part; fs::is_directory(folder))
            TRY(plan_tree(folder, part, plan));
    }
    if (plan.empty())
        return std::unexpected(base::format("{}: files/apps/{}/ ya da files/bin/ yok", source, name));
    return {};
}

Outcome<> plan_app(const std::string& source, const std::string& name, Plan& plan) {
    if (!fs::is_file(source + "/" + name))
        return std::unexpected(base::format("{}: {} programı yok", source, name));
    return plan_tree(source, "/apps/" + name, plan);
}

Outcome<> plan_program(const std::string& source, const std::string& name, Plan& plan) {
    plan.push_back({source, "/bin/" + name, true});
    return {};
}

// The package that recorded each file, by the file's path: every package's list is read once, and each planned file
// is then one lookup, however many files the packages hold.
using Owners = std::map<std::string, std::string, std::less<>>;

Owners recorded_owners() {
    Owners owners;
    for (const auto& [name, record] : fs::read_dir(FILE_LISTS).value_or(std::vector<fs::DirEntry>{})) {
        if (record.kind == abi::FileKind::Directory)
            continue;
        const std::string text = fs::read_text(base::format("{}/{}", FILE_LISTS, name)).value_or("");
        for (const std::string_view line : base::lines(text))
            if (!line.empty())
                owners.try_emplace(std::string{line}, name);
    }
    return owners;
}

// What the package's own list holds now, in its order.
CopyList own_files(std::string_view package, const Owners& owners) {
    const std::string text = fs::read_text(base::format("{}/{}", FILE_LISTS, package)).value_or("");
    CopyList files;
    for (const std::string_view line : base::lines(text)) {
        const auto owner = owners.find(line);
        if (owner != owners.end() && owner->second == package)
            files.emplace_back(line);
    }
    return files;
}

// A package replaces only its own files, as a package manager does: not the system's (a program that the kernel
// starts as root among them) and not another package's.
Outcome<> check_owners(std::string_view package, const Plan& plan, const Owners& owners) {
    for (const Placed& file : plan) {
        const auto owner = owners.find(file.destination);
        if (owner != owners.end() && owner->second != package)
            return std::unexpected(
                base::format("{} {} paketinin dosyası; {} kurulmadı", file.destination, owner->second, package));
        if (owner == owners.end() && fs::exists(file.destination))
            return std::unexpected(base::format("{} sistemin dosyası; {} kurulmadı", file.destination, package));
    }
    return {};
}

// One of the three kinds of thing that can be installed.
struct Source {
    Package package;
    Outcome<> (*plan)(const std::string& source, const std::string& name, Plan& plan);
};

Outcome<Source> recognise(const std::string& path) {
    // A path that leads nowhere is named so, rather than as a thing of the wrong kind.
    TRY(at(path, fs::stat(path)));
    const std::string_view base_name = ::fs::last_name(path);
    const auto local = [&](std::string_view suffix) {
        return Package{std::string(without_suffixes(base_name, suffix)), std::string(LOCAL_VERSION)};
    };

    if (const std::string manifest = path + "/package.ini"; fs::is_file(manifest)) {
        const std::string text = fs::read_text(manifest).value_or("");
        const std::string_view version = conf_value(text, "version").value_or("");
        return Source{{std::string(base_name), std::string(version.empty() ? FIRST_VERSION : version)}, plan_package};
    }
    if (fs::is_file(path + "/app.conf"))
        return Source{local(".app"), plan_app};
    if (fs::is_file(path))
        return Source{local(".kovra"), plan_program};
    return std::unexpected(path + ": paket, .app klasörü ya da program değil");
}

// Only a registry that is missing is empty: one that cannot be read must not be written over.
kovra::Result<std::vector<Package>> read_registry() {
    const auto text = fs::read_text(REGISTRY);
    if (!text && text.error() != kovra::Errno::NotFound)
        return std::unexpected(text.error());

    return kovra::repository::parse_registry(text ? std::string_view(*text) : "");
}

// A write that fails half-way would lose the records of all other packages.
kovra::Result<> replace_registry(std::string_view text) {
    const std::string scratch = base::format("{}.yeni", REGISTRY);
    TRY(fs::write(scratch, text));
    return fs::rename(scratch, REGISTRY);
}

Outcome<> record(const Package& package, const CopyList& copied) {
    const std::string list_file = base::format("{}/{}", FILE_LISTS, package.name);
    TRY(mkdir_p(list_file));
    TRY(at(list_file, fs::write(list_file, base::join(copied, "\n") + "\n")));

    std::vector<Package> packages = TRY(at(REGISTRY, read_registry()));
    std::erase_if(packages, [&](const Package& other) { return other.name == package.name; });
    packages.push_back(package);

    const std::string text = TRY(kovra::repository::format_registry(packages).transform_error(
        [](std::string_view why) { return base::format("{}: {}", REGISTRY, why); }));
    return at(REGISTRY, replace_registry(text));
}

void print_summary(const Package& package, const CopyList& copied) {
    uint64_t bytes = 0;
    for (const std::string& path : copied)
        bytes += tree_size(path);
    io::print("{} {} kuruldu ({} dosya, {})\n", package.name, package.version, copied.size(), size_text(bytes));

    if (std::ranges::any_of(copied, [](const std::string& path) { return path.starts_with("/apps/"); }))
        io::print("Başlatıcıda ve dock'ta görünür; terminalden: forj run {}\n", package.name);
    else
        io::print("Çalıştırmak için: {}\n", package.name);
}

Outcome<> install_from(const std::string& path) {
    const auto [package, find_files] = TRY(recognise(path));
    if (!is_package_name(package.name))
        return std::unexpected(base::format("geçersiz ad '{}'", package.name));
    // A version that the registry would not read back would leave the files installed and unrecorded.
    if (!kovra::repository::format_registry(std::span{&package, 1}))
        return std::unexpected(base::format("{}: geçersiz sürüm '{}'", package.name, package.version));

    Plan plan;
    TRY(find_files(path, package.name, plan));
    const Owners owners = recorded_owners();
    TRY(check_owners(package.name, plan, owners));

    // Every file that the install may leave behind is on the package's list before it is copied: what the list held,
    // then the new files. So an install that stops half-way (a full disk, a name that is not a folder) can be
    // repeated, finished or removed, and leaves no file in no list.
    const CopyList earlier = own_files(package.name, owners);
    CopyList planned;
    for (const Placed& file : plan)
        planned.push_back(file.destination);
    const std::set<std::string_view> in_earlier(earlier.begin(), earlier.end());
    const std::set<std::string_view> in_planned(planned.begin(), planned.end());
    CopyList listed = earlier;
    for (const std::string& destination : planned)
        if (!in_earlier.contains(destination))
            listed.push_back(destination);
    if (const auto recorded = record(package, listed); !recorded)
        return std::unexpected(
            base::format("paket kaydı yazılamadı: {}; {} kurulmadı", recorded.error(), package.name));

    for (const Placed& file : plan)
        TRY(copy_file(file));
    // What an earlier version shipped and this one does not goes, as the package manager would take it away; one that
    // cannot be removed stays on the list.
    CopyList kept = planned;
    for (const std::string& old : earlier) {
        if (in_planned.contains(old))
            continue;
        if (const auto removed = fs::remove(old); !removed && removed.error() != kovra::Errno::NotFound) {
            io::print_err("forj: uyarı: {}: {}\n", base::printable(old), fs::error_text(removed.error()));
            kept.push_back(old);
        }
    }
    if (const auto recorded = record(package, kept); !recorded)
        io::print_err("forj: uyarı: paket kaydı yazılamadı: {}\n", base::printable(recorded.error()));
    print_summary(package, planned);
    return {};
}

} // namespace

std::vector<Package> installed() {
    return read_registry().value_or(std::vector<Package>());
}

int install(Arguments arguments) {
    if (arguments.empty())
        return wrong_use("sudo forj install <paket klasörü | ad.app | program>");
    if (process::uid() != 0)
        return fail(base::format("kurulum yönetici yetkisi ister: sudo forj install {}", arguments.front()));

    const auto outcome = install_from(absolute(arguments.front()));
    return outcome ? SUCCESS : fail(outcome.error());
}

int remove(Arguments arguments) {
    if (arguments.empty())
        return wrong_use("sudo forj remove <ad>");

    const std::string_view name = arguments.front();
    if (process::uid() != 0)
        return fail(base::format("kaldırma yönetici yetkisi ister: sudo forj remove {}", name));
    if (!version_of(installed(), name))
        return fail(base::format("{} paket olarak kurulu değil (sistem uygulamaları kaldırılamaz)", name));

    // The package manager owns the removal. Where it is missing, that is the reason, not a name that was not found.
    if (!resolve("verid"))
        return fail(base::format("verid paket yöneticisi kurulu değil (/bin/verid yok); {} kaldırılamadı", name));
    const std::string_view words[] = {"verid", "remove", name};
    return run_program(words);
}

} // namespace forj::cli
