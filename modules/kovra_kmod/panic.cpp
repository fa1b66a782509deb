// A module's bug ends with one line in the log and this processor stopped.
#include "base/panic.h"

#include <algorithm>
#include <charconv>

#include "modules/kovra_kmod/kmod.h"

void base::on_panic(std::string_view message, std::source_location where) {
    using namespace kovra_kmod;

    // On the stack, because the heap may be what has failed.
    std::array<char, 256> text;
    char* end = text.data();
    const auto append = [&](std::string_view piece) {
        end = std::ranges::copy(piece.substr(0, text.data() + text.size() - end), end).out;
    };

    std::array<char, 10> digits;
    const std::string_view line{digits.data(), std::to_chars(digits.begin(), digits.end(), where.line()).ptr};
    for (const std::string_view piece : std::initializer_list<std::string_view>{
             "module ", NAME, " panicked: ", where.file_name(), ":", line, ": ", message})
        append(piece);
    kovra_kmod::log({text.data(), end});

    for (;;)
        __builtin_ia32_pause();
}
