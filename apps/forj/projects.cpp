// Making projects and compiling them: new, build and check.
#include <algorithm>

#include "apps/forj/cli.h"
#include "apps/forj/templates.h"
#include "base/text.h"
#include "user/src/large_stack.h"
#include "user/src/zyl/compiler/compiler.h"

namespace forj::cli {
namespace {

struct ProjectFile {
    std::string_view path;
    std::string_view text;
};

std::vector<ProjectFile> project_files(bool sdk, bool command_line) {
    using namespace templates;
    if (!sdk)
        return {{"Kovra.toml", KOVRA_TOML}, {"src/main.rs", SCRIPT}};

    std::vector<ProjectFile> files = {
        {"Cargo.toml", CARGO_TOML},
        {".gitignore", GITIGNORE},
        {"src/main.rs", command_line ? COMMAND_LINE_PROGRAM : DESKTOP_PROGRAM},
    };
    if (!command_line)
        files.push_back({"app.conf", APP_CONF});
    return files;
}

// What is to be compiled, and where the result goes.
struct Job {
    std::string source;
    Built built;
};

Outcome<Job> single_file_job(const std::string& path) {
    if (!fs::is_file(path))
        return std::unexpected(path + " bulunamadı");

    const std::string name(without_suffixes(::fs::last_name(path), ".rs"));
    return Job{path, {base::format("{}/{}.kovra", path.substr(0, path.rfind('/')), name), name}};
}

Outcome<Job> project_job(const std::string& path) {
    const std::string folder(base::trim_end(path, "/"));
    const auto manifest = fs::read_text(folder + "/Kovra.toml");
    if (!manifest && fs::is_file(folder + "/Cargo.toml")) {
        return std::unexpected(folder + ": bu bir SDK projesi (Cargo.toml); SDK projeleri bu sistemde derlenmez "
                                        "(forj package). Kovra OS'ta derlemek için `forj new <ad>` ile proje açın ya "
                                        "da `forj build dosya.rs`");
    }
    if (!manifest)
        return std::unexpected(folder + ": Kovra.toml yok (forj new <ad> ya da forj build dosya.rs)");

    std::string name(base::trim(conf_value(*manifest, "name").value_or(""), "\""));
    if (name.empty())
        name = folder.empty() ? "program" : ::fs::last_name(folder);
    // The name becomes a file's name and is printed: a control character in it would do both unseen.
    if (name.contains('/') || base::printable(name) != name)
        return std::unexpected(base::format("Kovra.toml: geçersiz ad '{}'", name));
    return Job{folder + "/src/main.rs", {base::format("{}/target/{}.kovra", folder, name), name}};
}

// A program started at the console begins in "/", where nobody but root may make anything: a user's new project
// goes into his home.
std::string project_folder(std::string_view name) {
    if (process::cwd() == "/" && process::uid() != 0)
        return base::format("/home/{}/{}", process::username(), name);
    return absolute(name);
}

} // namespace

int new_project(Arguments arguments) {
    const bool sdk = std::ranges::contains(arguments, "--sdk");
    const bool command_line = std::ranges::contains(arguments, "--cli");
    const auto named = std::ranges::find_if(arguments, [](std::string_view word) { return !word.starts_with("--"); });
    if (named == arguments.end())
        return wrong_use(sdk ? "forj new <ad> [--cli]" : "forj new <ad>");

    const std::string_view name = *named;
    if (!is_package_name(name))
        return fail(
            base::format("ad küçük harf, rakam ve '-' içermeli (ör. {})", sdk ? "merhaba-kovra" : "hesap-makinesi"));
    const std::string folder = project_folder(name);
    if (fs::exists(folder))
        return fail(folder + " zaten var");

    if (const auto made = mkdir_p(folder + "/src/main.rs"); !made)
        return fail(made.error());
    for (const ProjectFile& file : project_files(sdk, command_line)) {
        const std::string path = base::format("{}/{}", folder, file.path);
        if (const auto written = at(path, fs::write(path, base::replace_all(file.text, "{name}", name))); !written)
            return fail(written.error());
    }

    // The notes reach the folder from where the user is: by its name when it was made here, else by its whole path.
    const std::string reach = folder == absolute(name) ? std::string{name} : folder;
    if (sdk) {
        io::print("{} oluşturuldu ({}).\n", folder, command_line ? "komut satırı" : "masaüstü");
        io::print("Düzenle: edit {}/src/main.rs\n", reach);
        io::print("Derle:   klasörü bilgisayarına kopyala ve 'forj {}' çalıştır (forj build)\n", name);
    } else {
        io::print("{} oluşturuldu.\n", folder);
        io::print("  cd {}  &&  edit src/main.rs\n", reach);
        io::print("  forj run        derle ve çalıştır\n");
        io::print("  forj build      target/{}.kovra üretir\n", name);
    }
    return SUCCESS;
}

Outcome<Built> compile(std::optional<std::string_view> target, bool build) {
    const std::string path = absolute(target.value_or("."));
    const auto [source, built] = TRY(path.ends_with(".rs") ? single_file_job(path) : project_job(path));
    const std::string text = TRY_OR(fs::read_text(source), source + " okunamadı");

    const uint64_t start = kovra::sys::uptime_ms();
    kovra::zyl::Outcome<kovra::zyl::code::Program> program;
    kovra::on_large_stack([&] { program = kovra::zyl::compiler::compile(text); });
    if (!program)
        return std::unexpected(base::format("{}: {}", ::fs::last_name(source), program.error()));
    if (!build) {
        io::print("{}: hata yok ({} ms)\n", built.name, kovra::sys::uptime_ms() - start);
        return built;
    }

    const std::vector<uint8_t> file = kovra::zyl::code::encode(*program);
    TRY(mkdir_p(built.output));
    TRY(at(built.output, fs::write(built.output, file)));
    set_mode(built.output, PROGRAM_MODE);
    io::print("{} derlendi → {} ({}, {} ms)\n", built.name, built.output, size_text(file.size()),
              kovra::sys::uptime_ms() - start);
    return built;
}

int build_command(Arguments arguments, bool build) {
    const auto built = compile(arguments.empty() ? std::nullopt : std::optional(arguments.front()), build);
    return built ? SUCCESS : fail(built.error());
}

} // namespace forj::cli
