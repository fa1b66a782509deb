// The clusters of one file in order. They are kept as runs, so a file in one piece costs one record however long it is.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "fs/error.h"

namespace fs::fat {

using Cluster = uint32_t;

// Clusters are numbered from here; lower numbers mean "none".
inline constexpr Cluster FIRST_CLUSTER = 2;

class ClusterChain {
public:
    struct Run {
        uint32_t index; // Of its first cluster within the file.
        Cluster first;
        uint32_t count;

        Cluster end() const { return first + count; }
    };

    bool empty() const { return runs_.empty(); }
    uint32_t size() const { return empty() ? 0 : runs_.back().index + runs_.back().count; }
    Cluster front() const { return runs_.front().first; }
    Cluster back() const { return runs_.back().end() - 1; }
    std::span<const Run> runs() const { return runs_; }

    // Refuses a chain in so many pieces that remembering them would exhaust the heap.
    Result<void> append(Cluster first, uint32_t count = 1) {
        if (!empty() && runs_.back().end() == first)
            runs_.back().count += count;
        else if (runs_.size() < MAX_RUNS)
            runs_.push_back({size(), first, count});
        else
            return std::unexpected(FsError::NoSpace);
        return {};
    }

    // What is left of the run that holds cluster `index` of the file, which must be below `size()`.
    Run run_from(uint32_t index) const {
        const Run& run = *std::prev(std::ranges::upper_bound(runs_, index, {}, &Run::index));
        const uint32_t skipped = index - run.index;
        return {index, run.first + skipped, run.count - skipped};
    }

private:
    static constexpr size_t MAX_RUNS = 1 << 20;

    std::vector<Run> runs_;
};

} // namespace fs::fat
