// `education on|off PASSWORD` switches Education mode, and prints the call's result and its error text.
#include "user/src/io.h"
#include "user/src/process.h"

int kovra::main(Arguments arguments) {
    std::array<char, 128> error{};
    const auto result = sys::call(sys::Call::Account, arguments[1] == "off", arguments[2], error.data());
    io::print("{} {}\n", result ? 0 : std::to_underlying(result.error()), std::string_view{error.data()});
    return 0;
}
