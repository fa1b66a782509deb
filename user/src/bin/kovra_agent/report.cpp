#include "user/src/bin/kovra_agent/report.h"

#include <set>

#include "base/format.h"
#include "base/math.h"
#include "user/src/json.h"
#include "user/src/net/tcp.h"

namespace kovra_agent {
namespace {

namespace fs = kovra::fs;
namespace json = kovra::json;
namespace net = kovra::net;

constexpr std::string_view STATE_FOLDER = "/var/lib/kovra-agent";
constexpr std::string_view REPORTED = "/var/lib/kovra-agent/reported";

std::string usage_text(uint64_t total_bytes, uint64_t free_bytes) {
    return base::format("{} / {} MB", base::saturating_sub(total_bytes, free_bytes) / base::MIB,
                        total_bytes / base::MIB);
}

std::string line_of(const Package& package) {
    return base::format("{} {}", package.name, package.version);
}

std::string device_facts() {
    const abi::SysInfo system = kovra::sys::sysinfo();
    const auto network = net::configuration();
    const auto disk = fs::statfs("/");
    const std::string hostname = fs::read_text("/etc/hostname").value_or("kovra");

    return json::object({
        {"osName", "KovraOS"},
        {"osVersion", "0.1.0"},
        {"kernelVersion", "kovra 0.1.0"},
        {"architecture", "x86_64"},
        {"hostname", base::trim(hostname)},
        {"localIp", network ? net::Ipv4{network->address}.to_string() : ""},
        {"diskUsage", disk ? usage_text(disk->total_bytes, disk->free_bytes) : ""},
        {"memUsage", usage_text(system.total_memory, system.free_memory)},
    });
}

std::vector<std::string> new_package_entries(std::span<const Package> packages) {
    const std::string reported = fs::read_text(REPORTED).value_or("");
    std::set<std::string_view> known;
    for (const std::string_view line : base::lines(reported))
        known.insert(base::trim(line));

    std::vector<std::string> entries;
    for (const Package& package : packages) {
        if (!known.contains(line_of(package)))
            entries.push_back(
                json::object({{"packageName", package.name}, {"version", package.version}, {"status", "SUCCESS"}}));
    }
    return entries;
}

} // namespace

std::string report(std::span<const Package> packages) {
    std::string body = device_facts();
    body.pop_back(); // the closing brace, to make room for one more member
    base::append(body, R"(,"packages":[{}]}})", base::join(new_package_entries(packages), ","));
    return body;
}

void remember_reported(std::span<const Package> packages) {
    std::string text;
    for (const Package& package : packages)
        text += line_of(package) + '\n';

    static_cast<void>(fs::mkdir_all(STATE_FOLDER));
    static_cast<void>(fs::write(REPORTED, text));
}

} // namespace kovra_agent
