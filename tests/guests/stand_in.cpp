// Stands in for a program that the kernel starts. It logs how it was started, and then takes the next letter from the
// file /tmp/NAME: a digit is its exit status, and "c" returns to the console. Without a digit it runs for ever.
#include "base/ascii.h"
#include "base/format.h"
#include "base/text.h"
#include "user/src/fs.h"
#include "user/src/process.h"

int kovra::main(Arguments arguments) {
    sys::log(base::format("stand-in: {} as {}", base::join(arguments, " "), sys::raw(sys::Call::GetUid, {})));

    const std::string path = base::format("/tmp/{}", arguments[0]);
    if (const auto script = fs::read_text(path); script && !script->empty()) {
        std::ignore = fs::write(path, script->substr(1));
        if (const auto status = base::ascii::digit_value(script->front()))
            return *status;
        sys::call_unchecked(sys::Call::KernelCommand, std::string_view{"console"});
    }

    for (;;)
        sys::sleep_ms(abi::MAX_SLEEP_MS);
}
