#include "tests/host/zyl/script.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace script {

std::string run(code::Program program) {
    auto image = vm::load(std::move(program));
    if (!image)
        return "refused";

    Recorder host;
    const int status = vm::Vm(std::move(*image), host).run();
    return status == 0 ? host.output : base::format("{}[{}]", host.output, status);
}

std::string run(std::string_view source) {
    auto program = compiler::compile(source);
    return program ? run(*code::decode(code::encode(*program))) : program.error();
}

void expect_values(std::initializer_list<Case> cases, std::string_view items) {
    for (const auto& [code, expected] : cases) {
        std::string output = run(base::format("{} fn main() {{ print!(\"{{:?}}\", {{ {} }}); }}", items, code));
        if (const auto panicked = base::strip_suffix(output, "\n[101]"))
            output = base::format("! {}", base::split_once(*panicked, "satır): ")->second);
        EXPECT_EQ(output, expected) << code;
    }
}

std::string repeated(std::string_view text, size_t count) {
    return base::join(std::vector(count, text), "");
}

} // namespace script
