// The kernel log. The serial port's lock also guards the boot log, so both see the same lines in the same order.
#include "log/log.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "arch/x86_64/tsc.h"
#include "base/bounded.h"
#include "drivers/console.h"
#include "drivers/serial.h"
#include "kernel/shell/redirect.h"
#include "log/kept_log.h"
#include "log/side_doors.h"
#include "sync/spin_lock.h"

inline namespace kovra_os {
namespace log {
namespace {

using drivers::serial::COM1_PORT;

// Programs can log without end, so the log is bounded: it keeps the boot itself, the latest of the kernel's lines, and
// the latest of each user's programs' lines apart from those.
constinit KeptLog BOOT_LOG;

// A source that writes the same line over and over, as firmware in a loop or a device that keeps failing can, would
// push the boot out of the log and hold COM1 for as long as it goes on. The first few copies are written, since a
// line that repeats a few times is usually news each time; the rest are counted, and the count is written before the
// next different line.
class Repeats {
public:
    static constexpr size_t LONGEST = 240;
    static constexpr uint32_t WRITTEN_COPIES = 5;

    // Whether `line` is to be counted rather than written.
    bool fold(std::string_view line) {
        const bool same = line.size() == length_ && std::ranges::equal(line, std::string_view{last_.data(), length_});
        if (!same) {
            length_ = std::min(line.size(), LONGEST);
            std::ranges::copy(line.substr(0, length_), last_.begin());
            copies_ = 1;
            return false;
        }
        return ++copies_ > WRITTEN_COPIES;
    }

    // How many copies were left out before a line that differs; 0 when none were.
    uint64_t left_out(std::string_view line) const {
        const bool same = line.size() == length_ && std::ranges::equal(line, std::string_view{last_.data(), length_});
        return same ? 0 : counted();
    }

    // How many copies of the last line have been counted rather than written.
    uint64_t counted() const { return copies_ > WRITTEN_COPIES ? copies_ - WRITTEN_COPIES : 0; }

    // After a write that is not one whole line, or is never to be folded.
    void forget() { *this = {}; }

private:
    std::array<char, LONGEST> last_{};
    size_t length_ = 0;
    uint64_t copies_ = 0;
};

constinit Repeats REPEATS;

// A whole line that is short enough to be compared, formatted ahead of taking the port.
struct Line {
    std::array<char, Repeats::LONGEST> bytes;
    size_t length = 0;
    bool fits = true;

    std::string_view text() const { return {bytes.data(), length}; }
    bool is_one_line() const { return fits && length > 0 && text().find('\n') == length - 1; }
};

void show_on_console(const Checked& text) {
    auto console = drivers::console::CONSOLE.lock();
    text.write_to([&](std::string_view piece) { console->write(piece); });
    console.unlock();
    drivers::console::flush();
}

} // namespace

// Writes to COM1 and the boot log, with the port held.
auto recorder(auto& port) {
    return [&port](std::string_view piece) {
        port->write(piece);
        BOOT_LOG.append_kernel(piece);
    };
}

void record_left_out(uint64_t left_out, auto& record) {
    if (left_out != 0) {
        std::array<char, 20> digits;
        record("last message repeated ");
        record({digits.data(), std::to_chars(digits.begin(), digits.end(), left_out).ptr});
        record(" times\n");
    }
}

// Says how many copies of the last line were counted rather than written, before a line that differs.
void note_left_out(std::string_view next, auto& record) {
    record_left_out(REPEATS.left_out(next), record);
}

// Before text that is written whole, such as what the console shows: whatever it holds is no further copy.
void end_repeats(auto& record) {
    record_left_out(REPEATS.counted(), record);
    REPEATS.forget();
}

namespace sink {

void serial(const Checked& text) {
    Line line;
    text.write_to([&](std::string_view piece) {
        line.fits = line.fits && line.length + piece.size() <= line.bytes.size();
        if (line.fits)
            line.length = std::ranges::copy(piece, line.bytes.begin() + line.length).out - line.bytes.begin();
    });

    const auto port = COM1_PORT.lock();
    const auto record = recorder(port);
    note_left_out(line.text(), record);
    if (!line.is_one_line()) {
        REPEATS.forget();
        return text.write_to(record);
    }
    if (!REPEATS.fold(line.text()))
        record(line.text());
}

// Writes to COM1 and the boot log as it is: only the kernel's own log lines are folded, not what the console shows or a
// program logs.
void serial_whole(const Checked& text) {
    const auto port = COM1_PORT.lock();
    const auto record = recorder(port);
    end_repeats(record);
    text.write_to(record);
}

void announce(const Checked& text) {
    serial_whole(text);
    show_on_console(text);
}

void audit(const Checked& text) {
    drivers::serial::write_all([&](auto write) { text.write_to(write); });
}

void print(const Checked& text) {
    if (kernel::shell::redirected(text))
        return;

    audit(text);
    show_on_console(text);
}

} // namespace sink

namespace {

// Writes a whole line to COM1 and keeps it apart from the kernel's own lines, with `keep`.
void write_kept_apart(std::string text, auto keep) {
    std::string pushed_out;
    {
        const auto port = COM1_PORT.lock();
        const auto record = recorder(port);
        end_repeats(record);
        port->write(text);
        pushed_out = keep(std::move(text));
    }
    // The line it pushed out is freed here, with the port's lock free again.
}

// One whole line, which no pattern or argument can make longer than its ring's slot takes.
std::string whole_line(const Checked& text, size_t longest = KeptLog::LONGEST_USER_LINE) {
    std::string line = text.text();
    if (line.ends_with('\n'))
        line.pop_back();
    line = base::cut_visibly(line, longest - 1);
    line += '\n';
    return line;
}

} // namespace

void program_line(uint32_t uid, std::string_view line) {
    write_kept_apart(base::format("{}\n", base::shown(line)),
                     [&](std::string text) { return BOOT_LOG.append_program(uid, std::move(text)); });
}

namespace sink {

void for_user(uint32_t uid, const Checked& text) {
    write_kept_apart(whole_line(text), [&](std::string line) { return BOOT_LOG.append_program(uid, std::move(line)); });
}

void record(const Checked& text) {
    write_kept_apart(whole_line(text, KeptLog::LONGEST_RECORD),
                     [](std::string line) { return BOOT_LOG.append_record(std::move(line)); });
}

} // namespace sink

void break_stuck_lock() {
    // A holder that is alive and well finishes its line in this time. Early in the boot there is no clock to wait by.
    const uint64_t grace_ns = arch::x86_64::tsc::TSC_PER_US != 0 ? 50 * arch::x86_64::tsc::NS_PER_MS : 0;
    if (!COM1_PORT.try_lock_for(grace_ns))
        COM1_PORT.force_unlock();
    drivers::serial::break_stuck_queue(grace_ns);
}

namespace sink {

void emergency(const Checked& text) {
    break_stuck_lock();

    // The serial line comes first, in case it is the screen that is broken.
    serial(text);
    drivers::console::emergency_takeover();
    show_on_console(text);
}

} // namespace sink

namespace {

// Text that is meant for the terminal, made safe for it; a character or sequence that one write leaves unfinished is
// finished by the next.
std::string for_terminal(sync::SpinLock<base::TerminalText>& terminal, std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    base::TerminalText state = *terminal.lock(); // a copy: the lock is free again while the text is looked at
    state.write([&](std::string_view piece) { shown += piece; }, text);
    *terminal.lock() = state;
    return shown;
}

constinit sync::SpinLock<base::TerminalText> PROGRAM_OUTPUT{base::TerminalText{base::TerminalText::Styles::Kept}};
constinit sync::SpinLock<base::TerminalText> UNRECORDED{base::TerminalText{base::TerminalText::Styles::Escaped}};

void show_unrecorded(std::string_view text) {
    // A real serial port takes 90 ms for this much, all of it with interrupts off.
    constexpr size_t PIECE_SIZE = 1024;

    for (size_t offset = 0; offset < text.size(); offset += PIECE_SIZE) {
        drivers::serial::write_all([&](auto sink) { sink(text.substr(offset, PIECE_SIZE)); });
        drivers::console::CONSOLE.lock()->write(text.substr(offset, PIECE_SIZE));
    }
    drivers::console::flush();
}

} // namespace

void write_console(std::string_view text) {
    show_unrecorded(for_terminal(PROGRAM_OUTPUT, text));
}

void print_unrecorded(std::string_view text) {
    show_unrecorded(for_terminal(UNRECORDED, text));
}

std::vector<uint8_t> boot_log() {
    const auto port = COM1_PORT.lock();
    return BOOT_LOG.copy();
}

std::string_view boot_log_tail(std::span<char> space) {
    break_stuck_lock();
    const auto port = COM1_PORT.lock();
    return BOOT_LOG.tail(space);
}

} // namespace log
} // namespace kovra_os
