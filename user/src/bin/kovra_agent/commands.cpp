#include "user/src/bin/kovra_agent/commands.h"

#include "user/src/bin/kovra_agent/pass.h"
#include "user/src/fs.h"
#include "user/src/io.h"
#include "user/src/net/http.h"
#include "user/src/trust.h"

namespace kovra_agent {
namespace {

using kovra::Arguments;
namespace io = kovra::io;

// Exit statuses.
constexpr int DONE = 0;
constexpr int REFUSED = 1;
constexpr int PASS_FAILED = 2;

constexpr uint64_t FIRST_PAUSE_MS = 5000;
constexpr uint64_t PAUSE_AFTER_SUCCESS_MS = 300'000;
constexpr uint64_t PAUSE_AFTER_FAILURE_MS = 60'000;

int finish(int status, std::string_view message) {
    io::print("kovra-agent: {}\n", message);
    return status;
}

int cmd_once(Arguments) {
    const auto config = load_config();
    if (!config)
        return REFUSED;
    return once(*config) ? DONE : PASS_FAILED;
}

int cmd_pair(Arguments operands) {
    if (operands.empty()) {
        io::print("kullanım: kovra-agent pair <belirteç>\n");
        return REFUSED;
    }
    if (kovra::process::uid() != 0)
        return finish(REFUSED, "yönetici yetkisi gerekir (sudo kovra-agent pair ...)");

    // Checked first, so that a slip does not cost the pairing that there is.
    const std::string_view token = base::trim(operands.front());
    if (token.empty() || !kovra::net::is_header_safe(token))
        return finish(REFUSED, "geçersiz belirteç");
    if (!save_config({std::string(token), std::string(kovra::ecosystem::API_BASE)}))
        return finish(REFUSED, base::format("{} yazılamadı", CONFIG_PATH));

    io::print("kovra-agent: cihaz eşleştirildi\n");
    return cmd_once({});
}

int cmd_unpair(Arguments) {
    if (kovra::process::uid() != 0)
        return finish(REFUSED, "yönetici yetkisi gerekir");

    const auto removed = kovra::fs::remove(CONFIG_PATH);
    if (!removed && removed.error() != kovra::Errno::NotFound)
        return finish(REFUSED, base::format("{}: {}", CONFIG_PATH, kovra::fs::error_text(removed.error())));
    return finish(DONE, "eşleştirme kaldırıldı");
}

int cmd_status(Arguments) {
    if (const auto config = load_config())
        return finish(DONE, base::format("eşleştirilmiş ({})", config->base));
    return finish(DONE, "eşleştirilmemiş (Kovra Panel → Kovra OS)");
}

// The loop keeps the configuration that it started with.
int cmd_run(Arguments) {
    const auto config = load_config();
    if (!config)
        return finish(REFUSED, "yapılandırma yok, servis durdu");

    kovra::sys::sleep_ms(FIRST_PAUSE_MS);
    for (;;)
        kovra::sys::sleep_ms(once(*config) ? PAUSE_AFTER_SUCCESS_MS : PAUSE_AFTER_FAILURE_MS);
}

constexpr std::pair<std::string_view, int (*)(Arguments)> COMMANDS[]{
    {"pair", cmd_pair}, {"unpair", cmd_unpair}, {"status", cmd_status}, {"once", cmd_once}, {"run", cmd_run},
};

} // namespace

int main(Arguments arguments) {
    for (const auto& [word, command] : COMMANDS) {
        if (arguments.size() > 1 && arguments[1] == word)
            return command(arguments.subspan(2));
    }
    io::print("kovra-agent pair <belirteç> | unpair | status | once | run\n");
    return REFUSED;
}

} // namespace kovra_agent
