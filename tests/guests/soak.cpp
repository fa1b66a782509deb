// Keeps files, processes, TCP, windows and sound busy at once, in rounds. /etc/soak holds SECONDS ROUNDS ECHO_PORT.
// After each round it logs the free memory. A worker that meets a wrong result panics.
#include <numeric>

#include "base/number.h"
#include "base/panic.h"
#include "base/text.h"
#include "user/src/fs.h"
#include "user/src/gui.h"
#include "user/src/net/tcp.h"
#include "user/src/process.h"

namespace kovra {
namespace {

constexpr std::string_view SELF = "/bin/soak";
constexpr int CHILD_STATUS = 7;
constexpr net::Ipv4 HOST{0x0A000202};

uint16_t ECHO_PORT;

std::vector<uint8_t> pattern(uint64_t turn, size_t size) {
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), static_cast<uint8_t>(turn));
    return bytes;
}

void use_files(uint64_t turn) {
    const auto bytes = pattern(turn, turn * 7919 % 300'000);
    const std::string kept = base::format("/tmp/soak-{}", turn % 16);
    base::ensure(fs::write("/tmp/soak-new", bytes) && (!fs::exists(kept) || fs::remove(kept)) &&
                     fs::rename("/tmp/soak-new", kept) && fs::read(kept) == bytes,
                 "a file did not come back");
}

void start_process(uint64_t) {
    const auto child = process::spawn(SELF, std::array<std::string_view, 2>{SELF, "child"});
    base::ensure(child && process::wait(*child) == CHILD_STATUS, "a child went wrong");
}

void use_network(uint64_t turn) {
    const auto stream = net::TcpStream::connect(HOST, ECHO_PORT);
    base::ensure(stream.has_value(), "no connection");

    const auto sent = pattern(turn, 30'000);
    std::vector<uint8_t> echo(sent.size());
    for (int exchange = 0; exchange < 100; ++exchange) {
        base::ensure(stream->write_all(sent).has_value(), "cannot send");
        for (base::MutableBytes rest = echo; !rest.empty();) {
            const size_t count = stream->receive(rest).value_or(0);
            base::ensure(count > 0, "the echo stopped");
            rest = rest.subspan(count);
        }
        base::ensure(echo == sent, "the echo differs");
    }
}

void use_window(uint64_t turn) {
    auto window = gui::Window::create(200 + turn % 300, 200, "soak");
    base::ensure(window.has_value(), "no window");
    for (uint32_t frame = 0; frame < 30; ++frame) {
        std::ranges::fill(window->surface().pixels, frame * 0x080402);
        window->present();
        window->poll(10);
    }
}

void play_sound(uint64_t turn) {
    const auto output = fs::File::open("/dev/dsp", abi::OPEN_WRITE);
    base::ensure(output && output->write_all(pattern(turn, 48'000)), "cannot play");
}

constexpr std::pair<std::string_view, void (*)(uint64_t turn)> WORKERS[] = {
    {"files", use_files},    {"processes", start_process}, {"network", use_network},
    {"windows", use_window}, {"sound", play_sound},
};

bool run_round(uint64_t seconds) {
    const uint64_t deadline = sys::uptime_ms() + 1000 * seconds;
    std::vector<process::Id> children;
    for (const auto& [name, work] : WORKERS) {
        children.push_back(process::fork().value());
        if (children.back() != 0)
            continue;

        uint64_t turns = 0;
        while (sys::uptime_ms() < deadline)
            work(turns++);
        sys::log(base::format("soak: {} turns of {}", turns, name));
        process::exit(0);
    }
    return std::ranges::count(children, 0, process::wait) == std::ssize(children);
}

} // namespace

int main(Arguments arguments) {
    if (arguments.size() > 1)
        return CHILD_STATUS;

    const std::string settings = fs::read_text("/etc/soak").value();
    const auto number = [&](size_t index) { return base::parse<uint16_t>(base::words(settings)[index]).value(); };
    ECHO_PORT = number(2);
    for (abi::NetInfo lease; !sys::call(sys::Call::NetInfo, &lease);)
        sys::sleep_ms(100);

    for (int round = 0; round < number(1); ++round) {
        const bool passed = run_round(number(0));
        sys::log(
            base::format("soak: round {}, {} bytes free", passed ? "passed" : "failed", sys::sysinfo().free_memory));
    }
    return 0;
}

} // namespace kovra
