// The commands of forj, and what they share. Each takes the words after its name and gives the exit status.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "base/key_value.h"
#include "user/src/fs.h"
#include "user/src/io.h"
#include "user/src/process.h"
#include "user/src/repository.h"

namespace forj {

namespace fs = kovra::fs;
namespace io = kovra::io;
namespace process = kovra::process;
using kovra::Arguments;

} // namespace forj

namespace forj::cli {

constexpr int SUCCESS = 0;
constexpr int FAILURE = 1;
constexpr int WRONG_USE = 2;

constexpr uint32_t PROGRAM_MODE = 0755;

// Deeper folders are neither measured nor copied.
constexpr int MAX_TREE_DEPTH = 64;

// A failure is the text for the user, without "forj: ".
template <typename T = void>
using Outcome = std::expected<T, std::string>;

// The first word is the command.
int run(Arguments words);

// inspect.cpp
int list(Arguments arguments);
int info(Arguments arguments);
int doctor(Arguments arguments);

// projects.cpp
struct Built {
    std::string output;
    std::string name;
};

int new_project(Arguments arguments);
int build_command(Arguments arguments, bool build);
// Compiles a project folder or a single file; without `build`, nothing is written.
Outcome<Built> compile(std::optional<std::string_view> target, bool build);

// run.cpp
int run_command(Arguments arguments);
int run_program(Arguments arguments);

// install.cpp
using Package = kovra::repository::Package;

int install(Arguments arguments);
int remove(Arguments arguments);
// The registry that forj shares with the package manager; empty when it cannot be read.
std::vector<Package> installed();

// cli.cpp
struct Target {
    std::string path;
    bool is_app;
};

// A path, the program of an app, or a program in /bin.
std::optional<Target> resolve(std::string_view name);
std::string absolute(std::string_view path);
std::optional<std::string> version_of(const std::vector<Package>& packages, std::string_view name);
bool is_package_name(std::string_view name);
std::string_view without_suffixes(std::string_view name, std::string_view suffix);
uint64_t tree_size(const std::string& path, int depth = 0);
std::string size_text(uint64_t bytes);

// Makes the folders above a file; a failure names the folder and its reason, which the write would not.
Outcome<> mkdir_p(std::string_view file);

// A refusal is no error: FAT volumes have no modes.
void set_mode(std::string_view path, uint32_t mode);

// The value of the first line with the key, in Kovra.toml or package.ini.
constexpr auto conf_value = base::find_setting;

// Gives a failed call the message "{path}: {error text}".
template <typename T>
Outcome<T> at(std::string_view path, kovra::Result<T> result) {
    return std::move(result).transform_error(
        [&](kovra::Errno error) { return base::format("{}: {}", path, fs::error_text(error)); });
}

int fail(std::string_view message);
int wrong_use(std::string_view usage);

} // namespace forj::cli
