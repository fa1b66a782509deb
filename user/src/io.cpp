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

// Reads up to the line's end, however long the line: what one read leaves would otherwise answer the next question.
std::string prompt(std::string_view question) {
    write_out(question);
    std::string answer;
    std::array<char, 256> piece;
    while (!answer.ends_with('\n')) {
        const uint64_t length = sys::call(Call::Read, STANDARD_INPUT, std::span(piece)).value_or(0);
        if (length == 0)
            break;
        answer.append(piece.data(), length);
    }
    return std::string(base::trim(base::utf8::lossy(answer)));
}

bool is_terminal(int descriptor) {
    return sys::call(Call::Tty, descriptor, abi::TTY_QUERY).has_value();
}

} // namespace kovra::io
