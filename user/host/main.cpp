// The entry of a program that is built for the build machine.
#include "user/src/process.h"

int main(int count, char** values) {
    std::vector<abi::Argument> records;
    for (const std::string_view value : std::span(values, count))
        records.push_back({reinterpret_cast<uint64_t>(value.data()), value.size()});

    const std::vector<std::string> texts = kovra::process::collect_args(records);
    return kovra::main(std::vector<std::string_view>(texts.begin(), texts.end()));
}
