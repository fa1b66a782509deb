#include "user/src/bin/kovra_agent/pass.h"

#include "base/ascii.h"
#include "user/src/bin/kovra_agent/report.h"
#include "user/src/ecosystem.h"
#include "user/src/fs.h"
#include "user/src/io.h"
#include "user/src/process.h"
#include "user/src/repository.h"

namespace kovra_agent {
namespace {

namespace io = kovra::io;
namespace json = kovra::json;

constexpr int64_t INVALID_NAME_STATUS = 2;

// The package manager's exit status, or the negative number of the error that kept it from starting.
int64_t verid(std::initializer_list<std::string_view> arguments) {
    std::vector<std::string_view> words{"verid"};
    words.append_range(arguments);
    const auto child = kovra::process::spawn("/bin/verid", words);
    return child ? kovra::process::wait(*child) : std::to_underlying(child.error());
}

// The name goes to a program that runs as root, so it must not pass for an option or a path.
bool is_package_name(std::string_view name) {
    const auto may_begin = [](char letter) { return base::ascii::is_lower(letter) || base::ascii::is_digit(letter); };
    const auto may_follow = [&](char letter) { return may_begin(letter) || std::string_view("+-.").contains(letter); };
    return !name.empty() && may_begin(name.front()) && std::ranges::all_of(name, may_follow);
}

std::string job_result(std::string_view name, int64_t status) {
    if (status == 0)
        return json::object({{"status", "SUCCESS"}});

    const std::string message =
        base::format("verid install {} başarısız (kod {}); paket Kovra OS deposunda olmayabilir", name, status);
    return json::object({{"status", "FAILED"}, {"errorMessage", message}});
}

Outcome<> run_job(const Config& config, const json::Value& job) {
    const std::string_view name = job.get("packageName").text();
    const int64_t status = is_package_name(name) ? verid({"install", name}) : INVALID_NAME_STATUS;
    io::print("kovra-agent: {} kurulumu {}\n", kovra::ecosystem::loggable(name), status == 0 ? "tamam" : "başarısız");

    const std::string path = base::format("/kovra-os/queue/{}/result", kovra::net::path_segment(job.get("id").text()));
    TRY(call(config, "POST", path, job_result(name, status)));
    return {};
}

Outcome<> send_report(const Config& config) {
    const auto packages =
        kovra::repository::parse_registry(kovra::fs::read_text(kovra::repository::REGISTRY).value_or(""));
    TRY(call(config, "POST", "/kovra-os/report", report(packages)));
    remember_reported(packages);
    return {};
}

// Returns the number of jobs.
Outcome<size_t> run_queue(const Config& config) {
    const json::Value queue = TRY(call(config, "GET", "/kovra-os/queue"));
    const auto* jobs = queue.as<json::Array>();
    if (!jobs || jobs->empty())
        return 0;

    verid({"new"});
    for (const json::Value& job : *jobs)
        TRY(run_job(config, job));
    return jobs->size();
}

} // namespace

bool once(const Config& config) {
    const Outcome<size_t> jobs = send_report(config).and_then([&] { return run_queue(config); });
    // The error may quote the service, which could echo the request.
    const std::string_view token = config.token;
    if (!jobs)
        io::print("kovra-agent: {}\n", kovra::ecosystem::loggable(jobs.error(), {&token, 1}));
    else
        io::print("kovra-agent: bildirildi{}\n", *jobs == 0 ? "" : base::format(", {} uzaktan kurulum", *jobs));
    return jobs.has_value();
}

} // namespace kovra_agent
