// Scenarios of the test kernel. To add one, put this in any file of this folder:
//
//     SCENARIO(count_disks) {
//         CHECK(storage::disks().size() == base::parse<size_t>(arguments[0]));
//     }
//
// Once the system has booted, each word `scenario=count_disks:2` of the command line runs in turn on the thread
// "scenarios", and logs "scenario count_disks: PASS" or "scenario count_disks: FAIL". With the flag "no-shell" the boot
// stops after the initcalls and runs them itself, so that they have the keyboard and the session to themselves.
#pragma once

#include <functional>
#include <source_location>
#include <span>
#include <string_view>

namespace scenario {

using Arguments = std::span<const std::string_view>;

class Scenario {
public:
    Scenario(std::string_view name, void (*body)(Arguments));

    static const Scenario* find(std::string_view name);
    void run(Arguments arguments) const;

private:
    std::string_view name_;
    void (*body_)(Arguments);
    const Scenario* next_;
};

// Logs a broken expectation and fails the running scenario, which goes on. Any thread may call it.
bool check(bool holds, std::string_view expression, std::source_location where = std::source_location::current());

// Runs `body(0)` to `body(count - 1)`, each on a thread of its own, and waits for them all.
void in_parallel(size_t count, const std::function<void(size_t)>& body);

// Checks that `work` gives back every frame and heap block. A first, unmeasured run lets the heap grow and caches fill.
void check_no_leak(const std::function<void()>& work, std::source_location where = std::source_location::current());

} // namespace scenario

#define CHECK(...) ::scenario::check(static_cast<bool>(__VA_ARGS__), #__VA_ARGS__)

#define SCENARIO(name)                                                                                                 \
    static void scenario_##name(::scenario::Arguments);                                                                \
    static const ::scenario::Scenario registered_##name{#name, scenario_##name};                                       \
    static void scenario_##name([[maybe_unused]] ::scenario::Arguments arguments)
