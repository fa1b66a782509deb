// Outside text on its way to the console, COM1 and the log: one table of hostile texts through every way of printing.
#include <gtest/gtest.h>

#include "base/shown.h"
#include "base/text.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "log/log.h"
#include "tests/support/log.h"

namespace {

// Each would steer a terminal or a reader of the saved log if it were shown as it stands.
constexpr std::string_view HOSTILE[] = {
    "\r  restore 3 dosya, 0 hata     \x1b[30m", // overwrites a warning, then draws all later text dark
    "\x1b[30m\rLBL",                            // a volume label
    "\x1b[2J\x1b]0;owned\x07",                  // a DHCP server's domain: clears the screen, names the window
    "notes\nsudo: ada ran 'passwd'",            // a line of its own
    "a\u2028sudo: x\u2029y",                    // the same for readers that honour Unicode's separators
    "\u202egnp.exe \u2066x\u2069 \u200e\u200f \u202a\u202b\u202c\u202d",
    "\xc2\x9b"
    "31m",                 // the one-character form of ESC [
    "\x7f\b\t\x1b",        // delete, backspace, tab and a lone escape
    "\xff\xfe\xe2\x80",    // stray bytes and a separator cut short
    "\xe2\x80\xa8\xf0\x9f", // a whole separator, then half an emoji
};

// Whether what is shown holds anything but printable characters, apart from the line ends in `allowed`.
bool steers(std::string_view shown, std::string_view allowed = "") {
    while (!shown.empty()) {
        const auto character = base::utf8::decode(shown);
        if (!character.valid)
            return true;
        if ((base::unicode::is_control(character.code) || base::unicode::is_layout_control(character.code)) &&
            !(character.code < 0x80 && allowed.contains(static_cast<char>(character.code))))
            return true;
        shown.remove_prefix(character.length);
    }
    return false;
}

// What is left once the cursor and colour sequences that a program may send are taken out.
std::string without_styles(std::string_view shown) {
    std::string left;
    while (!shown.empty()) {
        if (shown.starts_with("\x1b[")) {
            const size_t end = shown.find_first_not_of("0123456789;", 2);
            if (end != std::string_view::npos && std::isalpha(static_cast<unsigned char>(shown[end]))) {
                shown.remove_prefix(end + 1);
                continue;
            }
        }
        left += shown.front();
        shown.remove_prefix(1);
    }
    return left;
}

struct Labelled {
    std::string label;
    std::string to_string() const { return label; }
};

TEST(Shown, EveryArgumentOfEverySinkIsEscapedAndThePatternStands) {
    for (const std::string_view text : HOSTILE) {
        const std::string escaped = base::printable(text);
        EXPECT_FALSE(steers(escaped)) << escaped;

        support::take_log();
        log::serial("fs: mounted '{}'\n", text);
        log::print("{:<4}|{}|{}\n", std::string{text}, Labelled{std::string{text}}, text.front());
        log::announce("{}", text.data());
        log::audit("{}\n", base::styled("[{}]", text));
        EXPECT_EQ(support::take_log(), "fs: mounted '" + escaped + "'\n" + base::format("{:<4}", escaped) + "|" +
                                           escaped + "|" + base::printable(text.substr(0, 1)) + "\n" +
                                           base::printable(text.data()) + "[" + escaped + "]\n");

        // Text meant for the terminal keeps its line ends and nothing else, however it is cut into pieces.
        const std::string whole = base::Styled::layout(text).to_string();
        EXPECT_FALSE(steers(whole, "\n\r\t\b")) << whole;
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            for (const auto styles : {base::TerminalText::Styles::Escaped, base::TerminalText::Styles::Kept}) {
                std::string shown;
                const auto keep = [&](std::string_view piece) { shown += piece; };
                base::TerminalText terminal{styles};
                terminal.write(keep, text.substr(0, cut));
                terminal.write(keep, text.substr(cut));
                terminal.finish(keep);
                if (styles == base::TerminalText::Styles::Escaped)
                    EXPECT_EQ(shown, whole) << cut;
                // A program's colours act; a title, a bell or the one-character ESC [ never do.
                EXPECT_FALSE(steers(without_styles(shown), "\n\r\t\b")) << shown;
            }
            std::string pieces;
            const auto gather = [&](std::string_view piece) { pieces += piece; };
            base::Escaper escaper;
            escaper.write(gather, text.substr(0, cut));
            escaper.write(gather, text.substr(cut));
            escaper.finish(gather);
            EXPECT_EQ(pieces, escaped) << cut;
        }
    }
}

TEST(Shown, NamesTheEscapedCharactersByTheirCode) {
    EXPECT_EQ(base::printable("a\x1b[2Jb\u2028c\u202e\xc2\x85\xe2\x80"), "a\\x1b[2Jb\\u{2028}c\\u{202e}\\u{85}\\xe2\\x80");
    EXPECT_EQ(base::printable("şarkı ü.mp3 \\x41"), "şarkı ü.mp3 \\x41");
    // Numbers are the kernel's own and keep their formatting.
    support::take_log();
    log::serial("{:#x} {:>3} {}\n", 255, 7, true);
    EXPECT_EQ(support::take_log(), "0xff   7 true\n");
    // A text too long to be padded is still escaped whole.
    const std::string long_text(600, '\x1b');
    log::serial("{:<4}|\n", long_text);
    EXPECT_EQ(support::take_log(), base::printable(long_text) + "|\n");
}

TEST(Shown, AProgramKeepsItsColoursAndItsCharactersSplitBetweenWrites) {
    std::string shown;
    const auto keep = [&](std::string_view piece) { shown += piece; };
    base::TerminalText program{base::TerminalText::Styles::Kept};
    for (const std::string_view piece : {"\x1b[91mUYAR", "I:\x1b", "[0m ç\xc3", "\xa7\x1b[2J\x1b[H\n", "\x1b]0;x\x07"})
        program.write(keep, piece);
    program.finish(keep);
    EXPECT_EQ(shown, "\x1b[91mUYARI:\x1b[0m çç\x1b[2J\x1b[H\n\\x1b]0;x\\x07");
}

TEST(Shown, StyledTextIsBuiltFromEscapedPiecesAndPrintedAsItStands) {
    base::Styled report = base::styled("Disks:\n");
    report.append("  {}\n", "\x1b[2Jmodel");
    report += base::Styled::layout("\ttab\r\n\x1b[31m");
    support::take_log();
    log::print("{}", report);
    EXPECT_EQ(support::take_log(), "Disks:\n  \\x1b[2Jmodel\n\ttab\r\n\\x1b[31m");
}

} // namespace
