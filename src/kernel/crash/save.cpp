// This runs as an ordinary thread. If it meets a lock that will never be free, the report stays unsaved.
#include "kernel/crash/save.h"

#include "arch/x86_64/cpuinfo.h"
#include "arch/x86_64/pit.h"
#include "base/utf8.h"
#include "boot/boot.h"
#include "drivers/rtc.h"
#include "fs/vfs.h"
#include "log/log.h"

namespace kernel::crash {
namespace {

using namespace arch::x86_64;

constexpr std::string_view FOLDER = "/boot/boot/crash";

std::string make_stamp() {
    const auto now = drivers::rtc::now();
    if (!now)
        return base::format("boot-{}", pit::uptime_ms());
    return base::format("{:04}{:02}{:02}-{:02}{:02}{:02}", now->year, now->month, now->day, now->hour, now->minute,
                        now->second);
}

std::string file_text(const Report& report, std::string_view stamp) {
    std::string text = "KOVRA-CRASH 1\n";
    base::append(text, "kind: {}\n", report.kind);
    base::append(text, "title: {}\n", report.title);
    base::append(text, "version: {}\n", SYSTEM_VERSION);
    base::append(text, "time: {}\n", stamp);
    base::append(text, "uptime_ms: {}\n", pit::uptime_ms());
    base::append(text, "cpu: {}\n", cpuinfo::read().brand);
    base::append(text, "cmdline: {}\n", boot::cmdline());

    text += "--- details ---\n";
    for (const Line& line : report.details)
        base::append(text, "{}\n", line.view());

    text += "--- log ---\n";
    text += base::utf8::lossy(log::boot_log());
    return text;
}

} // namespace

void save(const Report& report, SavedReport& saved) {
    const std::string stamp = make_stamp();
    saved.path.append("{}/crash-{}.log", FOLDER, stamp);

    std::ignore = fs::mkdir_as(FOLDER, 0, 0, 0755);
    saved.done = fs::write_all(saved.path.view(), base::as_bytes(file_text(report, stamp))).has_value();
}

} // namespace kernel::crash
