// One run of the FAT32 or exFAT checker: what it has found, what it has counted, and which clusters the walk has
// found in use. The common walk (check.cpp) and each format's own checks report through it.
#pragma once

#include "base/format.h"
#include "base/try.h"
#include "fs/block_cache.h"
#include "fs/check_report.h"
#include "fs/fat/cluster_chain.h"
#include "fs/marks.h"

namespace fs::fat {

// The path of the entry `name` in the directory at `directory`, as findings show it; unlike `normalize`, it keeps
// a name such as ".." that a damaged directory may hold.
inline std::string path_in(std::string_view directory, std::string_view name) {
    return base::format("{}{}{}", directory, directory.ends_with('/') ? "" : "/", name);
}

// The directories that the walk has entered, each kept as its name under its parent, so that going a level deeper
// costs one name however deep the tree is.
class WalkedPaths {
public:
    static constexpr uint32_t ROOT = 0;

    WalkedPaths() { nodes_.push_back({ROOT, ""}); }
    uint32_t below(uint32_t parent, std::string_view name) {
        nodes_.push_back({parent, std::string{name}});
        return static_cast<uint32_t>(nodes_.size() - 1);
    }
    std::string text(uint32_t place) const {
        std::vector<const std::string*> names;
        for (; place != ROOT; place = nodes_[place].parent)
            names.push_back(&nodes_[place].name);
        std::string path = names.empty() ? "/" : "";
        for (auto name = names.rbegin(); name != names.rend(); ++name)
            path.append("/").append(**name);
        return path;
    }

private:
    struct Node {
        uint32_t parent;
        std::string name;
    };
    std::vector<Node> nodes_;
};

// The path of a directory that the walk has entered, or of an entry in it, as findings show it. Its text is made
// only when a finding is formatted.
class WalkPath {
public:
    WalkPath(const WalkedPaths& paths, uint32_t directory, std::optional<std::string> name = std::nullopt)
        : paths_(&paths), directory_(directory), name_(std::move(name)) {}

    // An entry of this directory.
    WalkPath with(std::string_view name) const { return {*paths_, directory_, std::string{name}}; }
    std::string to_string() const {
        const std::string directory = paths_->text(directory_);
        return name_ ? path_in(directory, *name_) : directory;
    }

private:
    const WalkedPaths* paths_;
    uint32_t directory_;
    std::optional<std::string> name_;
};

class Check : public Findings {
public:
    Check(Reporter reporter, bool repair, BlockCache& cache) : Findings(reporter, repair), cache_(cache) {}

    // Reports a problem and answers whether to repair it; a repair made of several operations is counted with
    // `fixed` once the last is on the disk.
    template <class... Args>
    bool fixable(base::FormatString<Args...> pattern, const Args&... args) {
        problem(pattern, args...);
        return repair_;
    }
    void fixed() { ++report_.fixes; }

    // Reports a problem that no repair may go near, such as a layout that the volume does not bear out, and ends the
    // check before anything else is looked at or changed.
    template <class... Args>
    void refuse(base::FormatString<Args...> pattern, const Args&... args) {
        problem(pattern, args...);
        refused_ = true;
    }
    bool refused() const { return refused_; }

    // Reports a problem and, when repairing, makes `change` as one operation, counted as a fix once it is on the disk.
    template <class Change, class... Args>
    Result<void> mend(Change&& change, base::FormatString<Args...> pattern, const Args&... args) {
        problem(pattern, args...);
        if (!repair_)
            return {};
        TRY(cache_.transact(change));
        ++report_.fixes;
        return {};
    }

    // Clusters found in use, each by the first that claimed it: an entry, or the volume's own structures.
    [[nodiscard]] bool start_claims(uint32_t cluster_count) { return claimed_.reset(FIRST_CLUSTER + cluster_count); }
    bool claimed(Cluster cluster) const { return claimed_.has(cluster); }
    // Answers whether the cluster was nobody's.
    bool claim(Cluster cluster) { return claimed_.add(cluster); }
    void unclaim(Cluster cluster) { claimed_.remove(cluster); }

private:
    BlockCache& cache_;
    Marks claimed_;
    bool refused_ = false;
};

} // namespace fs::fat
