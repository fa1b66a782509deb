// What a file system's checker tells its caller. On FAT32 and exFAT a block is a cluster, and there are no inodes.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <type_traits>

#include "base/format.h"
#include "base/function_ref.h"

namespace fs {

// Receives each finding as one line, without indentation or newline.
using Reporter = base::FunctionRef<void(std::string_view)>;

struct CheckReport {
    uint32_t directories = 0;
    uint32_t files = 0;
    uint32_t inodes = 0;
    uint32_t problems = 0;
    uint32_t leaked_blocks = 0; // Marked in use although nothing uses them.
    uint32_t leaked_inodes = 0;
    uint32_t counter_mismatches = 0;
    uint32_t fixes = 0;
    uint32_t free_blocks = 0;
    uint32_t free_inodes = 0;
    uint32_t unrepaired = 0; // Problems that a second look still finds after repairing.

    // Every finding, those only counted included.
    uint64_t findings() const { return uint64_t{problems} + leaked_blocks + leaked_inodes + counter_mismatches; }
    bool clean() const { return findings() == 0; }
};

// One kind of finding: the line that reports it, checked against its values when compiled, and what a repair does
// about it. They are all listed in fs/findings.h.
template <class... Args>
struct Finding {
    base::FormatString<Args...> text;
    std::string_view repair;
};

// What every checker keeps while it runs: where its findings go, whether it repairs, and what it has counted.
class Findings {
public:
    Findings(Reporter reporter, bool repair) : reporter_(reporter), repair_(repair) {}

    bool repairing() const { return repair_; }
    CheckReport& report() { return report_; }

    template <class... Args>
    void say(base::FormatString<Args...> pattern, const Args&... args) {
        reporter_(base::format(pattern, args...));
    }

    template <class... Args>
    void problem(base::FormatString<Args...> pattern, const Args&... args) {
        ++report_.problems;
        say(pattern, args...);
    }

    template <class... Args>
    static std::string text(const Finding<Args...>& finding, const std::type_identity_t<Args>&... args) {
        return base::format(finding.text, args...);
    }
    template <class... Args>
    void say(const Finding<Args...>& finding, const std::type_identity_t<Args>&... args) {
        reporter_(text(finding, args...));
    }
    template <class... Args>
    void problem(const Finding<Args...>& finding, const std::type_identity_t<Args>&... args) {
        ++report_.problems;
        say(finding, args...);
    }

protected:
    Reporter reporter_;
    const bool repair_;
    CheckReport report_;
};

// A check that could not be carried out gives its reason.
using CheckResult = std::expected<CheckReport, std::string_view>;

} // namespace fs
