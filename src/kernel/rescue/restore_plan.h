// What a restore is about to do, written down before its first change so that a restore cut short can be finished
// or undone: the backup, and for each folder and file of its list, in the order the restore takes them, whether it
// was there before and, for a folder, its owners and mode then. A file that was there is moved aside, under its
// number in the plan, before the backup's copy takes its place, and stays there until the restore has finished.
// This also runs on the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kernel::rescue {

struct PlannedEntry {
    std::string path;
    bool directory = false;
    bool existed = false;
    // A folder's rights before the restore.
    uint16_t mode = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;

    bool operator==(const PlannedEntry&) const = default;
};

struct RestorePlan {
    std::string backup;
    std::vector<PlannedEntry> entries;

    bool operator==(const RestorePlan&) const = default;
};

std::string format_plan(const RestorePlan& plan);

// Nothing unless the text is what `format_plan` writes.
std::optional<RestorePlan> parse_plan(std::string_view text);

} // namespace kernel::rescue
