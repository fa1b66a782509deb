#include "apps/kovra_crash/reports.h"

#include "base/bounded.h"
#include "base/format.h"
#include "base/math.h"
#include "base/number.h"
#include "base/utf8.h"
#include "user/src/ecosystem.h"
#include "user/src/fs.h"

namespace kovra_crash {
namespace {

namespace fs = kovra::fs;

constexpr std::string_view HEADER_END = "--- details ---";
constexpr std::string_view CUT_MARK = "\n[... kısaltıldı ...]\n";
constexpr size_t MAX_LOG_BYTES = 200 * base::KIB;

std::string sent_list_path() {
    return kovra::ecosystem::config_folder() + "/crash-sent";
}

std::string_view field(std::string_view header, std::string_view prefix) {
    for (const std::string_view line : base::lines(header)) {
        if (const auto value = base::strip_prefix(line, prefix))
            return *value;
    }
    return "";
}

// Of a long report, the header and the end, where the last words before the crash are.
std::string shortened(std::string_view report, std::string_view header) {
    if (report.size() <= MAX_LOG_BYTES)
        return std::string(report);

    size_t tail = report.size() - MAX_LOG_BYTES;
    while (!base::utf8::is_boundary(report, tail))
        ++tail;

    // A damaged report may be all header.
    return base::format("{}{}{}", base::cut_visibly(header, MAX_LOG_BYTES), CUT_MARK, report.substr(tail));
}

} // namespace

Names reports() {
    Names names;
    for (const fs::DirEntry& entry : fs::read_dir(REPORT_FOLDER).value_or(std::vector<fs::DirEntry>())) {
        if (entry.name.starts_with("crash-") && entry.name.ends_with(".log"))
            names.push_back(entry.name);
    }
    std::ranges::sort(names);
    return names;
}

Names sent() {
    const std::string text = fs::read_text(sent_list_path()).value_or("");
    const auto lines = base::lines(text);
    return {lines.begin(), lines.end()};
}

void mark_sent(std::string_view name) {
    Names names = sent();
    names.emplace_back(name);
    static_cast<void>(fs::write(sent_list_path(), base::join(names, "\n") + '\n'));
}

std::string request_body(std::string_view name, std::string_view report) {
    using kovra::json::quote;
    const std::string_view header = report.substr(0, report.find(HEADER_END));
    const auto quoted_field = [&](std::string_view prefix) { return quote(field(header, prefix)); };
    const uint64_t uptime_ms = base::parse<uint64_t>(field(header, "uptime_ms: ")).value_or(0);

    return base::format(
        R"({{"fileName":{},"kind":{},"title":{},"version":{},"occurredAt":{},"uptimeMs":{},"cpu":{},"log":{}}})",
        quote(name), quoted_field("kind: "), quoted_field("title: "), quoted_field("version: "), quoted_field("time: "),
        uptime_ms, quoted_field("cpu: "), quote(shortened(report, header)));
}

} // namespace kovra_crash
