// kovra-run: runs a compiled script. The kernel starts it for any file that begins with "#!/bin/kovra-run".
#include "user/src/fs.h"
#include "user/src/io.h"
#include "user/src/large_stack.h"
#include "user/src/process.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra_run {
namespace {

using namespace kovra;

constexpr int FAILURE = 1;
constexpr int WRONG_USE = 2;

std::string error_message(Errno error) {
    return std::string(kovra::fs::error_text(error));
}

class KovraHost final : public zyl::vm::Host {
public:
    explicit KovraHost(Arguments arguments) : script_args(arguments.begin(), arguments.end()) {}

    // There is nobody to tell about an error.
    void write(std::string_view text, bool to_stderr) override {
        const int descriptor = to_stderr ? io::STANDARD_ERROR : io::STANDARD_OUTPUT;
        while (!text.empty()) {
            const size_t written = sys::call(sys::Call::Write, descriptor, text).value_or(0);
            if (written == 0)
                return;
            text.remove_prefix(written);
        }
    }

    std::optional<std::string> read_line() override {
        size_t searched = 0;
        do {
            if (const size_t end = stdin_buf.find('\n', searched); end != stdin_buf.npos) {
                std::string line = stdin_buf.substr(0, end + 1);
                stdin_buf.erase(0, end + 1);
                return line;
            }
            searched = stdin_buf.size();
        } while (read_more());

        if (stdin_buf.empty())
            return std::nullopt;
        return std::exchange(stdin_buf, {});
    }

    std::vector<std::string> args() override { return script_args; }

    std::expected<std::vector<uint8_t>, std::string> read_file(std::string_view path) override {
        return kovra::fs::read(path).transform_error(error_message);
    }

    std::expected<void, std::string> write_file(std::string_view path, std::string_view contents) override {
        return kovra::fs::write(path, contents).transform_error(error_message);
    }

    void sleep_ms(uint64_t milliseconds) override { sys::sleep_ms(milliseconds); }
    uint64_t now_ms() override { return sys::uptime_ms(); }
    [[noreturn]] void exit(int status) override { process::exit(status); }

    // xorshift64, which never leaves or reaches zero.
    uint64_t random() override {
        rng ^= rng << 13;
        rng ^= rng >> 7;
        rng ^= rng << 17;
        return rng;
    }

private:
    bool read_more() {
        std::array<char, 256> chunk;
        const size_t count = sys::call(sys::Call::Read, io::STANDARD_INPUT, std::span(chunk)).value_or(0);
        stdin_buf.append(chunk.data(), count);
        return count > 0;
    }

    std::vector<std::string> script_args;
    std::string stdin_buf;
    uint64_t rng = sys::now_ns() | 1;
};

int main(Arguments arguments) {
    if (arguments.size() < 2) {
        io::write_err("kullanım: kovra-run <program.kovra> [argüman...]\n");
        return WRONG_USE;
    }

    const std::string_view path = arguments[1];
    const auto file = kovra::fs::read(path);
    if (!file) {
        io::print_err("kovra-run: {}: {}\n", path, error_message(file.error()));
        return FAILURE;
    }

    auto image = zyl::code::decode(*file).and_then(zyl::vm::load);
    if (!image) {
        io::print_err("kovra-run: {} bir .kovra programı değil (forj build ile derleyin)\n", path);
        return FAILURE;
    }

    KovraHost host(arguments.subspan(1));
    int status = 0;
    on_large_stack([&] { status = zyl::vm::Vm(std::move(*image), host).run(); });
    return status;
}

} // namespace
} // namespace kovra_run

int kovra::main(Arguments arguments) {
    return kovra_run::main(arguments);
}
