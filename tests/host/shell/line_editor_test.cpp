// The editors against a one-row screen, which must always show what the line holds.
#include <gtest/gtest.h>
#include <map>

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

    // With "|" at the cursor.
    std::string shown() const {
        return std::string{base::trim_end(base::utf8::encode(std::u32string{cells}.insert(cursor, U"|")))};
    }

    std::u32string cells = std::u32string(300, ' ');
    size_t cursor = 0;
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
        {"abc←←X", "aX|bc"},   {"çğş←←ı⌫⌫", "|ğş"},     {"ab⌦⇤⌫←", "|ab"},    {"öçü⇤→⌦⇥→!", "öü!|"},
        {"a\tb\u0085", "ab|"}, {"typed←←↑", "üçüncü|"}, {"↑↑↑↑", "bir|"},     {"↑↑↓", "üçüncü|"},
        {"↑↓↓", "|"},          {"↑←←↑x", "ikix|"},      {"abc←←Ⓛd", "abcd|"},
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

TEST(LineEditor, CtrlCThrowsTheLineAway) {
    Row row;
    const History history;
    LineEditor editor{row, history};
    EXPECT_TRUE(type(editor, "rm /xⒸ"));
    EXPECT_EQ(editor.line(), "");
}

TEST(LineEditor, TheLimitCountsBytesAndSplitsNoCharacter) {
    Row row;
    const History history;
    LineEditor editor{row, history};
    type(editor, std::string(199, 'a') + "çb");
    EXPECT_EQ(editor.line(), std::string(199, 'a') + "ç");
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

    // As many characters as the desktop's forms take, whatever their bytes.
    AnswerEditor secret{row, AnswerEditor::Echo::Stars};
    std::string passphrase;
    for (size_t count = 0; count < base::MAX_PASSWORD_CHARACTERS + 10; ++count)
        passphrase += "ş";
    type(secret, passphrase);
    EXPECT_EQ(secret.line(), passphrase.substr(0, 2 * base::MAX_PASSWORD_CHARACTERS));
}

} // namespace
} // namespace kernel::shell
