// Reading and writing, with one overload of `read_from` and `write_to` for each kind of descriptor. Those for sockets
// are in network.cpp.
#include "kernel/syscall/descriptors.h"

#include <utility>

#include "base/utf8.h"
#include "drivers/audio/audio.h"
#include "drivers/keyboard.h"
#include "fs/shared_file.h"
#include "gui/wake.h"
#include "kernel/syscall/network.h"
#include "kernel/users.h"
#include "log/log.h"

namespace kernel::syscall {
namespace {

using sched::process::Console;
using sched::process::OpenFile;

// As a terminal's line discipline takes, with the "\n" that ends it.
constexpr size_t MAX_LINE_BYTES = 4095;

// The keys belong to whoever is signed in, and while nobody is, to the login prompt. A program left behind by an
// earlier session, or another user's, must not take what the next user types, his name and password among them. On
// a machine without accounts nobody signs in, and the keys are the program's that the kernel started.
bool may_read_keys() {
    const uint32_t uid = current().uid;
    if (uid == users::ROOT_UID)
        return true;
    if (const std::optional<users::Session> session = users::current_session())
        return session->uid == uid;
    return users::list().empty();
}

// One line as it is typed, with its "\n". Ctrl+D on an empty line gives nothing, which is the end of the input.
Result<std::string> read_line() {
    using drivers::keyboard::KeyKind;

    std::string line;
    bool refusing = false; // the bell sounds once for a run of keys that do not fit
    for (;;) {
        const auto taken = drivers::keyboard::wait_event_interruptible(may_read_keys);
        if (!taken)
            return std::unexpected(may_read_keys() ? Errno::Interrupted : Errno::AccessDenied);

        const drivers::keyboard::KeyEvent key = *taken;
        if (key.kind == KeyKind::Enter) {
            log::write_console("\n");
            return line + '\n';
        }

        if (key.kind == KeyKind::Backspace && !line.empty()) {
            base::utf8::pop_back(line);
            log::write_console("\b");
        } else if (key.kind == KeyKind::Tab) {
            drivers::audio::bell(); // a name or an answer has no room for one, and it would not be seen
        } else if (key.kind == KeyKind::Char && key.ctrl) {
            if (key.character == U'd' && line.empty())
                return line;
        } else if (key.kind == KeyKind::Char) {
            // A key that would make the line longer is refused out loud, not dropped without a sign.
            const std::string typed = base::utf8::encode(key.character);
            if (line.size() + typed.size() > MAX_LINE_BYTES) {
                if (!std::exchange(refusing, true))
                    drivers::audio::bell();
                continue;
            }
            refusing = false;
            line += typed;
            log::write_console(typed);
        }
    }
}

SysResult read_from(Console, UserBuffer buffer) {
    std::string& unread = current().unread_input;
    if (unread.empty())
        unread = TRY(read_line());

    const int64_t count = TRY(buffer.write(base::as_bytes(unread)));
    unread.erase(0, count);
    return count;
}

SysResult read_from(const OpenFile& file, UserBuffer buffer) {
    auto bytes = TRY_OR(base::Buffer<>::create(buffer.length), Errno::NoMemory);
    bytes.truncate(TRY(file->lock()->read(bytes.span())));
    return buffer.write(bytes.span());
}

SysResult write_to(Console, base::Bytes bytes) {
    log::write_console(base::as_text(bytes));
    return bytes.size();
}

SysResult write_to(const OpenFile& file, base::Bytes bytes) {
    return TRY(file->lock()->write(bytes));
}

SysResult write_piece(const sched::process::Descriptor& descriptor, UserBytes piece) {
    return write_descriptor(descriptor, TRY(piece.read()).span());
}

} // namespace

SysResult write_descriptor(const sched::process::Descriptor& descriptor, base::Bytes bytes) {
    return std::visit([&](const auto& target) { return write_to(target, bytes); }, descriptor);
}

SysResult sys_write(uint64_t number, UserBytes bytes) {
    const auto descriptor = TRY(descriptor_of(number));

    // In pieces, so that no length makes the kernel allocate much. An error after some progress shows in the next call.
    uint64_t written = 0;
    for (;;) {
        const uint64_t length = std::min(bytes.length - written, abi::MAX_TRANSFER_BYTES);
        const SysResult taken = write_piece(descriptor, {bytes.address + written, length});
        if (!taken)
            return written > 0 ? SysResult{written} : taken;

        written += *taken;
        if (written == bytes.length || static_cast<uint64_t>(*taken) < length || sched::pending_signal())
            return written;
    }
}

SysResult sys_read(uint64_t number, UserBuffer buffer) {
    const auto descriptor = TRY(descriptor_of(number));
    buffer.length = std::min(buffer.length, abi::MAX_TRANSFER_BYTES);
    if (buffer.length == 0)
        return 0;

    TRY(buffer.check());
    return std::visit([&](const auto& source) { return read_from(source, buffer); }, descriptor);
}

SysResult sys_close(uint64_t number) {
    if (!current().descriptors.close(number))
        return std::unexpected(Errno::BadDescriptor);
    return 0;
}

SysResult sys_tty(uint64_t number, uint32_t mode) {
    // While the desktop has the screen nobody sees the console, and a program should open a window instead.
    const bool is_console = std::holds_alternative<Console>(TRY(descriptor_of(number)));
    if (!is_console || gui::RUNNING)
        return std::unexpected(Errno::NotTerminal);

    if (mode != abi::TTY_QUERY)
        return std::unexpected(Errno::Invalid);
    return 0;
}

} // namespace kernel::syscall
