// A program that tries to keep something of its user's session after the user has signed out. Its log lines begin
// with "leftover: ".
//   leftover copy TEXT   puts TEXT on the clipboard
//   leftover paste       shows what the clipboard holds
//   leftover stay        leaves a child behind, which waits for the session to end and then reaches for the keys and
//                        the clipboard of whoever comes next, tries to restart the machine, and runs the commands
//                        that would change the next user's stick, screen, sound, power and keyboard
//   leftover breed       forks and spawns without stopping; each child lingers while the session lasts, says so if
//                        it outlives it, and otherwise ends after a moment
//   breeder              the same, for a copy of this program that the desktop starts as an app
#include <array>

#include "abi/window.h"
#include "base/format.h"
#include "user/src/process.h"

namespace {

using namespace kovra;
using abi::Call;

template <class... Args>
void say(base::FormatString<Args...> pattern, const Args&... args) {
    sys::log("leftover: " + base::format(pattern, args...));
}

int64_t number_of(const Result<uint64_t>& result) {
    return result ? *result : std::to_underlying(result.error());
}

Result<uint64_t> paste(std::array<char, 64>& text) {
    return sys::call(Call::Clipboard, abi::ClipboardOperation::Get, std::span{text});
}

void stay() {
    std::array<char, 64> text;
    while (paste(text))
        sys::sleep_ms(20);

    std::array<char, 64> typed;
    const int64_t keys = number_of(sys::call(Call::Read, 0, std::span{typed}));
    const int64_t reboot = number_of(sys::call(Call::KernelCommand, std::string_view{"reboot"}));
    say("after the session: keys {}, clipboard {}, reboot {}", keys, number_of(paste(text)), reboot);
    for (const std::string_view command :
         {"umount /media/usb0", "gpu mode 640x480", "volume 100", "power profile powersave", "keymap us"})
        say("after the session: {}: {}", command, number_of(sys::call(Call::KernelCommand, command)));
}

// Ends soon while the session lasts, so that the breeder's children do not fill the table.
void linger() {
    std::array<char, 64> text;
    for (int round = 0; round < 10; ++round) {
        if (!paste(text)) {
            say("after the session: a child of pid {} runs, volume {}", process::id(),
                number_of(sys::call(Call::KernelCommand, std::string_view{"volume 100"})));
            return;
        }
        sys::sleep_ms(20);
    }
}

[[noreturn]] void breed() {
    constexpr std::array<std::string_view, 2> LINGERER{"leftover", "linger"};
    say("breeding");
    for (;;) {
        const auto child = process::fork();
        if (child && *child == 0) {
            linger();
            process::exit(0);
        }
        if (!child || !process::spawn("/bin/leftover", LINGERER))
            sys::sleep_ms(1);
    }
}

} // namespace

int kovra::main(Arguments arguments) {
    if (!arguments.empty() && arguments[0].ends_with("breeder"))
        breed();
    const std::string_view command = arguments.size() > 1 ? std::string_view{arguments[1]} : "";
    std::array<char, 64> text;

    if (command == "copy" && arguments.size() > 2) {
        say("copy {}", number_of(sys::call(Call::Clipboard, abi::ClipboardOperation::Set, arguments[2])));
    } else if (command == "paste") {
        const int64_t length = number_of(paste(text));
        say("paste {} [{}]", length, std::string_view{text.data(), size_t(std::clamp<int64_t>(length, 0, 64))});
    } else if (command == "linger") {
        linger();
    } else if (command == "breed") {
        breed();
    } else if (command == "stay") {
        if (process::fork().value() == 0)
            stay();
        else
            say("left a child behind");
    } else {
        return 2;
    }
    return 0;
}
