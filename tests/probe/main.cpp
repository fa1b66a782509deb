#include <cstdio>
#include <map>
#include <vector>

#include "base/format.h"
#include "base/try.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"

namespace probe {
namespace {

auto& commands() {
    static std::map<std::string_view, const Command*> by_name;
    return by_name;
}

Outcome dispatch(Arguments words) {
    const auto found = words.empty() ? commands().end() : commands().find(words.front());
    if (found != commands().end() && words.size() > found->second->least_arguments)
        return found->second->run(words.subspan(1));

    std::string usage = "usage:";
    for (const auto& [name, command] : commands())
        base::append(usage, "\n  probe {} {}", name, command->usage);
    return std::unexpected(usage);
}

} // namespace

std::expected<std::vector<uint8_t>, std::string> read_input(std::string_view path) {
    return TRY_OR(support::read_file_if_there(path), base::format("cannot open {}", path));
}

Command::Command(std::string_view name, std::string_view usage, size_t least_arguments, Outcome (*run)(Arguments))
    : name(name), usage(usage), least_arguments(least_arguments), run(run) {
    commands()[name] = this;
}

} // namespace probe

int main(int count, char** values) {
    const std::vector<std::string_view> words(values + 1, values + count);
    const probe::Outcome outcome = probe::dispatch(words);
    if (!outcome)
        std::fprintf(stderr, "%s\n", outcome.error().c_str());
    return outcome ? 0 : 1;
}
