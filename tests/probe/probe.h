// build/host/probe runs the shipped parsers and file systems on files, so that independent tools can judge them.
// Each source file in this folder adds one command.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace probe {

using Arguments = std::span<const std::string_view>;

// A failure is printed on standard error and ends the probe with status 1.
using Outcome = std::expected<void, std::string>;

// The whole of a file named on the command line; a file that cannot be read is the probe's failure.
std::expected<std::vector<uint8_t>, std::string> read_input(std::string_view path);

// Registers itself: `const probe::Command COMMAND{"png", "FILE", 1, decode_png};`
struct Command {
    Command(std::string_view name, std::string_view usage, size_t least_arguments, Outcome (*run)(Arguments));

    std::string_view name;
    std::string_view usage;
    size_t least_arguments;
    Outcome (*run)(Arguments);
};

} // namespace probe
