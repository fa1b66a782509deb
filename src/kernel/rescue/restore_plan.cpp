// The plan is text: "kovra-restore 1", "backup PATH", then a line for each entry, "d 0 PATH" or "d 1 MODE UID GID PATH"
// for a folder that was not or was there, "f 0 PATH" or "f 1 PATH" for a file; paths in hex, so that no name can
// break a line.
#include "kernel/rescue/restore_plan.h"

#include "base/format.h"
#include "base/number.h"
#include "base/text.h"
#include "crypto/hex.h"

namespace kernel::rescue {
namespace {

constexpr std::string_view HEAD = "kovra-restore 1";
constexpr std::string_view BACKUP_PREFIX = "backup ";

std::string hex_of(std::string_view text) {
    return crypto::to_hex(base::as_bytes(text));
}

std::optional<std::string> text_of(std::string_view hex) {
    const auto bytes = crypto::from_hex(hex);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string line_of(const PlannedEntry& entry) {
    const char kind = entry.directory ? 'd' : 'f';
    if (entry.directory && entry.existed)
        return base::format("{} 1 {:04o} {} {} {}", kind, entry.mode, entry.uid, entry.gid, hex_of(entry.path));
    return base::format("{} {:d} {}", kind, entry.existed, hex_of(entry.path));
}

std::optional<PlannedEntry> entry_of(std::string_view line) {
    const auto fields = base::split(line, " ");
    if (fields.size() < 3 || (fields[0] != "d" && fields[0] != "f") || (fields[1] != "0" && fields[1] != "1"))
        return std::nullopt;
    PlannedEntry entry{.directory = fields[0] == "d", .existed = fields[1] == "1"};
    const bool rights = entry.directory && entry.existed;
    if (fields.size() != (rights ? 6u : 3u))
        return std::nullopt;
    if (rights) {
        const auto mode = base::parse<uint16_t>(fields[2], 8);
        const auto uid = base::parse<uint32_t>(fields[3]);
        const auto gid = base::parse<uint32_t>(fields[4]);
        if (!mode || *mode > 07777 || !uid || !gid)
            return std::nullopt;
        entry.mode = *mode;
        entry.uid = *uid;
        entry.gid = *gid;
    }
    auto path = text_of(fields.back());
    if (!path)
        return std::nullopt;
    entry.path = *std::move(path);
    if (line_of(entry) != line)
        return std::nullopt;
    return entry;
}

} // namespace

std::string format_plan(const RestorePlan& plan) {
    std::string text = base::format("{}\n{}{}\n", HEAD, BACKUP_PREFIX, hex_of(plan.backup));
    for (const PlannedEntry& entry : plan.entries)
        base::append(text, "{}\n", line_of(entry));
    return text;
}

std::optional<RestorePlan> parse_plan(std::string_view text) {
    const auto lines = base::lines(text);
    if (lines.size() < 2 || lines[0] != HEAD || !lines[1].starts_with(BACKUP_PREFIX))
        return std::nullopt;
    auto backup = text_of(lines[1].substr(BACKUP_PREFIX.size()));
    if (!backup)
        return std::nullopt;
    RestorePlan plan{.backup = *std::move(backup)};
    for (const std::string_view line : std::span{lines}.subspan(2)) {
        auto entry = entry_of(line);
        if (!entry)
            return std::nullopt;
        plan.entries.push_back(*std::move(entry));
    }
    if (format_plan(plan) != text)
        return std::nullopt;
    return plan;
}

} // namespace kernel::rescue
