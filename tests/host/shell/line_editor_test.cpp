// The editors against a one-row screen, which must always show what the line holds.
#include <gtest/gtest.h>
#include <map>
#include <tuple>

#include "base/password.h"
#include "base/text.h"
#include "base/utf8.h"
#include "kernel/shell/line_editor.h"

namespace kernel::shell {
namespace {

using drivers::keyboard::KeyEvent;
using drivers::keyboard::KeyKind;

struct Row final : Terminal {
    void print(std::string_view text) override {
        for (const char32_t character : base::utf8::chars(text)) {
            if (character == '\b')
                cells.at(--cursor) = ' ';
            else
                cells.at(cursor++) = character;
        }
    }
    void move_cursor(int64_t delta) override { cursor += delta; }
    void start_over() override { *this = {}; }
    void refuse_key(std::string_view why) override {
        ++refused;
        reason = why;
    }

    // With "|" at the cursor.
    std::string shown() const {
        return std::string{base::trim_end(base::utf8::encode(std::u32string{cells}.insert(cursor, U"|")))};
    }

    std::u32string cells = std::u32string(LineEditor::MAX_BYTES + 8, ' ');
    size_t cursor = 0;
    int refused = 0;
    std::string reason;
};

const std::map<char32_t, KeyEvent> SPECIAL_KEYS{
    {U'←', {.kind = KeyKind::Left}},
    {U'→', {.kind = KeyKind::Right}},
    {U'↑', {.kind = KeyKind::Up}},
    {U'↓', {.kind = KeyKind::Down}},
    {U'⇤', {.kind = KeyKind::Home}},
    {U'⇥', {.kind = KeyKind::End}},
    {U'⌫', {.kind = KeyKind::Backspace}},
    {U'⌦', {.kind = KeyKind::Delete}},
    {U'Ⓒ', {.character = 'c', .ctrl = true}},
    {U'Ⓛ', {.character = 'l', .ctrl = true}},
};

// Says whether the last key finished the line.
bool type(auto& editor, std::string_view keys) {
    bool finished = false;
    for (const char32_t key : base::utf8::chars(keys))
        finished = editor.press(SPECIAL_KEYS.contains(key) ? SPECIAL_KEYS.at(key) : KeyEvent{.character = key});
    return finished;
}

TEST(LineEditor, TheScreenFollowsTheLine) {
    History history;
    for (const char* line : {"bir", "iki", "üçüncü"})
        history.add(line);

    const base::TextPair cases[] = {
        {"abc←←X", "aX|bc"},   {"çğş←←ı⌫⌫", "|ğş"},       {"ab⌦⇤⌫←", "|ab"},
        {"öçü⇤→⌦⇥→!", "öü!|"}, {"a\tb\u0085\x01", "ab|"}, {"typed←←↑", "üçüncü|"},
        {"↑↑↑↑", "bir|"},      {"↑↑↓", "üçüncü|"},        {"↑↓↓", "|"},
        {"↑←←↑x", "ikix|"},    {"abc←←Ⓛd", "abcd|"},
    };
    for (const auto [keys, expected] : cases) {
        Row row;
        LineEditor editor{row, history};
        EXPECT_FALSE(type(editor, keys));
        EXPECT_EQ(row.shown(), expected) << keys;
        EXPECT_EQ(editor.line(), base::replace_all(expected, "|", "")) << keys;
    }
}

TEST(LineEditor, TheAgentsTokenIsNeitherShownNorRemembered) {
    Row row;
    History history;
    LineEditor editor{row, history};
    type(editor, "sudo /bin/kovra-agent  pair gzlı←←←iⓁ");
    EXPECT_EQ(row.shown(), "sudo /bin/kovra-agent  pair *****|");
    EXPECT_EQ(editor.line(), "sudo /bin/kovra-agent  pair gizlı");

    history.add(editor.line());
    EXPECT_TRUE(history.lines().empty());
}

// The shell passes quotes on and finds the agent by any path that ends in its name, so every such spelling holds the
// token, whether or not the agent then takes it.
TEST(LineEditor, TheTokenIsMaskedHoweverThePairingIsSpelt) {
    const std::pair<std::string_view, std::string_view> cases[]{
        {"kovra-agent \"pair\" s3cret", "kovra-agent \"pair\" ******"},
        {"kovra-agent 'pair' s3cret &", "kovra-agent 'pair' ********"},
        {"kovra-agent \"pair s3cret\"", "kovra-agent \"pair *******"},
        {"../bin/kovra-agent pair s3cret", "../bin/kovra-agent pair ******"},
        {"sudo '/bin/kovra-agent' pair  s3cret", "sudo '/bin/kovra-agent' pair  ******"},
        {"kovra-agent pair", "kovra-agent pair"},
        {"kovra-agent run pair", "kovra-agent run pair"},
        {"kovra-agents pair x", "kovra-agents pair x"},
        {"echo pair x", "echo pair x"},
    };
    for (const auto& [line, shown] : cases)
        EXPECT_EQ(masked(line), shown) << line;
}

TEST(LineEditor, CtrlCThrowsTheLineAway) {
    Row row;
    const History history;
    LineEditor editor{row, history};
    EXPECT_TRUE(type(editor, "rm /xⒸ"));
    EXPECT_EQ(editor.line(), "");
}

TEST(LineEditor, TakesALineAsLongAsATerminalDoesAndRefusesMoreOutLoud) {
    const std::string long_line = std::string(LineEditor::MAX_BYTES - 2, 'a');
    for (const auto& [typed, kept, refusals] : std::initializer_list<std::tuple<std::string, std::string, int>>{
             {std::string(300, 'x'), std::string(300, 'x'), 0},
             {long_line + "çb", long_line + "ç", 1},
             {long_line + "bçç", long_line + "b", 2},
             {std::string(5000, 'y'), std::string(LineEditor::MAX_BYTES, 'y'), 5000 - int{LineEditor::MAX_BYTES}},
         }) {
        Row row;
        const History history;
        LineEditor editor{row, history};
        type(editor, typed);
        EXPECT_EQ(editor.line(), kept);
        EXPECT_EQ(row.refused, refusals);
        EXPECT_EQ(row.reason, refusals ? "the line is full" : "");
        EXPECT_EQ(row.shown(), kept + "|");
    }
}

TEST(LineEditor, AKeyThatTypesNothingIsRefusedOutLoud) {
    for (const auto& [key, reason] : std::initializer_list<std::pair<KeyEvent, std::string_view>>{
             {{.kind = KeyKind::Tab}, "a tab"},
             {{.character = 0x1B}, "a control character"},
             {{.character = 0x85}, "a control character"},
             {{.kind = KeyKind::Escape}, "a key that the line has no use for"},
             {{.kind = KeyKind::PageUp}, "a key that the line has no use for"},
         }) {
        Row row;
        const History history;
        LineEditor editor{row, history};
        type(editor, "ab");
        editor.press(key);
        type(editor, "c");
        EXPECT_EQ(editor.line(), "abc");
        EXPECT_EQ(row.refused, 1);
        EXPECT_EQ(row.reason, reason);
    }
}

TEST(LineEditor, ARecalledLineReplacesALongerOneWithoutBackspaces) {
    History history;
    history.add("kısa");
    Row row;
    LineEditor editor{row, history};
    type(editor, std::string(250, 'u') + "↑");
    EXPECT_EQ(row.shown(), "kısa|");
    type(editor, "↓");
    EXPECT_EQ(row.shown(), "|");
}

TEST(History, SkipsRepetitionsAndForgetsTheOldest) {
    History history;
    for (int number = 0; number <= 32; ++number) {
        history.add(std::to_string(number));
        history.add(std::to_string(number));
    }
    ASSERT_EQ(history.lines().size(), 32u);
    EXPECT_EQ(history.lines().front(), "1");
}

TEST(AnswerEditor, ASecretShowsOneStarForEachCharacter) {
    Row row;
    AnswerEditor editor{row, AnswerEditor::Echo::Stars};
    type(editor, "⌫şiğ⌫←Ⓒ");
    EXPECT_EQ(editor.line(), "şic");
    EXPECT_EQ(row.shown(), "***|");

    // As many characters as the desktop's forms take, whatever their bytes; a key past them rings.
    AnswerEditor secret{row, AnswerEditor::Echo::Stars};
    std::string passphrase;
    for (size_t count = 0; count < base::MAX_PASSWORD_CHARACTERS + 10; ++count)
        passphrase += "ş";
    type(secret, passphrase);
    EXPECT_EQ(secret.line(), passphrase.substr(0, 2 * base::MAX_PASSWORD_CHARACTERS));
    EXPECT_EQ(row.reason, "the answer is full");

    AnswerEditor name{row, AnswerEditor::Echo::Plain};
    type(name, "ada");
    name.press({.kind = KeyKind::Tab});
    type(name, "m");
    EXPECT_EQ(name.line(), "adam");
    EXPECT_EQ(row.reason, "a tab");
}

} // namespace
} // namespace kernel::shell
