#include "user/src/process.h"

#include "base/panic.h"
#include "base/utf8.h"

namespace kovra::process {
namespace {

using sys::Call;

std::vector<abi::Argument> to_records(Arguments arguments) {
    std::vector<abi::Argument> records;
    for (const std::string_view argument : arguments)
        records.push_back({reinterpret_cast<uint64_t>(argument.data()), argument.size()});
    return records;
}

// Asks again with more room while the text does not fit: the kernel gives a name or a path whole or not at all.
std::string ask_for_text(Call number) {
    constexpr size_t MOST_ROOM = 64 * 1024;
    for (size_t room = 64;; room *= 4) {
        std::vector<uint8_t> text(room);
        const auto length = sys::call(number, std::span(text));
        if (length)
            return base::utf8::lossy(std::span(text).first(*length));
        if (length.error() != Errno::OutOfRange || room >= MOST_ROOM)
            return {};
    }
}

} // namespace

std::vector<std::string> collect_args(std::span<const abi::Argument> records) {
    std::vector<std::string> arguments;
    arguments.reserve(records.size());
    for (const abi::Argument& record : records)
        arguments.push_back(base::utf8::lossy({reinterpret_cast<const char*>(record.address), record.length}));
    return arguments;
}

void exit(int status) {
    sys::call_unchecked(Call::Exit, static_cast<uint32_t>(status));
    base::panic("internal error: entered unreachable code");
}

Id id() {
    return sys::call(Call::GetPid).value_or(0);
}

uint32_t uid() {
    return static_cast<uint32_t>(sys::raw(Call::GetUid, {}));
}

std::string username() {
    return ask_for_text(Call::UserName);
}

std::string cwd() {
    const std::string path = ask_for_text(Call::GetCwd);
    return path.empty() ? "/" : path;
}

Result<Id> spawn(std::string_view path, Arguments arguments) {
    return sys::call(Call::Spawn, path, to_records(arguments));
}

Errno exec(std::string_view path, Arguments arguments) {
    return sys::call(Call::Exec, path, to_records(arguments)).error();
}

Result<Id> fork() {
    return sys::call(Call::Fork);
}

int64_t wait(Id child) {
    return sys::raw(Call::Wait, {child});
}

} // namespace kovra::process
