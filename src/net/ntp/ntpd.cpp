#include "net/ntp/ntpd.h"

#include "arch/x86_64/pit.h"
#include "base/key_value.h"
#include "base/text.h"
#include "drivers/rtc.h"
#include "fs/vfs.h"
#include "log/log.h"
#include "net/dns/resolver.h"
#include "net/net.h"
#include "net/ntp/message.h"
#include "net/udp_port.h"
#include "sched/sched.h"

namespace net::ntp {
namespace {

constexpr std::string_view SETTINGS_PATH = "/etc/kovra/ntp.conf";
constexpr std::string_view DEFAULT_SERVERS = "0.pool.ntp.org 1.pool.ntp.org 2.pool.ntp.org";

constexpr uint64_t REPLY_TIMEOUT_MS = 3000;
constexpr uint64_t RETRY_MS = 60'000;
constexpr uint64_t INTERVAL_MS = 6 * 60 * 60'000;

// Names with blanks between them. A line "servers=" without any turns the service off.
std::string server_names() {
    const auto file = fs::read_all(SETTINGS_PATH);
    const auto setting = file ? base::find_setting(base::as_text(file->span()), "servers") : std::nullopt;
    return std::string{setting.value_or(DEFAULT_SERVERS)};
}

// Sets the clock by one server, and gives the seconds by which it was wrong.
std::optional<int64_t> set_clock_by(wire::Ipv4 server) {
    const UdpPort port = TRY(UdpPort::bind());
    const uint64_t nonce = uint64_t{random_u32()} << 32 | random_u32();
    if (!port.send(server, PORT, request(nonce)))
        return std::nullopt;

    const auto reply = TRY(port.receive_from(server, PORT, arch::x86_64::pit::uptime_ms() + REPLY_TIMEOUT_MS));
    const auto time = parse(reply, nonce);
    if (!time) {
        log::serial("ntp: reply of {} refused: {}\n", server, time.error());
        return std::nullopt;
    }
    return drivers::rtc::set_unix_time(*time);
}

bool synchronize() {
    const std::string names = server_names();
    for (const std::string_view name : base::words(names)) {
        for (const wire::Ipv4 address : dns::resolve(name).value_or(dns::Addresses{})) {
            if (const auto offset = set_clock_by(address)) {
                log::serial("ntp: clock synchronized with {} ({}), RTC off by {} s\n", name, address, *offset);
                return true;
            }
        }
    }
    return false;
}

} // namespace

void ntpd() {
    for (;;) {
        if (wait_configured(RETRY_MS))
            sched::sleep_ms(synchronize() ? INTERVAL_MS : RETRY_MS);
    }
}

} // namespace net::ntp
