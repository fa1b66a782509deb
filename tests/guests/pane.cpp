// A windowed program for the desktop's tests. It fills its window with one colour, logs every event, and runs each line
// that is typed into it as a command. Its log lines begin with its own name.
#include <array>
#include <random>

#include "base/format.h"
#include "base/number.h"
#include "base/text.h"
#include "base/utf8.h"
#include "user/src/desktop.h"
#include "user/src/gui.h"
#include "user/src/process.h"

namespace {

using namespace kovra;
using abi::Call;

constexpr uint32_t WIDTH = 640;
constexpr uint32_t HEIGHT = 420;
constexpr uint32_t COLOUR = 0xFF20C060;
constexpr uint32_t MARK_COLOUR = 0xFFFF00FF;

std::string NAME;

template <class... Args>
void say(base::FormatString<Args...> pattern, const Args&... args) {
    sys::log(NAME + ": " + base::format(pattern, args...));
}

int64_t number_of(const Result<uint64_t>& result) {
    return result ? *result : std::to_underlying(result.error());
}

void expect(std::string_view what, int64_t expected, Call call, const auto&... arguments) {
    if (const int64_t result = number_of(sys::call(call, arguments...)); result != expected)
        say("WRONG {}: {} instead of {}", what, result, expected);
}

constexpr uint64_t KERNEL_ADDRESS = 0xFFFF'FFFF'8000'0000;
constexpr std::string_view TITLE = "hostile";

void attack_windows() {
    static std::array<uint32_t, 16 * 16> pixels;
    constexpr uint64_t SIZE = 16ull << 32 | 16;
    abi::WindowEvent event;

    expect("narrow", -22, Call::WinCreate, 15, 100, TITLE);
    expect("wide", -22, Call::WinCreate, 1921, 100, TITLE);
    expect("wrapping width", -22, Call::WinCreate, 1ull << 32 | 100, 100, TITLE);
    expect("kernel title", -14, Call::WinCreate, 16, 16, KERNEL_ADDRESS, 8);
    const uint64_t own = sys::call(Call::WinCreate, 16, 16, TITLE).value();

    expect("present", 0, Call::WinPresent, own, pixels.data(), 16, 16);
    expect("other size", -22, Call::WinPresent, own, pixels.data(), 32, 8);
    expect("wrapping size", -22, Call::WinPresent, own, pixels.data(), 1ull << 32, 1ull << 32);
    expect("kernel pixels", -14, Call::WinPresent, own, KERNEL_ADDRESS, 16, 16);
    expect("short buffer", -14, Call::WinPresent, own, pixels.data(), 2048, 2048);
    expect("last pixel", 0, Call::WinPresentRect, own, pixels.data(), SIZE, 0x000F'000F'0001'0001);
    expect("past the edge", -22, Call::WinPresentRect, own, pixels.data(), SIZE, 0x000F'000F'0002'0001);
    expect("wrapping address", -14, Call::WinPresentRect, own, -4, SIZE, 0x000F'000F'0001'0001);
    expect("kiosk", -1, Call::SetKiosk, own, 1);
    expect("no event", 0, Call::WinEvent, own, &event, 1);

    // The first window of all belongs to somebody else.
    expect("foreign present", -9, Call::WinPresent, 100, pixels.data(), 16, 16);
    expect("foreign rectangle", -9, Call::WinPresentRect, 100, pixels.data(), SIZE, 0x0001'0001);
    expect("foreign event", -9, Call::WinEvent, 100, &event, 0);
    expect("foreign kiosk", -9, Call::SetKiosk, 100, 0);
    expect("foreign close", -9, Call::WinClose, 100);

    std::array<abi::PollEntry, 2> polled{{{static_cast<uint32_t>(own), abi::PollEntry::WINDOW, 1}, {1, 0, 0}}};
    expect("quiet window", 0, Call::Poll, polled.data(), 1, 1);
    expect("descriptor", 1, Call::Poll, polled, 60'000);
    expect("too many entries", -22, Call::Poll, polled.data(), 65, 0);
    expect("close", 0, Call::WinClose, own);
    expect("closed", -9, Call::WinEvent, own, &event, 0);
}

// The kernel must not make room for a frame that no window could take: it would never give that memory back.
void attack_memory() {
    constexpr int64_t SIDE = 4096;
    const std::vector<uint32_t> pixels(SIDE * SIDE, COLOUR);
    const auto free_bytes = [] { return base::parse<int64_t>(desktop::query()->get("sys.mem_free").value()).value(); };

    const int64_t before = free_bytes();
    expect("huge frame", -9, Call::WinPresent, 100, pixels.data(), SIDE, SIDE);
    if (const int64_t lost = before - free_bytes(); lost > SIDE * SIDE)
        say("WRONG huge frame: it cost {} bytes", lost);
}

void attack_clipboard() {
    // The unfinished character at the end grows into U+FFFD, which no longer fits: the text is refused, not cut.
    const std::string longest = std::string(abi::MAX_CLIPBOARD_BYTES - 1, 'a') + "\xC3";
    std::array<char, 10> start;

    expect("long clipboard", -22, Call::Clipboard, 1, longest + "a");
    expect("full clipboard", -22, Call::Clipboard, 1, longest);
    expect("clipboard", 0, Call::Clipboard, 1, longest.substr(0, 40));
    expect("kernel clipboard", -14, Call::Clipboard, 0, KERNEL_ADDRESS, 10);
    expect("clipboard operation", -22, Call::Clipboard, 2, start);
    if (!kovra::gui::clipboard_set("çay") || kovra::gui::clipboard_get() != "çay")
        say("WRONG clipboard text");
}

// Each bound on what a program passes, met exactly, passed by one byte, and passed by a character that straddles it:
// what is taken is taken whole, and what is longer is refused with an error the program sees.
void bounds() {
    const auto text = [](size_t length, std::string_view end = "") {
        return std::string(length - end.size(), 'x') + std::string(end);
    };
    const std::string line = text(abi::MAX_LOG_BYTES, "END"), command = "help " + text(abi::MAX_COMMAND_BYTES - 5);
    const struct {
        std::string_view what;
        int64_t expected;
        Call call;
        std::string argument;
    } texts[] = {
        {"longest log line", 0, Call::Log, line},
        {"log line one byte over", -7, Call::Log, line + "x"},
        {"log line with a character across the end", -7, Call::Log, text(abi::MAX_LOG_BYTES - 1) + "ş"},
        {"longest command", 0, Call::KernelCommand, command},
        {"command one byte over", -7, Call::KernelCommand, command + "x"},
        {"command with a character across the end", -7, Call::KernelCommand, command.substr(1) + "ş"},
    };
    for (const auto& [what, expected, call, argument] : texts)
        expect(what, expected, call, argument);

    const std::string title = text(abi::MAX_TITLE_BYTES);
    const auto window = sys::call(Call::WinCreate, 16, 16, title);
    if (!window)
        say("WRONG longest title: {}", std::to_underlying(window.error()));
    expect("title one byte over", -22, Call::WinCreate, 16, 16, title + "x");
    expect("title with a character across the end", -22, Call::WinCreate, 16, 16, title.substr(1) + "ş");
    if (window)
        expect("window with the longest title", 0, Call::WinClose, *window);

    const std::string copied = text(abi::MAX_CLIPBOARD_BYTES, "ş");
    std::array<char, 4> start;
    expect("longest clipboard", 0, Call::Clipboard, 1, copied);
    expect("clipboard one byte over", -22, Call::Clipboard, 1, copied + "x");
    expect("clipboard with a character across the end", -22, Call::Clipboard, 1, copied.substr(1) + "ğ");
    expect("whole clipboard", abi::MAX_CLIPBOARD_BYTES, Call::Clipboard, 0, start);
    say("bounds over");
    process::exit(0);
}

// Presents of every shape, most of them just inside or just outside the window, while the compositor draws it.
void attack_at_random() {
    static std::array<uint32_t, 40 * 40> pixels;
    std::minstd_rand dice{1};
    const auto near = [&](uint64_t limit) -> uint64_t { return dice() % 16 == 0 ? dice() : dice() % (limit + 2); };

    for (int round = 0; round < 40; ++round) {
        const uint64_t width = 16 + dice() % 24;
        const uint64_t height = 16 + dice() % 24;
        const uint64_t window = sys::call(Call::WinCreate, width, height, TITLE).value();

        for (int call = 0; call < 100; ++call) {
            const uint64_t size = dice() % 8 == 0 ? near(width) << 32 | near(height) : width << 32 | height;
            const uint64_t rect = near(width) << 48 | near(height) << 32 | near(width) << 16 | near(height);
            sys::call_unchecked(Call::WinPresentRect, window, pixels.data(), size, rect);
        }
        sys::call_unchecked(Call::WinClose, window);
    }
}

// Ends with its windows open, and with as much memory as it could get.
void attack() {
    attack_windows();
    attack_memory();
    attack_clipboard();
    attack_at_random();

    int opened = 0;
    while (sys::call(Call::WinCreate, 1920, 1200, TITLE) || sys::call(Call::WinCreate, 16, 16, TITLE))
        ++opened;
    say("attack over with {} windows", opened);
    process::exit(0);
}

// Outlives the session, and tries to get back onto the screen once the next one has begun.
void linger(kovra::gui::Window& window) {
    const std::string user = process::username();
    say("signing out");
    desktop::set("action", "logout").value();

    while (desktop::query()->get("user.name").value_or(user) == user)
        sys::sleep_ms(100);

    std::array<char, 16> pasted;
    say("lingering: event {}, window {}, setting {}, clipboard {}", +window.event(0)->kind,
        number_of(sys::call(Call::WinCreate, 100, 100, TITLE)),
        number_of(sys::call(Call::DesktopSet, std::string_view{"dark"}, std::string_view{"0"})),
        number_of(sys::call(Call::Clipboard, abi::ClipboardOperation::Get, std::span{pasted})));
    process::exit(0);
}

// "windows" opens two more, of 300x40 and then 16x16, titled with characters that the desktop's fonts lack: emoji alone,
// with a variation selector, a skin tone and joiners, a flag, and a zero-width space. They take the keyboard and stay
// open until the program ends.
void open_windows() {
    static std::vector<kovra::gui::Window> opened;
    constexpr std::string_view TITLE = "Aile \U0001F468\u200D\U0001F469\u200D\U0001F467 \u2764\uFE0F "
                                       "\U0001F44D\U0001F3FD \U0001F1F9\U0001F1F7\u200B!";
    for (const auto [width, height] : {std::pair{300u, 40u}, std::pair{16u, 16u}}) {
        auto window = kovra::gui::Window::create(width, height, TITLE);
        if (!window)
            return say("windows: {}", std::to_underlying(window.error()));
        window->canvas().fill(window->canvas().bounds(), COLOUR);
        window->present();
        opened.push_back(std::move(*window));
    }
    say("windows open");
}

void run(std::string_view line, kovra::gui::Window& window) {
    const auto [command, argument] = base::split_once(line, " ").value_or(base::TextPair{line, ""});
    if (command == "get")
        say("{}={}", argument, desktop::query()->get(argument).value_or("?"));
    else if (command == "attack")
        attack();
    else if (command == "bounds")
        bounds();
    else if (command == "linger")
        linger(window);
    else if (command == "crash")
        __builtin_trap();
    else if (command == "windows")
        open_windows();
    else
        say("set {}", number_of(sys::call(Call::DesktopSet, command, argument)));
}

// A name that ends in "-WxH", as "pane-1200x700", asks for a window of that size.
std::pair<uint32_t, uint32_t> window_size() {
    const auto [width, height] = base::split_once(NAME.substr(NAME.rfind('-') + 1), "x").value_or(base::TextPair{});
    const auto number = [](std::string_view text) { return base::parse<uint32_t>(text); };
    if (NAME.contains('-') && number(width) && number(height))
        return {*number(width), *number(height)};
    return {WIDTH, HEIGHT};
}

} // namespace

int kovra::main(Arguments arguments) {
    NAME = arguments[0];
    const auto [width, height] = window_size();
    gui::Window window = gui::Window::create(width, height, NAME).value();
    window.canvas().fill(window.canvas().bounds(), COLOUR);
    window.present();
    say("ready as {} with [{}]", process::uid(), base::join(arguments.subspan(1), "|"));

    std::string line;
    for (;;) {
        window.poll(60'000);
        const std::optional<gui::Event> event = window.event(0);
        if (!event)
            continue;

        if (event->kind != abi::EVENT_KEY && event->kind != abi::EVENT_MOVE)
            say("event {} at {},{}", +event->kind, event->x, event->y);

        switch (event->kind) {
        case abi::EVENT_CLOSE: return 0;
        case abi::EVENT_BUTTON_DOWN: window.canvas().fill({event->x - 20, event->y - 20, 10, 10}, MARK_COLOUR); break;
        case abi::EVENT_RESIZED:
            window.resize(event->x, event->y);
            window.canvas().fill(window.canvas().bounds(), COLOUR);
            break;
        case abi::EVENT_KEY:
            if (event->value == abi::key::ENTER)
                run(std::exchange(line, ""), window);
            else
                base::utf8::append(line, event->value);
            break;
        default: break;
        }
        window.present();
    }
}
