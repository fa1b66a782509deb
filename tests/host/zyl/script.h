// Compiles and runs scripts inside a test.
#pragma once

#include <cstdlib>
#include <initializer_list>

#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/vm/vm.h"

namespace script {

using namespace kovra::zyl;

// Collects both output streams. Its clock counts the times that it was read.
struct Recorder final : vm::Host {
    std::string output;
    uint64_t clock = 0;

    void write(std::string_view text, bool) override { output += text; }
    std::optional<std::string> read_line() override { return std::nullopt; }
    std::vector<std::string> args() override { return {"betik", "bir"}; }
    std::expected<std::vector<uint8_t>, std::string> read_file(std::string_view) override {
        return std::vector<uint8_t>{'a', 0xFF};
    }
    std::expected<void, std::string> write_file(std::string_view, std::string_view) override {
        return std::unexpected("salt okunur");
    }
    void sleep_ms(uint64_t milliseconds) override { output += base::format("<{} ms>", milliseconds); }
    uint64_t now_ms() override { return clock++; }
    uint64_t random() override { return 47; }
    [[noreturn]] void exit(int status) override { std::_Exit(status); }
};

// All that a program writes, then "[status]" unless that is 0; "refused" if it does not load.
std::string run(code::Program program);

// The same for a source, or its compile error.
std::string run(std::string_view source);

struct Case {
    std::string_view code;
    std::string_view expected;
};

// Each case is the inside of a block, which stands in `main` after `items`. Expected is the Debug text of the block's
// value, or "! " and the message of a panic.
void expect_values(std::initializer_list<Case> cases, std::string_view items = "");

std::string repeated(std::string_view text, size_t count);

} // namespace script
