// Editing a line key by key. The screen is handed in, so this also runs on the host.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/key_event.h"

namespace kernel::shell {

class Terminal {
public:
    // A backspace steps left and blanks that cell.
    virtual void print(std::string_view text) = 0;
    virtual void move_cursor(int64_t cells) = 0;

    // Clears the screen and shows the prompt again.
    virtual void start_over() = 0;

    // Tells the person that a key was not taken, and says why in the log.
    virtual void refuse_key(std::string_view why) = 0;

protected:
    ~Terminal() = default;
};

// A command line as it may be shown and logged, since anyone can read the log. One command takes a secret as its
// argument: whatever follows the agent's "pair", as the shell would find that program and with or without quotes,
// becomes a star for each character.
std::string masked(std::string_view line);

// The latest command lines, oldest first.
class History {
public:
    static constexpr size_t CAPACITY = 32;

    // Neither a repetition of the newest line nor a line with a secret is stored.
    void add(std::string_view line);
    std::span<const std::string> lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// A command line, with a cursor and a history. It takes as much as a terminal's line discipline does. A key that
// would make the line longer, and one that it has no use for (a tab, a control character), is refused out loud, so
// that nothing typed goes missing without a sign.
class LineEditor {
public:
    static constexpr size_t MAX_BYTES = 4095;

    LineEditor(Terminal& terminal, const History& history)
        : terminal_(terminal), history_(history.lines()), recalled_(history_.size()) {}

    // True when the key finishes the line.
    bool press(const drivers::keyboard::KeyEvent& key);
    const std::string& line() const { return line_; }

private:
    size_t length() const;
    size_t cursor_offset() const;
    std::string shown_from(size_t position) const;

    void insert(char32_t character);
    void erase_at_cursor();
    void move_to(size_t position);
    void recall(size_t index);
    void replace_line(std::string_view text);
    void redraw_tail(size_t blanks);
    void redraw_screen();

    Terminal& terminal_;
    std::span<const std::string> history_;
    size_t recalled_; // one past the newest entry while none is
    std::string line_;
    size_t cursor_ = 0; // in characters
};

// A name, a password or a confirmation word: only its end can be changed. A key that it does not take rings.
class AnswerEditor {
public:
    enum class Echo { Plain, Stars };
    static constexpr size_t MAX_BYTES = 64; // of a plain answer; a password takes `base::MAX_PASSWORD_CHARACTERS`

    AnswerEditor(Terminal& terminal, Echo echo) : terminal_(terminal), echo_(echo) {}

    // True when the key finishes the line.
    bool press(const drivers::keyboard::KeyEvent& key);
    const std::string& line() const { return line_; }

private:
    Terminal& terminal_;
    Echo echo_;
    std::string line_;
};

} // namespace kernel::shell
