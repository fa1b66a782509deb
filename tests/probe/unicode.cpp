// probe unicode nfc|clusters FILE: reads lines of code points in hexadecimal, as Unicode's conformance files write
// them, and writes for each line its composed form (nfc) or the number of characters in each grapheme cluster
// (clusters), in the same way.
#include <charconv>

#include "base/format.h"
#include "base/graphemes.h"
#include "base/normalization.h"
#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"
#include "tests/probe/probe.h"
#include "tests/support/files.h"

namespace {

std::u32string parse_codes(std::string_view line) {
    std::u32string codes;
    for (const std::string_view word : base::words(line)) {
        uint32_t code = 0;
        std::from_chars(word.data(), word.data() + word.size(), code, 16);
        codes.push_back(code);
    }
    return codes;
}

std::string hex_line(std::u32string_view codes) {
    std::string line;
    for (const char32_t code : codes)
        line += base::format("{}{:04X}", line.empty() ? "" : " ", uint32_t{code});
    return line + "\n";
}

std::string answer(std::string_view mode, std::string_view text) {
    if (mode == "nfc")
        return hex_line(base::utf8::to_utf32(base::unicode::to_nfc(text)));
    std::string counts;
    for (const std::string_view cluster : base::unicode::clusters(text))
        counts += base::format("{}{}", counts.empty() ? "" : " ", base::utf8::count(cluster));
    return counts + "\n";
}

probe::Outcome run(probe::Arguments arguments) {
    const std::string_view mode = arguments[0];
    if (mode != "nfc" && mode != "clusters")
        return std::unexpected("nfc or clusters");
    const auto file = TRY(probe::read_input(arguments[1]));
    std::string output;
    for (const std::string_view line : base::lines(base::as_text(file)))
        output += answer(mode, base::utf8::encode(parse_codes(line)));
    support::write_stdout(output);
    return {};
}

const probe::Command COMMAND{"unicode", "nfc|clusters FILE", 2, run};

} // namespace
