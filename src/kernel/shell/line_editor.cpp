// The editors keep the terminal's cursor in step with their own by moving both the same way.
#include "kernel/shell/line_editor.h"

#include "base/password.h"
#include "base/text.h"
#include "base/utf8.h"

namespace kernel::shell {
namespace {

using drivers::keyboard::KeyEvent;
using drivers::keyboard::KeyKind;

bool is_control(char32_t character) {
    return character < ' ' || (character >= 0x7F && character <= 0x9F);
}

bool is_ctrl_with(const KeyEvent& key, char32_t letter) {
    return key.kind == KeyKind::Char && key.ctrl && key.character == letter;
}

} // namespace

std::string masked(std::string_view line) {
    // The shell hands quotes on to the program as they are, and finds a program by its last name under /bin. So
    // whatever a person types that names the agent and its pairing, however spelt, is taken for the secret it holds.
    const auto unquoted = [](std::string_view word) { return base::trim(word, "\"'"); };
    const auto names_agent = [&](std::string_view word) {
        const std::string_view path = unquoted(word);
        return path.substr(path.rfind('/') + 1) == "kovra-agent";
    };
    const auto words = base::words(line);
    for (size_t index = 1; index < words.size(); ++index) {
        if (names_agent(words[index - 1]) && unquoted(words[index]) == "pair") {
            const size_t end = words[index].data() + words[index].size() - line.data();
            const size_t secret = line.size() - base::trim_start(line.substr(end)).size();
            return std::string(line.substr(0, secret)).append(base::utf8::count(line.substr(secret)), '*');
        }
    }
    return std::string(line);
}

void History::add(std::string_view line) {
    if ((!lines_.empty() && lines_.back() == line) || masked(line) != line)
        return;

    if (lines_.size() == CAPACITY)
        lines_.erase(lines_.begin());
    lines_.emplace_back(line);
}

bool LineEditor::press(const KeyEvent& key) {
    if (is_ctrl_with(key, U'c')) {
        terminal_.print("^C\n");
        line_.clear();
        return true;
    }
    if (is_ctrl_with(key, U'l')) {
        redraw_screen();
        return false;
    }

    switch (key.kind) {
    case KeyKind::Char: insert(key.character); break;
    case KeyKind::Delete: erase_at_cursor(); break;
    case KeyKind::Home: move_to(0); break;
    case KeyKind::End: move_to(length()); break;
    case KeyKind::Right: move_to(std::min(cursor_ + 1, length())); break;
    case KeyKind::Left:
        if (cursor_ > 0)
            move_to(cursor_ - 1);
        break;
    case KeyKind::Backspace:
        if (cursor_ > 0) {
            move_to(cursor_ - 1);
            erase_at_cursor();
        }
        break;
    case KeyKind::Up:
        if (recalled_ > 0)
            recall(recalled_ - 1);
        break;
    case KeyKind::Down:
        if (recalled_ < history_.size())
            recall(recalled_ + 1);
        break;
    case KeyKind::Enter: break;
    case KeyKind::Tab: terminal_.refuse_key("a tab"); break;
    default: terminal_.refuse_key("a key that the line has no use for"); break;
    }
    return key.kind == KeyKind::Enter;
}

size_t LineEditor::length() const {
    return base::utf8::count(line_);
}

size_t LineEditor::cursor_offset() const {
    return base::utf8::first(line_, cursor_).size();
}

std::string LineEditor::shown_from(size_t position) const {
    const std::string shown = masked(line_);
    return shown.substr(base::utf8::first(shown, position).size());
}

void LineEditor::insert(char32_t character) {
    if (is_control(character))
        return terminal_.refuse_key("a control character");
    const std::string encoded = base::utf8::encode(character);
    if (line_.size() + encoded.size() > MAX_BYTES)
        return terminal_.refuse_key("the line is full");

    line_.insert(cursor_offset(), encoded);
    terminal_.print(base::utf8::first(shown_from(cursor_), 1));
    ++cursor_;
    redraw_tail(0);
}

void LineEditor::erase_at_cursor() {
    const size_t offset = cursor_offset();
    if (offset == line_.size())
        return;

    line_.erase(offset, base::utf8::decode(std::string_view{line_}.substr(offset)).length);
    redraw_tail(1);
}

void LineEditor::move_to(size_t position) {
    terminal_.move_cursor(static_cast<int64_t>(position - cursor_));
    cursor_ = position;
}

void LineEditor::recall(size_t index) {
    recalled_ = index;
    move_to(length());
    replace_line(index < history_.size() ? std::string_view{history_[index]} : "");
}

// The cursor is at the end. It walks back rather than printing backspaces, since a long line covers several rows.
void LineEditor::replace_line(std::string_view text) {
    const size_t old_length = length();
    move_to(0);
    line_ = text;
    terminal_.print(masked(line_));
    cursor_ = length();
    if (old_length > cursor_) {
        terminal_.print(std::string(old_length - cursor_, ' '));
        terminal_.move_cursor(-static_cast<int64_t>(old_length - cursor_));
    }
}

// The blanks wipe the cells that a shortened line no longer covers.
void LineEditor::redraw_tail(size_t blanks) {
    const std::string tail = shown_from(cursor_).append(blanks, ' ');
    if (tail.empty())
        return;

    terminal_.print(tail);
    terminal_.move_cursor(-static_cast<int64_t>(base::utf8::count(tail)));
}

void LineEditor::redraw_screen() {
    terminal_.start_over();
    terminal_.print(masked(line_));
    cursor_ = length();
}

bool AnswerEditor::press(const KeyEvent& key) {
    const bool has_room = echo_ == Echo::Stars ? base::password_has_room(line_) : line_.size() < MAX_BYTES;
    if (key.kind == KeyKind::Char && !is_control(key.character) && has_room) {
        base::utf8::append(line_, key.character);
        terminal_.print(base::utf8::encode(echo_ == Echo::Stars ? U'*' : key.character));
    } else if (key.kind == KeyKind::Char) {
        terminal_.refuse_key(is_control(key.character) ? "a control character" : "the answer is full");
    } else if (key.kind == KeyKind::Tab) {
        terminal_.refuse_key("a tab");
    } else if (key.kind == KeyKind::Backspace && !line_.empty()) {
        base::utf8::pop_back(line_);
        terminal_.print("\b");
    }
    return key.kind == KeyKind::Enter;
}

} // namespace kernel::shell
