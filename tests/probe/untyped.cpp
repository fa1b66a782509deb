// probe untyped FILE: the integer and float literals of a script that the compiler's inference leaves without a
// type, since a use of their value is not followed, each with the call not followed where one reached it; each such
// literal acts as an i64 or an f64 when the script runs.
#include "base/text.h"
#include "base/try.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"
#include "user/src/large_stack.h"
#include "user/src/zyl/compiler/compiler.h"

namespace {

using namespace kovra;

probe::Outcome untyped(probe::Arguments arguments) {
    const std::vector<uint8_t> text = TRY(probe::read_input(arguments[0]));
    zyl::Outcome<std::vector<std::string>> found = std::vector<std::string>();
    on_large_stack([&] { found = zyl::compiler::untyped_literals(base::as_text(text)); });
    if (!found)
        return std::unexpected(found.error());
    for (const std::string& line : *found)
        support::write_stdout(line + '\n');
    return {};
}

const probe::Command COMMAND{"untyped", "FILE", 1, untyped};

} // namespace
