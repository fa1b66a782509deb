#include "user/src/io.h"

#include "base/text.h"
#include "base/utf8.h"
#include "user/src/sys.h"

namespace kovra::io {

using sys::Call;

void write_out(std::string_view text) {
    sys::call_unchecked(Call::Write, STANDARD_OUTPUT, text);
}

void write_err(std::string_view text) {
    sys::call_unchecked(Call::Write, STANDARD_ERROR, text);
}

std::string prompt(std::string_view question) {
    write_out(question);
    std::array<uint8_t, 256> answer;
    const uint64_t length = sys::call(Call::Read, STANDARD_INPUT, std::span(answer)).value_or(0);
    return std::string(base::trim(base::utf8::lossy(std::span(answer).first(length))));
}

bool is_terminal(int descriptor) {
    return sys::call(Call::Tty, descriptor, abi::TTY_QUERY).has_value();
}

} // namespace kovra::io
