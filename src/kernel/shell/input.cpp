// Connects the editors to the keyboard and the console.
#include "kernel/shell/input.h"

#include <atomic>
#include <utility>

#include "drivers/audio/audio.h"
#include "drivers/console.h"
#include "drivers/keyboard.h"
#include "kernel/shell/shell.h"
#include "log/log.h"

namespace kernel::shell {
namespace {

std::atomic<bool> WAITED_FOR_KEYS{false};

struct ConsoleTerminal final : Terminal {
    // The editor's own redraws: its backspaces and line ends act, and what it echoes is what the keyboard gave.
    void print(std::string_view text) override {
        log::print("{}", base::Styled::layout(text));
        in_refusals_ = false;
    }
    void move_cursor(int64_t cells) override {
        drivers::console::move_cursor(cells);
        in_refusals_ = false;
    }

    void start_over() override {
        drivers::console::clear();
        print(prompt());
    }

    // The console has no bell of its own: the speaker, or the sound card, gives it, once for a run of refused keys,
    // since the keys that follow wait while it sounds. The log says why, once a line.
    void refuse_key(std::string_view why) override {
        if (!logged_)
            log::serial("shell: key refused: {} (a line holds {} bytes)\n", why, LineEditor::MAX_BYTES);
        logged_ = true;
        if (!std::exchange(in_refusals_, true))
            drivers::audio::bell();
    }

private:
    bool logged_ = false;
    bool in_refusals_ = false;
};

template <class Editor>
std::string edit(const auto& setting) {
    ConsoleTerminal terminal;
    Editor editor{terminal, setting};

    drivers::console::set_cursor(true);
    WAITED_FOR_KEYS = true;
    while (!editor.press(drivers::keyboard::wait_event()))
        continue;

    log::print("\n");
    drivers::console::set_cursor(false);
    return editor.line();
}

} // namespace

bool has_waited_for_keys() {
    return WAITED_FOR_KEYS;
}

std::string read_line(const History& history) {
    return edit<LineEditor>(history);
}

std::string read_plain() {
    return edit<AnswerEditor>(AnswerEditor::Echo::Plain);
}

std::string read_secret(std::string_view question) {
    log::print("{}", question);
    return edit<AnswerEditor>(AnswerEditor::Echo::Stars);
}

std::optional<std::string> ask_twice(std::string_view question, std::string_view second_question) {
    const std::string password = read_secret(question);
    if (read_secret(second_question) == password)
        return password;

    log::print("Parolalar eşleşmiyor.\n");
    return std::nullopt;
}

std::optional<std::string> ask_new_password() {
    return ask_twice("yeni parola: ", "yeni parola (tekrar): ");
}

void drop_typed_ahead() {
    drivers::keyboard::STATE.lock()->events.clear();
}

} // namespace kernel::shell
