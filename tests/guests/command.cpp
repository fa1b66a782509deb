// Runs a kernel command as a program would: `command mem`. With ">FILE" first, its output is that file.
#include "base/text.h"
#include "user/src/io.h"
#include "user/src/process.h"

int kovra::main(Arguments arguments) {
    constexpr int OUTPUT = 1;

    auto words = std::span{arguments}.subspan(1);
    if (!words.empty() && words[0].starts_with('>')) {
        sys::call_unchecked(sys::Call::Close, OUTPUT);
        if (sys::call(sys::Call::Open, words[0].substr(1), abi::OPEN_WRITE | abi::OPEN_CREATE) != OUTPUT)
            return 100;
        words = words.subspan(1);
    }

    const auto result = sys::call(sys::Call::KernelCommand, base::join(words, " "));
    return result ? 0 : -std::to_underlying(result.error());
}
