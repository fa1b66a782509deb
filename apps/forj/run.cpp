// forj run: compiles and runs a project, or starts something that is installed.
#include <algorithm>

#include "apps/forj/cli.h"

namespace forj::cli {
namespace {

constexpr int CANNOT_EXECUTE = 127;

// Runs a program to its end and gives the value of `wait`. Errors call it `label`.
Outcome<int> run_and_wait(std::string_view path, std::string_view label, Arguments arguments) {
    const process::Id child = TRY(at("fork", process::fork()));
    if (child != 0)
        return static_cast<int>(process::wait(child));

    const kovra::Errno error = process::exec(path, arguments);
    fail(base::format("{} çalıştırılamadı: {}", label, fs::error_text(error)));
    process::exit(CANNOT_EXECUTE);
}

std::string status_text(int status) {
    constexpr std::pair<int, std::string_view> SIGNALS[] = {
        {-2, "interrupted"}, {-3, "quit"}, {-9, "killed"}, {-13, "broken pipe"}, {-15, "terminated"},
    };
    for (const auto& [signalled, text] : SIGNALS) {
        if (status == signalled)
            return std::string(text);
    }
    if (status <= abi::EXCEPTION_STATUS_BASE)
        return base::format("CPU exception {}", abi::EXCEPTION_STATUS_BASE - status);
    return base::format("exit code {}", status);
}

// The words after "--" are for the script.
int run_project(Arguments arguments) {
    const auto dashes = std::ranges::find(arguments, "--");
    const auto built = compile(dashes == arguments.begin() ? std::nullopt : std::optional(arguments.front()), true);
    if (!built)
        return fail(built.error());

    std::vector<std::string_view> words = {"kovra-run", built->output};
    if (dashes != arguments.end())
        words.insert(words.end(), dashes + 1, arguments.end());
    const auto status = run_and_wait("/bin/kovra-run", "kovra-run", words);
    return status ? *status : fail(status.error());
}

int open_app(std::string_view path, Arguments words) {
    const auto started = process::spawn(path, words);
    if (!started)
        return fail(base::format("{} açılamadı: {}", path, fs::error_text(started.error())));

    io::print("{} açıldı (pid {})\n", words.front(), *started);
    return SUCCESS;
}

} // namespace

int run_command(Arguments arguments) {
    const std::string_view first = arguments.empty() ? "--" : arguments.front();
    const bool is_project = first == "--" || first.ends_with(".rs") || fs::is_file(absolute(first) + "/Kovra.toml");
    return is_project ? run_project(arguments) : run_program(arguments);
}

int run_program(Arguments arguments) {
    const auto target = resolve(arguments.front());
    if (!target)
        return fail(base::format("'{}' bulunamadı (forj list --all)", arguments.front()));

    std::vector<std::string_view> words(std::from_range, arguments);
    words.front() = ::fs::last_name(target->path);
    if (target->is_app)
        return open_app(target->path, words);

    const auto status = run_and_wait(target->path, target->path, words);
    if (!status)
        return fail(status.error());
    if (*status != SUCCESS)
        io::print_err("{}\n", status_text(*status));
    return *status;
}

} // namespace forj::cli
